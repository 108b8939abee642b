#include "net/PlayerVerification.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <deque>
#include <map>
#include <utility>
#include <vector>

#include "backend/client/API.h"
#include "net/MatchmakingUtilities.h"
#include "platform/crypto/JwtBuilder.h"
#include "platform/engine/EngineLocal.h"
#include "platform/engine/Log.h"
#include "platform/net/NetworkRunner.h"
#include "platform/net/Wire.h"

#include <nlohmann/json.hpp>

namespace Quillmoor::Networking {

using loom::net::ConnectVerdict;
using loom::net::ShutdownReason;

namespace {

// The accounts verified in this engine, by address: a player's latest
// connection replaces what an earlier one brought.
struct AccountBook {
    explicit AccountBook(loom::Engine&) {}
    std::map<std::string, VerifiedAccount> accounts;
};
std::map<std::string, VerifiedAccount>& Accounts() {
    static loom::EngineLocal<AccountBook> perEngine;
    return perEngine.Get().accounts;
}

// Whether the token says it has expired. Read without its signature, only
// to name the refusal once the backend has refused the token.
bool SaysExpired(const std::string& token) {
    const size_t first = token.find('.');
    const size_t second = first == std::string::npos ? first : token.find('.', first + 1);
    if (second == std::string::npos) return false;
    auto payload =
        loom::crypto::Base64UrlDecode(std::string_view(token).substr(first + 1, second - first - 1));
    if (!payload) return false;
    const auto claims = nlohmann::json::parse(*payload, nullptr, false);
    if (!claims.is_object() || !claims.contains("exp")) return false;
    // A number, or its decimal text: our tokens carry every claim as text.
    const auto& exp = claims["exp"];
    double expires = 0;
    if (exp.is_number()) {
        expires = exp.get<double>();
    } else if (exp.is_string()) {
        const std::string& text = exp.get_ref<const std::string&>();
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), expires);
        if (error != std::errc() || end != text.data() + text.size()) return false;
    } else {
        return false;
    }
    const double now =
        std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
    return expires <= now;
}

// The companion the inventory names among the profile's, else its first:
// the one a device shows beside its cat.
int32_t EquippedCompanionExp(const APIProfile& profile, const APIInventorySchemaV2& inventory) {
    // Pointers into the profile's own list: a copy of it would be gone after the loop.
    if (!profile.nfts) return 0;
    std::vector<const APINFT*> companions;
    for (const APINFT& nft : *profile.nfts)
        if (nft.IsSableBeanNFT()) companions.push_back(&nft);
    if (companions.empty()) return 0;
    const int32_t index = inventory.misc ? inventory.misc->equippedSableBeanIndex : -1;
    const APINFT* chosen = index >= 0 && index < static_cast<int32_t>(companions.size()) ? companions[index]
                                                                                         : companions.front();
    return chosen->details ? chosen->details->exp.value_or(0) : 0;
}

// The weapons a record names, without their levels.
std::vector<uint16_t> WeaponIds(const PlayerStateNetworkData& record) {
    std::vector<uint16_t> ids;
    auto add = [&ids](const PlayerStateNetworkData::NetworkGear& gear) {
        uint16_t id = 0;
        ids.push_back(gear.TryGetBaseWeaponID(id, true) ? id : uint16_t{0});
    };
    add(record.PrimaryWeapon);
    add(record.AugmentSkillWeapon);
    for (const auto& gear : record.MissionWeapons) add(gear);
    return ids;
}

PlayerStateNetworkData RecordOfSet(const APIInventorySchemaV2& inventory, std::optional<int32_t> set) {
    APIInventorySchemaV2::PlayerState state =
        inventory.player_state.value_or(APIInventorySchemaV2::PlayerState{});
    if (set) state.currentWeaponSetIndex = *set;
    const APIInventorySchemaV2::InvCharacter* cat = nullptr;
    if (inventory.character && state.currentCharacterInstanceID) {
        auto found = inventory.character->find(*state.currentCharacterInstanceID);
        if (found != inventory.character->end()) cat = &found->second;
    }
    static const APIInventorySchemaV2::GearDictionary none;
    return PlayerStateNetworkData::Create(state, cat, inventory.gear ? *inventory.gear : none);
}

