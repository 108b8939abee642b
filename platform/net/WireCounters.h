#pragma once
// What this process's network carried and refused, for its operator's
// figures: the UDP transports add their datagrams and bytes after each
// service of their host (not per packet), the runner and the transports add
// a refusal where they make it. Any thread may read them. The counters are
// relaxed atomics: one figure may lag another by a service, which nothing
// read over a second can tell.

#include <array>
#include <cstdint>

#include "platform/net/Types.h"

namespace loom::net {

// Why a connection was turned away, as the operator reads it.
enum class Refusal : uint8_t {
    NoSuchSession,          // it asked for another session
    SessionClosed,          // the session takes no one (closed, or draining)
    SessionFull,            // every seat is taken
    RefusedByServer,        // the game's own connect check said no
    AuthenticationFailed,   // its credentials did not check out (or came twice)
    InvalidAuthentication,  // its credentials were malformed
    TicketExpired,          // its credentials were too old
    NeverJoined,            // connected and never asked to join in time
    HalfOpen,               // opened a connection and never completed it
    Count,
};
// A label for a figure: lower case words joined by '_'.
const char* RefusalLabel(Refusal why);
// The refusal a runner's refusal reason counts as.
Refusal RefusalOf(ShutdownReason reason);

struct WireTotals {
    uint64_t datagramsSent = 0, bytesSent = 0;
    uint64_t datagramsReceived = 0, bytesReceived = 0;
    std::array<uint64_t, static_cast<size_t>(Refusal::Count)> refused{};
};

namespace WireCounters {
void AddSent(uint64_t datagrams, uint64_t bytes);
void AddReceived(uint64_t datagrams, uint64_t bytes);
void AddRefusal(Refusal why);
// Everything counted since the process started.
WireTotals Read();
}  // namespace WireCounters

}  // namespace loom::net
