#pragma once
// The island finder: breadth-first flood fills over layer 0 of a tile grid
// that group edge-touching tiles of chosen types (and, when asked, carrying
// chosen carpets) into islands. Draws nothing: the result depends only on the
// grid. Seeds are taken only from the inner cells; cells of the outer rows
// and columns join an island only when a neighbour reaches them.

#include <cstdint>
#include <vector>

#include "maps/model/MapAreaData.h"
#include "platform/engine/Routine.h"
#include "platform/engine/VectorInt.h"

namespace Quillmoor::Maps {

class IslandData {
public:
    // In the order the fill reached them, the seed first.
    std::vector<loom::Vector2Int> tiles;
    int32_t size = 0;
    // The coordinate means, each divided as integers by size.
    loom::Vector2Int center;
};

struct FloodTileData {
    bool isFloodTile = false;
    bool isChecked = false;
};

class FloodAlgorithm {
public:
    // No tile types: [Ground]. Only layer 0 of `mapData` is read.
    FloodAlgorithm(const TileGrid& mapData, int32_t width, int32_t depth, int32_t height,
                   std::vector<TileType> tileTypes = {}, std::vector<CarpetInfo> carpetInfos = {});

    // All islands seeded from x 1..width − 2, y 1..depth − 2. With excludeEdge
    // an island that reaches the outer frame is dropped; its cells stay
    // checked and seed nothing.
    void FloodFillIslands(bool excludeEdge, bool checkCarpetInfo);
    // The islands seeded from x 1..maxX − 2, y 1..maxY − 2, one island per
    // frame: k islands take k + 1 frames after the first advance.
    loom::Routine FloodFillIslandsAsync(int32_t maxX, int32_t maxY, bool excludeEdge, bool checkCarpetInfo);

    // Cleared and refilled by every fill.
    std::vector<IslandData>& GetIslandsData() { return _islandsData; }
    bool IsValidIndex(int32_t x, int32_t y) const { return x >= 0 && x < _width && y >= 0 && y < _depth; }

private:
    void Reset(bool checkCarpetInfo);
    FloodTileData& Cell(int32_t x, int32_t y) {
        return _checkedTile[static_cast<size_t>(x) * static_cast<size_t>(_depth) + static_cast<size_t>(y)];
    }
    // Fills the island of seed (x, y) if it is an unchecked flood tile.
    bool TryFillIsland(int32_t x, int32_t y, bool excludeEdge);

    const TileGrid& _mapData;
    std::vector<FloodTileData> _checkedTile;
    std::vector<loom::Vector2Int> _queue;  // an island's fill, reused
    std::vector<IslandData> _islandsData;
    int32_t _width, _depth, _height;
    std::vector<TileType> _validTileTypes;
    std::vector<CarpetInfo> _carpetInfos;
};

}  // namespace Quillmoor::Maps
