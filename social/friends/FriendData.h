#pragma once
// Other players as the backend lists them, a friend's online state as
// friends tell each other over the chat service, and the process-wide lists
// of friends, requests waiting for an answer and random players (one set per
// device).

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "backend/records/APIProfile.h"
#include "backend/records/Json.h"
#include "platform/engine/EngineLocal.h"

namespace Quillmoor {

enum class EOnlineStatus : int32_t {
    Offline = 0,
    Invisible = 1,
    Online = 2,
    InWaitingRoom = 3,
    InBattle = 4
};
const char* ToString(EOnlineStatus status);

struct FriendData {
    std::string username;  // the friend id everywhere, and the chat service's user id
    std::string display_name;
    std::string address;             // what every friend-request operation sends
    std::string last_login_game_at;  // decimal Unix seconds or milliseconds
    int32_t random = 0;
    Nullable<std::vector<APINFT>> nfts;

    FriendData() = default;
    FriendData(std::string username, std::string displayName, std::string address,
               Nullable<std::vector<APINFT>> nfts)
        : username(std::move(username)),
          display_name(std::move(displayName)),
          address(std::move(address)),
          nfts(std::move(nfts)) {}

    template <class V>
    void Visit(V& v) {
        v("username", username);
        v("display_name", display_name);
        v("address", address);
        v("last_login_game_at", last_login_game_at);
        v("random", random);
        v("nfts", nfts);
    }
    bool operator==(const FriendData& o) const {
        return username == o.username && display_name == o.display_name && address == o.address &&
               last_login_game_at == o.last_login_game_at && random == o.random;
    }
};

// The chat envelope's form of a player: every field, texts never null, the
// NFT list as a list (empty for none).
Json FriendDataToChatJson(const FriendData& data);
// Throws JsonReadError on a wrong type; absent fields stay empty.
FriendData FriendDataFromChatJson(const Json& json);

struct FriendState {
    EOnlineStatus OnlineStatus = EOnlineStatus::Offline;
    std::string CurrentRegion;
    std::string CurrentChannel;  // the decimal text of the hub channel

    FriendState() = default;
    explicit FriendState(EOnlineStatus status) : OnlineStatus(status) {}
    FriendState(EOnlineStatus status, std::string region, std::string channel)
        : OnlineStatus(status), CurrentRegion(std::move(region)), CurrentChannel(std::move(channel)) {}
    bool operator==(const FriendState&) const = default;

    // {"OnlineStatus": number, "CurrentRegion": text, "CurrentChannel": text}
    std::string ToJson() const;
    // Throws JsonReadError on malformed text or wrong types.
    static FriendState FromJson(const std::string& text);
};

class FriendRuntimeData {
public:
    static inline loom::DeviceValue<std::vector<FriendData>> FriendDataList;
    static inline loom::DeviceValue<std::vector<FriendData>> PendingFriendDataList;
    static inline loom::DeviceValue<std::vector<FriendData>> RandomPlayers;

    // Exact, case-sensitive comparisons of user names.
    static const FriendData* GetFriendData(const std::string& friendId);
    static bool HasFriend(const std::string& friendId);
    static bool IsFriendPending(const std::string& friendId);
};

}  // namespace Quillmoor
