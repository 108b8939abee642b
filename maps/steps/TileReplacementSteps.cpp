/*
 * Rewrites main-area tiles whose fields equal the configured find values. One step does it in a
 * single pass over the grid's column arrays. The other first scans the chosen layers and stores
 * the matches in _tilesToReplace, then overwrites them. The two phases must stay apart because the
 * condition reads neighbouring tiles: an early rewrite would change the verdict on tiles scanned
 * later.
 */
#include "maps/steps/TileReplacementSteps.h"

#include "platform/engine/Log.h"
#include "platform/engine/Wait.h"

namespace Quillmoor::Maps {

using loom::Log;

loom::Routine FindAndReplaceTile::ExecuteAsyn(IMap* map, Runner* runner) {
    co_await MapAlgorithm::ExecuteAsyn(map, runner);
    co_await FindAndReplace();
}

loom::Routine FindAndReplaceTile::FindAndReplace() {
    TileGrid& tiles = MainTiles();
    // Each tile on its own, so any order: the grid's arrays of the three
    // fields side by side.
    TileGrid::Columns& c = tiles.columns();
    for (size_t i = 0; i < tiles.size(); ++i) {
        // AreaType is neither compared nor changed here, unlike in the conditional step.
        if (c.TileAreaType[i] != _findTileAreaType || c.TileType[i] != _findTileType ||
            c.TileId[i] != _findTileId)
            continue;
        c.TileAreaType[i] = _replaceTileAreaType;
        c.TileType[i] = _replaceTileType;
        c.TileId[i] = _replaceTileId;
    }
    co_await loom::NextFrame();
}

loom::Routine ReplaceTileWithCondition::ExecuteAsyn(IMap* map, Runner* runner) {
    co_await MapAlgorithm::ExecuteAsyn(map, runner);
    co_await FindAndReplace();
}

namespace {
const char* ConditionName(ReplaceCondition condition) {
    return condition == ReplaceCondition::IsBottommostOrLeftmost ? "IsBottommostOrLeftmost" : "?";
}
}  // namespace

loom::Routine ReplaceTileWithCondition::FindAndReplace() {
    // All configured layers go through RequireLayer before the first tile is indexed, as the scan
    // passes them to IndexOf unchanged.
    for (int32_t z : _heights) RequireLayer(z, "_heights");
    TileGrid& tiles = MainTiles();
    // The list is a member and would otherwise still hold the tiles of the previous run.
    _tilesToReplace.clear();
    Log::Info(std::string("Finding tiles to replace... TileAreaType: ") +
              TileAreaTypeName(_findTileAreaType) + ", TileType: " + TileTypeName(_findTileType) +
              ", TileId: " + std::to_string(_findTileId));
    const int32_t width = tiles.GetLength(0), depth = tiles.GetLength(1);
    for (int32_t x = 0; x < width; ++x) {
        for (int32_t y = 0; y < depth; ++y) {
            // A height listed twice collects its matches twice; the second rewrite stores the same
            // values but counts again in the log.
            for (int32_t z : _heights) {
                const TileGrid::Columns& c = tiles.columns();
                const size_t i = tiles.IndexOf(x, y, z);
                // The field comparisons stand first, so the neighbour lookups are made for
                // matching tiles only.
                if (c.AreaType[i] == _findAreaType && c.TileAreaType[i] == _findTileAreaType &&
                    c.TileType[i] == _findTileType && c.TileId[i] == _findTileId && CheckCondition(x, y, z))
                    _tilesToReplace.push_back(tiles.Ptr(x, y, z));
            }
        }
        if (x % ColumnsPerFrame == 0) co_await loom::NextFrame();
    }
    Log::Info(std::string("Replacing Tiles with Condition '") + ConditionName(_replaceCondition) +
              "'... TileAreaType: " + TileAreaTypeName(_replaceTileAreaType) + ", TileType: " +
              TileTypeName(_replaceTileType) + ", TileId: " + std::to_string(_replaceTileId));
    int32_t count = 0;
    for (TilePtr tile : _tilesToReplace) {
        TileGrid::Columns& c = tile.grid()->columns();
        const size_t i = tile.index();
        c.TileType[i] = _replaceTileType;
        c.AreaType[i] = _replaceAreaType;
        c.TileAreaType[i] = _replaceTileAreaType;
        c.TileId[i] = _replaceTileId;
        if (++count % ReplacementsPerFrame == 0) co_await loom::NextFrame();
    }
    Log::Info("Replaced " + std::to_string(count) + " Tiles!");
}

// A condition value other than the known one matches nothing, so no tile is replaced.
bool ReplaceTileWithCondition::CheckCondition(int32_t x, int32_t y, int32_t z) const {
    return _replaceCondition == ReplaceCondition::IsBottommostOrLeftmost && IsBottommostOrLeftmost(x, y, z);
}

inline ConstTileRef ReplaceTileWithCondition::GetTile(const TileGrid& tiles, Side side, int32_t x, int32_t y,
                                                      int32_t z) {
    switch (side) {
        case Side::Top:
            ++y;
            break;
        case Side::Right:
            ++x;
            break;
        case Side::Bottom:
            --y;
            break;
        case Side::Left:
            --x;
            break;
        case Side::COUNT:
            break;
    }
    return tiles(x, y, z);
}

bool ReplaceTileWithCondition::IsBottommostOrLeftmost(int32_t x, int32_t y, int32_t z) const {
    const TileGrid& tiles = MainTiles();
    // Border cells count as a match at once, which also keeps the lookups below inside the grid:
    // at width 10, x = 9 returns here, while x = 8 can still read its right neighbour at 9.
    if (x == 0) return true;
    if (y == 0 || x >= tiles.GetLength(0) - 1 || y >= tiles.GetLength(1) - 1) return true;
    auto empty = [&](Side side) { return GetTile(tiles, side, x, y, z).TileType == TileType::EMPTY; };
    // A rim on the left or bottom: the near side is empty and the opposite one is filled.
    if ((empty(Side::Left) && !empty(Side::Right)) || (empty(Side::Bottom) && !empty(Side::Top))) return true;
    if (empty(Side::Top) || empty(Side::Right)) return false;
    // Here all four neighbours are filled, since an empty Left or Bottom opposite a filled side
    // has already returned true. Such an inner tile matches only when both its lower and its left
    // neighbour have the searched area type.
    return GetTile(tiles, Side::Bottom, x, y, z).TileAreaType == _findTileAreaType &&
           GetTile(tiles, Side::Left, x, y, z).TileAreaType == _findTileAreaType;
}

}  // namespace Quillmoor::Maps
