/*
 * Decides whether a connecting peer may join a room, and keeps the account and inventory behind
 * each player accepted by ticket. A device packs its join ticket and typed room code into one
 * credential text. The verifiers check the host's bar, unpack that text and check the code; the
 * account verifier then has the backend redeem the ticket and reads the inventory before it
 * answers. Accepted accounts go into a per-engine book keyed by address, which is also the
 * identity given to the runner, so a later lookup goes from player to identity to account. The
 * lock and its failure counts are per engine too, while the typed code is per device.
 */
#include "net/PlayerVerification.h"

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <deque>
#include <map>
#include <utility>
#include <vector>

#include "backend/client/API.h"
#include "net/MatchmakingUtilities.h"
#include "platform/engine/EngineLocal.h"
#include "platform/engine/Log.h"
#include "platform/net/NetworkRunner.h"
#include "platform/net/Wire.h"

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

// The companion the inventory names among the profile's, else its first:
// the one a device shows beside its cat.
int32_t EquippedCompanionExp(const APIProfile& profile, const APIInventorySchemaV2& inventory) {
    // Pointers into the profile's own list: a copy of it would be gone after the loop.
    if (!profile.nfts) return 0;
    std::vector<const APINFT*> companions;
    for (const APINFT& nft : *profile.nfts)
        if (nft.IsSableBeanNFT()) companions.push_back(&nft);
    if (companions.empty()) return 0;
    // A missing misc section gives -1, which like an index past the end falls back to the first
    // companion. With two companions, index 1 picks the second, while 2 or -1 picks the first.
    const int32_t index = inventory.misc ? inventory.misc->equippedSableBeanIndex : -1;
    const APINFT* chosen = index >= 0 && index < static_cast<int32_t>(companions.size()) ? companions[index]
                                                                                         : companions.front();
    return chosen->details ? chosen->details->exp.value_or(0) : 0;
}

