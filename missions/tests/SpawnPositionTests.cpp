// Where the players start: the kinds of spawn-position algorithm on small
// hand-made maps.

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <vector>

#include "core/util/RNG.h"
#include "maps/definitions/RoomDataSO.h"
#include "maps/model/Map.h"
#include "maps/model/PositionInfo.h"
#include "maps/zones/MapZoneData.h"
#include "maps/zones/Zone.h"
#include "missions/SpawnPlayerAlgorithm.h"
#include "missions/tests/FarthestFreeReference.h"
#include "net/context/GameContext.h"
#include "platform/engine/Component.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/ManualClockOptions.h"
#include "platform/engine/Scene.h"
#include "platform/tilemap/Grid.h"

namespace Quillmoor::Missions::testing {
namespace {

using Maps::Models::GameContext;

// Builds small maps by hand and checks where the spawn algorithms put four players. GroundMap
// makes the map, fills its ground, builds the placement index and makes it the current map; Run
// then starts an algorithm on that map and reads its positions after two frames. So GroundMap has
// to come before Run, and what an algorithm takes from the map, such as a room or shared
// positions, has to be set between the two. The farthest-cell search is also called directly and
// measured against a plain full scan.
struct RoutineHost final : loom::Component {
    LOOM_COMPONENT(RoutineHost)
};

class SpawnPositions : public ::testing::Test {
protected:
    SpawnPositions() : engine(loom::ManualClockOptions()) {
        loom::Log::SetStderrEnabled(false);
        engine.scenes().CreateScene("Main");
        grid = loom::GameObject::Create("Grid")->AddComponent<loom::tilemap::Grid>();
        host = loom::GameObject::Create("Host")->AddComponent<RoutineHost>();
    }
    ~SpawnPositions() override {
        GameContext::ResetForTesting();
        // The zone data is static, so it would otherwise outlast the fixture and reach the next
        // test.
        Maps::Map::MapZoneData = nullptr;
    }

    // A w × d map of three layers: walkable ground everywhere, cells free
    // unless `occupied` says so.
    Maps::Map& GroundMap(int32_t w, int32_t d, std::vector<loom::Vector2Int> occupied = {}) {
        // Each call destroys the map before it, so references taken from an earlier call no longer
        // hold.
        map = std::make_unique<Maps::Map>(w, d, 3, grid);
        Maps::TileGrid& tiles = *map->MainArea().TileData;
        for (int32_t x = 0; x < w; ++x)
            for (int32_t y = 0; y < d; ++y)
                for (int32_t layer : {0, 1}) {  // the placement index stands layer 2 on layer 1
                    auto ground = tiles(x, y, layer);
                    ground.TileType = Maps::TileType::Ground;
                    ground.AreaType = Maps::AreaType::General;
                    ground.TileAreaType = Maps::TileAreaType::Normal;
                    ground.WorldCoord = loom::Vector3Int{x, y, layer};
                    ground.WorldPosition = loom::Vector3{static_cast<float>(x), static_cast<float>(y), 0};
                }
        // The index is built while the cells are still free; the marks on the next line come later
        // and do not reach it.
        map->InitRegionalPlaceObjectAlgorithm();
        for (const auto& cell : occupied) tiles(cell.x, cell.y, 2).CellValidSize = 0;
        GameContext::SetCurrentMap(map.get());
        return *map;
    }

    // Runs the algorithm to its end the way the player step does.
    std::vector<loom::Vector3> Run(SpawnPlayerAlgorithm& algorithm) {
        algorithm.Init(map.get(), nullptr, 4);
        host->StartCoroutine(algorithm.GenerateSpawnPositionAsync());
        engine.RunFrames(2);
        return algorithm.GetSpawnPositions();
    }

