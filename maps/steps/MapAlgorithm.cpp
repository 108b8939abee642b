#include "maps/steps/MapAlgorithm.h"

#include <algorithm>
#include <stdexcept>

#include "platform/engine/Wait.h"

namespace Quillmoor::Maps {

loom::Routine MapAlgorithm::ExecuteAsyn(IMap* map, Runner* runner) {
    _map = map;
    _mapAreaData = map ? &map->MapAreasData() : nullptr;
    _runner = runner;
    co_await loom::NextFrame();
}

loom::Routine MapAlgorithm::LateExecuteAsyn(IMap*, Runner*) { co_await loom::NextFrame(); }

std::string MapAlgorithm::AlgorithmName() const { return assetName.empty() ? std::string(KindName()) : assetName; }

TileGrid& MapAlgorithm::MainTiles() const {
    TileGrid* tiles = mainAreaTilesInfo();
    if (!tiles) throw std::logic_error(AlgorithmName() + ": the map has no main area");
    return *tiles;
}

void MapAlgorithm::RequireLayer(int32_t layer, const char* field) const {
    const int32_t height = MainTiles().GetLength(2);
    if (layer < 0 || layer >= height)
        throw std::out_of_range(AlgorithmName() + ": " + field + " " + std::to_string(layer) +
                                " is not a layer of the main area (0 to " + std::to_string(height - 1) + ")");
}

int32_t MapAlgorithm::GetSurroundNotTileTypeCount(uint8_t mapAreaId, TileType tileType, int32_t x, int32_t y,
                                                  int32_t z, std::vector<TileAreaType>* tileAreaTypes) const {
    if (tileAreaTypes && std::find(tileAreaTypes->begin(), tileAreaTypes->end(), TileAreaType::ALL) !=
                             tileAreaTypes->end()) {
        *tileAreaTypes = {TileAreaType::ALL,     TileAreaType::Normal, TileAreaType::Entrance,
                          TileAreaType::Outside, TileAreaType::Wall,   TileAreaType::Edge};
    }
    const TileGrid& grid = *(*_mapAreaData)[mapAreaId].TileData;
    const int32_t width = grid.GetLength(0), depth = grid.GetLength(1);
    const bool filter = tileAreaTypes && !tileAreaTypes->empty();
    int32_t count = 0;
    for (int32_t i = x - 1; i <= x + 1; ++i) {
        for (int32_t j = y - 1; j <= y + 1; ++j) {
            if (i == x && j == y) continue;
            if (i < 0 || j < 0 || i >= width || j >= depth) {
                ++count;
                continue;
            }
            const TileInfo& tile = grid(i, j, z);
            if (tile.TileType != tileType) {
                ++count;
            } else if (filter && std::find(tileAreaTypes->begin(), tileAreaTypes->end(), tile.TileAreaType) ==
                                     tileAreaTypes->end()) {
                ++count;
            }
        }
    }
    return count;
}

int32_t MapAlgorithm::GetSurroundVoidCount(uint8_t mapAreaId, int32_t x, int32_t y, int32_t z) const {
    return GetSurroundNotTileTypeCount(mapAreaId, TileType::Ground, x, y, z);
}

int32_t MapAlgorithm::GetSurroundOrthogonalNotTileTypeCount(uint8_t mapAreaId, TileType tileType, int32_t x,
                                                            int32_t y, int32_t z) const {
    const TileGrid& grid = *(*_mapAreaData)[mapAreaId].TileData;
    const int32_t width = grid.GetLength(0), depth = grid.GetLength(1);
    int32_t count = 0;
    for (const auto& [i, j] : {std::pair{x - 1, y - 1}, std::pair{x - 1, y + 1}, std::pair{x + 1, y - 1},
                              std::pair{x + 1, y + 1}}) {
        if (i < 0 || j < 0 || i >= width - 1 || j >= depth - 1 || grid(i, j, z).TileType != tileType) ++count;
    }
    return count;
}

int32_t MapAlgorithm::GetSurroundOrthogonalVoidCount(uint8_t mapAreaId, int32_t x, int32_t y, int32_t z) const {
    return GetSurroundOrthogonalNotTileTypeCount(mapAreaId, TileType::Ground, x, y, z);
}

}  // namespace Quillmoor::Maps
