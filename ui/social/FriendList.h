#pragma once
// The friend list panel and its entries. Two tabs: friends (with their
// status, hub region and channel or last time on line, and a private
// message, an invitation while idle in a team room, and removal) and
// incoming requests (Accept, Reject). The lists come from the backend the
// first time the panel opens in its life; afterwards they change through the
// hub and are only redrawn.
//
// Main thread only. Entries are pooled: every success action uses the
// friend data of the moment its button was pressed.

#include <functional>
#include <map>
#include <memory>
#include <string>

#include "core/hub/IMessageHub.h"
#include "generated/ui/FriendList.h"
#include "platform/tween/Tween.h"
#include "social/friends/FriendListManager.h"

namespace Quillmoor {

// The state of one entry, kept on the pooled widget.
struct UI_Friend {
    static constexpr float InvitationRefreshSeconds = 1.0f;
    // Whether the player waits in a team room that has not started its
    // countdown; the room service's answer unless a screen sets another.
    static inline loom::DeviceValue<std::function<bool()>> isIdleInTeamRoom;
    static bool IdleInTeamRoom();

    FriendData _friendData;
    IMessageHub* _messageHub = nullptr;
    std::function<void()> _updateFriendList = [] {};
    std::function<void(const std::string&)> _onRemoveSelf = [](const std::string&) {};
    loom::tween::Tween _updateFriendListTween;

    static UI_Friend& Of(FriendList::UI_Friend* view);
    static void Init(FriendList::UI_Friend* view, IMessageHub* hub, FriendData data,
                     std::function<void()> update, std::function<void(const std::string&)> onRemoveSelf);
    static void Reset(FriendList::UI_Friend* view);
    static void SetupAsFriendButton(FriendList::UI_Friend* view);
    static void SetupAsPendingFriendButton(FriendList::UI_Friend* view);
    static void UpdateFromFriendState(FriendList::UI_Friend* view, const FriendState& state);
    static void ToggleButton(FriendList::UI_FriendAction* button, bool enable);
};

class UI_FriendList : public IFriendListPanel {
public:
    explicit UI_FriendList(std::shared_ptr<FriendList::UI_FriendList> view) : view_(std::move(view)) {}
    ~UI_FriendList() override { *alive_ = false; }

    void Init(TokenList* tokenList, IMessageHub* hub) override;
    void ShowFriendListAsync() override;
    void SetVisible(bool visible) override { view_->SetVisible(visible); }
    void ResetFriendList() override;

    void UpdateFriendList();
    void UpdatePendingList();
    FriendList::UI_Friend* CreateFriendUI(const FriendData& friendData);
    void TryRemoveFriendUI(const std::string& friendId);
    void CheckConnectionState();
    void InitUIVIsuals();
    void EnterDeleteMode();
    void ExitDeleteMode();

    FriendList::UI_FriendList* view() const { return view_.get(); }
    FriendList::UI_Friend* EntryOf(const std::string& username) const;
    bool fetchedFriendAPI() const { return _fetchedFriendAPI; }

private:
    loom::Task<void> FetchFriendListToConnectChatEventAsync();
    bool FriendsTabSelected() const {
        return view_->m_ViewFriendListButton->m_Selected->selectedIndex() != 0;
    }
    bool PendingTabSelected() const {
        return view_->m_ViewPendingListButton->m_Selected->selectedIndex() != 0;
    }
    void SetPendingIndicator();

    std::shared_ptr<FriendList::UI_FriendList> view_;
    std::map<std::string, FriendList::UI_Friend*> _friendUIs;
    IMessageHub* _messageHub = nullptr;
    bool _fetchedFriendAPI = false;
    bool fetching_ = false;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace Quillmoor
