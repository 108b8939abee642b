#pragma once
// Timing for benchmarks that print our figure beside a plain baseline from
// the same run. Times are this thread's CPU time, so other work on a shared
// machine does not count; each side keeps its best of several rounds.
//
// Round() times each side in one warm block: after the first call, all its
// data sits in the caches. In a game tick every system runs after the others
// have filled the caches with their own data, so Alternate() runs the sides
// one call at a time, each after a walk over a buffer larger than the
// core's own caches, and code that leans on warm caches pays for it there.

#include <time.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace loom {

inline double ThreadCpuNanos() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) * 1e9 + static_cast<double>(ts.tv_nsec);
}

struct SideBySide {
    double ours = std::numeric_limits<double>::infinity();
    double baseline = std::numeric_limits<double>::infinity();

    // One round: `calls` calls of ours, then as many of the baseline.
    template <class Ours, class Baseline>
    void Round(Ours&& runOurs, Baseline&& runBaseline, int calls) {
        ours = std::min(ours, PerCall(runOurs, calls));
        baseline = std::min(baseline, PerCall(runBaseline, calls));
    }
    double ratio() const { return ours / baseline; }

    // One round of `calls` calls of each side in turn, each with cold
    // private caches; the evicting walk is not timed.
    template <class Ours, class Baseline>
    void Alternate(Ours&& runOurs, Baseline&& runBaseline, int calls) {
        double oursTotal = 0.0, baselineTotal = 0.0;
        for (int i = 0; i < calls; ++i) {
            EvictCaches();
            oursTotal += PerCall(runOurs, 1);
            EvictCaches();
            baselineTotal += PerCall(runBaseline, 1);
        }
        // Timing one call at a time, the clock's own cost is in every figure.
        const double clock = ClockCost();
        ours = std::min(ours, std::max(0.0, oursTotal / calls - clock));
        baseline = std::min(baseline, std::max(0.0, baselineTotal / calls - clock));
    }

    // What one timed empty call costs: the median of many.
    static double ClockCost() {
        static const double cost = [] {
            auto nothing = [] {};
            std::vector<double> samples(2001);
            for (double& s : samples) s = PerCall(nothing, 1);
            std::nth_element(samples.begin(), samples.begin() + 1000, samples.end());
            return samples[1000];
        }();
        return cost;
    }

    // Writes every cache line of a buffer twice the size of one core's level
    // 1 and 2 caches, pushing out what the last call left there.
    static void EvictCaches() {
        static std::vector<uint64_t> buffer(kEvictBytes / sizeof(uint64_t));
        static uint64_t round = 0;
        ++round;
        volatile uint64_t* p = buffer.data();
        for (size_t i = 0; i < buffer.size(); i += 64 / sizeof(uint64_t)) p[i] = p[i] + round;
    }
    static constexpr size_t kEvictBytes = size_t{2} << 20;

    // Puts the cold and the warm figures into a benchmark's counters (any
    // state with a `counters` map), the baseline under `baseline`'s name.
    template <class State>
    static void Report(State& state, const SideBySide& cold, const SideBySide& warm,
                       const char* baseline = "baseline") {
        const std::string name = baseline;
        state.counters["ours_us"] = cold.ours / 1000.0;
        state.counters[name + "_us"] = cold.baseline / 1000.0;
        state.counters["ratio"] = cold.ratio();
        state.counters["warm_ours_us"] = warm.ours / 1000.0;
        state.counters["warm_" + name + "_us"] = warm.baseline / 1000.0;
        state.counters["warm_ratio"] = warm.ratio();
    }

    template <class F>
    static double PerCall(F& f, int calls) {
        const double start = ThreadCpuNanos();
        for (int i = 0; i < calls; ++i) f();
        return (ThreadCpuNanos() - start) / calls;
    }
};

}  // namespace loom
