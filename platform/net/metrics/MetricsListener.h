#pragma once
// A dedicated server's figures for its operator, served by a MetricsEndpoint
// (platform/net/metrics/MetricsEndpoint.h): GET /healthz is 200 while the
// room ticks and does not drain, else 503; GET /metrics gives the room's
// figures and the process's wire figures. No account, token or address
// appears in a figure.
//
// The figures are sampled on the main thread once a frame and read by the
// endpoint's own thread, so the endpoint never touches the runner.

#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/net/WireCounters.h"
#include "platform/net/metrics/MetricsEndpoint.h"
#include "platform/net/metrics/WireFigures.h"

namespace loom::net {

class NetworkRunner;

// What the server's runner says of itself, read without changing it.
struct RunnerFigures {
    bool running = false;
    int32_t tick = 0;
    int tickRate = 0;
    int players = 0;
    uint64_t packetsReceived = 0, packetsDropped = 0;
    uint64_t snapshotsSent = 0, snapshotsFragmented = 0, objectsDeferred = 0;
    uint64_t inputsMissing = 0, inputsLate = 0, rollbacks = 0, rpcsRefused = 0;
    double lastTicksSeconds = 0;
    int lastTicks = 0;
    // What this process's network carried and refused.
    WireTotals wire;

    static RunnerFigures Of(const NetworkRunner* runner);
};

class MetricsListener {
public:
    // The listener the environment asks for, listening; null when none is
    // asked for or it cannot listen (with a log line).
    static std::unique_ptr<MetricsListener> FromEnvironment();
    ~MetricsListener();

    int port() const { return endpoint_->port(); }
    // Main thread, once a frame.
    void Sample(const RunnerFigures& figures, bool draining);

    // Upper bounds of the tick time histogram, in seconds: fine below a few
    // milliseconds, where a healthy room's ticks fall, so that a percentile
    // read from the buckets (the capacity tool's p99) is not a whole doubling
    // wide.
    static constexpr double kTickBuckets[] = {0.00025, 0.0005, 0.001, 0.0015, 0.002, 0.003, 0.004,
                                              0.006,   0.008,  0.012, 0.016,  0.033, 0.066};

    std::string MetricsText() const;
    bool Healthy() const;

private:
    MetricsListener() = default;
    using Clock = std::chrono::steady_clock;

    std::unique_ptr<MetricsEndpoint> endpoint_;

    mutable std::mutex mutex_;
    RunnerFigures figures_;
    bool draining_ = false;
    Clock::time_point lastTickAdvance_{};
    Clock::time_point runStart_{};
    int32_t firstTick_ = 0;
    int32_t seenTick_ = -1;
    std::vector<uint64_t> tickCounts_ = std::vector<uint64_t>(std::size(kTickBuckets) + 1, 0);
    double tickSecondsSum_ = 0;
    uint64_t tickSamples_ = 0;
    WireFigures wire_;
};

}  // namespace loom::net
