#include "social/friends/APIChat.h"

#include "backend/client/API.h"
#include "backend/facade/APIManager.h"
#include "platform/engine/Wait.h"

namespace Quillmoor::APIs {

namespace {
using Players = std::vector<FriendData>;

// The backend writes null for a player's missing texts.
std::string CleanPlayers(std::string text) {
    try {
        Json list = Json::parse(text);
        if (!list.is_array()) return text;
        for (auto& p : list) {
            if (!p.is_object()) continue;
            for (const char* key : {"username", "display_name", "address", "last_login_game_at"}) {
                if (p.contains(key) && p[key].is_null()) p.erase(key);
            }
        }
        return list.dump();
    } catch (const std::exception&) {
        return text;  // the reader reports it
    }
}

loom::Task<Nullable<Players>> FetchPlayers(std::string path, std::string method, std::string body,
                                           bool emptyWhenOff) {
    API::RequireLogin();
    std::function<Nullable<Players>()> off = [emptyWhenOff]() -> Nullable<Players> {
        if (emptyWhenOff) return Players{};
        return std::nullopt;
    };
    co_return co_await API::Fetch<Players>(std::move(path), std::move(method), std::move(body), CleanPlayers,
                                           off, "", "");
}

loom::Task<void> SendRequest(std::string path, std::string method, std::string body) {
    API::RequireLogin();
    co_await API::Fetch(
        std::move(path), std::move(method), std::move(body), [] {}, "", "");
}

loom::Task<void> RunThenAct(std::function<loom::Task<void>()> request, std::function<void()> onSuccess) {
    try {
        co_await loom::NextFrame();
        co_await request();
        co_await loom::NextFrame();
        if (onSuccess) onSuccess();
    } catch (...) {
        APIManager::CommonCatchExceptionAndShowPopup(std::current_exception());
    }
}

loom::Task<Nullable<Players>> TryList(std::function<loom::Task<Nullable<Players>>()> request) {
    try {
        co_await loom::NextFrame();
        co_return co_await request();
    } catch (...) {
        APIManager::CommonCatchExceptionAndShowPopup(std::current_exception());
    }
    co_return std::nullopt;
}
}  // namespace

loom::Task<Nullable<Players>> APIChat::FetchFriendList() {
    return FetchPlayers("/friends", "GET", "", true);
}
loom::Task<Nullable<Players>> APIChat::FetchPendingFriendList() {
    return FetchPlayers("/friends/pending_list", "GET", "", true);
}
loom::Task<Nullable<Players>> APIChat::GetRandomPlayers() {
    return FetchPlayers("/friends/random_players", "GET", "", false);
}
loom::Task<Nullable<Players>> APIChat::SearchPlayerInternal(std::string displayName) {
    return FetchPlayers("/profile/search", "POST", ToJson(FriendSearch{std::move(displayName)}), false);
}
loom::Task<void> APIChat::SendFriendRequestInternal(std::string receiver_address) {
    return SendRequest("/friends/request", "POST", ToJson(FriendRequest{std::move(receiver_address)}));
}
loom::Task<void> APIChat::AcceptFriendRequestInternal(std::string sender_address) {
    return SendRequest("/friends/accept", "POST", ToJson(FriendResponse{std::move(sender_address)}));
}
loom::Task<void> APIChat::RejectFriendRequestInternal(std::string sender_address) {
    return SendRequest("/friends/reject", "POST", ToJson(FriendResponse{std::move(sender_address)}));
}
loom::Task<void> APIChat::DeleteFriendInternal(std::string delete_address) {
    return SendRequest("/friends/delete", "DELETE", ToJson(FriendDelete{std::move(delete_address)}));
}

loom::Task<Nullable<Players>> APIChat::TryFetchFriendList() {
    return TryList(&APIChat::FetchFriendList);
}
loom::Task<Nullable<Players>> APIChat::TryFetchPendingFriendList() {
    return TryList(&APIChat::FetchPendingFriendList);
}
loom::Task<Nullable<Players>> APIChat::TryGetRandomPlayers() {
    return TryList(&APIChat::GetRandomPlayers);
}

void APIChat::SendFriendRequest(std::string address, std::function<void()> onSuccess) {
    RunThenAct([address] { return SendFriendRequestInternal(address); }, std::move(onSuccess));
}
void APIChat::AcceptFriendRequest(std::string address, std::function<void()> onSuccess) {
    RunThenAct([address] { return AcceptFriendRequestInternal(address); }, std::move(onSuccess));
}
void APIChat::RejectFriendRequest(std::string address, std::function<void()> onSuccess) {
    RunThenAct([address] { return RejectFriendRequestInternal(address); }, std::move(onSuccess));
}
void APIChat::DeleteFriend(std::string address, std::function<void()> onSuccess) {
    RunThenAct([address] { return DeleteFriendInternal(address); }, std::move(onSuccess));
}

void APIChat::SearchPlayer(std::string displayName,
                           std::function<void(std::optional<FriendData>)> onSuccess) {
    auto found = std::make_shared<std::optional<FriendData>>();
    RunThenAct(
        [displayName, found]() -> loom::Task<void> {
            auto players = co_await SearchPlayerInternal(displayName);
            if (players && !players->empty()) *found = players->front();
        },
        [found, onSuccess] {
            if (onSuccess) onSuccess(*found);
        });
}

}  // namespace Quillmoor::APIs
