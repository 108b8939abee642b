/*
 * Turns players and their online states into JSON and back, and answers lookups in the
 * process-wide friend lists. A player is written and read key by key for the chat envelope, while
 * a state travels as a small JSON text with its status as a number. Both readers share one text
 * helper, leave absent keys at their defaults and throw JsonReadError on a wrong type, so a caller
 * gets a filled record or an exception. The lookups scan the shared lists by user name.
 */
#include "social/friends/FriendData.h"

namespace Quillmoor {

const char* ToString(EOnlineStatus status) {
    switch (status) {
        case EOnlineStatus::Offline:
            return "Offline";
        case EOnlineStatus::Invisible:
            return "Invisible";
        case EOnlineStatus::Online:
            return "Online";
        case EOnlineStatus::InWaitingRoom:
            return "InWaitingRoom";
        case EOnlineStatus::InBattle:
            return "InBattle";
    }
    // Reached only by a number outside the enum, which a cast can produce; it reads as Offline.
    return "Offline";
}

namespace {
// Absent and null both give an empty text. Only a present value of another type throws, and the
// message names its key.
std::string TextField(const Json& j, const char* key) {
    if (!j.contains(key) || j[key].is_null()) return {};
    if (!j[key].is_string()) throw JsonReadError(std::string("FriendData.") + key + " is not a text");
    return j[key].get<std::string>();
}
}  // namespace

Json FriendDataToChatJson(const FriendData& d) {
    Json j = Json::object();
    j["username"] = d.username;
    j["display_name"] = d.display_name;
    j["address"] = d.address;
    j["last_login_game_at"] = d.last_login_game_at;
    j["random"] = d.random;
    // None is written as an empty array, so a player without a list comes back from a round trip
    // with an empty list rather than none.
    j["nfts"] = d.nfts ? ToJsonValue(*d.nfts) : Json::array();
    return j;
}

FriendData FriendDataFromChatJson(const Json& j) {
    FriendData d;
    // A JSON null gives a default player, not an error.
    if (j.is_null()) return d;
    if (!j.is_object()) throw JsonReadError("FriendData is not an object");
    d.username = TextField(j, "username");
    d.display_name = TextField(j, "display_name");
    d.address = TextField(j, "address");
    d.last_login_game_at = TextField(j, "last_login_game_at");
    if (j.contains("random") && !j["random"].is_null()) {
        if (!j["random"].is_number_integer()) throw JsonReadError("FriendData.random is not an integer");
        d.random = j["random"].get<int32_t>();
    }
    if (j.contains("nfts") && !j["nfts"].is_null()) {
        std::vector<APINFT> nfts;
        FromJsonValue(j["nfts"], nfts);
        d.nfts = std::move(nfts);
    }
    return d;
}

std::string FriendState::ToJson() const {
    Json j = Json::object();
    j["OnlineStatus"] = static_cast<int32_t>(OnlineStatus);
    j["CurrentRegion"] = CurrentRegion;
    j["CurrentChannel"] = CurrentChannel;
    return j.dump();
}

FriendState FriendState::FromJson(const std::string& text) {
    // With exceptions off, malformed text comes back as a discarded value, so the caller sees
    // JsonReadError and not the JSON library's own error.
    Json j = Json::parse(text, nullptr, false);
    if (j.is_discarded() || !j.is_object()) throw JsonReadError("FriendState is not a JSON object");
    FriendState s;
    if (j.contains("OnlineStatus")) {
        if (!j["OnlineStatus"].is_number_integer())
            throw JsonReadError("FriendState.OnlineStatus is not a number");
        // Read as 64 bits and checked before the cast: 4294967296 is refused here, while narrowing
        // it first would give 0, Offline. The upper bound is InBattle and has to grow with the
        // enum.
        const int64_t v = j["OnlineStatus"].get<int64_t>();
        if (v < 0 || v > 4) throw JsonReadError("FriendState.OnlineStatus is out of range");
        s.OnlineStatus = static_cast<EOnlineStatus>(v);
    }
    s.CurrentRegion = TextField(j, "CurrentRegion");
    s.CurrentChannel = TextField(j, "CurrentChannel");
    return s;
}

// The pointer leads into the live list, so replacing the list or erasing from it makes it stale.
// Of two entries with the same name the first wins.
const FriendData* FriendRuntimeData::GetFriendData(const std::string& friendId) {
    const std::vector<FriendData>& list = FriendDataList;
    for (const auto& f : list) {
        if (f.username == friendId) return &f;
    }
    return nullptr;
}

bool FriendRuntimeData::HasFriend(const std::string& friendId) {
    return GetFriendData(friendId) != nullptr;
}

bool FriendRuntimeData::IsFriendPending(const std::string& friendId) {
    const std::vector<FriendData>& list = PendingFriendDataList;
    for (const auto& f : list) {
        if (f.username == friendId) return true;
    }
    return false;
}

}  // namespace Quillmoor
