/*
 * Plain structs that carry friend traffic through the message hub, each holding its data by value.
 * Requests ask for work, the fetch successes bring a whole new list, and the two UI events are
 * empty because FriendListLogic stores the new data before it publishes them.
 */
#pragma once
// The hub events by which the friend screens, the friend logic and the chat
// client talk.

#include <functional>
#include <string>
#include <vector>

#include "core/boot/SessionProps.h"
#include "core/hub/EventType.h"
#include "social/friends/FriendData.h"

namespace Quillmoor {

// Touches the status alone. The region and channel already known for the friend stay, whereas
// UpdateFriendStateEvent replaces all three.
struct UpdateFriendOnlineStatusEvent {
    QM_EVENT(UpdateFriendOnlineStatusEvent);
    std::string FriendId;
    EOnlineStatus OnlineStatus = EOnlineStatus::Offline;
};
struct UpdateFriendStateEvent {
    QM_EVENT(UpdateFriendStateEvent);
    std::string FriendId;
    FriendState State;
};
struct RequestFetchFriendListEvent {
    QM_EVENT(RequestFetchFriendListEvent);
    // Runs after the new list is stored, and not at all when the fetch fails.
    std::function<void()> OnFetchFriendListSuccess;  // may be empty
};
struct RequestFetchPendingList {
    QM_EVENT(RequestFetchPendingList);
};
// The list given here replaces the stored one, so a partial list would drop the other friends and
// their states.
struct FetchFriendListSuccessEvent {
    QM_EVENT(FetchFriendListSuccessEvent);
    std::vector<FriendData> FriendList;
};
struct FetchPendingFriendListSuccessEvent {
    QM_EVENT(FetchPendingFriendListSuccessEvent);
    std::vector<FriendData> FriendList;
};
struct UpdateFriendListUIEvent {
    QM_EVENT(UpdateFriendListUIEvent);
};
struct UpdatePendingListUIEvent {
    QM_EVENT(UpdatePendingListUIEvent);
};
struct RequestFriendStateEvent {
    QM_EVENT(RequestFriendStateEvent);
};
struct SendFriendRequestEvent {
    QM_EVENT(SendFriendRequestEvent);
    FriendData Friend;  // the receiver
};
struct AcceptFriendEvent {
    QM_EVENT(AcceptFriendEvent);
    FriendData Friend;  // the new friend
};
struct DeleteFriendEvent {
    QM_EVENT(DeleteFriendEvent);
    FriendData Friend;  // the removed friend
};
struct SendGameInvitationEvent {
    QM_EVENT(SendGameInvitationEvent);
    SessionProps Props;
    FriendData Friend;  // the invitee
    std::string Region;
    int32_t Channel = 0;
};
// GameInviteManager passes the whole event on to its card factory.
struct ReceiveGameInvitationEvent {
    QM_EVENT(ReceiveGameInvitationEvent);
    FriendData SenderFriendData;
    SessionProps Props;
    std::string Region;
    int32_t Channel = 0;
};
// Also published after a failed fetch, then with an empty list.
struct RandomPlayersFetchSuccessEvent {
    QM_EVENT(RandomPlayersFetchSuccessEvent);
    std::vector<FriendData> FriendList;
};

}  // namespace Quillmoor
