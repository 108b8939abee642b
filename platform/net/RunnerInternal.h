#pragma once
// What the runner's own units share: limits, wire flags and small helpers.
// Not for game code.

#include <cmath>
#include <exception>
#include <string>

#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/net/BaselineRing.h"
#include "platform/net/NetworkRunner.h"
#include "platform/net/Protocol.h"

namespace loom::net::runner_detail {

inline constexpr int kMaxTicksPerFrame = 10;
inline constexpr int kRedundantInputs = 4;
// Pings keep the round trip known; inputs and snapshots keep a connection heard.
inline constexpr double kPingInterval = 2.0;
inline constexpr double kEarlyPingInterval = 0.25, kEarlyPingSeconds = 3.0;
inline constexpr NetworkId kSceneIdBase = 0xF0000000u;
inline constexpr size_t kMaxPendingRpcs = 1024;
inline constexpr uint8_t kRoleState = 1, kRoleInput = 2, kRoleProxy = 4;
// Predicted spawns are numbered locally above the shared-mode ranges and
// below the scene range.
inline constexpr NetworkId kPredictedIdBase = 0x80000000u;
// A client keeps its inputs and predicted states this many ticks back.
inline constexpr size_t kPredictionHistory = 256;
inline constexpr size_t kSnapshotHistory = kBaselineHistory;
// The least weight relevance gives a changed object, so that it still goes.
inline constexpr double kMinRelevance = 1.0 / 64;
// Of every four empty snapshots to a connection, three are left out.
inline constexpr int kEmptySnapshotsSkipped = 3;
// A changed object that has waited this long goes by how long it waited,
// whatever its relevance.
inline constexpr double kUrgentWaitSeconds = 0.5;
// What a snapshot may carry after its objects, at most.
inline constexpr size_t kSnapshotTrailerBytes = 12;
// The longest a connection's snapshots wait for it to take in a baseline
// sent reliably (its join's, or one too large for a datagram).
inline constexpr double kBaselineWaitSeconds = 3.0;

// The bits of a zigzag number: small magnitudes of either sign stay small.
inline uint32_t ZigzagBits(int32_t v) {
    return (static_cast<uint32_t>(v) << 1) ^ static_cast<uint32_t>(v >> 31);
}
inline int32_t UnzigzagBits(uint32_t v) {
    return static_cast<int32_t>((v >> 1) ^ (0u - (v & 1)));
}
// Whether snapshots know unchanged objects by their content stamps (the
// default) or compare every object's words with each baseline; both send
// the same bytes.
bool& ContentStamps();
// Proxies are drawn this many ticks behind the newest snapshot expected.
inline constexpr double kInterpolationDelayTicks = 2.0;
inline constexpr uint32_t kSpawnFlagPredicted = 1u, kSpawnFlagKey = 2u, kSpawnFlagPhysicsSync = 4u,
                          kSpawnFlagCodedWords = 8u;
// What partial fragment sets may hold per connection: a client sends the
// server only inputs, acknowledgements and small calls; a server may send a
// client packets up to the protocol's limit.
inline constexpr size_t kFragmentBytesFromClient = 128u << 10;
inline constexpr size_t kFragmentBytesFromServer = 4u << 20;
// A connection not yet accepted may send only its Connect in pieces.
inline constexpr size_t kFragmentBytesBeforeAccept = 16u << 10;
inline constexpr uint32_t kSpawnFlags =
    kSpawnFlagPredicted | kSpawnFlagKey | kSpawnFlagPhysicsSync | kSpawnFlagCodedWords;

inline double Now() {
    return Engine::Current().clock().Now();
}

inline bool ValidReason(int32_t v) {
    return v >= 0 && v <= static_cast<int32_t>(ShutdownReason::OperationCanceled);
}

// A session's properties as the runner sends them to its clients.
inline constexpr uint32_t kMaxSessionProperties = 1024;

inline void WriteSession(WireWriter& w, const SessionInfo& s) {
    w.Text(s.name);
    w.Text(s.region);
    WriteSessionProperties(w, s.properties);
    w.U32(s.isOpen ? 1 : 0);
    w.U32(s.isVisible ? 1 : 0);
    w.I32(s.maxPlayers);
}

inline bool ReadSession(WireReader& r, SessionInfo& s) {
    s.name = r.Text(256);
    s.region = r.Text(256);
    if (!ReadSessionProperties(r, s.properties, kMaxSessionProperties)) return false;
    s.isOpen = r.U32() != 0;
    s.isVisible = r.U32() != 0;
    s.maxPlayers = r.I32();
    s.isValid = true;
    return r.ok() && s.maxPlayers >= 0;
}

template <class F>
void Guarded(const char* what, F&& f) {
    try {
        f();
    } catch (const std::exception& e) {
        Log::Error(std::string(what) + ": " + e.what());
    }
}

}  // namespace loom::net::runner_detail
