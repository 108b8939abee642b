#pragma once
// The player's friends and friend requests on the client: fetches the lists
// from the backend when asked, keeps each friend's online state as it comes
// over the chat service, and asks the friend list panel to redraw. Created
// once with the other system logics; its subscriptions last the whole run.
//
// Main thread only.

#include <functional>
#include <map>
#include <string>

#include "core/hub/IMessageHub.h"
#include "core/hub/SubscriptionToken.h"
#include "core/ui/ViewLogic.h"
#include "social/friends/FriendData.h"
#include "social/friends/FriendEvents.h"

namespace Quillmoor {

class FriendListLogic : public SystemLogic {
public:
    FriendListLogic(UserRuntimeData* userRuntimeData, IMessageHub* hub);
    ~FriendListLogic() override;

    // On line is any status but Offline (Invisible counts).
    static bool IsFriendOnline(const std::string& friendId);
    static EOnlineStatus GetFriendOnlineStatus(const std::string& friendId);
    static const FriendState* GetFriendState(const std::string& friendId);

    static void DeleteFriend(const std::string& friendAddress, std::function<void()> onDeleteFriendSuccess);
    static void AcceptFriendRequest(const std::string& address,
                                    std::function<void()> onAcceptFriendRequestSuccess);
    static void RejectFriendRequest(const std::string& address,
                                    std::function<void()> onRejectFriendRequestSuccess);
    // Drops the last pending entry of the address.
    static void RemoveFriendFromPendingList(const std::string& address);

    void FetchFriendList(std::function<void()> onFetchFriendListSuccess);
    void FetchPendingFriendList();

    // The list replacements a fetch ends with.
    void OnFetchFriendListSuccess(std::vector<FriendData> list);
    void OnFetchPendingListSuccess(std::vector<FriendData> list);

private:
    void OnUpdateFriendState(const std::string& id, const FriendState& state, bool statusOnly);

    static inline loom::DeviceValue<std::map<std::string, FriendState>> _friendStates;
    TokenList tokens_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

// Makes the screen framework create the friend logic with the other system
// logics.
void RegisterFriendListLogic();

}  // namespace Quillmoor
