#pragma once
// Small value types of the networking layer: modes, shutdown reasons, session
// properties, the id of a networked object, references to behaviours, GUIDs.

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <variant>

namespace loom::net {

// The id of a networked object, unique within a session; 0 is no object.
using NetworkId = uint32_t;

enum class GameMode : int32_t {
    Single = 1,  // one local player, no connection
    Shared = 2,  // every client holds authority over what it spawns
    Server = 3,  // dedicated server: the state authority, no local player
    Host = 4,    // server with a local player
    Client = 5,  // joins a server or host
};
const char* ToString(GameMode mode);

// Why a runner shut down (or failed to start). The numbers are part of what
// game code stores and compares.
enum class ShutdownReason : int32_t {
    Ok = 0,
    Error = 1,
    IncompatibleConfiguration = 2,
    ServerAlreadyInRoom = 3,
    DisconnectedByServerLogic = 4,
    GameClosed = 5,
    GameNotFound = 6,
    MaxConcurrentUsersReached = 7,
    InvalidRegion = 8,
    GameIdAlreadyExists = 9,
    GameIsFull = 10,
    InvalidAuthentication = 11,
    AuthenticationFailed = 12,
    AuthenticationTicketExpired = 13,
    CloudTimeout = 14,
    AlreadyRunning = 15,
    InvalidArguments = 16,
    HostMigration = 17,
    ConnectionTimeout = 18,
    ConnectionRefused = 19,
    OperationTimeout = 20,
    OperationCanceled = 21,
};
const char* ToString(ShutdownReason reason);

// A session property value: a 32-bit integer or a text.
using SessionProperty = std::variant<int32_t, std::string>;
using SessionProperties = std::map<std::string, SessionProperty, std::less<>>;

// A reference to a networked behaviour: the object's id and the behaviour's
// index on it. Two words; {0, 0} is the empty reference.
struct NetworkBehaviourId {
    NetworkId object = 0;
    int32_t behaviour = 0;
    bool IsValid() const { return object != 0; }
    bool operator==(const NetworkBehaviourId&) const = default;
};

// 128 bits, four words, in the byte order of its standard text form.
struct NetworkGuid {
    uint8_t bytes[16] = {};
    bool operator==(const NetworkGuid&) const = default;
    bool IsEmpty() const { return *this == NetworkGuid{}; }
    // 36 characters, hyphenated, lower-case hexadecimal.
    std::string ToString() const;
    // False (and the empty GUID) for anything but the 36-character form.
    static bool TryParse(std::string_view text, NetworkGuid& out);
};

}  // namespace loom::net
