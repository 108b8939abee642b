#include "maps/steps/FloodAlgorithm.h"

#include <algorithm>

#include "platform/engine/Wait.h"

namespace Quillmoor::Maps {

FloodAlgorithm::FloodAlgorithm(const TileGrid& mapData, int32_t width, int32_t depth, int32_t height,
                               std::vector<TileType> tileTypes, std::vector<CarpetInfo> carpetInfos)
    : _mapData(mapData),
      _width(width),
      _depth(depth),
      _height(height),
      _validTileTypes(tileTypes.empty() ? std::vector<TileType>{TileType::Ground} : std::move(tileTypes)),
      _carpetInfos(std::move(carpetInfos)) {
    // A caller's size beyond the grid would read past it.
    _width = std::clamp(_width, 0, _mapData.GetLength(0));
    _depth = std::clamp(_depth, 0, _mapData.GetLength(1));
}

void FloodAlgorithm::Reset(bool checkCarpetInfo) {
    _islandsData.clear();
    _checkedTile.assign(static_cast<size_t>(_width) * static_cast<size_t>(_depth), FloodTileData{});
    if (_mapData.GetLength(2) == 0 || _depth == 0) return;
    // IsFloodTile for every cell, a column of layer 0 at a time (its tiles lie
    // together); the common ask, one tile type and no carpets, tests one field.
    const bool carpets = checkCarpetInfo && !_carpetInfos.empty();
    const bool oneType = _validTileTypes.size() == 1;
    const TileType only = _validTileTypes.front();
    for (int32_t x = 0; x < _width; ++x) {
        ConstTilePtr column = _mapData.Ptr(x, 0, 0);
        FloodTileData* cells = &Cell(x, 0);
        for (int32_t y = 0; y < _depth; ++y) {
            ConstTileRef tile = column[y];
            bool flood = oneType ? tile.TileType == only
                                 : std::find(_validTileTypes.begin(), _validTileTypes.end(), tile.TileType) !=
                                       _validTileTypes.end();
            if (flood && carpets) {
                for (const CarpetInfo& carpet : _carpetInfos) {
                    if (!carpet.IsInside(tile.CarpetInfos)) {
                        flood = false;
                        break;
                    }
                }
            }
            cells[y].isFloodTile = flood;
        }
    }
}

bool FloodAlgorithm::TryFillIsland(int32_t x, int32_t y, bool excludeEdge) {
    FloodTileData& seed = Cell(x, y);
    if (!seed.isFloodTile || seed.isChecked) return false;
    seed.isChecked = true;
    // A queue with room for every cell: a neighbour is written at the tail
    // and the tail moves on only when the neighbour joins, so whether it
    // joins (random on ground) is no jump to mispredict. The island's list is
    // the queue in order, copied once at its final size.
    const size_t cells = static_cast<size_t>(_width) * static_cast<size_t>(_depth);
    if (_queue.size() <= cells) _queue.resize(cells + 1);  // one more: the write past the last cell to join
    loom::Vector2Int* queue = _queue.data();
    size_t tail = 0;
    queue[tail++] = {x, y};
    bool touchesEdge = false;
    int64_t sumX = 0, sumY = 0;
    const size_t depth = static_cast<size_t>(_depth);
    auto visit = [&](size_t index, int32_t nx, int32_t ny) {
        FloodTileData& cell = _checkedTile[index];
        const bool joins = cell.isFloodTile & !cell.isChecked;
        cell.isChecked = cell.isChecked | joins;
        queue[tail] = {nx, ny};
        tail += joins;
    };
    for (size_t next = 0; next < tail; ++next) {
        const loom::Vector2Int c = queue[next];
        if (c.x == 0 || c.y == 0 || c.x == _width - 1 || c.y == _depth - 1) touchesEdge = true;
        // Neighbours +x, −x, +y, −y, those inside the grid.
        const size_t at = static_cast<size_t>(c.x) * depth + static_cast<size_t>(c.y);
        if (c.x + 1 < _width) visit(at + depth, c.x + 1, c.y);
        if (c.x >= 1) visit(at - depth, c.x - 1, c.y);
        if (c.y + 1 < _depth) visit(at + 1, c.x, c.y + 1);
        if (c.y >= 1) visit(at - 1, c.x, c.y - 1);
        sumX += c.x;
        sumY += c.y;
    }
    if (excludeEdge && touchesEdge) return true;
    IslandData& island = _islandsData.emplace_back();
    island.tiles.assign(queue, queue + tail);
    island.size = static_cast<int32_t>(tail);
    island.center = {static_cast<int32_t>(sumX / island.size), static_cast<int32_t>(sumY / island.size)};
    return true;
}

void FloodAlgorithm::FloodFillIslands(bool excludeEdge, bool checkCarpetInfo) {
    Reset(checkCarpetInfo);
    for (int32_t x = 1; x <= _width - 2; ++x)
        for (int32_t y = 1; y <= _depth - 2; ++y) TryFillIsland(x, y, excludeEdge);
}

loom::Routine FloodAlgorithm::FloodFillIslandsAsync(int32_t maxX, int32_t maxY, bool excludeEdge,
                                                    bool checkCarpetInfo) {
    Reset(checkCarpetInfo);
    maxX = std::min(maxX, _width);
    maxY = std::min(maxY, _depth);
    for (int32_t x = 1; x <= maxX - 2; ++x) {
        for (int32_t y = 1; y <= maxY - 2; ++y) {
            if (TryFillIsland(x, y, excludeEdge)) co_await loom::NextFrame();
        }
    }
    co_await loom::NextFrame();
}

}  // namespace Quillmoor::Maps
