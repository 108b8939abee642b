#pragma once
// Who each player of a dedicated server's room is. Before a client joins a
// room it asks the backend for a one-use join ticket bound to its account
// and to that room, and its Connect carries the ticket (and, for a team
// room, the typed code), never its access token: whoever hosts the room,
// a phone too, learns nothing it could sign in with. The server's verifier
// redeems the ticket with the server's own key and seats the connection as
// the account the backend names, or refuses it. The room then takes a
// player's names and address from here, never from what its client says,
// and the loadout, companion and items its agent plays with from the
// account's inventory, which the server reads with its key.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "agents/records/PlayerStateNetworkData.h"
#include "backend/records/APIInventorySchemaV2.h"

#include "core/boot/SessionProps.h"
#include "platform/engine/Task.h"
#include "platform/net/ConnectVerifier.h"
#include "platform/net/PlayerRef.h"

namespace loom::net {
class NetworkRunner;
}

namespace Quillmoor::Networking {

// What a Connect carries: a text join ticket, then a text room code.
struct ConnectCredentials {
    std::string joinTicket;
    std::string roomCode;
};
std::string EncodeConnectCredentials(const ConnectCredentials& credentials);
// None when the bytes are not exactly the two texts, within the limit.
std::optional<ConnectCredentials> DecodeConnectCredentials(std::string_view bytes);
// What this device's Connect to the room `sessionName` carries: a join
// ticket the backend issued for that room while the device is signed in,
// and the typed team-room code while one is set; empty with neither. A
// ticket the backend does not give is left out (logged): a room a device
// hosts seats without one, a server's room refuses.
loom::Task<std::string> ConnectCredentialsOfThisDevice(std::string sessionName);

// While it lives, this device's Connects carry `code`: a team room's server
// seats only players who typed its code.
class TypedRoomCode {
public:
    explicit TypedRoomCode(std::string code);
    ~TypedRoomCode();
    TypedRoomCode(const TypedRoomCode&) = delete;
    TypedRoomCode& operator=(const TypedRoomCode&) = delete;
};

// A dedicated server's team-room lock. The code comes from the launch
// setting QUILLMOOR_TEAM_ROOM_CODE (the environment, which no process list
// shows); the room is then listed under a random id with the code's coarse
// hint only, and the verifier seats a connection only when its Connect
// carries the code. Five wrong codes from one host within a minute bar that
// host for ten minutes: its Connects are refused without being read.
class TeamRoomLock {
public:
    static constexpr int kWrongCodesAllowed = 5;
    static constexpr double kWrongCodeWindowSeconds = 60.0;
    static constexpr double kBarSeconds = 600.0;
    // The most hosts remembered at once; the oldest record goes first.
    static constexpr size_t kMaxHosts = 4096;

    // The room's code, normalised; empty: not a team room.
    static void Set(std::string code);
    static bool Active();
    // The room's code, normalised (empty: not a team room): its players
    // typed it, and the room shows it to them to pass on.
    static const std::string& Code();
    // Whether `fromHost` may be read now.
    static bool Barred(const std::string& fromHost);
    // Whether `typed` is the code (compared in constant time); a wrong code
    // counts against `fromHost`.
    static bool Admit(const std::string& fromHost, const std::string& typed);
    // Seconds on a monotonic clock; tests may set their own.
    static inline std::function<double()> clock;
};

// Reads the team-room launch setting into a dedicated server's room: its
// random listed id and hint, and the lock. False, with an error line, when
// the setting is not a room code (the room must not start unlocked).
bool ApplyTeamRoomLaunchSetting(Models::SessionProps& props);

// The account the backend named for a connection's join ticket.
struct VerifiedAccount {
    std::string address;
    std::string username;
    std::string displayName;
    // The account's inventory as the backend answered it at the connect:
    // the current cat, weapon sets, gear, companion choice and items.
    std::shared_ptr<const APIInventorySchemaV2> inventory;
    // The experience of the profile's equipped companion; 0 without one.
    int32_t companionExp = 0;
};

// The record the account plays with: its inventory's current cat and weapon
// set, at the inventory's levels and stats.
PlayerStateNetworkData RecordOf(const VerifiedAccount& account);
// The record of the account's weapon set holding the weapons `asked` names,
// at the inventory's levels and stats; none when no set of its inventory
// holds them.
std::optional<PlayerStateNetworkData> RecordForRequest(const VerifiedAccount& account,
                                                       const PlayerStateNetworkData& asked);
// What the account may use in a round: its fruit and its toolbar's stacks.
std::map<std::string, int32_t> UsableItemsOf(const VerifiedAccount& account);
// Reads the inventory of the verified account `address` again (the room's
// next round starts from what the last one left), then calls `reread` with
// the account; a failed read keeps the last inventory, logged.
void RereadInventory(const std::string& address, std::function<void(const VerifiedAccount&)> reread);

// The verifier of a team room this device hosts: it seats whoever typed the
// room's code (the lock above, set when the device created the room), each
// as a guest of its own, and refuses the rest as a server does. It knows no
// account: of a Connect it reads the code, nothing else.
class RoomCodeVerifier final : public loom::net::ConnectVerifier {
public:
    void Verify(loom::net::NetworkRunner& runner, const std::string& fromHost, std::string credentials,
                std::function<void(loom::net::ConnectVerdict)> answer) override;

private:
    uint64_t _guests = 0;
};

// A dedicated server's verifier: it redeems a Connect's ticket for the
// server's own room and seats the account the backend names. A Connect
// without a ticket is refused with InvalidAuthentication, one the backend
// does not redeem (not known, used, another room's) or whose account's
// inventory it does not answer with AuthenticationFailed, an expired one
// with AuthenticationTicketExpired. Neither ticket nor code is logged.
class AccountVerifier final : public loom::net::ConnectVerifier {
public:
    void Verify(loom::net::NetworkRunner& runner, const std::string& fromHost, std::string credentials,
                std::function<void(loom::net::ConnectVerdict)> answer) override;

    // The account `player` of `runner` was seated as; null when it was
    // seated without a verifier (a device's room) or is not seated.
    static const VerifiedAccount* Of(const loom::net::NetworkRunner& runner, loom::net::PlayerRef player);
};

}  // namespace Quillmoor::Networking
