#pragma once
// Shared plumbing of the UDP layer over ENet: library start-up, addresses,
// and the header of the layer's own control messages (directory and relay).

#include <enet/enet.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "platform/net/Wire.h"

namespace loom::net::udp {

// ENet is initialised once per process, on first use, and stays up.
void EnsureEnet();

// "udp://a.b.c.d:port" or "relay://a.b.c.d:port/slot". Only numeric IPv4
// hosts: addresses arrive from the directory and must never trigger a name
// look-up. The port must be non-zero.
struct ParsedAddress {
    ENetAddress address{};
    bool relay = false;
    uint32_t slot = 0;  // the relay slot of the host, for relay addresses
};
std::optional<ParsedAddress> ParseAddress(std::string_view text);
std::string FormatAddress(const ENetAddress& address);
std::string FormatRelayAddress(const ENetAddress& relay, uint32_t slot);

// The address a host is bound to (its real port when it asked for port 0).
ENetAddress BoundAddress(ENetHost* host);

// The data of a disconnect one side asked for. ENet reports 0 for a peer
// it gave up after silence, which the transport keeps apart from a close.
constexpr uint32_t kClosed = 1;

// Channels: reliable and in order on 0, unreliable (unsequenced: the runner
// orders snapshots and inputs by tick itself) on 1.
constexpr uint8_t kReliableChannel = 0;
constexpr uint8_t kUnreliableChannel = 1;
constexpr size_t kChannels = 2;

// Control messages between our processes: 'L' 'D', version 2, kind.
namespace control {
constexpr uint8_t kMagic0 = 'L';
constexpr uint8_t kMagic1 = 'D';
// 3: a refused registration says why; the service tells its fill.
// 4: a relay tells its host the address each client joined from.
constexpr uint8_t kVersion = 4;

enum class Kind : uint8_t {
    // directory client -> service
    Hello = 1,        // request id
    AcquireUser = 2,  // request id
    ReleaseUser = 3,
    Register = 4,     // request id, listing
    Update = 5,       // listing
    Unregister = 6,   // text name
    Find = 7,         // request id, text name
    Subscribe = 8,    // subscription id, text region, word shared
    Unsubscribe = 9,  // subscription id
    // service -> directory client
    Reply = 10,  // request id, then what the request asks for
    List = 11,   // subscription id, count, session infos
    // relay: host <-> service
    RelayHost = 20,   // request id
    RelayOpen = 21,   // service -> host: link, text the client's address
    RelayData = 22,   // either way: link, blob packet
    RelayClose = 23,  // either way: link
    // relay: client -> service, then raw packets of the session
    RelayJoin = 24,  // word slot
    RelayJoined = 25,
    RelayRefused = 26,
    // operator -> service
    Status = 12,  // request id. Reply: what the service holds
};

constexpr WireHeader kHeader{kMagic0, kMagic1, kVersion};

inline void WriteHeader(WireWriter& w, Kind kind) {
    WriteWireHeader(w, kHeader, static_cast<uint8_t>(kind));
}

inline std::optional<Kind> ReadHeader(WireReader& r) {
    std::optional<uint8_t> read = ReadWireHeader(r, kHeader);
    if (!read) return std::nullopt;
    uint8_t kind = *read;
    if (kind < static_cast<uint8_t>(Kind::Hello) || kind > static_cast<uint8_t>(Kind::RelayRefused) ||
        (kind > static_cast<uint8_t>(Kind::Status) && kind < static_cast<uint8_t>(Kind::RelayHost)))
        return std::nullopt;
    return static_cast<Kind>(kind);
}
}  // namespace control

// Sends bytes on a peer; reliable on channel 0, unreliable and unsequenced
// on channel 1.
void SendBytes(ENetPeer* peer, const uint8_t* data, size_t size, bool reliable);

// Bounds of one ServiceHost call, so that a flood cannot hold up the frame.
constexpr int kMaxEventsPerService = 4096;
constexpr int kMaxServicePasses = 8192;

// Serves a host: waits at most `waitMs` for the first event, then hands
// every event to `onEvent` while the socket has anything left to read
// (bounded), and flushes. ENet ends a pass at an empty datagram as if the
// socket were drained; reading on past them keeps a flood of empty
// datagrams from filling the socket's buffer and starving every peer.
void ServiceHost(ENetHost* host, uint32_t waitMs, const std::function<void(const ENetEvent&)>& onEvent);

// Gives a host's socket a receive buffer for bursts (the system may grant
// less).
void SizeReceiveBuffer(ENetHost* host);

// What every connection of ours is set to once it is up: datagrams of at
// most `mtu` bytes on both ends (ENet keeps the size its opener asked for),
// no throttle dropping unreliable packets whenever the round trip wavers
// (our runners keep their own byte rates), and ENet's keep-alive interval.
void ConfigurePeer(ENetPeer* peer, uint32_t mtu, uint32_t pingIntervalMs);

// Resets the connections others opened and never completed (the slots of
// forged opens) once they are older than `timeoutMs`; `since` remembers
// when each was first seen.
using HalfOpenSince = std::map<ENetPeer*, std::chrono::steady_clock::time_point>;
void DropHalfOpen(ENetHost* host, HalfOpenSince& since, uint32_t timeoutMs);

}  // namespace loom::net::udp
