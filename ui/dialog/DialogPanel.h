#pragma once
// The dialogue panel that sits inside the game screen, the home space and the
// selection screens: the dialogue box at the bottom for conversations with a
// character (speaker, line and the response choices) and the mission-control
// box at the top right; only one shows at a time. It is driven by hub events
// only. Choices are made by the room host for everybody: clicks and hovers go
// out as the choice remote calls, and every receiver checks the sender.
//
// Main thread only.

#include <functional>
#include <memory>
#include <string>

#include "core/hub/IMessageHub.h"
#include "core/hub/SubscriptionToken.h"

namespace loom::net {
class NetworkRunner;
}
namespace loom::ui {
class UIObject;
}

namespace Quillmoor {

namespace Dialog {
class UI_Dialog;
class UI_ChoiceButton;
}  // namespace Dialog

struct DialogLineUpdateEvent;
struct DialogResponsesUpdateEvent;
struct DialogResponse;
struct MissionControlDialogLineUpdateEvent;
struct ClientReceiveServerDialogHoverChoiceEvent;

class UI_Dialog {
public:
    // The character whose name and icon the mission-control box shows.
    static constexpr int32_t kMissionControlCharacterID = 53;

    explicit UI_Dialog(Dialog::UI_Dialog* view) : _view(view) {}
    // The panel of a hosting screen's dialogue part, made once and kept with
    // the part; null when the part is not the dialogue package's component.
    static std::shared_ptr<UI_Dialog> Of(loom::ui::UIObject* part);
    // The game screen's dialogue part as a HUD widget.
    static void InstallHudWidget();

    // Sets the dialogue system's rule that the last line of a conversation
    // waits for Continue; installed by the layer that owns the dialogue system.
    static inline std::function<void(bool)> setContinueOnLastLine;

    void Init(TokenList& tokenList, IMessageHub* messageHub);
    void Hide();
    Dialog::UI_ChoiceButton* CreateResponseButton(const DialogResponse& response);
    void UpdateSpeakerInfo();

    void OnDialogLineUpdateEvent(const DialogLineUpdateEvent& e);
    void OnDialogResponsesUpdateEvent(const DialogResponsesUpdateEvent& e);
    void OnMissionControlDialogLineUpdateEvent(const MissionControlDialogLineUpdateEvent& e);
    void OnClientReceiveServerDialogHoverChoiceEvent(const ClientReceiveServerDialogHoverChoiceEvent& e);

    Dialog::UI_Dialog* view() const { return _view; }
    loom::net::NetworkRunner* runner() const { return _runner; }

private:
    void ShowPanel();
    void ReturnChoicesToPool();

    Dialog::UI_Dialog* _view;
    std::string _lastSpeakerName;
    loom::net::NetworkRunner* _runner = nullptr;
    bool _isOverAChoice = false;
};

}  // namespace Quillmoor
