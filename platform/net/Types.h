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

// Matches a client's predicted spawn with the state authority's spawn of the
// same object: both peers compute the same four bytes (usually from the tick
// and the player). A 32-bit key puts its low byte in Byte0.
struct NetworkObjectPredictionKey {
    uint8_t Byte0 = 0, Byte1 = 0, Byte2 = 0, Byte3 = 0;
    NetworkObjectPredictionKey() = default;
    NetworkObjectPredictionKey(uint8_t b0, uint8_t b1, uint8_t b2 = 0, uint8_t b3 = 0)
        : Byte0(b0), Byte1(b1), Byte2(b2), Byte3(b3) {}
    explicit NetworkObjectPredictionKey(uint32_t value)
        : Byte0(static_cast<uint8_t>(value)),
          Byte1(static_cast<uint8_t>(value >> 8)),
          Byte2(static_cast<uint8_t>(value >> 16)),
          Byte3(static_cast<uint8_t>(value >> 24)) {}
    uint32_t value() const {
        return static_cast<uint32_t>(Byte0) | static_cast<uint32_t>(Byte1) << 8 |
               static_cast<uint32_t>(Byte2) << 16 | static_cast<uint32_t>(Byte3) << 24;
    }
    bool operator==(const NetworkObjectPredictionKey&) const = default;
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

// The identity of a spawnable template: 128 bits computed from its name, so
// every peer (and every build) gives a template the same identity.
struct NetworkTemplateId {
    NetworkGuid guid;
    static NetworkTemplateId FromName(std::string_view templateName);
    bool IsValid() const { return !guid.IsEmpty(); }
    bool operator==(const NetworkTemplateId&) const = default;
    std::string ToString() const { return guid.ToString(); }
};

}  // namespace loom::net
