/*
 * Keeps the friend list, the pending requests and a map of online states in step with the backend
 * and the chat service. Hub events drive it: a fetched list replaces the stored one and rebuilds
 * the map with one entry per user name, and state updates then change only names that have an
 * entry. A UI event follows once the data is stored. The data is static, so the queries and the
 * accept, reject and delete calls need no instance; those three edit the lists only after the
 * backend call succeeded.
 */
#include "social/friends/FriendListLogic.h"

#include "core/hub/events/AccountEvents.h"
#include "core/services/Logger.h"
#include "core/ui/UIService.h"
#include "platform/engine/DateTime.h"
#include "platform/engine/Format.h"
#include "social/friends/APIChat.h"

namespace Quillmoor {

using APIs::APIChat;

// Clears the shared stores first, so nothing from an earlier instance remains. Without a hub that
// is all it does.
FriendListLogic::FriendListLogic(UserRuntimeData* userRuntimeData, IMessageHub* hub)
    : SystemLogic(userRuntimeData, hub) {
    FriendRuntimeData::FriendDataList = std::vector<FriendData>{};
    FriendRuntimeData::PendingFriendDataList = std::vector<FriendData>{};
    _friendStates = std::map<std::string, FriendState>{};
    if (!hub) return;
    // The bare status is wrapped in a state with an empty region and channel; the true flag keeps
    // those empty texts from overwriting the stored ones.
    tokens_.push_back(hub->Subscribe<UpdateFriendOnlineStatusEvent>([this](UpdateFriendOnlineStatusEvent& e) {
        OnUpdateFriendState(e.FriendId, FriendState(e.OnlineStatus), true);
    }));
    tokens_.push_back(hub->Subscribe<UpdateFriendStateEvent>(
        [this](UpdateFriendStateEvent& e) { OnUpdateFriendState(e.FriendId, e.State, false); }));
    tokens_.push_back(hub->Subscribe<RequestFetchFriendListEvent>(
        [this](RequestFetchFriendListEvent& e) { FetchFriendList(e.OnFetchFriendListSuccess); }));
    tokens_.push_back(hub->Subscribe<RequestFetchPendingList>([this] { FetchPendingFriendList(); }));
    tokens_.push_back(hub->Subscribe<FetchFriendListSuccessEvent>(
        [this](FetchFriendListSuccessEvent& e) { OnFetchFriendListSuccess(e.FriendList); }));
    tokens_.push_back(hub->Subscribe<FetchPendingFriendListSuccessEvent>(
        [this](FetchPendingFriendListSuccessEvent& e) { OnFetchPendingListSuccess(e.FriendList); }));
    // Needs no instance, since all three stores are static. Clearing them keeps this account's
    // friends out of the next sign-in.
    tokens_.push_back(hub->Subscribe<LogoutEvent>([] {
        FriendRuntimeData::FriendDataList = std::vector<FriendData>{};
        _friendStates = std::map<std::string, FriendState>{};
        FriendRuntimeData::PendingFriendDataList = std::vector<FriendData>{};
    }));
}

// The handlers hold a bare this, so they have to go before the object does. Fetches still under
// way are covered by alive_, which expires with the object.
FriendListLogic::~FriendListLogic() {
    if (messageHub) messageHub->Unsubscribe(tokens_);
}

bool FriendListLogic::IsFriendOnline(const std::string& friendId) {
    const FriendState* state = GetFriendState(friendId);
    // Both are asked because they change separately: deleting a friend erases the list entry,
    // while the state stays in the map until the next list fetch or logout.
    if (!FriendRuntimeData::HasFriend(friendId) || !state) {
        Logger::LogWarning("FriendChat: Friend(" + friendId + ") is not your friend");
        return false;
    }
    Logger::LogWarning(
        loom::Format("FriendChat: Friend({0}) is {1}", friendId, ToString(state->OnlineStatus)));
    return state->OnlineStatus != EOnlineStatus::Offline;
}

EOnlineStatus FriendListLogic::GetFriendOnlineStatus(const std::string& friendId) {
    const FriendState* state = GetFriendState(friendId);
    // An unknown name reads as Offline; the friend list is not consulted.
    return state ? state->OnlineStatus : EOnlineStatus::Offline;
}

// The pointer leads into the state map. Each fetched friend list and each logout replaces the map,
// so use the pointer at once and do not keep it.
const FriendState* FriendListLogic::GetFriendState(const std::string& friendId) {
    const std::map<std::string, FriendState>& states = _friendStates;
    auto it = states.find(friendId);
    return it == states.end() ? nullptr : &it->second;
}

// The action runs before the entry is erased, so it still finds the friend in the list. Accepting
// and rejecting go the other way round.
void FriendListLogic::DeleteFriend(const std::string& friendAddress, std::function<void()> onSuccess) {
    APIChat::DeleteFriend(friendAddress, [friendAddress, onSuccess] {
        if (onSuccess) onSuccess();
        std::vector<FriendData>& list = FriendRuntimeData::FriendDataList;
        auto it = std::find_if(list.begin(), list.end(),
                               [&](const FriendData& f) { return f.address == friendAddress; });
        if (it != list.end()) list.erase(it);
    });
}

// The pending entry is gone by the time the action runs. The new friend is not added to the friend
// list here; it appears with the next list fetch.
void FriendListLogic::AcceptFriendRequest(const std::string& address, std::function<void()> onSuccess) {
    APIChat::AcceptFriendRequest(address, [address, onSuccess] {
        RemoveFriendFromPendingList(address);
        if (onSuccess) onSuccess();
    });
}

void FriendListLogic::RejectFriendRequest(const std::string& address, std::function<void()> onSuccess) {
    APIChat::RejectFriendRequest(address, [address, onSuccess] {
        RemoveFriendFromPendingList(address);
        if (onSuccess) onSuccess();
    });
}

void FriendListLogic::RemoveFriendFromPendingList(const std::string& address) {
    std::vector<FriendData>& list = FriendRuntimeData::PendingFriendDataList;
    auto last = list.end();
    for (auto it = list.begin(); it != list.end(); ++it) {
        // Goes on to the end instead of stopping at the first match, so of the addresses A, B, A
        // the third entry is dropped.
        if (it->address == address) last = it;
    }
    if (last != list.end()) list.erase(last);
}

void FriendListLogic::FetchFriendList(std::function<void()> onSuccess) {
    std::weak_ptr<bool> alive = alive_;
    // The lambda captures nothing and takes all it needs as parameters. Parameters are copied into
    // the coroutine's frame, while captures would stay in the temporary lambda object, which is
    // gone once this statement ends.
    [](FriendListLogic* self, std::weak_ptr<bool> alive,
       std::function<void()> onSuccess) -> loom::Task<void> {
        auto list = co_await APIChat::TryFetchFriendList();
        // The logic can be destroyed during the request, so self may be touched only after this
        // check. A failed fetch leaves the old list in place and skips the action.
        if (!list || alive.expired()) co_return;
        self->OnFetchFriendListSuccess(std::move(*list));
        if (onSuccess) onSuccess();
    }(this, alive, std::move(onSuccess));
}

void FriendListLogic::FetchPendingFriendList() {
    std::weak_ptr<bool> alive = alive_;
    [](FriendListLogic* self, std::weak_ptr<bool> alive) -> loom::Task<void> {
        try {
            // The throwing variant is used on purpose: TryFetchPendingFriendList would show the
            // error popup.
            auto list = co_await APIChat::FetchPendingFriendList();
            if (!list || alive.expired()) co_return;
            self->OnFetchPendingListSuccess(std::move(*list));
        } catch (const std::exception& e) {
            // No popup for this background fetch: the list stays as it was.
            Logger::LogError(std::string("FriendListLogic.FetchPendingFriendList: ") + e.what());
        }
    }(this, alive);
}

// Friends who are still listed keep their status, new ones start Offline and the rest lose their
// entry: with a Online and b InBattle, a list of a and c gives a Online and c Offline. Region and
// channel are not carried over and stay empty until the next full state arrives.
void FriendListLogic::OnFetchFriendListSuccess(std::vector<FriendData> list) {
    FriendRuntimeData::FriendDataList = std::move(list);
    std::map<std::string, FriendState> old = _friendStates;
    std::map<std::string, FriendState> fresh;
    const std::vector<FriendData>& friends = FriendRuntimeData::FriendDataList;
    for (const auto& f : friends) {
        if (fresh.count(f.username)) continue;
        auto it = old.find(f.username);
        fresh.emplace(f.username,
                      FriendState(it == old.end() ? EOnlineStatus::Offline : it->second.OnlineStatus));
    }
    _friendStates = std::move(fresh);
    // Published last, so that a redraw finds the new list and the matching states together.
    if (messageHub) messageHub->Publish<UpdateFriendListUIEvent>();
}

void FriendListLogic::OnFetchPendingListSuccess(std::vector<FriendData> list) {
    Logger::Log(
        loom::Format("FriendListLogic.OnFetchPendingListSuccess: count: {0}. see below for debug (if any)",
                     static_cast<int64_t>(list.size())));
    for (const auto& f : list) {
        Logger::Log("FriendListLogic.OnFetchPendingListSuccess: username: " + f.username +
                    ", display_name: " + f.display_name);
    }
    // Moved only now, because the log lines above still read the list.
    FriendRuntimeData::PendingFriendDataList = std::move(list);
    if (messageHub) messageHub->Publish<UpdatePendingListUIEvent>();
}

// A name without a map entry changes nothing, yet the redraw is still requested.
void FriendListLogic::OnUpdateFriendState(const std::string& id, const FriendState& state, bool statusOnly) {
    std::map<std::string, FriendState>& states = _friendStates;
    auto it = states.find(id);
    if (it != states.end()) {
        // Only the step from another status to Offline stamps the time, so a repeated Offline
        // keeps the first stamp. The test has to come before the stored state is overwritten
        // below, or the step could no longer be seen.
        if (it->second.OnlineStatus != EOnlineStatus::Offline &&
            state.OnlineStatus == EOnlineStatus::Offline) {
            std::vector<FriendData>& list = FriendRuntimeData::FriendDataList;
            for (auto& f : list) {
                if (f.username != id) continue;
                f.last_login_game_at = std::to_string(loom::DateTime::UtcNow().ToUnixMilliseconds());
                break;
            }
        }
        if (statusOnly) {
            it->second.OnlineStatus = state.OnlineStatus;
        } else {
            it->second = state;
        }
    }
    if (messageHub) messageHub->Publish<UpdateFriendListUIEvent>();
}

// Only installs the factory; the logic is created when the framework calls it. The inventory
// manager it is offered is not used.
void RegisterFriendListLogic() {
    UIService::SetLogicFactory("FriendListLogic",
                               [](UserRuntimeData* data, IMessageHub* hub, InventoryManager*) {
                                   return std::make_shared<FriendListLogic>(data, hub);
                               });
}

}  // namespace Quillmoor
