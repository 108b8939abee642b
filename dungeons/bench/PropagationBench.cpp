// The room-propagation dungeon and the zone step on 256 × 256 and 500 × 500
// maps, frames stepped back to back. The dungeon is built as shipped (both
// builders, DungeonSize the map's side) and on the fine occupancy grid where
// it grows to its limits; the zone step runs with the shipped values on the
// map the dungeon left and on an all-ground map (the most zones). Each figure
// is a median of 7 runs, printed as its share of the whole map build's budget
// (20 ms at 256, 60 ms at 500) and beside a baseline measured in the same
// run: one walk over every tile of the same map.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <vector>

#include "core/util/RNG.h"
#include "dungeons/bench/StepBench.h"
#include "dungeons/propagation/PropagationContent.h"
#include "dungeons/tests/DungeonHash.h"
#include "maps/zones/GenerateMapZoneStep.h"
#include "maps/zones/MapZoneData.h"
#include "platform/engine/Log.h"

using namespace Quillmoor;
using namespace Quillmoor::DungeonGeneration;

namespace {

using bench::Bench;
using bench::Clock;
using bench::Millis;
double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

volatile int64_t g_sink = 0;  // keeps the walk from being optimised away

// The baseline: one walk over every tile of the map.
double Walk(const Maps::Map& map) {
    const auto start = Clock::now();
    int64_t ground = 0;
    for (Maps::ConstTileRef t : map.MainArea().TileData->tiles())
        ground += t.TileType == Maps::TileType::Ground ? 1 : t.TileId;
    const double ms = Millis(Clock::now() - start);
    g_sink = ground;
    return ms;
}

void Print(const char* what, int32_t side, double ms, double walkMs, const char* extra) {
    const double budget = side <= 256 ? 20.0 : 60.0;
    std::printf("%-34s %3d  %9.3f ms  %6.2f %% of %2.0f ms  (baseline walk %7.4f ms)  %s\n", what, side, ms,
                100.0 * ms / budget, budget, walkMs, extra);
}

void MeasureDungeon(Bench& bench, const char* what, int32_t side,
                    const std::function<std::shared_ptr<GenerateDungeonStructure>()>& make) {
    std::vector<double> builds, walks, zones;
    int32_t rooms = 0, draws = 0;
    size_t zoneCount = 0;
    for (int run = 0; run < 7; ++run) {
        Maps::Map map(side + 8, side + 8, 4, bench.grid);
        auto step = make();
        step->DungeonSize = {side, side};
        Maps::Map::MapZoneData = std::make_shared<Maps::MapZoneData>();
        Common::Services::RNG::Set("bench-" + std::to_string(run));
        auto start = Clock::now();
        bench.Run(step->ExecuteAsyn(&map, nullptr));
        builds.push_back(Millis(Clock::now() - start));
        rooms = step->CurrentRoomCount();
        draws = Common::Services::RNG::CheckCount();
        walks.push_back(Walk(map));
        auto zoneStep = RoomPropagationZoneStep();
        Maps::MapZoneData data;
        start = Clock::now();
        zoneStep->FillCellGrid(map.MainArea());
        zoneStep->PackZones();
        zoneStep->SelectAndLink(map.MainArea(), data);
        zones.push_back(Millis(Clock::now() - start));
        zoneCount = zoneStep->Zones().size();
    }
    char extra[96];
    std::snprintf(extra, sizeof extra, "rooms %d, draws %d", rooms, draws);
    Print(what, side, Median(builds), Median(walks), extra);
    std::snprintf(extra, sizeof extra, "zones %zu", zoneCount);
    Print("  zone step on its tiles", side, Median(zones), Median(walks), extra);
}

void MeasureZonesOnGround(Bench& bench, int32_t side) {
    std::vector<double> zones, walks;
    size_t zoneCount = 0;
    for (int run = 0; run < 7; ++run) {
        Maps::Map map(side, side, 2, bench.grid);
        for (Maps::TileRef t : map.MainArea().TileData->tiles()) t.TileType = Maps::TileType::Ground;
        walks.push_back(Walk(map));
        auto zoneStep = RoomPropagationZoneStep();
        Maps::MapZoneData data;
        const auto start = Clock::now();
        zoneStep->FillCellGrid(map.MainArea());
        zoneStep->PackZones();
        zoneStep->SelectAndLink(map.MainArea(), data);
        zones.push_back(Millis(Clock::now() - start));
        zoneCount = zoneStep->Zones().size();
    }
    char extra[64];
    std::snprintf(extra, sizeof extra, "zones %zu", zoneCount);
    Print("zone step, all ground", side, Median(zones), Median(walks), extra);
}

}  // namespace

int main() {
    loom::Log::SetStderrEnabled(false);
    Bench bench;
    for (int32_t side : {256, 500}) {
        MeasureDungeon(bench, "rooms as shipped", side, [] { return RoomPropagationDungeon(false); });
        MeasureDungeon(bench, "petals as shipped", side, [] { return RoomPropagationDungeon(true); });
        MeasureDungeon(bench, "rooms, fine grid", side, [] { return Testing::FinePropagation(false); });
        MeasureDungeon(bench, "petals, fine grid", side, [] { return Testing::FinePropagation(true); });
        MeasureZonesOnGround(bench, side);
    }
    return 0;
}