// The weapons a record names, without their levels.
std::vector<uint16_t> WeaponIds(const PlayerStateNetworkData& record) {
    // Position matters: primary, augment, then the mission weapons in order, with 0 for gear that
    // yields no id. Because empty slots keep their place, RecordForRequest can compare two
    // loadouts as plain vectors.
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

// Builds the networked record for one weapon set. The player state is copied first, so overriding
// the set index leaves the stored inventory untouched; without a set, the index already in the
// state applies. An unknown character becomes a null cat and missing gear an empty dictionary, so
// gaps in the inventory don't stop the record from being built.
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

// What the server reads, with its key, of the inventory of an account it
// seated; none on failure.
loom::Task<Nullable<APIInventorySchemaV2>> ReadInventory(std::string address) {
    using Kind = APIInventorySchemaV2::InventoryType;
    Nullable<APIInventorySchemaV2> inventory;
    try {
        // State, character and gear feed the record, misc names the companion, and the last two
        // sections feed UsableItemsOf. Code that starts to read another section has to add its
        // kind here.
        auto request = APIs::API::FetchSeatedInventory(
            std::move(address), {Kind::player_state, Kind::character, Kind::gear, Kind::misc,
                                 Kind::resource_inventories, Kind::inventories});
        inventory = co_await request;
    } catch (...) {
        // Every failure becomes an empty result, so callers test one condition: RedeemTicket
        // refuses the connection, and RereadInventory keeps the older inventory.
        inventory.reset();
    }
    co_return inventory;
}

// The code a device's next Connects carry.
loom::DeviceLocal<std::string> typedRoomCode;

// The team-room lock of this engine's room, and what each host got wrong.
struct LockState {
    explicit LockState(loom::Engine&) {}
    // Kept in normalized form; empty means there is no lock and Admit lets everyone in.
    std::string code;
    struct Host {
        std::deque<double> wrong;  // within the last window
        // In seconds on the LockNow clock; the bar ends once the clock reaches this value.
        double barredUntil = 0;
        // Time of the host's latest wrong code. Admit uses it to forget quiet hosts and to choose
        // which one to drop when the table is full.
        double lastSeen = 0;
    };
    std::map<std::string, Host> hosts;
};
LockState& Lock() {
    static loom::EngineLocal<LockState> perEngine;
    return perEngine.Get();
}
// Seconds from the installed clock, else from the steady clock, which does not jump when the
// system time is changed. The values serve for differences and ordering, not as calendar time.
double LockNow() {
    if (TeamRoomLock::clock) return TeamRoomLock::clock();
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Equal texts, in a time that depends on their lengths only.
bool SameInConstantTime(const std::string& a, const std::string& b) {
    // The loop covers the longer text and gathers differences without stopping early; an exit at
    // the first mismatch would let the time taken show how many leading characters were right.
    const size_t n = std::max(a.size(), b.size());
    // Unequal lengths are marked up front, since zero padding alone would make "AB" equal to "AB"
    // followed by a zero byte.
    unsigned char differ = a.size() == b.size() ? 0 : 1;
    for (size_t i = 0; i < n; ++i) {
        const unsigned char x = i < a.size() ? static_cast<unsigned char>(a[i]) : 0;
        const unsigned char y = i < b.size() ? static_cast<unsigned char>(b[i]) : 0;
        differ |= static_cast<unsigned char>(x ^ y);
    }
    return differ == 0;
}

// Why the backend refused a ticket, for the log and the refusal's reason:
// its answer's status names it.
struct TicketRefusal {
    const char* why;
    ShutdownReason reason;
};
// Only an expired ticket gets a shutdown reason of its own. Status 0, which RedeemTicket keeps
// when no API exception supplied one, ends in the default case.
TicketRefusal RefusalOf(int32_t status) {
    switch (status) {
        case 404:
            return {"not known", ShutdownReason::AuthenticationFailed};
        case 409:
            return {"used already", ShutdownReason::AuthenticationFailed};
        case 410:
            return {"expired", ShutdownReason::AuthenticationTicketExpired};
        case 403:
            return {"another room's", ShutdownReason::AuthenticationFailed};
        default:
            return {"no answer", ShutdownReason::AuthenticationFailed};
    }
}

// The parameters are taken by value so that they live in the coroutine frame and survive the
// awaits after the caller's variables are gone. Each way out below gives exactly one verdict.
loom::Task<void> RedeemTicket(std::string ticket, std::string session,
                              std::function<void(ConnectVerdict)> answer) {
    Nullable<APIProfile> profile;
    int32_t status = 0;
    try {
        auto request = APIs::API::RedeemJoinTicket(std::move(ticket), std::move(session));
        profile = co_await request;
    } catch (const APIs::APIException& e) {
        status = e.info.statusCode;
        profile.reset();
    } catch (...) {
        profile.reset();
    }
    // A profile without an address is refused even if the backend accepted the ticket, because the
    // address is the key for the inventory, the book and the identity.
    const bool named = profile && profile->address && !profile->address->empty();
    if (!named) {
        // The log says that a connection was refused and why, never what it carried.
        const TicketRefusal refusal = RefusalOf(status);
        loom::Log::Warning(
            std::string("AccountVerifier: refused a connection: the backend did not redeem its "
                        "ticket (") +
            refusal.why + ")");
        answer(ConnectVerdict::Refuse(refusal.reason));
        co_return;
    }
    // The server plays the account with what its inventory holds; without
    // it there is nothing to seat the player with.
    Nullable<APIInventorySchemaV2> inventory = co_await ReadInventory(*profile->address);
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
    // Has to come before the move below, which leaves *inventory in an unspecified state.
    account.companionExp = EquippedCompanionExp(*profile, *inventory);
    account.inventory = std::make_shared<const APIInventorySchemaV2>(std::move(*inventory));
    // Copied because the account is moved into the book next, while the log line and the verdict
    // still need the address.
    const std::string address = account.address;
    // Stored before the verdict is given, so a lookup made from inside the callback already finds
    // the account.
    Accounts()[address] = std::move(account);
    loom::Log::Info("AccountVerifier: verified account " + address);
    answer(ConnectVerdict::Accept(address));
}

}  // namespace

// Writes the ticket and then the code, the order in which DecodeConnectCredentials reads them; a
// change to one must be made in the other. An empty field is still written, so the positions hold.
// The result is raw bytes in a string, not printable text.
std::string EncodeConnectCredentials(const ConnectCredentials& credentials) {
    loom::net::WireWriter w;
    w.Text(credentials.joinTicket);
    w.Text(credentials.roomCode);
    const auto& bytes = w.bytes();
    return std::string(bytes.begin(), bytes.end());
}

std::optional<ConnectCredentials> DecodeConnectCredentials(std::string_view bytes) {
    // Tested before the copy, so an oversized input is turned away without being duplicated or
    // parsed.
    if (bytes.size() > loom::net::kMaxCredentialBytes) return std::nullopt;
    std::vector<uint8_t> data(bytes.begin(), bytes.end());
    loom::net::WireReader r(data);
    ConnectCredentials out;
    out.joinTicket = r.Text(loom::net::kMaxCredentialBytes);
    out.roomCode = r.Text(loom::net::kMaxCredentialBytes);
    // Bytes left over after the two fields make the whole input invalid, even if both fields were
    // read.
    if (!r.AtEnd()) return std::nullopt;
    return out;
}

// A failed ticket request is not fatal: the result then carries the code alone, or is empty when
// there is no code either. With a ticket but no code, the code field is written empty.
loom::Task<std::string> ConnectCredentialsOfThisDevice(std::string sessionName) {
    Nullable<std::string> ticket;
    try {
        auto request = APIs::API::FetchJoinTicket(std::move(sessionName));
        ticket = co_await request;
    } catch (...) {
        loom::Log::Warning("MainGameConnectionManager: the backend gave no join ticket (" +
                           loom::ExceptionMessage(std::current_exception()) +
                           "); the Connect carries none, which only a room a device hosts accepts");
        ticket.reset();
    }
    // Read after the await, so the TypedRoomCode that set the code has to live until this point;
    // its destructor clears the slot.
    const std::string& code = typedRoomCode.Get();
    // A team room a device hosts asks for the code alone.
    if (!ticket && code.empty()) co_return std::string();
    co_return EncodeConnectCredentials({ticket.value_or(std::string()), code});
}

// An account without an inventory still gets a record, built from an empty one. No set is passed,
// so the set the account has selected applies.
PlayerStateNetworkData RecordOf(const VerifiedAccount& account) {
    static const APIInventorySchemaV2 empty;
    return RecordOfSet(account.inventory ? *account.inventory : empty, std::nullopt);
}

// The request only selects one of the account's own weapon sets; the record returned is built from
// the inventory, so levels or other values in the request have no effect. With three sets, a
// request that matches the last one tries 0 and 1, then returns the record of set 2. If two sets
// hold the same weapons, the lower index wins. No inventory, no sets or no match gives nothing.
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
        // A toolbar item without an id arrives here as an empty text and is skipped, and no entry
        // is made for a count below 1.
        if (id.empty() || count < 1) return;
        auto& held = items[id];
        // An id found in both sections adds up: 3 and then 2 gives 5. The sum is taken in 64 bits
        // and then capped, so 2147483000 plus 1000 ends at 2147483647 instead of wrapping.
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

// Replaces the inventory of an account already in the book. The callback runs only after the new
// inventory is in place; for an unknown address or a failed read it is not called.
void RereadInventory(const std::string& address, std::function<void(const VerifiedAccount&)> reread) {
    auto found = Accounts().find(address);
    if (found == Accounts().end()) return;
    // The coroutine gets its data as parameters, which its frame owns. Captures would belong to
    // the temporary lambda object, which is gone at the end of this statement while the read may
    // still be waiting.
    [](std::string address, std::function<void(const VerifiedAccount&)> reread) -> loom::Task<void> {
        Nullable<APIInventorySchemaV2> inventory = co_await ReadInventory(address);
        // Searched again after the await instead of reusing the earlier iterator, since the book
        // may have changed in the meantime.
        auto account = Accounts().find(address);
        if (account == Accounts().end()) co_return;
        if (!inventory) {
            loom::Log::Warning("AccountVerifier: the backend did not answer the inventory of account " +
                               address + " again; it plays on with the last one read");
            co_return;
        }
        // The pointer is swapped and the old inventory is not edited, so a copy of the account
        // made earlier keeps the consistent inventory it had.
        account->second.inventory = std::make_shared<const APIInventorySchemaV2>(std::move(*inventory));
        if (reread) reread(account->second);
    }(address, std::move(reread));
}

// Holds the typed code for as long as this object lives. There is one slot per device, so two of
// these should not overlap: the later one overwrites the code, and the end of either clears it.
TypedRoomCode::TypedRoomCode(std::string code) {
    typedRoomCode.Get() = std::move(code);
}
TypedRoomCode::~TypedRoomCode() {
    typedRoomCode.Get().clear();
}

// Normalizes the code once, so Admit only has to normalize what was typed. An empty code removes
// the lock. Clearing the hosts lifts running bars and starts every count afresh.
void TeamRoomLock::Set(std::string code) {
    LockState& lock = Lock();
    lock.code = code.empty() ? std::string() : MatchmakingUtilities::NormalizeRoomCode(std::move(code));
    lock.hosts.clear();
}

bool TeamRoomLock::Active() {
    return !Lock().code.empty();
}

// Refers to the stored text itself, so a later Set changes what the caller sees.
const std::string& TeamRoomLock::Code() {
    return Lock().code;
}

// Looks the host up without creating a record, so asking about an unknown host does not grow the
// table.
bool TeamRoomLock::Barred(const std::string& fromHost) {
    LockState& lock = Lock();
    auto found = lock.hosts.find(fromHost);
    return found != lock.hosts.end() && LockNow() < found->second.barredUntil;
}

// Checks one typed code and records a wrong one. A right code returns before any bookkeeping: it
// neither clears earlier mistakes nor looks at the bar, so callers must ask Barred first, as both
// verifiers do.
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
    // When the table is full, a new host takes the place of the one whose last wrong code is
    // oldest; a host already listed needs no room.
    if (lock.hosts.size() >= kMaxHosts && !lock.hosts.contains(fromHost)) {
        auto oldest = std::min_element(
            lock.hosts.begin(), lock.hosts.end(),
            [](const auto& a, const auto& b) { return a.second.lastSeen < b.second.lastSeen; });
        lock.hosts.erase(oldest);
    }
    // Taken after the removals above, so the reference cannot point to an erased record.
    LockState::Host& host = lock.hosts[fromHost];
    host.lastSeen = now;
    while (!host.wrong.empty() && now - host.wrong.front() > kWrongCodeWindowSeconds) host.wrong.pop_front();
    host.wrong.push_back(now);
    // The attempt that reaches the limit starts the bar, and later ones are stopped by Barred.
    // Emptying the list makes the count start from zero when the bar ends.
    if (static_cast<int>(host.wrong.size()) >= kWrongCodesAllowed) {
        host.barredUntil = now + kBarSeconds;
        host.wrong.clear();
        loom::Log::Warning("AccountVerifier: a host gave " + std::to_string(kWrongCodesAllowed) +
                           " wrong team-room codes within a minute; it is barred for ten minutes");
    }
    return false;
}

