/*
 * Builds a map through one fixed sequence of seeded ground, forced and searched placements,
 * removals and named positions, then reduces the outcome to numbers that can be compared between
 * runs. RunPlacementScenario drives the sequence and collects a receipt after each placement or
 * search, and MapHash folds the resulting map into 64 bits through the small Fnv accumulator. The
 * steps share the global RNG and one map, so their order is part of the expected result.
 */
#include "maps/tests/support/MapScenario.h"

#include <bit>
#include <cstring>

#include "core/util/RNG.h"

namespace Quillmoor::Maps::Testing {

using Common::Services::RNG;
using loom::Vector3Int;

// Cells take draws in loop order: (0,0) gets the first, (0,1) the second. A 45 by 30 area uses
// 1350 draws, so swapping the loops would move the walls even with the same seed.
void LayGround(Map& map) {
    TileGrid& tiles = *map.MainArea().TileData;
    for (int32_t x = 0; x < tiles.GetLength(0); ++x) {
        for (int32_t y = 0; y < tiles.GetLength(1); ++y) {
            TileRef tile = tiles(x, y, 0);
            tile.TileType = TileType::Ground;
            tile.TileAreaType = RNG::Next(0, 10) == 0 ? TileAreaType::Wall : TileAreaType::Normal;
        }
    }
}

ScenarioResult RunPlacementScenario(Map& map, const std::string& seed) {
    // Must come before LayGround, whose wall draws would otherwise depend on whatever state the
    // RNG was left in.
    RNG::Set(seed);
    LayGround(map);
    map.InitRegionalPlaceObjectAlgorithm();
    ScenarioResult result;
    // Pushes an entry whether or not the optional holds a value, so receipt indices stay fixed: 0
    // to 3 are the fixed placements, 4 to 11 the loop, 12 the placement around a position and 13
    // the found area.
    auto keep = [&](const std::optional<PlacedObjectData>& r) { result.receipts.push_back(r); };
    std::optional<PlacedObjectData> placed;
    // Across the four regions around (20, 20), then three forced overlaps.
    map.TryPlaceObjectAtPosition(5, 5, Vector3Int(18, 18, 2), placed, true);
    keep(placed);
    map.TryPlaceObjectAtPosition(2, 2, Vector3Int(19, 19, 2), placed, true);
    keep(placed);
    map.TryPlaceObjectAtPosition(1, 1, Vector3Int(20, 20, 2), placed, true);
    keep(placed);
    map.TryPlaceObjectAtPosition(3, 1, Vector3Int(21, 22, 2), placed, true);
    keep(placed);
    const auto filter = Map::DefaultValidTiles();
    for (uint8_t size : {1, 2, 3, 4, 2, 1, 3, 5}) {
        // Size 1 is requested as 1 by 2 so that one shape is not square; the other sizes are
        // squares.
        map.TryFindAndPlaceObject(size, static_cast<uint8_t>(size == 1 ? 2 : size), 2, filter, placed);
        keep(placed);
    }
    map.TryPlaceObjectAroundPosition(Vector3Int(30, 10, 2), 1, 3, nullptr, placed);
    keep(placed);
    // Occupied before the search below, so that search runs with these three cells taken.
    map.SetCellsOccupiedByPosition({{5, 25}, {6, 25}, {7, 25}}, 2, true);
    Vector3Int found;
    map.TryFindValidArea(2, 2, 2, filter, found);
    // Wraps the bare position as a 2 by 2 receipt so that it is compared along with the
    // placements.
    keep(PlacedObjectData({}, found, 2, 2));
    // Removals: the object across four regions, one overlap, one search result.
    for (size_t i : {size_t{0}, size_t{2}, size_t{5}}) {
        // An empty receipt has nothing to remove and must not be dereferenced. Index 5 is the
        // second search of the loop, the 2 by 2 one.
        if (result.receipts[i]) map.TryRemoveObject(*result.receipts[i]);
    }
    // Frees only the middle cell of the three, leaving (5, 25) and (7, 25) as they were set.
    map.SetCellsOccupiedByPosition({{6, 25}}, 2, false);
    map.TryAddPositionInfo("RoomExit", std::make_shared<PositionInfo>(loom::Vector3(3.5f, 4.25f, 2)));
    map.TryAddPositionListInfo("PlayerSpawnPositions", std::make_shared<PositionListInfo>(
                                                           std::vector<loom::Vector3>{{1, 2, 2}, {3, 4, 2}}));
    // MapHash mixes this count in as well; keeping it separately shows whether a differing hash
    // comes with a differing number of draws.
    result.checkCount = RNG::CheckCount();
    result.hash = MapHash(map);
    return result;
}

namespace {
// Running hash state: each byte is xored in before the multiplication, so the result depends on
// the order of the bytes, and the unsigned product wraps by definition.
struct Fnv {
    uint64_t h = 1469598103934665603ull;
    void Bytes(const void* p, size_t n) {
        const auto* b = static_cast<const unsigned char*>(p);
        for (size_t i = 0; i < n; ++i) {
            h ^= b[i];
            h *= 1099511628211ull;
        }
    }
    // Widening to eight bytes makes the hash depend on the value and not on the width of the field
    // it came from.
    void Int(int64_t v) { Bytes(&v, sizeof v); }
    // Hashes the bit pattern, so there is no tolerance: a difference in the last bit, or 0.0
    // against -0.0, changes the result.
    void Float(float f) { Int(std::bit_cast<uint32_t>(f)); }
    void Text(const std::string& s) {
        // The length goes first so that "ab" followed by "c" differs from "a" followed by "bc".
        Int(static_cast<int64_t>(s.size()));
        Bytes(s.data(), s.size());
    }
    void Vec(loom::Vector3 v) {
        Float(v.x);
        Float(v.y);
        Float(v.z);
    }
};
}  // namespace

// The order of the calls below is part of the hash. Adding, dropping or moving a field changes the
// result for an unchanged map, so hashes kept from earlier runs stop matching.
uint64_t MapHash(const Map& map) {
    Fnv f;
    for (const auto& [id, area] : map.MapAreasData()) {
        f.Int(id);
        f.Int(area->Position.x);
        f.Int(area->Position.y);
        // Tiles in (x, y, layer) order, layer innermost, whatever the grid's
        // memory order.
        const TileGrid& grid = *area->TileData;
        for (int32_t x = 0; x < grid.GetLength(0); ++x) {
            for (int32_t y = 0; y < grid.GetLength(1); ++y) {
                for (int32_t layer = 0; layer < grid.GetLength(2); ++layer) {
                    ConstTileRef t = grid(x, y, layer);
                    f.Int(static_cast<int32_t>(t.TileType));
                    f.Int(static_cast<int32_t>(t.AreaType));
                    f.Int(static_cast<int32_t>(t.TileAreaType));
                    f.Int(t.TileId);
                    f.Int(t.WorldCoord.x);
                    f.Int(t.WorldCoord.y);
                    f.Int(t.WorldCoord.z);
                    f.Vec(t.WorldPosition);
                    f.Int(t.CellValidWidth);
                    f.Int(t.CellValidDepth);
                    f.Int(t.CellValidSize);
                    f.Int(static_cast<int64_t>(t.CarpetInfos.size()));
                    // Packs type and ID into one number: type value 2 with ID 3 gives 2 * 65536 +
                    // 3 = 131075. IDs from 0 to 65535 cannot run into the next type.
                    for (const CarpetInfo& c : t.CarpetInfos)
                        f.Int(static_cast<int32_t>(c.CarpetType) * 65536 + c.CarpetID);
                }
            }
        }
    }
    for (const auto& [key, info] : map.PositionsInfo) {
        f.Text(key);
        f.Vec(info->Position);
        f.Vec(info->ShiftedPosition);
    }
    for (const auto& [key, list] : map.PositionListsInfo) {
        f.Text(key);
        for (const auto& p : list->Positions) f.Vec(p);
    }
    f.Int(RNG::CheckCount());
    return f.h;
}

}  // namespace Quillmoor::Maps::Testing
