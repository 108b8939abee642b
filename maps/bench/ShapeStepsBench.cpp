// The island shape lists on the shipped sizes (256 × 256 × 3 and
// 500 × 500 × 3), run on one core: the CPU time of all advances of every step
// (frame waits not counted), the draws of each step and the map hash, which
// must equal the golden one of the hash check. Run it beside
// quillmoor_terrain_steps_bench, whose cave list rows are the reference.

#include <time.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "GoldenLine.h"
#include "core/util/RNG.h"
#include "maps/tests/support/MapScenario.h"
#include "maps/tests/support/ShapeScenario.h"
#include "maps/tests/support/TerrainScenario.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/ManualClockOptions.h"
#include "platform/engine/Scene.h"
#include "platform/tilemap/Grid.h"

using namespace Quillmoor;
using namespace Quillmoor::Maps;
using Common::Services::RNG;

using Quillmoor::Maps::Bench::GoldenLine;
using Quillmoor::Maps::Bench::ThreadCpuMilliseconds;

// Runs each island shape list on both map sizes and checks the result against a golden line and
// the time against a budget. Every run has a new map, a new seed and newly made steps, so no run
// depends on the one before. Steps run in list order on the same map, with time and draws taken
// around each. A mismatch or an overrun makes the exit code 1, but the remaining runs are still
// carried out.
int main() {
    loom::Log::SetStderrEnabled(false);
    loom::Engine engine(loom::ManualClockOptions());
    loom::Scene* scene = engine.scenes().CreateScene("Bench");
    engine.scenes().SetActiveScene(scene);
    auto* grid = loom::GameObject::Create("Grid", scene)->AddComponent<loom::tilemap::Grid>();
    struct List {
        const char* name;
        // A plain function pointer; the lambdas below capture nothing and therefore convert to it.
        std::vector<std::shared_ptr<MapAlgorithm>> (*make)();
    };
    const List lists[] = {{"flower-bridges", [] { return Testing::FlowerAndBridgesList(); }},
                          {"sakura-parametric", [] { return Testing::SakuraAndParametricList(); }}};
    struct Size {
        int32_t side;
        const char* seed;
        double budget;
    };
    int failures = 0;
    for (const List& list : lists) {
        for (const Size size : {Size{256, "quillmoor-isle-1", 20.0}, Size{500, "quillmoor-isle-2", 60.0}}) {
            Map map(size.side, size.side, 3, grid);
            // Must precede the steps: it fixes the random sequence, and the draw count is read as
            // starting from 0.
            RNG::Set(size.seed);
            std::printf("%s on %d x %d x 3 (seed %s)\n", list.name, size.side, size.side, size.seed);
            double total = 0;
            int32_t draws = 0;
            for (const auto& step : list.make()) {
                const double start = ThreadCpuMilliseconds();
                Testing::RunToEnd(engine, step->ExecuteAsyn(&map, nullptr));
                const double spent = ThreadCpuMilliseconds() - start;
                total += spent;
                // The counter runs on across steps, so a step's share is the difference: totals of
                // 40 and then 100 mean 60 draws for the second.
                std::printf("  %-20s %8.2f ms  %5d draws\n", step->assetName.c_str(), spent,
                            RNG::CheckCount() - draws);
                draws = RNG::CheckCount();
            }
            char key[96];
            std::snprintf(key, sizeof key, "%s-%d:%s", list.name, size.side, size.seed);
            char line[128];
            // Has to match the layout of the golden file to the character, since whole lines are
            // compared. The longest key is 38 characters, and with hash and count the line stays
            // well under 128.
            std::snprintf(line, sizeof line, "%s %016llx %d", key,
                          static_cast<unsigned long long>(Testing::MapHash(map)), RNG::CheckCount());
            // A key that is not in the file yields "(none)", which counts as a mismatch.
            const std::string golden = GoldenLine(key);
            std::printf("  all steps %.2f ms (budget %.0f ms)%s\n", total, size.budget,
                        total <= size.budget ? "" : "  OVER BUDGET");
            std::printf("  hash %s\n  gold %s%s\n", line, golden.c_str(), golden == line ? "" : "  MISMATCH");
            // A run that fails on both hash and time is counted once.
            if (golden != line || total > size.budget) ++failures;
        }
    }
    return failures == 0 ? 0 : 1;
}
