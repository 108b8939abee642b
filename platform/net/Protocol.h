#pragma once
// The packet format between runners (documented in platform/net/WIRE.md).
// Every packet starts with a 4-byte header: magic 'L' 'N', the protocol
// version and the message kind. Decoding happens in NetworkRunner with a
// WireReader; anything that does not decode whole is dropped and counted.

#include <cstdint>
#include <optional>

#include "platform/net/Wire.h"

namespace loom::net::protocol {

constexpr uint8_t kMagic0 = 'L';
constexpr uint8_t kMagic1 = 'N';
// 2: spawns may carry a prediction key, inputs carry the client's view,
// scene changes. 3: snapshots are deltas against the tick a client
// acknowledged, packets beyond one datagram travel as fragments. 4: a spawn
// may ask every peer to take the object into its physics world at once.
// 5, 6: snapshot entries coded as varints, then nibbles. 7: a snapshot
// names the changed objects the byte rate holds back.
constexpr uint8_t kVersion = 7;
// Larger packets are dropped unread.
constexpr size_t kMaxPacketBytes = 1 << 20;
// Bounds a peer cannot talk the receiver past.
constexpr uint32_t kMaxObjectWords = 1 << 16;
constexpr uint32_t kMaxInputBytes = 1024;
constexpr uint32_t kMaxTemplateName = 256;
constexpr size_t kMaxRpcArgBytes = 1 << 16;

enum class Kind : uint8_t {
    Connect = 1,         // client -> server: session name, provides input
    Accept = 2,          // server -> client: player, tick rate, tick, session
    Refuse = 3,          // server -> client: shutdown reason, message
    Disconnect = 4,      // either way: shutdown reason, then the link closes
    PlayerJoined = 5,    // server -> clients
    PlayerLeft = 6,      // server -> clients
    Spawn = 7,           // object id, template, transform, authorities, flags, words
    Despawn = 8,         // object id
    Snapshot = 9,        // tick, then (id, words) per object
    Input = 10,          // client -> server: the last few (tick, record) pairs
    Rpc = 11,            // object, behaviour, call, source, target player, args
    SessionUpdate = 12,  // server -> clients: properties, open, visible, max players
    Ping = 13,           // either way: sender's clock
    Pong = 14,           // the echoed clock
    Scene = 15,          // server -> clients: the active scene, switch number
    SnapshotAck = 16,    // client -> server: the newest snapshot tick applied
    Fragment = 17,       // either way: one piece of a packet beyond one datagram
};

constexpr WireHeader kHeader{kMagic0, kMagic1, kVersion};

inline void WriteHeader(WireWriter& w, Kind kind) { WriteWireHeader(w, kHeader, static_cast<uint8_t>(kind)); }

// The kind of a packet whose header is sound; none otherwise.
inline std::optional<Kind> ReadHeader(WireReader& r) {
    std::optional<uint8_t> read = ReadWireHeader(r, kHeader);
    if (!read) return std::nullopt;
    uint8_t kind = *read;
    if (kind < static_cast<uint8_t>(Kind::Connect) || kind > static_cast<uint8_t>(Kind::Fragment))
        return std::nullopt;
    return static_cast<Kind>(kind);
}

}  // namespace loom::net::protocol
