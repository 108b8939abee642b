#pragma once
// The home-space screen's side menu over its package widgets: a slide-in
// list of buttons recognised by their names (unknown ones are removed), the
// popups of the settings, gacha-station and shop toggles whenever they are
// switched on, and the gacha and shop buttons of the first list greyed while
// matchmaking runs. Its hub subscription ends with the screen (the screen's
// tokens); its matchmaking connection ends with the panel, which the screen
// drops when it is removed.
//
// Main thread only.

#include <memory>

#include <cstdint>
#include "core/hub/IMessageHub.h"
#include "core/hub/SubscriptionToken.h"
#include "platform/engine/Signal.h"

namespace loom::ui {
class UIButton;
class UIList;
}  // namespace loom::ui

namespace Quillmoor {

struct ResponseUIToggleEvent;
namespace Networking {
enum class EMatchmakingState : int32_t;
}
namespace HomeSideMenu {
class UI_HomeMenuPanel;
}

class UI_HomeMenuPanel {
public:
    explicit UI_HomeMenuPanel(HomeSideMenu::UI_HomeMenuPanel* view) : view_(view) {}
    // Leaves the matchmaking notification.
    ~UI_HomeMenuPanel();
    UI_HomeMenuPanel(const UI_HomeMenuPanel&) = delete;
    UI_HomeMenuPanel& operator=(const UI_HomeMenuPanel&) = delete;

    void Init(TokenList& tokenList, IMessageHub* messageHub);
    void TryAssignButton(loom::ui::UIList* list, loom::ui::UIButton* button);
    void UpdateAssignedButton();
    void OnResponseUIToggleEvent(const ResponseUIToggleEvent& e);
    void OnMatchMakingServiceStateChangedEvent(Networking::EMatchmakingState state);
    void OnNotesClicked();

    HomeSideMenu::UI_HomeMenuPanel* view() const { return view_; }
    bool isAllowedToToggleButton() const { return _isAllowedToToggleButton; }

private:
    template <class E>
    void Publish(E e) {
        if (hub_) hub_->Publish(std::move(e));
    }
    HomeSideMenu::UI_HomeMenuPanel* view_;
    IMessageHub* hub_ = nullptr;
    bool _isAllowedToToggleButton = true;
    loom::SignalConnection _matchmaking = 0;
};

}  // namespace Quillmoor
