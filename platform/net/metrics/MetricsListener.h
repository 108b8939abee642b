#pragma once
// A server's figures for its operator, over plain HTTP on
// $QUILLMOOR_METRICS_PORT (0: any free port; unset: no listener), bound to
// $QUILLMOOR_METRICS_HOST (default 127.0.0.1, loopback only). Two read-only
// paths: GET /healthz (200 while the room ticks and does not drain, else
// 503) and GET /metrics (the Prometheus text format). Another path is 404,
// another method 405. No account, token or address appears in a figure.
//
// The figures are sampled on the main thread once a frame and read by the
// listener's own thread, so the listener never touches the runner.

#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace httplib {
class Server;
}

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

    static RunnerFigures Of(const NetworkRunner* runner);
};

class MetricsListener {
public:
    // The listener the environment asks for, listening; null when none is
    // asked for or it cannot listen (with a log line).
    static std::unique_ptr<MetricsListener> FromEnvironment();
    ~MetricsListener();

    int port() const { return port_; }
    // Main thread, once a frame.
    void Sample(const RunnerFigures& figures, bool draining);

    // Upper bounds of the tick time histogram, in seconds.
    static constexpr double kTickBuckets[] = {0.001, 0.002, 0.004, 0.008, 0.016, 0.033, 0.066};

    std::string MetricsText() const;
    bool Healthy() const;

private:
    MetricsListener() = default;
    using Clock = std::chrono::steady_clock;

    std::unique_ptr<httplib::Server> server_;
    std::thread thread_;
    int port_ = 0;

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
};

}  // namespace loom::net
