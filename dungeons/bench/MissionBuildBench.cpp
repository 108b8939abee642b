// The generation CPU time of every shipped mission, built from its documents
// as a round builds it (terrain in both passes, zones, resources and the
// enemies' spawn search), for one player, over several seeds; the painting,
// the server's path-finding grids and the minimap step are timed apart. Beside each size, in the same run,
// the code-built cave list on a map of that size: the terrain list the budgets were first measured with.
// Budgets: 20 ms at 256 × 256, 60 ms at 500 × 500; for the cave list they hold for creating the
// map and building the list together, on the median of the seeds.

#include <unistd.h>
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "core/util/RNG.h"
#include "dungeons/tests/MissionMapBuild.h"
#include "maps/tests/support/TerrainScenario.h"
#include "platform/engine/Log.h"
#include "platform/engine/ManualClockOptions.h"

using namespace Quillmoor;
using namespace Quillmoor::DungeonGeneration;

int main() {
    loom::Log::SetStderrEnabled(false);
    loom::Engine engine(loom::ManualClockOptions());
    loom::Scene* scene = engine.scenes().CreateScene("MissionBench");
    engine.scenes().SetActiveScene(scene);
    const auto cache =
        std::filesystem::temp_directory_path() / ("quillmoor-mission-bench-" + std::to_string(getpid()));
    Testing::MissionMapBuild build(engine, scene, cache);
    if (!build.ok()) {
        std::fprintf(stderr, "the shipped content did not start\n");
        return 2;
    }
    constexpr int Seeds = 5;
    int over = 0;
    // The baseline: the cave list built in code, on a plain grid of each size,
    // with the creation of its map (Map::Build) timed beside it; the budget
    // holds for the two together, on the median of the seeds.
    auto* grid = loom::GameObject::Create("BaselineGrid", scene)->AddComponent<loom::tilemap::Grid>();
    auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
    };
    for (int side : {256, 500}) {
        std::vector<double> creations, lists, together;
        for (int seed = 0; seed < Seeds; ++seed) {
            const double made = Testing::ThreadCpuMs();
            Maps::Map map(side, side, 3, grid);
            const double start = Testing::ThreadCpuMs();
            Common::Services::RNG::Set("bench-cave-" + std::to_string(seed));
            for (const auto& step : Maps::Testing::CaveStepList())
                Maps::Testing::RunToEnd(engine, step->ExecuteAsyn(&map, nullptr));
            const double end = Testing::ThreadCpuMs();
            creations.push_back(start - made);
            lists.push_back(end - start);
            together.push_back(end - made);
        }
        const double budget = side <= 256 ? 20.0 : 60.0;
        const double both = median(together);
        std::printf(
            "code-built cave list, %d x %d (first pass only), median of %d: creating the map %.2f ms, "
            "the list %.2f ms, together %.2f ms, budget %.0f ms (%s)\n",
            side, side, Seeds, median(creations), median(lists), both, budget,
            both <= budget ? "within" : "OVER");
    }
    std::printf("%-5s %-5s %9s %9s %9s %9s %9s %9s %9s %9s %8s\n", "id", "side", "terrain", "zones",
                "resources", "search", "mean", "painting", "pathgrid", "minimap", "budget");
    for (const std::string& id : build.Missions()) {
        build.Build(id, 1, "warm-up");
        Testing::MissionMapBuild::Timing sum;
        double worst = 0;
        std::vector<double> generations;
        bool ok = true;
        for (int seed = 0; seed < Seeds; ++seed) {
            Testing::MissionMapBuild::Timing t;
            ok = build.Build(id, 1, "bench-mission-" + std::to_string(seed), &t, true) && ok;
            sum.terrain += t.terrain;
            sum.zones += t.zones;
            sum.resources += t.resources;
            sum.spawnSearch += t.spawnSearch;
            sum.painting += t.painting;
            sum.pathGrid += t.pathGrid;
            sum.minimap += t.minimap;
            worst = std::max(worst, t.Generation());
            generations.push_back(t.Generation());
        }
        const int side = build.map().MainArea().Width();
        const double budget = side <= 256 ? 20.0 : 60.0;
        const double mean = sum.Generation() / Seeds;
        const double middle = median(generations);
        if (middle > budget) ++over;
        std::printf(
            "%-5s %-5d %9.2f %9.2f %9.2f %9.2f %9.2f %9.2f %9.2f %9.2f %5.0f %s%s (median %.2f, worst "
            "%.2f)\n",
            id.c_str(), side, sum.terrain / Seeds, sum.zones / Seeds, sum.resources / Seeds,
            sum.spawnSearch / Seeds, mean, sum.painting / Seeds, sum.pathGrid / Seeds, sum.minimap / Seeds,
            budget, middle <= budget ? "within" : "OVER", ok ? "" : ", a step failed", middle, worst);
    }
    return 0;
}
