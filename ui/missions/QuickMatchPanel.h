#pragma once
// The home space's quick-match panel: starts a quick match and follows the
// matchmaking service through its pages — searching, joining or creating a
// room, recruiting players for ten seconds, the launch countdown and the
// launch. While it is shown the player's character takes no input.
//
// Main thread only.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "core/hub/IMessageHub.h"
#include "platform/engine/Signal.h"
#include "platform/engine/Task.h"
#include "platform/ui/UIEvents.h"

namespace loom::ui {
class UIComponent;
}

namespace Quillmoor {

namespace HomeSpace {
class UI_QuickMatchPanel;
}
namespace Networking {
enum class EMatchmakingState : int32_t;
}

// The page names of the panel's `State` controller.
struct QuickMatchPanelState {
    static constexpr const char* Idle = "Idle";
    static constexpr const char* SearchingForOpenRoom = "SearchingForOpenRoom";
    static constexpr const char* JoiningOpenRoom = "JoiningOpenRoom";
    static constexpr const char* CreatingNewRoom = "CreatingNewRoom";
    static constexpr const char* WaitingForPlayers = "WaitingForPlayers";
    static constexpr const char* MatchMade = "MatchMade";
    static constexpr const char* Countdown = "Countdown";
    static constexpr const char* StartingGameAfterCountdown = "StartingGameAfterCountdown";
    // The page a matchmaking state selects; none for a state that keeps the page.
    static std::optional<const char*> Of(Networking::EMatchmakingState state);
};

class UI_QuickMatchPanel {
public:
    static constexpr float ICON_GRAY_ALPHA = 0.25f;
    static constexpr float ICON_ACTIVE_ALPHA = 1.0f;

    UI_QuickMatchPanel(HomeSpace::UI_QuickMatchPanel* view, IMessageHub* hub);
    // The panel of the home space's phone layout, initialized.
    static std::unique_ptr<UI_QuickMatchPanel> OpenOnHomeSpace(loom::ui::UIComponent* phoneView,
                                                               IMessageHub* hub);
    ~UI_QuickMatchPanel() { Deinitialize(); }

    void Initialize();
    void Deinitialize();
    void OnUpdateFrame();
    // Dropped unless the panel is idle; the service's states drive it after.
    loom::Task<void> TryStartQuickMatchAsync(std::string roomName);

    HomeSpace::UI_QuickMatchPanel* view() const { return _view; }

private:
    void OnServiceStateChanged(Networking::EMatchmakingState state);
    void OnUIStateChanged();
    void ForceUpdateCurrentPage();
    void UpdateWaitTime();
    void UpdateCountdown();
    void UpdatePlayerList();
    std::string Page() const;

    // Whether the view still exists: the panel may outlive its screen's view.
    bool ViewAlive() const;

    HomeSpace::UI_QuickMatchPanel* _view;
    IMessageHub* _hub;
    std::function<bool()> _viewAlive;
    int32_t _cache_lastPlayerIndex = 0;
    bool _initialized = false;
    loom::ui::ListenerId _pageListener = 0;
    loom::SignalConnection _serviceState = 0, _roomPlayers = 0;
};

}  // namespace Quillmoor
