#include <gtest/gtest.h>

#include "maps/model/Map.h"
#include "maps/tests/MapFixture.h"
#include "maps/tests/support/MapScenario.h"
#include "platform/engine/Transform.h"

namespace Quillmoor::Maps::Testing {
namespace {

using loom::Vector3;
using loom::Vector3Int;

// Ground on layer 0 of the whole main area.
void FlatGround(Map& map) {
    TileGrid& tiles = *map.MainArea().TileData;
    for (int32_t x = 0; x < tiles.GetLength(0); ++x)
        for (int32_t y = 0; y < tiles.GetLength(1); ++y) tiles(x, y, 0).TileType = TileType::Ground;
}

Vector3 CellCentre(int x, int y, int z) {
    return {x + 0.5f, y + 0.5f, static_cast<float>(z)};
}

using MapTests = MapFixture;

// A tile's rare values live out of line: a copied tile must own its own
// values, and an emptied value must read as empty.
TEST(TileRecord, CopiesOwnTheirRareValuesAndMapIdsAreShared) {
    TileInfo tile;
    EXPECT_TRUE(tile.PreSpawnPrefabId.empty());
    EXPECT_TRUE(tile.CarpetInfos.empty());
    EXPECT_FALSE(tile.MapId);
    tile.PreSpawnPrefabId = "DungeonEgg";
    tile.PreSpawnPrefabInfo["eggStage"] = MapValue(int64_t{2});
    tile.CarpetInfos.push_back(CarpetInfo(CarpetType::Grass, 1));
    tile.MapId = MapId(1, 2);

    TileInfo copy = tile;
    copy.PreSpawnPrefabId = "TreasureChest";
    copy.PreSpawnPrefabInfo["eggStage"] = MapValue(int64_t{3});
    copy.CarpetInfos = {CarpetInfo(CarpetType::Water, 4), CarpetInfo(CarpetType::Grass, 1)};
    EXPECT_EQ(tile.PreSpawnPrefabId, "DungeonEgg");
    EXPECT_EQ(*tile.PreSpawnPrefabInfo.at("eggStage").Get<int64_t>(), 2);
    ASSERT_EQ(tile.CarpetInfos.size(), 1u);
    EXPECT_TRUE(CarpetInfo(CarpetType::Grass, 1).IsInside(copy.CarpetInfos));
    // Equal ids share one entry; the copy reads the same id.
    EXPECT_EQ(copy.MapId, tile.MapId);
    EXPECT_EQ(copy.MapId.get(), SharedMapId(MapId(1, 2)).get());
    EXPECT_NE(SharedMapId(MapId(2, 2)), tile.MapId);
    EXPECT_EQ(tile.MapId->GetBiomeID(), 2);

    tile.CarpetInfos = std::vector<CarpetInfo>{};
    tile.PreSpawnPrefabId = "";
    EXPECT_TRUE(tile.CarpetInfos.empty());
    EXPECT_TRUE(tile.PreSpawnPrefabId.empty());
    TileInfo emptied = tile;
    EXPECT_TRUE(emptied.CarpetInfos.empty());
    EXPECT_EQ(emptied.PreSpawnPrefabInfo.count("eggStage"), 1u);
}

// The carpet list keeps count, room and carpets in one block: growing it,
// inserting (also from its own carpets) and reassigning must keep the carpets
// in order.
TEST(TileRecord, CarpetListGrowsInsertsAndReassignsInOrder) {
    const CarpetInfo g1(CarpetType::Grass, 1), w2(CarpetType::Water, 2), g3(CarpetType::Grass, 3);
    auto ids = [](const OutOfLineList<CarpetInfo>& list) {
        std::vector<int32_t> out;
        for (const CarpetInfo& c : list) out.push_back(c.CarpetID);
        return out;
    };
    OutOfLineList<CarpetInfo> list;
    list.insert(list.end(), &g1, &g1);  // an empty range makes no storage
    EXPECT_EQ(list.data(), nullptr);
    for (int i = 0; i < 5; ++i) list.push_back(i % 2 ? w2 : g1);  // grows past its first room
    list.push_back(list[1]);                                      // a carpet of its own
    EXPECT_EQ(ids(list), (std::vector<int32_t>{1, 2, 1, 2, 1, 2}));
    list = {g1, w2};
    const std::vector<CarpetInfo> added{g3, g3};
    list.insert(list.begin() + 1, added.begin(), added.end());
    EXPECT_EQ(ids(list), (std::vector<int32_t>{1, 3, 3, 2}));
    list.insert(list.begin(), list.begin() + 2, list.end());  // from its own carpets
    EXPECT_EQ(ids(list), (std::vector<int32_t>{3, 2, 1, 3, 3, 2}));
    const OutOfLineList<CarpetInfo> copy = list;
    EXPECT_TRUE(copy == list);
    list = std::vector<CarpetInfo>{g3};  // fits: keeps its storage
    EXPECT_EQ(ids(list), (std::vector<int32_t>{3}));
    EXPECT_EQ(ids(copy), (std::vector<int32_t>{3, 2, 1, 3, 3, 2}));
    EXPECT_FALSE(copy == list);
    EXPECT_EQ(std::vector<CarpetInfo>(list).size(), 1u);
    OutOfLineList<CarpetInfo> twice = copy;  // more than a handful, from its own carpets
    twice.insert(twice.begin() + 1, twice.begin(), twice.end());
    EXPECT_EQ(ids(twice), (std::vector<int32_t>{3, 3, 2, 1, 3, 3, 2, 2, 1, 3, 3, 2}));
}

// The search reads columns from the right and each column only above the row
// found so far: tiles in a lower column, a left column, the first row or
// column, and layers of their own must all still count.
TEST(TileRecord, LargestFilledCellPerLayer) {
    struct Case {
        const char* name;
        std::vector<Vector3Int> filled;  // x, y, layer
        bool found;
        int32_t x, y;  // after raising from (0, 0)
    };
    const Case cases[] = {
        {"empty", {}, false, 0, 0},
        {"origin only", {{0, 0, 0}}, true, 0, 0},
        {"highest row in a left column", {{1, 6, 0}, {8, 2, 0}}, true, 8, 6},
        {"last column, first row", {{9, 0, 0}, {3, 3, 0}}, true, 9, 3},
        {"other layer ignored", {{2, 2, 0}, {9, 6, 1}}, true, 2, 2},
    };
    for (const Case& c : cases) {
        TileGrid grid(10, 7, 2);
        for (Vector3Int t : c.filled) grid(t.x, t.y, t.z).TileType = TileType::Ground;
        int32_t x = 0, y = 0;
        EXPECT_EQ(grid.RaiseToLargestFilled(0, x, y), c.found) << c.name;
        EXPECT_EQ(x, c.x) << c.name;
        EXPECT_EQ(y, c.y) << c.name;
    }
    TileGrid grid(10, 7, 2);
    grid(4, 1, 1).TileType = TileType::Prop;
    int32_t x = 6, y = 5;  // already larger: kept
    EXPECT_TRUE(grid.RaiseToLargestFilled(1, x, y));
    EXPECT_EQ(x, 6);
    EXPECT_EQ(y, 5);
    EXPECT_FALSE(grid.RaiseToLargestFilled(2, x, y));  // no such layer
}

TEST_F(MapTests, ConstructionAndLookUpsFollowCellsLayersAndAreaOrder) {
    Map map(100, 80, 3, grid);
    ConstTileRef corner = (*map.MainArea().TileData)(99, 79, 2);
    const TilePtr cornerAt = map.MainArea().TileData->Ptr(99, 79, 2);
    EXPECT_EQ(corner.WorldCoord, Vector3Int(99, 79, 4));
    EXPECT_EQ(corner.MapAreaId, MainMapAreaId);
    EXPECT_EQ(corner.MapId->PlanetID, EPlanetID::NONE);
    EXPECT_TRUE(corner.IsOccupied());
    EXPECT_EQ(map.GetMapProfile(), nullptr);
    // z = 2k and 2k + 1 reach one tile; the last column and row are inside.
    for (Vector3Int cell : {Vector3Int(99, 79, 4), Vector3Int(99, 79, 5)}) {
        EXPECT_EQ(map.GetTileByWorldPosition(CellCentre(cell.x, cell.y, cell.z)), cornerAt);
        EXPECT_EQ(map.GetTileByWorldPosition(CellCentre(cell.x, cell.y, cell.z), MainMapAreaId), cornerAt);
    }
    EXPECT_EQ(map.GetTileByWorldPosition(CellCentre(100, 0, 0)), nullptr);
    EXPECT_THROW(Map(2000, 10, 3, grid), std::invalid_argument);  // content sizes are bounded
    EXPECT_THROW(Map(1024, 1024, 16, grid), std::invalid_argument);
    EXPECT_EQ(map.GetAvaliableOutsideMapAreaSpawnPosition(7, 9), loom::Vector2Int(120, 0));
    // A later area overlapping the main area loses to it; outside it, it answers.
    map.MapAreasData().TryAdd(
        7, std::make_unique<MapAreaData>(std::make_shared<TileGrid>(10, 10, 1), loom::Vector2Int(95, 0)));
    EXPECT_EQ(map.GetMapAreaIdByPosition(CellCentre(97, 1, 0)), MainMapAreaId);
    EXPECT_EQ(map.GetMapAreaIdByPosition(CellCentre(102, 1, 0)), 7);
    loom::ScopedLogCapture log;
    EXPECT_EQ(map.GetMapAreaIdByPosition(CellCentre(500, 1, 0)), MainMapAreaId);
    EXPECT_TRUE(log->Contains(loom::LogLevel::Error, "Cannot find map area of this position"));
}

TEST_F(MapTests, NamedPositionsSharedPositionsAndTheNeighbourSearch) {
    Map map(10, 10, 2, grid);
    FlatGround(map);
    map.InitRegionalPlaceObjectAlgorithm();
    loom::ScopedLogCapture log;
    EXPECT_TRUE(map.TryAddPositionListInfo("LootBox", std::make_shared<PositionListInfo>()));
    EXPECT_FALSE(map.TryAddPositionListInfo("LootBox", std::make_shared<PositionListInfo>()));
    EXPECT_TRUE(log->Contains(
        "Map.TryAddPositionListInfo: Position list info already exists! [Debug Info] key: LootBox"));

    map.CachedSharedPositions = std::vector<loom::Vector2>{{1, 1}, {2, 2}, {3, 3}};
    for (int i = 0; i < 3; ++i) map.TryGetCachedSharedPosition();
    EXPECT_TRUE(map.CachedSharedPositions->empty());
    const int32_t draws = Common::Services::RNG::CheckCount();
    EXPECT_EQ(map.TryGetCachedSharedPosition(), loom::Vector2(0, 0));
    EXPECT_EQ(Common::Services::RNG::CheckCount(), draws);

    // Only (4, 6) and (6, 4) around (5, 5) are free: x is visited before y.
    map.SetCellsOccupiedByPosition({{4, 4}, {4, 5}, {5, 4}, {5, 6}, {6, 5}, {6, 6}}, 2, true);
    auto* object = loom::GameObject::Create("Cat", scene);
    object->transform()->SetPosition(CellCentre(5, 5, 2));
    TilePtr found = map.FindUnoccupiedTileNearGameObject(object);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->WorldCoord, Vector3Int(4, 6, 2));
}

using IndexTests = MapFixture;

TEST_F(IndexTests, RegionsCandidatesAndFiltersFollowTheIndexRules) {
    Map map(45, 30, 3, grid);
    FlatGround(map);
    map.InitRegionalPlaceObjectAlgorithm();
    const auto* index = map.PlacementIndex();
    ASSERT_EQ(index->Regions().size(), 6u);
    for (auto key : {loom::Vector2Int(0, 0), {0, 20}, {20, 0}, {20, 20}, {40, 0}, {40, 20}})
        EXPECT_NE(index->FindRegion(key), nullptr) << key.ToString();
    const TileGrid& tiles = *map.MainArea().TileData;
    EXPECT_EQ(tiles(20, 7, 1).CellValidSize, 1);  // the first column of region (20, 0)
    EXPECT_EQ(tiles(25, 7, 1).CellValidSize, 6);
    EXPECT_EQ(tiles(0, 0, 0).CellValidSize, 0);  // layer 0 is never free

    const auto ground = Map::DefaultValidTiles();
    struct Case {
        uint8_t width, depth;
        Vector3Int at;
        std::vector<CoreTileInfo> filter;
        bool valid;
    };
    const std::vector<CarpetInfo> grass{{CarpetType::Grass, 0}};
    const Case cases[] = {
        {3, 2, {10, 10, 2}, ground, true},
        {3, 2, {42, 10, 2}, ground, false},  // would touch the last column
        {2, 2, {10, 28, 2}, ground, false},  // would touch the last row
        {1, 1, {10, 10, 0}, ground, false},  // layer 0
        {1, 1, {10, 10, 2}, {}, false},      // an empty filter matches nothing
        {1, 1, {-1, 10, 2}, ground, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(map.IsAreaValid(c.width, c.depth, c.at, c.filter), c.valid) << c.at.ToString();
    // A wildcard pattern without carpets refuses a ground tile with a carpet.
    (*map.MainArea().TileData)(12, 12, 0).CarpetInfos = grass;
    const std::vector<CoreTileInfo> any{CoreTileInfo(TileType::ALL, AreaType::ALL, TileAreaType::ALL)};
    EXPECT_FALSE(map.IsAreaValid(1, 1, {12, 12, 2}, any));
    EXPECT_TRUE(map.IsAreaValid(1, 1, {12, 12, 2},
                                {CoreTileInfo(TileType::ALL, AreaType::ALL, TileAreaType::ALL, &grass)}));

    // A search puts a 3 × 2 object's corner on a cell of s ≥ 3 at local x, y ≥ 1
    // and answers the lowest cell; the empty filter fails without a draw.
    Vector3Int lowest;
    ASSERT_TRUE(map.TryFindValidArea(3, 2, 2, ground, lowest));
    const Vector3Int corner(lowest.x + 2, lowest.y + 1, 2);
    EXPECT_GE(tiles(corner.x, corner.y, 1).CellValidSize, 3);
    EXPECT_GE(corner.x % 20, 1);
    EXPECT_GE(corner.y % 20, 1);
    std::optional<PlacedObjectData> placed;
    EXPECT_FALSE(map.TryFindAndPlaceObject(1, 1, 2, {}, placed));
    EXPECT_FALSE(placed);
    // Around a cell with radius 1: only the column left of the centre.
    for (int i = 0; i < 2; ++i) {
        ASSERT_TRUE(map.TryPlaceObjectAroundPosition({30, 15, 2}, 1, 1, nullptr, placed));
        EXPECT_EQ(placed->WorldCoord.x, 29);
    }
    EXPECT_FALSE(map.TryPlaceObjectAroundPosition({30, 15, 2}, 1, 1, nullptr, placed));
}

TEST_F(IndexTests, FootprintsAcrossRegionsOverlapsAndReceiptsFreeCellsExactlyOnce) {
    Map map(45, 30, 3, grid);
    FlatGround(map);
    map.InitRegionalPlaceObjectAlgorithm();
    const TileGrid& tiles = *map.MainArea().TileData;
    auto occupied = [&](int x, int y) { return tiles(x, y, 1).IsOccupied(); };
    std::optional<PlacedObjectData> big, a, b, c;
    ASSERT_TRUE(map.TryPlaceObjectAtPosition(5, 5, {18, 18, 2}, big, false));
    for (auto cell : {loom::Vector2Int(18, 18), {22, 18}, {18, 22}, {22, 22}})
        EXPECT_TRUE(occupied(cell.x, cell.y));
    // Three more objects forced onto (20, 20): each one more counts the marker down.
    ASSERT_TRUE(map.TryPlaceObjectAtPosition(1, 1, {20, 20, 2}, a, true));
    EXPECT_EQ(tiles(20, 20, 1).CellValidSize, 255);
    ASSERT_TRUE(map.TryPlaceObjectAtPosition(1, 1, {20, 20, 2}, b, true));
    ASSERT_TRUE(map.TryPlaceObjectAtPosition(1, 1, {20, 20, 2}, c, true));
    EXPECT_EQ(tiles(20, 20, 1).CellValidSize, 253);
    // A marked cell is never a search candidate, however large it reads.
    EXPECT_EQ(map.PlacementIndex()->FindRegion({20, 20})->largestCellValidSize(), 253);

    ASSERT_TRUE(map.TryRemoveObject(*big));
    EXPECT_FALSE(map.TryRemoveObject(*big));  // a receipt frees its cells once
    for (auto cell : {loom::Vector2Int(18, 18), {22, 18}, {18, 22}, {22, 22}})
        EXPECT_FALSE(occupied(cell.x, cell.y));
    EXPECT_TRUE(occupied(20, 20));
    ASSERT_TRUE(map.TryRemoveObject(*a));
    ASSERT_TRUE(map.TryRemoveObject(*b));
    EXPECT_TRUE(occupied(20, 20));
    ASSERT_TRUE(map.TryRemoveObject(*c));
    EXPECT_FALSE(occupied(20, 20));

    // Cached records are freed once and the list is emptied: a second pass
    // cannot free cells that another object has taken since.
    std::optional<PlacedObjectData> npc, later;
    ASSERT_TRUE(map.TryPlaceObjectAtPosition(2, 2, {5, 5, 2}, npc, false));
    map.Network_CachedPlacedObjectData.push_back(*npc);
    map.ClearCachedPlacedObjectData();
    EXPECT_TRUE(map.Network_CachedPlacedObjectData.empty());
    ASSERT_TRUE(map.TryPlaceObjectAtPosition(2, 2, {5, 5, 2}, later, false));
    map.ClearCachedPlacedObjectData();
    EXPECT_TRUE(occupied(5, 5));
}

TEST_F(IndexTests, CellsHeldByOverlappingObjectsAreNoSearchCandidates) {
    Map map(4, 4, 2, grid);
    FlatGround(map);
    map.InitRegionalPlaceObjectAlgorithm();
    std::optional<PlacedObjectData> placed;
    for (int pass = 0; pass < 2; ++pass)
        for (int x = 0; x < 4; ++x)
            for (int y = 0; y < 4; ++y)
                ASSERT_TRUE(map.TryPlaceObjectAtPosition(1, 1, {x, y, 2}, placed, true));
    // Every cell reads 255, larger than any size asked, yet none is free.
    EXPECT_EQ((*map.MainArea().TileData)(2, 2, 1).CellValidSize, 255);
    EXPECT_FALSE(map.TryFindAndPlaceObject(1, 1, 2, Map::DefaultValidTiles(), placed));
    Vector3Int found;
    EXPECT_FALSE(map.TryFindValidArea(2, 2, 2, Map::DefaultValidTiles(), found));
}

TEST_F(IndexTests, OneSeedGivesTheSameReceiptsAndDrawCountTwice) {
    Map first(45, 30, 3, grid), second(45, 30, 3, grid);
    const auto one = RunPlacementScenario(first, "twice");
    const auto two = RunPlacementScenario(second, "twice");
    EXPECT_EQ(one.receipts, two.receipts);
    EXPECT_EQ(one.checkCount, two.checkCount);
    EXPECT_EQ(one.hash, two.hash);
    Map other(45, 30, 3, grid);
    EXPECT_NE(RunPlacementScenario(other, "another seed").hash, one.hash);
}

}  // namespace
}  // namespace Quillmoor::Maps::Testing
