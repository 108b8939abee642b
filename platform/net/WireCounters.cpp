/*
 * Keeps one set of traffic and refusal counters for the whole process, which the Add functions
 * raise and Read copies out without a lock. Refusals are counted by enum value, and two mappings
 * serve them: from a shutdown reason to a refusal, and from a refusal to its label.
 */
#include "platform/net/WireCounters.h"

#include <atomic>

namespace loom::net {

namespace {

// The refusal array is sized by Refusal::Count, so a new enumerator placed before Count gets its
// slot without a change here.
struct Counters {
    std::atomic<uint64_t> datagramsSent{0}, bytesSent{0}, datagramsReceived{0}, bytesReceived{0};
    std::array<std::atomic<uint64_t>, static_cast<size_t>(Refusal::Count)> refused{};
};

// Built on first use, which C++ makes thread-safe, so counting also works during static
// initialisation.
Counters& Process() {
    static Counters counters;
    return counters;
}

}  // namespace

// Without a default case, compilers can warn when a new enumerator has no label. Count and values
// out of range come out as "other".
const char* RefusalLabel(Refusal why) {
    switch (why) {
        case Refusal::NoSuchSession:
            return "no_such_session";
        case Refusal::SessionClosed:
            return "session_closed";
        case Refusal::SessionFull:
            return "session_full";
        case Refusal::RefusedByServer:
            return "refused_by_server";
        case Refusal::AuthenticationFailed:
            return "authentication_failed";
        case Refusal::InvalidAuthentication:
            return "invalid_authentication";
        case Refusal::TicketExpired:
            return "ticket_expired";
        case Refusal::NeverJoined:
            return "never_joined";
        case Refusal::HalfOpen:
            return "half_open";
        case Refusal::Count:
            break;
    }
    return "other";
}

// Never yields NeverJoined or HalfOpen, which have no shutdown reason here. Reasons without a case
// of their own count as RefusedByServer.
Refusal RefusalOf(ShutdownReason reason) {
    switch (reason) {
        case ShutdownReason::GameNotFound:
            return Refusal::NoSuchSession;
        case ShutdownReason::GameClosed:
            return Refusal::SessionClosed;
        case ShutdownReason::GameIsFull:
        case ShutdownReason::MaxConcurrentUsersReached:
            return Refusal::SessionFull;
        case ShutdownReason::InvalidAuthentication:
            return Refusal::InvalidAuthentication;
        case ShutdownReason::AuthenticationTicketExpired:
            return Refusal::TicketExpired;
        case ShutdownReason::AuthenticationFailed:
            return Refusal::AuthenticationFailed;
        default:
            return Refusal::RefusedByServer;
    }
}

namespace WireCounters {

void AddSent(uint64_t datagrams, uint64_t bytes) {
    Process().datagramsSent.fetch_add(datagrams, std::memory_order_relaxed);
    Process().bytesSent.fetch_add(bytes, std::memory_order_relaxed);
}

void AddReceived(uint64_t datagrams, uint64_t bytes) {
    Process().datagramsReceived.fetch_add(datagrams, std::memory_order_relaxed);
    Process().bytesReceived.fetch_add(bytes, std::memory_order_relaxed);
}

void AddRefusal(Refusal why) {
    // Keeps Count and anything above it from indexing past the array; such a value is dropped.
    if (why < Refusal::Count)
        Process().refused[static_cast<size_t>(why)].fetch_add(1, std::memory_order_relaxed);
}

// The totals are not reset by reading, so a rate is the difference between two reads: 1000
// datagrams, then 1600 a second later, is 600 a second.
WireTotals Read() {
    const Counters& c = Process();
    WireTotals out;
    out.datagramsSent = c.datagramsSent.load(std::memory_order_relaxed);
    out.bytesSent = c.bytesSent.load(std::memory_order_relaxed);
    out.datagramsReceived = c.datagramsReceived.load(std::memory_order_relaxed);
    out.bytesReceived = c.bytesReceived.load(std::memory_order_relaxed);
    for (size_t i = 0; i < out.refused.size(); ++i)
        out.refused[i] = c.refused[i].load(std::memory_order_relaxed);
    return out;
}

}  // namespace WireCounters

}  // namespace loom::net
