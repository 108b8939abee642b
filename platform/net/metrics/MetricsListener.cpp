#include "platform/net/metrics/MetricsListener.h"

#include <httplib.h>

#include <charconv>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include "platform/engine/Log.h"
#include "platform/net/NetworkRunner.h"

namespace loom::net {

namespace {

// Resident memory of this process, in bytes (0 when it cannot be read).
uint64_t ResidentBytes() {
    std::ifstream in("/proc/self/status");
    for (std::string line; std::getline(in, line);)
        if (line.rfind("VmRSS:", 0) == 0) return std::strtoull(line.c_str() + 6, nullptr, 10) * 1024;
    return 0;
}

// A room that has not advanced a tick for this long is not ticking.
constexpr double kStalledSeconds = 2;

void Family(std::ostringstream& out, const char* name, const char* type, const char* help) {
    out << "# HELP " << name << ' ' << help << "\n# TYPE " << name << ' ' << type << '\n';
}
template <class T>
void Figure(std::ostringstream& out, const char* name, const char* type, const char* help, T value) {
    Family(out, name, type, help);
    out << name << ' ' << value << '\n';
}

}  // namespace

RunnerFigures RunnerFigures::Of(const NetworkRunner* runner) {
    RunnerFigures f;
    if (!runner || !runner->IsRunning()) return f;
    f.running = true;
    f.tick = runner->tick();
    f.tickRate = runner->tickRate();
    f.players = static_cast<int>(runner->activePlayers().size());
    const RunnerStats& s = runner->stats();
    f.packetsReceived = s.packetsReceived;
    f.packetsDropped = s.packetsDropped;
    f.snapshotsSent = s.snapshotsSent;
    f.snapshotsFragmented = s.snapshotsFragmented;
    f.objectsDeferred = s.objectsDeferred;
    f.inputsMissing = s.inputsMissing;
    f.inputsLate = s.inputsLate;
    f.rollbacks = s.rollbacks;
    f.rpcsRefused = s.rpcsRefused;
    f.lastTicksSeconds = s.lastTicksSeconds;
    f.lastTicks = s.lastTicks;
    return f;
}

std::unique_ptr<MetricsListener> MetricsListener::FromEnvironment() {
    const char* portText = std::getenv("QUILLMOOR_METRICS_PORT");
    if (!portText || !*portText) return nullptr;
    int port = -1;
    auto [p, ec] = std::from_chars(portText, portText + std::strlen(portText), port);
    if (ec != std::errc() || *p != '\0' || port < 0 || port > 65535) {
        loom::Log::Error(std::string("MetricsListener: QUILLMOOR_METRICS_PORT '") + portText +
                         "' is not a port; no metrics are served");
        return nullptr;
    }
    const char* hostText = std::getenv("QUILLMOOR_METRICS_HOST");
    const std::string host = hostText && *hostText ? hostText : "127.0.0.1";

    std::unique_ptr<MetricsListener> listener(new MetricsListener());
    MetricsListener* self = listener.get();
    listener->server_ = std::make_unique<httplib::Server>();
    httplib::Server& server = *listener->server_;
    // A scrape at a time is plenty; many servers share a machine.
    server.new_task_queue = [] { return new httplib::ThreadPool(1); };
    server.Get("/healthz", [self](const httplib::Request&, httplib::Response& res) {
        const bool healthy = self->Healthy();
        res.status = healthy ? 200 : 503;
        res.set_content(healthy ? "ok\n" : "not ticking or draining\n", "text/plain");
    });
    server.Get("/metrics", [self](const httplib::Request&, httplib::Response& res) {
        res.set_content(self->MetricsText(), "text/plain; version=0.0.4");
    });
    // The two paths are read-only; any other method on them is refused.
    auto refuse = [](const httplib::Request&, httplib::Response& res) {
        res.status = 405;
        res.set_header("Allow", "GET");
    };
    for (const char* path : {"/healthz", "/metrics"}) {
        server.Post(path, refuse);
        server.Put(path, refuse);
        server.Patch(path, refuse);
        server.Delete(path, refuse);
        server.Options(path, refuse);
    }
    listener->port_ =
        port == 0 ? server.bind_to_any_port(host) : (server.bind_to_port(host, port) ? port : -1);
    if (listener->port_ <= 0) {
        loom::Log::Error("MetricsListener: cannot listen for metrics on " + host + ":" +
                         std::string(portText) + "; no metrics are served");
        return nullptr;
    }
    listener->thread_ = std::thread([self] { self->server_->listen_after_bind(); });
    loom::Log::Info("MetricsListener: metrics on http://" + host + ":" + std::to_string(listener->port_) +
                    " (/healthz, /metrics)");
    return listener;
}

MetricsListener::~MetricsListener() {
    if (server_) server_->stop();
    if (thread_.joinable()) thread_.join();
}

void MetricsListener::Sample(const RunnerFigures& figures, bool draining) {
    const auto now = Clock::now();
    std::lock_guard lock(mutex_);
    draining_ = draining;
    if (figures.running && seenTick_ < 0) {
        runStart_ = now;
        firstTick_ = figures.tick;
    }
    if (figures.running && figures.tick != seenTick_) {
        lastTickAdvance_ = now;
        // The frame's forward ticks took lastTicksSeconds together.
        if (figures.lastTicks > 0 && seenTick_ >= 0) {
            const double each = figures.lastTicksSeconds / figures.lastTicks;
            size_t bucket = 0;
            while (bucket < std::size(kTickBuckets) && each > kTickBuckets[bucket]) ++bucket;
            tickCounts_[bucket] += static_cast<uint64_t>(figures.lastTicks);
            tickSecondsSum_ += figures.lastTicksSeconds;
            tickSamples_ += static_cast<uint64_t>(figures.lastTicks);
        }
        seenTick_ = figures.tick;
    }
    if (!figures.running) seenTick_ = -1;
    figures_ = figures;
}

bool MetricsListener::Healthy() const {
    std::lock_guard lock(mutex_);
    const bool ticking =
        figures_.running &&
        std::chrono::duration<double>(Clock::now() - lastTickAdvance_).count() < kStalledSeconds;
    return ticking && !draining_;
}

std::string MetricsListener::MetricsText() const {
    std::lock_guard lock(mutex_);
    const RunnerFigures& f = figures_;
    std::ostringstream out;
    Family(out, "quillmoor_tick_seconds", "histogram", "Wall time of one simulated tick, sends included.");
    uint64_t cumulative = 0;
    for (size_t i = 0; i < std::size(kTickBuckets); ++i) {
        cumulative += tickCounts_[i];
        out << "quillmoor_tick_seconds_bucket{le=\"" << kTickBuckets[i] << "\"} " << cumulative << '\n';
    }
    cumulative += tickCounts_.back();
    out << "quillmoor_tick_seconds_bucket{le=\"+Inf\"} " << cumulative << '\n'
        << "quillmoor_tick_seconds_sum " << tickSecondsSum_ << '\n'
        << "quillmoor_tick_seconds_count " << tickSamples_ << '\n';
    Figure(out, "quillmoor_ticks_total", "counter", "Ticks the room has simulated.",
           f.running ? static_cast<int64_t>(f.tick - firstTick_) : 0);
    double behind = 0;
    if (f.running && seenTick_ >= 0 && f.tickRate > 0) {
        const double due = std::chrono::duration<double>(Clock::now() - runStart_).count() * f.tickRate;
        behind = std::max(0.0, due - static_cast<double>(f.tick - firstTick_));
    }
    Figure(out, "quillmoor_ticks_behind", "gauge", "Ticks the room is behind real time since it started.",
           static_cast<int64_t>(behind));
    Figure(out, "quillmoor_players", "gauge", "Players in the room.", f.players);
    Figure(out, "quillmoor_rooms", "gauge", "Rooms this process serves.", f.running ? 1 : 0);
    Figure(out, "quillmoor_draining", "gauge", "1 while the server drains.", draining_ ? 1 : 0);
    Figure(out, "quillmoor_packets_received_total", "counter", "Packets the room took in.",
           f.packetsReceived);
    Figure(out, "quillmoor_packets_dropped_total", "counter", "Packets dropped as malformed or out of place.",
           f.packetsDropped);
    Figure(out, "quillmoor_snapshots_sent_total", "counter", "Snapshots sent to every connection.",
           f.snapshotsSent);
    Figure(out, "quillmoor_snapshots_fragmented_total", "counter", "Snapshots larger than a datagram.",
           f.snapshotsFragmented);
    Figure(out, "quillmoor_objects_deferred_total", "counter",
           "Changed objects left to a later tick by the snapshot budget.", f.objectsDeferred);
    Figure(out, "quillmoor_inputs_missing_total", "counter",
           "Player inputs that had not arrived for their tick.", f.inputsMissing);
    Figure(out, "quillmoor_inputs_late_total", "counter", "Player inputs that arrived after their tick.",
           f.inputsLate);
    Figure(out, "quillmoor_rollbacks_total", "counter", "Rollbacks of predicted state.", f.rollbacks);
    Figure(out, "quillmoor_rpcs_refused_total", "counter", "Remote calls refused.", f.rpcsRefused);
    Figure(out, "quillmoor_resident_bytes", "gauge", "Resident memory of the process.", ResidentBytes());
    return out.str();
}

}  // namespace loom::net
