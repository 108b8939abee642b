// The cave and island step list on the shipped sizes (256 × 256 × 3 and
// 500 × 500 × 3), run on one core: the CPU time of all advances of every step
// (map creation printed apart, frame waits not counted), the draws of each
// step and the map hash, which must equal the golden one of the hash check.
// The baseline, measured in the same run, is one walk over every tile of the
// same map.

#include <time.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "GoldenLine.h"
#include "core/util/RNG.h"
#include "maps/tests/support/MapScenario.h"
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

int main() {
    loom::Log::SetStderrEnabled(false);
    loom::Engine engine(loom::ManualClockOptions());
    loom::Scene* scene = engine.scenes().CreateScene("Bench");
    engine.scenes().SetActiveScene(scene);
    auto* grid = loom::GameObject::Create("Grid", scene)->AddComponent<loom::tilemap::Grid>();
    struct Size {
        int32_t side;
        const char* seed;
        double budget;
    };
    int failures = 0;
    for (const Size size : {Size{256, "quillmoor-cave-1", 20.0}, Size{500, "quillmoor-cave-3", 60.0}}) {
        const double createStart = ThreadCpuMilliseconds();
        Map map(size.side, size.side, 3, grid);
        const double created = ThreadCpuMilliseconds() - createStart;

        const double walkStart = ThreadCpuMilliseconds();
        int64_t ground = 0;
        for (ConstTileRef t : map.MainArea().TileData->tiles()) ground += t.TileType == TileType::Ground;
        const double walk = ThreadCpuMilliseconds() - walkStart;

        RNG::Set(size.seed);
        std::printf("%d x %d x 3 (seed %s): map creation %.2f ms\n", size.side, size.side, size.seed,
                    created);
        double total = 0;
        int32_t draws = 0;
        for (const auto& step : Testing::CaveStepList()) {
            const double start = ThreadCpuMilliseconds();
            Testing::RunToEnd(engine, step->ExecuteAsyn(&map, nullptr));
            const double spent = ThreadCpuMilliseconds() - start;
            total += spent;
            std::printf("  %-26s %8.2f ms  %7d draws\n", step->assetName.c_str(), spent,
                        RNG::CheckCount() - draws);
            draws = RNG::CheckCount();
        }
        char key[96];
        std::snprintf(key, sizeof key, "cave-%d:%s", size.side, size.seed);
        char line[128];
        std::snprintf(line, sizeof line, "%s %016llx %d", key,
                      static_cast<unsigned long long>(Testing::MapHash(map)), RNG::CheckCount());
        const std::string golden = GoldenLine(key);
        std::printf(
            "  all steps %.2f ms (budget %.0f ms; baseline: one walk over the tiles %.2f ms, %lld ground)\n",
            total, size.budget, walk, static_cast<long long>(ground));
        std::printf("  hash %s\n  gold %s%s\n", line, golden.c_str(), golden == line ? "" : "  MISMATCH");
        if (golden != line) ++failures;
    }
    return failures == 0 ? 0 : 1;
}
