#pragma once
// The backend's friend requests: the friend list, the requests waiting for
// the player's answer, random players, a search by name, and sending,
// accepting, rejecting and deleting. Each request fails with "Not Login"
// before anything is sent while nobody is signed in. With the backend
// switched off the lists are empty, random players and search give nothing,
// and the request operations complete without sending.
//
// Main thread only.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "backend/records/Json.h"
#include "platform/engine/Task.h"
#include "social/friends/FriendData.h"

namespace Quillmoor::APIs {

class APIChat {
public:
    // One key each, as the backend reads them.
    struct FriendRequest {
        std::string receiver_address;
        template <class V>
        void Visit(V& v) {
            v("receiver_address", receiver_address);
        }
    };
    struct FriendResponse {
        std::string sender_address;
        template <class V>
        void Visit(V& v) {
            v("sender_address", sender_address);
        }
    };
    struct FriendDelete {
        std::string delete_address;
        template <class V>
        void Visit(V& v) {
            v("delete_address", delete_address);
        }
    };
    struct FriendSearch {
        std::string search;
        template <class V>
        void Visit(V& v) {
            v("search", search);
        }
    };

    // Failures reach the caller.
    static loom::Task<Nullable<std::vector<FriendData>>> FetchFriendList();
    static loom::Task<Nullable<std::vector<FriendData>>> FetchPendingFriendList();
    static loom::Task<Nullable<std::vector<FriendData>>> GetRandomPlayers();
    static loom::Task<Nullable<std::vector<FriendData>>> SearchPlayerInternal(std::string displayName);
    static loom::Task<void> SendFriendRequestInternal(std::string receiver_address);
    static loom::Task<void> AcceptFriendRequestInternal(std::string sender_address);
    static loom::Task<void> RejectFriendRequestInternal(std::string sender_address);
    static loom::Task<void> DeleteFriendInternal(std::string delete_address);

    // The list, or none after a failure (which showed the error popup).
    static loom::Task<Nullable<std::vector<FriendData>>> TryFetchFriendList();
    static loom::Task<Nullable<std::vector<FriendData>>> TryFetchPendingFriendList();
    static loom::Task<Nullable<std::vector<FriendData>>> TryGetRandomPlayers();

    // Started, not awaited: a frame, the request, a frame, then the action;
    // a failure shows the error popup and runs no action.
    static void SendFriendRequest(std::string receiver_address,
                                  std::function<void()> onSendFriendRequestSuccess);
    static void AcceptFriendRequest(std::string friend_request_sender_address,
                                    std::function<void()> onAcceptFriendRequestSuccess);
    static void RejectFriendRequest(std::string friend_request_sender_address,
                                    std::function<void()> onRejectFriendRequestSuccess);
    static void DeleteFriend(std::string delete_address, std::function<void()> onDeleteFriendSuccess);
    // The action gets the first match, or none.
    static void SearchPlayer(std::string displayName,
                             std::function<void(std::optional<FriendData>)> onSearchPlayerSuccess);
};

}  // namespace Quillmoor::APIs