// Returns false only for a malformed code, and then leaves both the lock and the props as they
// were. An unset or empty variable means no team room: it removes the lock, leaves the props alone
// and returns true.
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
    // The listing gets a random name and what TeamRoomHint makes of the code; the code itself is
    // not written to the props.
    props.RoomName = MatchmakingUtilities::RandomRoomId();
    props.TeamRoomHint = MatchmakingUtilities::TeamRoomHint(code);
    props.IsQuickMatch = false;
    loom::Log::Info("GameHandler: the room is a team room, listed as " + *props.RoomName);
    return true;
}

// Admits by room code alone and asks no backend, so the verdict is given before this returns. The
// bar is tested first, so a barred host is refused even with the right code.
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
    // The join ticket a joiner's Connect may carry is for a server to redeem; it goes here unread.
    decoded->joinTicket.clear();
    if (!TeamRoomLock::Admit(fromHost, decoded->roomCode)) {
        loom::Log::Warning("RoomCodeVerifier: refused a connection that carried a wrong team-room code");
        return answer(ConnectVerdict::Refuse(ShutdownReason::AuthenticationFailed));
    }
    // The counter rises only on acceptance, so a refused connection uses up no number and each
    // guest of this verifier gets a different identity.
    answer(ConnectVerdict::Accept("guest " + std::to_string(++_guests)));
}

