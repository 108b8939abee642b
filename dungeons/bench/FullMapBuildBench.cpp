// The whole map build from a seed with frames stepped back to back: the
// terrain (section-group dungeon, modification, stamped room), zones, the
// resource groups and zone resources, and the painting into ground, carpet
// and collision tilemaps. Twenty seeds per size; the median, the mean and the worst
// build are printed beside the budget (20 ms at 256 × 256, 60 ms at
// 500 × 500, one core), which holds for the median and is shown for the
// worst too, with each step's share of the mean.

#include <algorithm>
#include <cstdio>
#include <numeric>
#include <string>
#include <vector>

#include "dungeons/tests/FullMapBuild.h"
#include "platform/engine/Log.h"
#include "platform/engine/ManualClockOptions.h"

using namespace Quillmoor;
using namespace Quillmoor::DungeonGeneration;

int main() {
    loom::Log::SetStderrEnabled(false);
    loom::Engine engine(loom::ManualClockOptions());
    loom::Scene* scene = engine.scenes().CreateScene("FullBuildBench");
    engine.scenes().SetActiveScene(scene);
    Testing::FullMapBuild build(scene);
    constexpr int Seeds = 20;
    for (const auto& [side, budget] : {std::pair{256, 20.0}, std::pair{500, 60.0}}) {
        // One build first, not counted: the first touches of fresh memory.
        build.Build(engine, side, "warm-up");
        std::vector<double> totals;
        double steps[Testing::FullMapBuild::StepCount] = {};
        size_t resources = 0;
        bool ok = true;
        for (int seed = 0; seed < Seeds; ++seed) {
            double millis[Testing::FullMapBuild::StepCount] = {};
            ok = build.Build(engine, side, "bench-map-" + std::to_string(seed), millis) && ok;
            double total = 0;
            for (int s = 0; s < Testing::FullMapBuild::StepCount; ++s) {
                steps[s] += millis[s];
                total += millis[s];
            }
            totals.push_back(total);
            resources += build.Resources().size();
        }
        const double mean = std::accumulate(totals.begin(), totals.end(), 0.0) / Seeds;
        const double worst = *std::max_element(totals.begin(), totals.end());
        std::vector<double> sorted = totals;
        std::sort(sorted.begin(), sorted.end());
        const double median = (sorted[Seeds / 2 - 1] + sorted[Seeds / 2]) / 2;
        std::printf(
            "%d x %d: median %.2f ms, mean %.2f ms, worst %.2f ms, budget %.0f ms (median %s, worst %s), "
            "%zu resources a map%s\n",
            side, side, median, mean, worst, budget, median <= budget ? "within" : "OVER",
            worst <= budget ? "within" : "OVER", resources / Seeds, ok ? "" : ", a step failed");
        for (int s = 0; s < Testing::FullMapBuild::StepCount; ++s)
            std::printf("    %-16s %7.2f ms  %5.1f %%\n", Testing::FullMapBuild::StepNames[s],
                        steps[s] / Seeds, 100.0 * steps[s] / Seeds / mean);
    }
    return 0;
}
