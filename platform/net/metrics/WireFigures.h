#pragma once
// The process's wire figures for its metrics: datagrams and bytes in and
// out, as totals and as rates over the last second, and the connections
// refused by reason (every reason listed, refused or not, so that a
// collector's rate has a start). Not locked: its owner samples and writes
// it under its own lock.

#include <chrono>

#include "platform/net/WireCounters.h"
#include "platform/net/metrics/MetricsEndpoint.h"

namespace loom::net {

class WireFigures {
public:
    void Sample(std::chrono::steady_clock::time_point now, const WireTotals& totals);
    void Write(MetricsText& out) const;

private:
    WireTotals totals_;
    PerSecond bytesSent_, bytesReceived_, datagramsSent_, datagramsReceived_;
};

}  // namespace loom::net