// What the server reads of a seated account's inventory; none on failure.
loom::Task<Nullable<APIInventorySchemaV2>> ReadInventory(std::string token) {
    using Kind = APIInventorySchemaV2::InventoryType;
    Nullable<APIInventorySchemaV2> inventory;
    try {
        auto request = APIs::API::FetchInventoryOf(
            std::move(token), {Kind::player_state, Kind::character, Kind::gear, Kind::misc,
                               Kind::resource_inventories, Kind::inventories});
        inventory = co_await request;
    } catch (...) {
        inventory.reset();
    }
    co_return inventory;
}

// The code a device's next Connects carry.
loom::DeviceLocal<std::string> typedRoomCode;

// The team-room lock of this engine's room, and what each host got wrong.
struct LockState {
    explicit LockState(loom::Engine&) {}
    std::string code;
    struct Host {
        std::deque<double> wrong;  // within the last window
        double barredUntil = 0;
        double lastSeen = 0;
    };
    std::map<std::string, Host> hosts;
};
LockState& Lock() {
    static loom::EngineLocal<LockState> perEngine;
    return perEngine.Get();
}
double LockNow() {
    if (TeamRoomLock::clock) return TeamRoomLock::clock();
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Equal texts, in a time that depends on their lengths only.
bool SameInConstantTime(const std::string& a, const std::string& b) {
    const size_t n = std::max(a.size(), b.size());
    unsigned char differ = a.size() == b.size() ? 0 : 1;
    for (size_t i = 0; i < n; ++i) {
        const unsigned char x = i < a.size() ? static_cast<unsigned char>(a[i]) : 0;
        const unsigned char y = i < b.size() ? static_cast<unsigned char>(b[i]) : 0;
        differ |= static_cast<unsigned char>(x ^ y);
    }
    return differ == 0;
}

loom::Task<void> AskBackend(std::string token, std::function<void(ConnectVerdict)> answer) {
    Nullable<APIProfile> profile;
    bool failed = false;
    try {
        auto request = APIs::API::FetchGameProfileOf(token);
        profile = co_await request;
    } catch (...) {
        failed = true;
    }
    const bool named = !failed && profile && profile->address && !profile->address->empty();
    if (!named) {
        // The log says that a connection was refused, never what it carried.
        const bool expired = SaysExpired(token);
        loom::Log::Warning(std::string("AccountVerifier: refused a connection: the backend did not name the "
                                       "account of its token") +
                           (expired ? " (expired)" : ""));
        answer(ConnectVerdict::Refuse(expired ? ShutdownReason::AuthenticationTicketExpired
                                              : ShutdownReason::AuthenticationFailed));
        co_return;
    }
    // The server plays the account with what its inventory holds; without
    // it there is nothing to seat the player with.
    Nullable<APIInventorySchemaV2> inventory = co_await ReadInventory(token);
    if (!inventory) {
        loom::Log::Warning(
            "AccountVerifier: refused a connection: the backend did not answer the inventory of "
            "account " +
            *profile->address);
        answer(ConnectVerdict::Refuse(ShutdownReason::AuthenticationFailed));
        co_return;
    }
    VerifiedAccount account;
    account.address = *profile->address;
    account.username = profile->username.value_or("");
    account.displayName = profile->display_name.value_or("");
    account.accessToken = std::move(token);
    account.companionExp = EquippedCompanionExp(*profile, *inventory);
    account.inventory = std::make_shared<const APIInventorySchemaV2>(std::move(*inventory));
    const std::string address = account.address;
    Accounts()[address] = std::move(account);
    loom::Log::Info("AccountVerifier: verified account " + address);
    answer(ConnectVerdict::Accept(address));
}

}  // namespace

std::string EncodeConnectCredentials(const ConnectCredentials& credentials) {
    loom::net::WireWriter w;
    w.Text(credentials.accessToken);
    w.Text(credentials.roomCode);
    const auto& bytes = w.bytes();
    return std::string(bytes.begin(), bytes.end());
}

std::optional<ConnectCredentials> DecodeConnectCredentials(std::string_view bytes) {
    if (bytes.size() > loom::net::kMaxCredentialBytes) return std::nullopt;
    std::vector<uint8_t> data(bytes.begin(), bytes.end());
    loom::net::WireReader r(data);
    ConnectCredentials out;
    out.accessToken = r.Text(loom::net::kMaxCredentialBytes);
    out.roomCode = r.Text(loom::net::kMaxCredentialBytes);
    if (!r.AtEnd()) return std::nullopt;
    return out;
}

std::string ConnectCredentialsOfThisDevice() {
    const Nullable<std::string>& token = APIs::API::AccessToken;
    const bool signedIn = token && !token->empty() && *token != APIs::API::PlaceholderGrant;
    const std::string& code = typedRoomCode.Get();
    // A team room a device hosts asks for the code alone.
    if (!signedIn && code.empty()) return {};
    return EncodeConnectCredentials({signedIn ? *token : std::string(), code});
}