    loom::Engine engine;
    loom::tilemap::Grid* grid = nullptr;
    RoutineHost* host = nullptr;
    std::unique_ptr<Maps::Map> map;
};

TEST_F(SpawnPositions, EveryKindGivesFourPositions) {
    GroundMap(8, 8);
    // The start zone's centre cell (10, 4) on the isometric map.
    auto zones = std::make_shared<Maps::MapZoneData>();
    // Corners (9, 3) and (11, 5) have their middle at (10, 4), which gives x = (10 - 4) * 0.5 = 3
    // and y = (10 + 4) * 0.25 = 3.5. Column 10 lies outside the 8 by 8 map, so the answer cannot
    // come from the flat positions GroundMap wrote.
    zones->StartZone = std::make_shared<Maps::Zone>(loom::Vector2Int{9, 3}, loom::Vector2Int{11, 5});
    Maps::Map::MapZoneData = zones;
    SpawnPlayerAtStartZoneAlgorithm startZone;
    EXPECT_EQ(Run(startZone), std::vector<loom::Vector3>(4, loom::Vector3{3, 3.5f, 2}));

    // A room of three: the fourth player gets the first again.
    Maps::RoomDataSO room;
    auto list = std::make_shared<Maps::PositionListInfo>();
    list->ShiftedPositions = std::vector<loom::Vector3>{{1, 1, 2}, {2, 2, 2}, {3, 3, 2}};
    room.PositionListsInfo["PlayerSpawnPositions"] = list;
    map->RoomData = &room;
    SpawnPlayerAtRoomAlgorithm atRoom;
    EXPECT_EQ(Run(atRoom), (std::vector<loom::Vector3>{{1, 1, 2}, {2, 2, 2}, {3, 3, 2}, {1, 1, 2}}));

    TestSpawnPlayerAlgorithm test;
    EXPECT_EQ(Run(test), std::vector<loom::Vector3>(4, loom::Vector3{0, 0, 2}));
}

TEST_F(SpawnPositions, TheSharedKindTakesOneSeededEntryOutOfTheList) {
    GroundMap(4, 4);
    const std::vector<loom::Vector2> shared{{1, 1}, {2, 2}, {3, 3}, {4, 4}};
    Common::Services::RNG::Set("seed-1");
    const int32_t k = Common::Services::RNG::Next(0, 4);
    // The map gets a copy; `shared` stays whole for the comparison after the algorithm has taken
    // its entry out.
    map->CachedSharedPositions = shared;
    // The same seed again makes the algorithm repeat the draw just taken, so k names the entry it
    // will pick. This holds as long as the algorithm's first draw uses the same range.
    Common::Services::RNG::Set("seed-1");
    SpawnPlayerWithSharedPositionsAlgorithm algorithm;
    const auto positions = Run(algorithm);
    const loom::Vector2 drawn = shared[static_cast<size_t>(k)];
    EXPECT_EQ(positions, std::vector<loom::Vector3>(4, loom::Vector3{drawn.x, drawn.y, 2}));
    ASSERT_EQ(map->CachedSharedPositions->size(), 3u);
    for (const auto& left : *map->CachedSharedPositions) EXPECT_FALSE(left == drawn);

    // Nothing left to take: an error, the positions stay at the origin.
    map->CachedSharedPositions->clear();
    // The same object runs a second time, so positions kept from the first run would show here.
    // Even the height stays 0 instead of 2.
    EXPECT_EQ(Run(algorithm), std::vector<loom::Vector3>(4, loom::Vector3{}));
}

TEST_F(SpawnPositions, TheFarKindChoosesTheFreeCellFarthestFromTheOccupiedAndReservesItUntilSpawned) {
    struct Case {
        const char* name;
        std::vector<loom::Vector2Int> occupied;
        loom::Vector3Int expected;
    };
    const std::vector<Case> cases = {
        {"no occupied cell: the first of the scan", {}, {0, 0, 0}},
        {"one occupied corner: the opposite corner", {{0, 0}}, {5, 5, 0}},
    };
    for (const Case& c : cases) {
        GroundMap(6, 6, c.occupied);
        loom::Vector3 position;
        loom::Vector3Int coord;
        ASSERT_TRUE(UFORuinsSpawnPlayerAlgorithm::TryFindFarthestFree(*map, position, coord)) << c.name;
        EXPECT_EQ(loom::Vector2Int(coord.x, coord.y), loom::Vector2Int(c.expected.x, c.expected.y)) << c.name;

        UFORuinsSpawnPlayerAlgorithm algorithm;
        const auto positions = Run(algorithm);
        EXPECT_FLOAT_EQ(positions[3].y, position.y + 0.25f) << c.name;
        const std::vector<Maps::CoreTileInfo> ground{
            Maps::CoreTileInfo(Maps::TileType::Ground, Maps::AreaType::General, Maps::TileAreaType::Normal)};
        const loom::Vector3Int cell{coord.x, coord.y, 2};
        // The corner marked by hand leaves the placement index stale, so the
        // reservation is checked on the untouched map only.
        if (!c.occupied.empty()) continue;
        EXPECT_FALSE(map->IsAreaValid(1, 1, cell, ground)) << c.name;  // reserved
        // The second check also backs the first: the same cell and ground list are accepted once
        // the reservation is gone, so nothing else had made the area invalid.
        algorithm.OnPlayersSpawned();
        EXPECT_TRUE(map->IsAreaValid(1, 1, cell, ground)) << c.name;
    }
}

TEST_F(SpawnPositions, TheFarSearchChoosesTheTileAFullScanChooses) {
    struct Case {
        const char* name;
        int32_t size;
        double occupiedShare;  // of random cells; below 0: a block filling a corner
        bool isometric;
        uint32_t seed;
    };
    const std::vector<Case> cases = {
        {"a few scattered cells", 40, 0.01, false, 1},
        {"10 % occupied", 64, 0.10, false, 2},
        {"40 % occupied, isometric positions", 64, 0.40, true, 3},
        {"a block in one corner", 48, -1, false, 4},
        {"a block in one corner, isometric positions", 48, -1, true, 5},
        {"every cell occupied but a few", 24, 0.97, true, 6},
    };
    for (const Case& c : cases) {
        std::mt19937 random(c.seed);
        std::vector<loom::Vector2Int> occupied;
        for (int32_t x = 0; x < c.size; ++x)
            for (int32_t y = 0; y < c.size; ++y) {
                // The block covers a quarter of the width and a third of the depth: at size 48
                // that is x below 12 and y below 16, 192 cells. The other cases draw once per
                // cell, so the share is an average: 0.10 of 4096 cells is about 410.
                const bool taken = c.occupiedShare < 0
                                       ? (x < c.size / 4 && y < c.size / 3)
                                       : std::uniform_real_distribution<>(0, 1)(random) < c.occupiedShare;
                if (taken) occupied.push_back({x, y});
            }
        GroundMap(c.size, c.size, occupied);
        Maps::TileGrid& tiles = *map->MainArea().TileData;
        for (int32_t x = 0; x < c.size; ++x)
            for (int32_t y = 0; y < c.size; ++y) {
                auto ground = tiles(x, y, 0);
                // With isometric positions (0, 0) and (5, 5) lie 0 apart in x and 2.5 in y, not 5
                // in each, so the farthest position need not be the farthest cell by its
                // coordinates.
                if (c.isometric) ground.WorldPosition = loom::Vector3{(x - y) * 0.5f, (x + y) * 0.25f, 0};
                // Takes about one tile in 29, such as (0, 0) and (2, 19), where 14 + 247 = 261 = 9
                // * 29.
                if ((x * 7 + y * 13) % 29 == 0)
                    ground.TileType = Maps::TileType::EMPTY;  // holes in the floor
            }
        loom::Vector3Int expected, found;
        loom::Vector3 position;
        const bool any = FarthestFreeByFullScan(*map, expected);
        // Both must agree on whether there is a free cell at all; if there is none, no cells are
        // compared.
        ASSERT_EQ(UFORuinsSpawnPlayerAlgorithm::TryFindFarthestFree(*map, position, found), any) << c.name;
        if (any) {
            // The whole coordinate has to match, so among equally far cells the search must choose
            // the same one as the scan.
            EXPECT_EQ(found, expected) << c.name;
        }
    }
}

}  // namespace
}  // namespace Quillmoor::Missions::testing
