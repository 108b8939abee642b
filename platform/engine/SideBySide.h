#pragma once
// Timing for benchmarks that print our figure beside a plain baseline from
// the same run. Times are this thread's CPU time, so other work on a shared
// machine does not count; each side keeps its best of several rounds.

#include <time.h>

#include <algorithm>
#include <limits>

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

    template <class F>
    static double PerCall(F& f, int calls) {
        const double start = ThreadCpuNanos();
        for (int i = 0; i < calls; ++i) f();
        return (ThreadCpuNanos() - start) / calls;
    }
};

}  // namespace loom
