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
// names the changed objects the byte rate holds back. 8: inputs of several
// ticks coded against each other and what the server holds, with the
// snapshot acknowledgement inside; a joiner's spawns as its first
// baseline; spawn words and shared clients' snapshots coded as deltas.
// 9: a Connect carries the client's credentials.
constexpr uint8_t kVersion = 9;
// Larger packets are dropped unread.
constexpr size_t kMaxPacketBytes = 1 << 20;
// Bounds a peer cannot talk the receiver past.
constexpr uint32_t kMaxObjectWords = 1 << 16;
constexpr uint32_t kMaxInputBytes = 1024;
// The ticks one input packet covers, and how far back its base may be.
constexpr uint32_t kMaxInputTicks = 64;
constexpr uint32_t kMaxInputBaseBack = 256;
// Ticks behind the input's tick a view may be drawn at, in 1/256 ticks.
constexpr uint32_t kMaxViewLag = 1u << 20;
// Ticks a client at rest may say its input holds for.
constexpr uint32_t kMaxInputHold = 1024;
constexpr uint32_t kMaxTemplateName = 256;
constexpr size_t kMaxRpcArgBytes = 1 << 16;

enum class Kind : uint8_t {
    Connect = 1,         // client -> server: session name, provides input, credentials
    Accept = 2,          // server -> client: player, tick rate, tick, session
    Refuse = 3,          // server -> client: shutdown reason, message
    Disconnect = 4,      // either way: shutdown reason, then the link closes
    PlayerJoined = 5,    // server -> clients
    PlayerLeft = 6,      // server -> clients
    Spawn = 7,           // object id, template, transform, authorities, flags, words
    Despawn = 8,         // object id
    Snapshot = 9,        // tick, then (id, words) per object
    Input = 10,          // client -> server: acknowledgement, the records of a run of ticks, the views
    Rpc = 11,            // object, behaviour, call, source, target player, args
    SessionUpdate = 12,  // server -> clients: properties, open, visible, max players
    Ping = 13,           // either way: sender's clock
    Pong = 14,           // the echoed clock
    Scene = 15,          // server -> clients: the active scene, switch number
    SnapshotAck = 16,    // client -> server: the newest snapshot tick applied
    Fragment = 17,       // either way: one piece of a packet beyond one datagram
    Baseline = 18,       // server -> client: the spawns before it are the baseline of this tick
};

constexpr WireHeader kHeader{kMagic0, kMagic1, kVersion};

inline void WriteHeader(WireWriter& w, Kind kind) {
    WriteWireHeader(w, kHeader, static_cast<uint8_t>(kind));
}

// The kind of a packet whose header is sound; none otherwise.
inline std::optional<Kind> ReadHeader(WireReader& r) {
    std::optional<uint8_t> read = ReadWireHeader(r, kHeader);
    if (!read) return std::nullopt;
    uint8_t kind = *read;
    if (kind < static_cast<uint8_t>(Kind::Connect) || kind > static_cast<uint8_t>(Kind::Baseline))
        return std::nullopt;
    return static_cast<Kind>(kind);
}

}  // namespace loom::net::protocol
