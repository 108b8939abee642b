#pragma once
// The friend search panel (the player's own name, suggested random players,
// a search by name, one friend request per press) and the card of a
// friend's game invitation (ten seconds to answer; accepting joins the team
// room by its code through the map selection's join view).
//
// Main thread only.

#include <functional>
#include <memory>
#include <string>

#include "core/hub/IMessageHub.h"
#include "core/hub/SubscriptionToken.h"
#include "generated/ui/FriendList.h"
#include "platform/engine/Task.h"
#include "platform/tween/Tween.h"
#include "social/friends/FriendListManager.h"

namespace Quillmoor {

class UI_FriendList;

class UI_SearchFriendPanel : public ISearchFriendPanel {
public:
    UI_SearchFriendPanel(std::shared_ptr<FriendList::UI_SearchFriendPanel> view, UI_FriendList* friendList)
        : view_(std::move(view)), _friendList(friendList) {}

    void Init(IFriendListPanel* friendList, IMessageHub* hub) override;
    void AddFriendPanelButtonOnClick() override;
    void Hide() override { view_->SetVisible(false); }
    void SearchPlayerButtonOnClick();
    void TrySearchPlayer(const std::string& displayName);
    void AddFriendButtonOnClick(FriendList::UI_SearchedFriend* friendUI, const FriendData& friendData);

    FriendList::UI_SearchFriendPanel* view() const { return view_.get(); }

private:
    void AddResult(const FriendData& data, bool withStatus);

    std::shared_ptr<FriendList::UI_SearchFriendPanel> view_;
    UI_FriendList* _friendList;
    IMessageHub* _messageHub = nullptr;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

// The map selection's side of a join, which the mission screens provide:
// how many popups were made so far, a wait for a newer one, and the join
// view of the newest (the component whose `ActiveView` controller has the
// page "JoinRoomView" and that holds the room code input and join button).
class IMapSelectionJoin {
public:
    virtual ~IMapSelectionJoin() = default;
    virtual int PopupCreationCount() = 0;
    // True once a popup newer than `count` exists; false after 10 seconds.
    virtual loom::Task<bool> WaitUntilCreatedAsync(int count) = 0;
    virtual loom::ui::UIComponent* QuickMapSelectionView() = 0;
    virtual loom::ui::UIInput* JoinRoomInput() = 0;
    virtual loom::ui::UIObject* JoinRoomButton() = 0;
};

class UI_GameInvitation {
public:
    static constexpr float GAME_INVITATION_TIME = 10.0f;
    static constexpr float TimeoutSeconds = 10.1f;
    // The join's map selection; empty means the open map selection popup.
    static inline loom::DeviceSlot<IMapSelectionJoin> mapSelection;

    // Made by the invitation manager's card factory; the card owns this.
    static std::shared_ptr<FriendList::UI_GameInvitation> Create(const ReceiveGameInvitationEvent& invitation,
                                                                 const loom::ui::UIObject& spawnPosition,
                                                                 loom::ui::UIObject* loadingGroup);
    // Installs Create as the invitation manager's card factory.
    static void InstallCardFactory();

    UI_GameInvitation() = default;
    UI_GameInvitation(const UI_GameInvitation&) = delete;
    UI_GameInvitation& operator=(const UI_GameInvitation&) = delete;
    ~UI_GameInvitation() {
        _progressBarTween.Kill();
        _timeoutTween.Kill();
    }

    void Init(FriendList::UI_GameInvitation* view, const ReceiveGameInvitationEvent& invitation,
              const loom::ui::UIObject& spawnPosition, loom::ui::UIObject* loadingGroup);
    static loom::Task<bool> TryToJoinGameAsync(SessionProps sessionProps, std::string senderRegion,
                                               int32_t senderChannel);

private:
    loom::Task<void> AcceptButtonOnClickAsync(SessionProps sessionProps, std::string senderRegion,
                                              int32_t senderChannel, loom::ui::UIObject* loadingGroup);
    void DisposeCard();

    FriendList::UI_GameInvitation* view_ = nullptr;
    loom::tween::Tween _progressBarTween;
    loom::tween::Tween _timeoutTween;
};

}  // namespace Quillmoor