// The ticket is redeemed last because the backend takes it only once: a wrong room code is turned
// away while the ticket is still unspent. Unlike RoomCodeVerifier, this one needs a ticket even
// when the code is right, and its verdict comes from RedeemTicket once the backend has answered.
void AccountVerifier::Verify(loom::net::NetworkRunner& runner, const std::string& fromHost,
                             std::string credentials, std::function<void(ConnectVerdict)> answer) {
    // A barred host's Connect is refused before anything it carries is read.
    if (TeamRoomLock::Active() && TeamRoomLock::Barred(fromHost)) {
        loom::Log::Warning("AccountVerifier: refused a connection from a barred host");
        return answer(ConnectVerdict::Refuse(ShutdownReason::AuthenticationFailed));
    }
    auto decoded = DecodeConnectCredentials(credentials);
    if (!decoded || decoded->joinTicket.empty()) {
        loom::Log::Warning("AccountVerifier: refused a connection that carried no ticket");
        return answer(ConnectVerdict::Refuse(ShutdownReason::InvalidAuthentication));
    }
    if (!TeamRoomLock::Admit(fromHost, decoded->roomCode)) {
        loom::Log::Warning("AccountVerifier: refused a connection that carried a wrong team-room code");
        return answer(ConnectVerdict::Refuse(ShutdownReason::AuthenticationFailed));
    }
    // The ticket is good only for the room it was issued for: this one.
    RedeemTicket(std::move(decoded->joinTicket), runner.sessionInfo().name, std::move(answer));
}

// The runner supplies the identity, which is the address given on acceptance, and the book
// supplies the account. Null means that the player has no verified identity or that the book has
// no such address. Adding other accounts does not move the entry pointed to, but a reconnect or a
// re-read of the same account changes its contents.
const VerifiedAccount* AccountVerifier::Of(const loom::net::NetworkRunner& runner,
                                           loom::net::PlayerRef player) {
    const std::string identity = runner.VerifiedIdentity(player);
    if (identity.empty()) return nullptr;
    auto& accounts = Accounts();
    auto found = accounts.find(identity);
    return found == accounts.end() ? nullptr : &found->second;
}

}  // namespace Quillmoor::Networking
