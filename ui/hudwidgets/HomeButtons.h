#pragma once
// The "Common" package's start and badge buttons: the play button that
// starts a game for its energy cost (or a quick match), and the friend-list
// and mail buttons whose new-badge (controller "hasNew", index 1) shows
// pending friend requests and unread mail.
//
// Main thread only; the start and the mail fetch resume on it.

#include <functional>
#include <memory>
#include <string>

#include "core/hub/IMessageHub.h"
#include "core/hub/SubscriptionToken.h"
#include "generated/ui/Common.h"
#include "net/context/CreateGameParameters.h"
#include "platform/engine/Task.h"

namespace Quillmoor {

struct CheckMailUnreadEvent;

class UI_PlayButton : public std::enable_shared_from_this<UI_PlayButton> {
public:
    using CreateGameParameters = Networking::Models::CreateGameParameters;

    explicit UI_PlayButton(Common::UI_PlayButton* view) : _view(view) {}
    static std::shared_ptr<UI_PlayButton> Of(loom::ui::UIObject* part);

    // Shows the energy cost; the button takes taps only while the player
    // has at least that much. Without parameters no start is wired.
    void Init(std::shared_ptr<const CreateGameParameters> createGameParameters, loom::ui::UIObject* loadingUI,
              std::function<void()> onPlayButtonClicked);
    void Init_Multiplayer(std::function<void()> onPlayButtonClicked);
    // One start at a time; a refused start hides the loading view again.
    loom::Task<void> OnPlayButtonClicked(CreateGameParameters createGameParameters,
                                         std::weak_ptr<loom::ui::UIObject> loadingUI);
    // Stays started until the next Init_Multiplayer.
    void OnPlayButtonClicked_Multiplayer();
    bool isPlayButtonClicked() const { return _isPlayButtonClicked; }

    // The game start and the quick match; by default the session layer's and
    // the open home screen's. Tests put their own in.
    static inline std::function<loom::Task<bool>(CreateGameParameters)> createGame;
    static inline std::function<void(const std::string& roomName)> startQuickMatch;

private:
    void ShowEnergy();
    Common::UI_PlayButton* _view;
    bool _isPlayButtonClicked = false;
    std::function<void()> _onPlayButtonClicked;
};

class UI_FriendListButton {
public:
    explicit UI_FriendListButton(Common::UI_FriendListButton* view) : _view(view) {}
    static std::shared_ptr<UI_FriendListButton> Of(loom::ui::UIObject* part);
    void CheckFriendsPending();

private:
    Common::UI_FriendListButton* _view;
};

class UI_MailButton : public std::enable_shared_from_this<UI_MailButton> {
public:
    explicit UI_MailButton(Common::UI_MailButton* view) : _view(view) {}
    ~UI_MailButton();
    static std::shared_ptr<UI_MailButton> Of(loom::ui::UIObject* part);
    void Init(IMessageHub* messageHub);
    // With the closing mailbox's mails the badge follows them; without, the
    // backend's unread count decides. A failed fetch changes nothing.
    loom::Task<void> CheckMailUnread(const CheckMailUnreadEvent* e);

private:
    Common::UI_MailButton* _view;
    IMessageHub* _hub = nullptr;
    TokenList _tokenList;
};

// Wires the equip-weapon panel's play button to the button above.
void InstallPlayButton();

}  // namespace Quillmoor
