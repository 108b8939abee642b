/*
 * Turns snapshots of a running room into health and metrics answers. RunnerFigures::Of copies the
 * runner's numbers, Sample folds a copy into the stored totals, and the endpoint's thread reads
 * those through Healthy and MetricsText. mutex_ guards the shared state, so the endpoint never
 * touches the runner itself. Both answers also read the clock when asked, so a room that stops
 * being sampled turns unhealthy without another call.
 */
#include "platform/net/metrics/MetricsListener.h"

#include <sstream>

#include "platform/engine/Log.h"
#include "platform/net/NetworkRunner.h"

namespace loom::net {

namespace {

// A room that has not advanced a tick for this long is not ticking.
constexpr double kStalledSeconds = 2;

}  // namespace

// Takes plain copies, so the result stays usable after the runner changes or goes away. A null or
// stopped runner yields the struct as constructed, without even the wire counters.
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
    f.wire = WireCounters::Read();
    return f;
}

std::unique_ptr<MetricsListener> MetricsListener::FromEnvironment() {
    std::unique_ptr<MetricsListener> listener(new MetricsListener());
    MetricsListener* self = listener.get();
    // The endpoint may call back as soon as it listens, before endpoint_ is assigned. The
    // callbacks therefore must not use endpoint_; they work on the state under mutex_.
    listener->endpoint_ = MetricsEndpoint::FromEnvironment(
        "MetricsListener", {[self] { return self->Healthy(); }, [self] { return self->MetricsText(); }});
    if (!listener->endpoint_) return nullptr;
    return listener;
}

MetricsListener::~MetricsListener() {
    // The endpoint's thread reads this listener: it stops first.
    endpoint_.reset();
}

void MetricsListener::Sample(const RunnerFigures& figures, bool draining) {
    const auto now = Clock::now();
    std::lock_guard lock(mutex_);
    draining_ = draining;
    // A negative seenTick_ means no run is being followed. The first running sample fixes the
    // start time and tick against which progress is measured, so this has to come before seenTick_
    // is updated below.
    if (figures.running && seenTick_ < 0) {
        runStart_ = now;
        firstTick_ = figures.tick;
    }
    // Acts only when the tick changed, so sampling the same frame twice neither counts its ticks
    // again nor hides a stall.
    if (figures.running && figures.tick != seenTick_) {
        lastTickAdvance_ = now;
        // The frame's forward ticks took lastTicksSeconds together.
        if (figures.lastTicks > 0 && seenTick_ >= 0) {
            // Each tick of a frame is booked at the frame's average. 3 ticks in 0.012 s count as
            // three of 0.004 s in a single bucket, and 0.012 is added to the sum.
            const double each = figures.lastTicksSeconds / figures.lastTicks;
            // Picks the first bound that is not below the average, so a value equal to a bound
            // belongs to it. A value above every bound ends one past the last, in the extra slot
            // of tickCounts_.
            size_t bucket = 0;
            while (bucket < std::size(kTickBuckets) && each > kTickBuckets[bucket]) ++bucket;
            tickCounts_[bucket] += static_cast<uint64_t>(figures.lastTicks);
            tickSecondsSum_ += figures.lastTicksSeconds;
            tickSamples_ += static_cast<uint64_t>(figures.lastTicks);
        }
        seenTick_ = figures.tick;
    }
    // Forgets the run, so the next one gets its own start time and first tick.
    if (!figures.running) seenTick_ = -1;
    wire_.Sample(now, figures.wire);
    figures_ = figures;
}

bool MetricsListener::Healthy() const {
    std::lock_guard lock(mutex_);
    // Measured from the last change of tick and not from the last sample, so a room that is still
    // sampled but stuck turns unhealthy after kStalledSeconds. A draining room is unhealthy even
    // while it ticks.
    const bool ticking =
        figures_.running &&
        std::chrono::duration<double>(Clock::now() - lastTickAdvance_).count() < kStalledSeconds;
    return ticking && !draining_;
}