PlayerStateNetworkData RecordOf(const VerifiedAccount& account) {
    static const APIInventorySchemaV2 empty;
    return RecordOfSet(account.inventory ? *account.inventory : empty, std::nullopt);
}

std::optional<PlayerStateNetworkData> RecordForRequest(const VerifiedAccount& account,
                                                       const PlayerStateNetworkData& asked) {
    if (!account.inventory) return std::nullopt;
    const auto& inventory = *account.inventory;
    const auto sets = inventory.player_state && inventory.player_state->weaponSets
                          ? inventory.player_state->weaponSets->size()
                          : size_t{0};
    const std::vector<uint16_t> wanted = WeaponIds(asked);
    for (size_t set = 0; set < sets; ++set) {
        PlayerStateNetworkData record = RecordOfSet(inventory, static_cast<int32_t>(set));
        if (WeaponIds(record) == wanted) return record;
    }
    return std::nullopt;
}

std::map<std::string, int32_t> UsableItemsOf(const VerifiedAccount& account) {
    std::map<std::string, int32_t> items;
    if (!account.inventory) return items;
    auto add = [&items](const std::string& id, int64_t count) {
        if (id.empty() || count < 1) return;
        auto& held = items[id];
        held = static_cast<int32_t>(std::min<int64_t>(held + count, INT32_MAX));
    };
    const auto& inventory = *account.inventory;
    if (inventory.resource_inventories) {
        if (auto fruit = inventory.resource_inventories->find("Fruit");
            fruit != inventory.resource_inventories->end())
            for (const auto& [id, stack] : fruit->second) add(id, stack.quantity);
    }
    if (inventory.inventories) {
        if (auto toolbar = inventory.inventories->find("Toolbar"); toolbar != inventory.inventories->end())
            for (const auto& item : toolbar->second) add(item.itemID.value_or(""), item.count);
    }
    return items;
}

void RereadInventory(const std::string& address, std::function<void(const VerifiedAccount&)> reread) {
    auto found = Accounts().find(address);
    if (found == Accounts().end()) return;
    [](std::string address, std::string token,
       std::function<void(const VerifiedAccount&)> reread) -> loom::Task<void> {
        Nullable<APIInventorySchemaV2> inventory = co_await ReadInventory(std::move(token));
        auto account = Accounts().find(address);
        if (account == Accounts().end()) co_return;
        if (!inventory) {
            loom::Log::Warning("AccountVerifier: the backend did not answer the inventory of account " +
                               address + " again; it plays on with the last one read");
            co_return;
        }
        account->second.inventory = std::make_shared<const APIInventorySchemaV2>(std::move(*inventory));
        if (reread) reread(account->second);
    }(address, found->second.accessToken, std::move(reread));
}

TypedRoomCode::TypedRoomCode(std::string code) {
    typedRoomCode.Get() = std::move(code);
}
TypedRoomCode::~TypedRoomCode() {
    typedRoomCode.Get().clear();
}

void TeamRoomLock::Set(std::string code) {
    LockState& lock = Lock();
    lock.code = code.empty() ? std::string() : MatchmakingUtilities::NormalizeRoomCode(std::move(code));
    lock.hosts.clear();
}

bool TeamRoomLock::Active() {
    return !Lock().code.empty();
}

bool TeamRoomLock::Barred(const std::string& fromHost) {
    LockState& lock = Lock();
    auto found = lock.hosts.find(fromHost);
    return found != lock.hosts.end() && LockNow() < found->second.barredUntil;
}

bool TeamRoomLock::Admit(const std::string& fromHost, const std::string& typed) {
    LockState& lock = Lock();
    if (lock.code.empty()) return true;
    if (SameInConstantTime(MatchmakingUtilities::NormalizeRoomCode(typed), lock.code)) return true;
    const double now = LockNow();
    // Records of hosts neither barred nor wrong within the window are
    // forgotten; the table stays bounded whoever knocks.
    std::erase_if(lock.hosts, [now](const auto& entry) {
        return entry.second.barredUntil <= now && now - entry.second.lastSeen > kWrongCodeWindowSeconds;
    });
    if (lock.hosts.size() >= kMaxHosts && !lock.hosts.contains(fromHost)) {
        auto oldest = std::min_element(
            lock.hosts.begin(), lock.hosts.end(),
            [](const auto& a, const auto& b) { return a.second.lastSeen < b.second.lastSeen; });
        lock.hosts.erase(oldest);
    }
    LockState::Host& host = lock.hosts[fromHost];
    host.lastSeen = now;
    while (!host.wrong.empty() && now - host.wrong.front() > kWrongCodeWindowSeconds) host.wrong.pop_front();
    host.wrong.push_back(now);
    if (static_cast<int>(host.wrong.size()) >= kWrongCodesAllowed) {
        host.barredUntil = now + kBarSeconds;
        host.wrong.clear();
        loom::Log::Warning("AccountVerifier: a host gave " + std::to_string(kWrongCodesAllowed) +
                           " wrong team-room codes within a minute; it is barred for ten minutes");
    }
    return false;
}

