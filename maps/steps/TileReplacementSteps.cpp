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
    for (TileRef tile : tiles.tiles()) {  // each tile on its own: any order
        if (tile.TileAreaType != _findTileAreaType || tile.TileType != _findTileType || tile.TileId != _findTileId)
            continue;
        tile.TileAreaType = _replaceTileAreaType;
        tile.TileType = _replaceTileType;
        tile.TileId = _replaceTileId;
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
    for (int32_t z : _heights) RequireLayer(z, "_heights");
    TileGrid& tiles = MainTiles();
    _tilesToReplace.clear();
    Log::Info(std::string("Finding tiles to replace... TileAreaType: ") + TileAreaTypeName(_findTileAreaType) +
              ", TileType: " + TileTypeName(_findTileType) + ", TileId: " + std::to_string(_findTileId));
    const int32_t width = tiles.GetLength(0), depth = tiles.GetLength(1);
    for (int32_t x = 0; x < width; ++x) {
        for (int32_t y = 0; y < depth; ++y) {
            for (int32_t z : _heights) {
                TileRef tile = tiles(x, y, z);
                if (tile.AreaType == _findAreaType && tile.TileAreaType == _findTileAreaType &&
                    tile.TileType == _findTileType && tile.TileId == _findTileId && CheckCondition(x, y, z))
                    _tilesToReplace.push_back(tiles.Ptr(x, y, z));
            }
        }
        if (x % ColumnsPerFrame == 0) co_await loom::NextFrame();
    }
    Log::Info(std::string("Replacing Tiles with Condition '") + ConditionName(_replaceCondition) +
              "'... TileAreaType: " + TileAreaTypeName(_replaceTileAreaType) +
              ", TileType: " + TileTypeName(_replaceTileType) + ", TileId: " + std::to_string(_replaceTileId));
    int32_t count = 0;
    for (TilePtr tile : _tilesToReplace) {
        tile->TileType = _replaceTileType;
        tile->AreaType = _replaceAreaType;
        tile->TileAreaType = _replaceTileAreaType;
        tile->TileId = _replaceTileId;
        if (++count % ReplacementsPerFrame == 0) co_await loom::NextFrame();
    }
    Log::Info("Replaced " + std::to_string(count) + " Tiles!");
}

bool ReplaceTileWithCondition::CheckCondition(int32_t x, int32_t y, int32_t z) const {
    return _replaceCondition == ReplaceCondition::IsBottommostOrLeftmost && IsBottommostOrLeftmost(x, y, z);
}

ConstTileRef ReplaceTileWithCondition::GetTile(const TileGrid& tiles, Side side, int32_t x, int32_t y,
                                                  int32_t z) {
    switch (side) {
        case Side::Top: ++y; break;
        case Side::Right: ++x; break;
        case Side::Bottom: --y; break;
        case Side::Left: --x; break;
        case Side::COUNT: break;
    }
    return tiles(x, y, z);
}

bool ReplaceTileWithCondition::IsBottommostOrLeftmost(int32_t x, int32_t y, int32_t z) const {
    const TileGrid& tiles = MainTiles();
    if (x == 0) return true;
    if (y == 0 || x >= tiles.GetLength(0) - 1 || y >= tiles.GetLength(1) - 1) return true;
    auto empty = [&](Side side) { return GetTile(tiles, side, x, y, z).TileType == TileType::EMPTY; };
    if ((empty(Side::Left) && !empty(Side::Right)) || (empty(Side::Bottom) && !empty(Side::Top))) return true;
    if (empty(Side::Top) || empty(Side::Right)) return false;
    return GetTile(tiles, Side::Bottom, x, y, z).TileAreaType == _findTileAreaType &&
           GetTile(tiles, Side::Left, x, y, z).TileAreaType == _findTileAreaType;
}

}  // namespace Quillmoor::Maps
