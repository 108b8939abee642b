// Where a round puts its players and enemies, per map size: one attempt of
// the random search for an enemy's cell around a point, and the far-position
// search for the players' tile at 10 % and 40 % occupied. The far search is
// measured beside the plain scan of every free tile against every occupied
// one (up to 256 × 256, where that scan still ends in seconds), and both must
// choose the same tile.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <random>

#include "maps/definitions/MapProfileSO.h"
#include "maps/model/Map.h"
#include "missions/EnemyGeneratorUtilities.h"
#include "missions/SpawnPlayerAlgorithm.h"
#include "missions/tests/FarthestFreeReference.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/ManualClockOptions.h"
#include "platform/engine/Scene.h"
#include "platform/tilemap/Grid.h"

using namespace Quillmoor;

namespace {

// A size × size isometric map of walkable ground with `occupiedPercent` of
// its cells taken at random (fixed seed), the world positions those of the
// grid.
struct BenchMap {
    loom::Engine engine{loom::ManualClockOptions()};
    loom::tilemap::Grid* grid = nullptr;
    Maps::MapProfileSO profile;
    std::unique_ptr<Maps::Map> map;

    BenchMap(int32_t size, int32_t occupiedPercent) {
        loom::Log::SetStderrEnabled(false);
        auto* scene = engine.scenes().CreateScene("Bench");
        engine.scenes().SetActiveScene(scene);
        grid = loom::GameObject::Create("Grid", scene)->AddComponent<loom::tilemap::Grid>();
        grid->SetCellLayout(loom::tilemap::CellLayout::Isometric);
        map = std::make_unique<Maps::Map>(size, size, 3, grid, &profile);
        Maps::TileGrid& tiles = *map->MainArea().TileData;
        for (int32_t x = 0; x < size; ++x)
            for (int32_t y = 0; y < size; ++y)
                for (int32_t layer = 0; layer < 3; ++layer) {
                    auto tile = tiles(x, y, layer);
                    // The placement index stands layer 2 on layer 1.
                    tile.TileType = layer < 2 ? Maps::TileType::Ground : Maps::TileType::EMPTY;
                    tile.AreaType = Maps::AreaType::General;
                    tile.TileAreaType = Maps::TileAreaType::Normal;
                    tile.WorldCoord = loom::Vector3Int{x, y, layer * 2};
                    tile.WorldPosition = grid->CellToWorld({x, y, 0});
                }
        map->InitRegionalPlaceObjectAlgorithm();
        std::mt19937 random(static_cast<uint32_t>(size * 100 + occupiedPercent));
        for (int32_t x = 0; x < size; ++x)
            for (int32_t y = 0; y < size; ++y)
                if (std::uniform_int_distribution<>(0, 99)(random) < occupiedPercent)
                    tiles(x, y, 2).CellValidSize = 0;
    }
};

void FarSearch(benchmark::State& state) {
    BenchMap bench(static_cast<int32_t>(state.range(0)), static_cast<int32_t>(state.range(1)));
    loom::Vector3 position;
    loom::Vector3Int coord;
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            Missions::UFORuinsSpawnPlayerAlgorithm::TryFindFarthestFree(*bench.map, position, coord));
    }
    if (state.range(0) <= 256) {
        loom::Vector3Int reference;
        Missions::testing::FarthestFreeByFullScan(*bench.map, reference);
        if (!(reference == coord)) state.SkipWithError("the search and the full scan chose different tiles");
    }
    state.SetLabel("budget 5 ms at 256, 20 ms at 500");
}
BENCHMARK(FarSearch)
    ->ArgsProduct({{128, 256, 500}, {10, 40}})
    ->Unit(benchmark::kMillisecond)
    ->ArgNames({"size", "occupied%"});

// The baseline: every free tile against every occupied one.
void FarSearchFullScan(benchmark::State& state) {
    BenchMap bench(static_cast<int32_t>(state.range(0)), static_cast<int32_t>(state.range(1)));
    loom::Vector3Int coord;
    for (auto _ : state)
        benchmark::DoNotOptimize(Missions::testing::FarthestFreeByFullScan(*bench.map, coord));
}
BENCHMARK(FarSearchFullScan)
    ->ArgsProduct({{128, 256}, {10, 40}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->ArgNames({"size", "occupied%"});

// One attempt of the random search around the map's centre, radius 4 to 8.
void SpawnPositionAttempt(benchmark::State& state) {
    const int32_t size = static_cast<int32_t>(state.range(0));
    BenchMap bench(size, 10);
    const loom::Vector3 center = bench.grid->CellToWorld({size / 2, size / 2, 0});
    const loom::Vector3 around{center.x, center.y, 2};
    loom::Vector2 point;
    int64_t hits = 0;
    for (auto _ : state)
        hits +=
            Missions::EnemyGeneratorUtilities::TryRandomPointAround(*bench.map, around, 4, 8, point) ? 1 : 0;
    state.counters["hit rate"] = static_cast<double>(hits) / static_cast<double>(state.iterations());
    state.SetLabel("budget 2 us");
}
BENCHMARK(SpawnPositionAttempt)->Arg(256)->Arg(500)->Unit(benchmark::kMicrosecond)->ArgName("size");

}  // namespace