bool ApplyTeamRoomLaunchSetting(Models::SessionProps& props) {
    const char* setting = std::getenv("QUILLMOOR_TEAM_ROOM_CODE");
    if (!setting || !*setting) {
        TeamRoomLock::Set({});
        return true;
    }
    const std::string code = setting;
    if (!MatchmakingUtilities::IsRoomCode(code)) {
        // The value is not logged: it may be a mistyped real code.
        loom::Log::Error(
            "GameHandler: QUILLMOOR_TEAM_ROOM_CODE is not a room code (6 characters of the room-code "
            "alphabet); the server session is not started");
        return false;
    }
    TeamRoomLock::Set(code);
    props.RoomName = MatchmakingUtilities::RandomRoomId();
    props.TeamRoomHint = MatchmakingUtilities::TeamRoomHint(code);
    props.IsQuickMatch = false;
    loom::Log::Info("GameHandler: the room is a team room, listed as " + *props.RoomName);
    return true;
}

void RoomCodeVerifier::Verify(loom::net::NetworkRunner&, const std::string& fromHost, std::string credentials,
                              std::function<void(ConnectVerdict)> answer) {
    if (TeamRoomLock::Barred(fromHost)) {
        loom::Log::Warning("RoomCodeVerifier: refused a connection from a barred host");
        return answer(ConnectVerdict::Refuse(ShutdownReason::AuthenticationFailed));
    }
    auto decoded = DecodeConnectCredentials(credentials);
    if (!decoded) {
        loom::Log::Warning("RoomCodeVerifier: refused a connection that carried no team-room code");
        return answer(ConnectVerdict::Refuse(ShutdownReason::InvalidAuthentication));
    }
    // The token a joiner's Connect may carry is for a server's backend check; it goes here unread.
    decoded->accessToken.clear();
    if (!TeamRoomLock::Admit(fromHost, decoded->roomCode)) {
        loom::Log::Warning("RoomCodeVerifier: refused a connection that carried a wrong team-room code");
        return answer(ConnectVerdict::Refuse(ShutdownReason::AuthenticationFailed));
    }
    answer(ConnectVerdict::Accept("guest " + std::to_string(++_guests)));
}

void AccountVerifier::Verify(loom::net::NetworkRunner&, const std::string& fromHost, std::string credentials,
                             std::function<void(ConnectVerdict)> answer) {
    // A barred host's Connect is refused before anything it carries is read.
    if (TeamRoomLock::Active() && TeamRoomLock::Barred(fromHost)) {
        loom::Log::Warning("AccountVerifier: refused a connection from a barred host");
        return answer(ConnectVerdict::Refuse(ShutdownReason::AuthenticationFailed));
    }
    auto decoded = DecodeConnectCredentials(credentials);
    if (!decoded || decoded->accessToken.empty()) {
        loom::Log::Warning("AccountVerifier: refused a connection that carried no token");
        return answer(ConnectVerdict::Refuse(ShutdownReason::InvalidAuthentication));
    }
    if (!TeamRoomLock::Admit(fromHost, decoded->roomCode)) {
        loom::Log::Warning("AccountVerifier: refused a connection that carried a wrong team-room code");
        return answer(ConnectVerdict::Refuse(ShutdownReason::AuthenticationFailed));
    }
    AskBackend(std::move(decoded->accessToken), std::move(answer));
}

const VerifiedAccount* AccountVerifier::Of(const loom::net::NetworkRunner& runner,
                                           loom::net::PlayerRef player) {
    const std::string identity = runner.VerifiedIdentity(player);
    if (identity.empty()) return nullptr;
    auto& accounts = Accounts();
    auto found = accounts.find(identity);
    return found == accounts.end() ? nullptr : &found->second;
}

}  // namespace Quillmoor::Networking
