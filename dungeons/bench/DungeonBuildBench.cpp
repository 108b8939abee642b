// The whole section-group dungeon build with frames stepped back to back: the
// shipped 256 × 256 set (budget 8 ms on one core, its share of a map build)
// and square group sets of about 8, 16, 32 and 64 sections on a 500 × 500
// map. Each figure is printed with the draw count and beside a baseline
// measured in the same run: one clearing pass over the same tile grid.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <vector>

#include "core/util/RNG.h"
#include "dungeons/DungeonContent.h"
#include "dungeons/bench/StepBench.h"
#include "platform/engine/Log.h"

using namespace Quillmoor;
using namespace Quillmoor::DungeonGeneration;

namespace {

using bench::Bench;
using bench::Clock;
using bench::Millis;

void Measure(Bench& bench, const char* name, const std::function<DungeonAlgorithms()>& make, int32_t side,
             double budgetMs) {
    std::vector<double> builds, clears;
    int32_t draws = 0, sections = 0;
    for (int run = 0; run < 7; ++run) {
        Maps::Map map(side, side, 4, bench.grid);
        DungeonAlgorithms algorithms = make();
        Common::Services::RNG::Set("bench-" + std::to_string(run));
        const auto start = Clock::now();
        bench.Run([](Maps::Map* m, DungeonAlgorithms a) -> loom::Routine {
            co_await a.driver->ExecuteAsyn(m, nullptr);
            co_await a.modify->ExecuteAsyn(m, nullptr);
        }(&map, algorithms));
        builds.push_back(Millis(Clock::now() - start));
        draws = Common::Services::RNG::CheckCount();
        sections = 0;
        for (const auto& g : CreateDungeonSectionGroups::SectionGroups)
            sections += g->GetSectionSize().x * g->GetSectionSize().y;
        const auto clearStart = Clock::now();
        bench.Run(DungeonUtility::ClearAllTiles(map.MainArea().TileData.get()));
        clears.push_back(Millis(Clock::now() - clearStart));
    }
    std::sort(builds.begin(), builds.end());
    std::sort(clears.begin(), clears.end());
    std::printf(
        "%-28s sections %3d  draws %6d  build %8.3f ms  (baseline clear %7.3f ms%s)\n", name, sections, draws,
        builds[builds.size() / 2], clears[clears.size() / 2],
        budgetMs > 0 ? (builds[builds.size() / 2] <= budgetMs ? ", within 8 ms" : ", OVER 8 ms") : "");
}

}  // namespace

int main() {
    loom::Log::SetStderrEnabled(false);
    Bench bench;
    Measure(bench, "shipped 256 x 256", StandardDungeon, 256, 8.0);
    Measure(
        bench, "about 8 sections", [] { return SizedDungeon(2, 1, 1); }, 500, 0);
    Measure(
        bench, "about 16 sections", [] { return SizedDungeon(3, 2, 1); }, 500, 0);
    Measure(
        bench, "about 32 sections", [] { return SizedDungeon(5, 2, 1); }, 500, 0);
    Measure(
        bench, "about 64 sections", [] { return SizedDungeon(6, 5, 1); }, 500, 0);
    return 0;
}