std::string MetricsListener::MetricsText() const {
    // Held for the whole text, so all stored figures come from one and the same sample; a call to
    // Sample waits meanwhile.
    std::lock_guard lock(mutex_);
    const RunnerFigures& f = figures_;
    // The full name is needed because inside this class MetricsText means the method.
    loom::net::MetricsText out;
    out.Family("quillmoor_tick_seconds", "histogram", "Wall time of one simulated tick, sends included.");
    uint64_t cumulative = 0;
    for (size_t i = 0; i < std::size(kTickBuckets); ++i) {
        // Prometheus buckets include all smaller ones, while tickCounts_ holds separate counts.
        // Counts of 5, 2 and 0 with 1 in the last slot come out as 5, 7, 7 and, for +Inf, 8, which
        // equals the sample count.
        cumulative += tickCounts_[i];
        // Stream formatting writes a bound without padding zeros, 0.001 where std::to_string would
        // give 0.001000.
        std::ostringstream bound;
        bound << kTickBuckets[i];
        out.Sample("quillmoor_tick_seconds_bucket", "le", bound.str(), cumulative);
    }
    cumulative += tickCounts_.back();
    out.Sample("quillmoor_tick_seconds_bucket", "le", "+Inf", cumulative);
    out.Sample("quillmoor_tick_seconds_sum", tickSecondsSum_);
    out.Sample("quillmoor_tick_seconds_count", tickSamples_);
    out.Figure("quillmoor_ticks_total", "counter", "Ticks the room has simulated.",
               f.running ? static_cast<int64_t>(f.tick - firstTick_) : 0);
    double behind = 0;
    if (f.running && seenTick_ >= 0 && f.tickRate > 0) {
        // Ticks due by now at the nominal rate. After 10 s at 60 per second 600 are due; with 590
        // simulated the room is 10 behind. The figure keeps growing during a stall, and a room
        // ahead of time shows 0.
        const double due = std::chrono::duration<double>(Clock::now() - runStart_).count() * f.tickRate;
        behind = std::max(0.0, due - static_cast<double>(f.tick - firstTick_));
    }
    out.Figure("quillmoor_ticks_behind", "gauge", "Ticks the room is behind real time since it started.",
               static_cast<int64_t>(behind));
    out.Figure("quillmoor_players", "gauge", "Players in the room.", f.players);
    out.Figure("quillmoor_rooms", "gauge", "Rooms this process serves.", f.running ? 1 : 0);
    out.Figure("quillmoor_draining", "gauge", "1 while the server drains.", draining_ ? 1 : 0);
    out.Figure("quillmoor_packets_received_total", "counter", "Packets the room took in.", f.packetsReceived);
    out.Figure("quillmoor_packets_dropped_total", "counter", "Packets dropped as malformed or out of place.",
               f.packetsDropped);
    out.Figure("quillmoor_snapshots_sent_total", "counter", "Snapshots sent to every connection.",
               f.snapshotsSent);
    out.Figure("quillmoor_snapshots_fragmented_total", "counter", "Snapshots larger than a datagram.",
               f.snapshotsFragmented);
    out.Figure("quillmoor_objects_deferred_total", "counter",
               "Changed objects left to a later tick by the snapshot budget.", f.objectsDeferred);
    out.Figure("quillmoor_inputs_missing_total", "counter",
               "Player inputs that had not arrived for their tick.", f.inputsMissing);
    out.Figure("quillmoor_inputs_late_total", "counter", "Player inputs that arrived after their tick.",
               f.inputsLate);
    out.Figure("quillmoor_rollbacks_total", "counter", "Rollbacks of predicted state.", f.rollbacks);
    out.Figure("quillmoor_rpcs_refused_total", "counter", "Remote calls refused.", f.rpcsRefused);
    // Read at the moment of the scrape, unlike the room's figures, which date from the last
    // sample.
    out.Figure("quillmoor_resident_bytes", "gauge", "Resident memory of the process.", ResidentBytes());
    wire_.Write(out);
    return out.str();
}

}  // namespace loom::net
