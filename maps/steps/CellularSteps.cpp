#include "maps/steps/CellularSteps.h"

#include <algorithm>

#include "core/util/RNG.h"
#include "platform/engine/Wait.h"

namespace Quillmoor::Maps {

using Common::Services::RNG;

loom::Routine CellulaAutomata::ExecuteAsyn(IMap* map, Runner* runner) {
    co_await MapAlgorithm::ExecuteAsyn(map, runner);
    co_await RandomFillMapAsyn();
}

loom::Routine CellulaAutomata::RandomFillMapAsyn() {
    RequireLayer(Height, "Height");
    TileGrid& tiles = MainTiles();
    for (int32_t x = 0; x < tiles.GetLength(0); ++x) {
        for (int32_t y = 0; y < tiles.GetLength(1); ++y) {
            if (RNG::Next(0, 100) > RandomFillPercent) tiles(x, y, Height).TileType = TileType::Ground;
        }
    }
    co_await loom::NextFrame();
}

loom::Routine SmoothMap::ExecuteAsyn(IMap* map, Runner* runner) {
    co_await MapAlgorithm::ExecuteAsyn(map, runner);
    co_await SmoothAsyn();
}

loom::Routine SmoothMap::SmoothAsyn() {
    for (int32_t z : _heights) RequireLayer(z, "_heights");
    TileGrid& tiles = MainTiles();
    // One copy per listed layer; a layer listed twice shares its copy.
    std::vector<LayerTypes> layers;
    std::vector<size_t> layerOf;
    std::vector<int32_t> copied;
    for (int32_t z : _heights) {
        const auto at = std::find(copied.begin(), copied.end(), z);
        layerOf.push_back(static_cast<size_t>(at - copied.begin()));
        if (at == copied.end()) {
            copied.push_back(z);
            layers.emplace_back(tiles, z);
        }
    }
    for (int32_t x = 0; x < tiles.GetLength(0); ++x) {
        for (int32_t y = 0; y < tiles.GetLength(1); ++y) {
            for (size_t k = 0; k < _heights.size(); ++k) {
                // The copy holds the tile's area and type (this pass changes
                // only types, and sets each in the copy too), so a tile is
                // touched only when its type changes.
                LayerTypes& layer = layers[layerOf[k]];
                if (layer.KindOfAreaAt(x, y) != AreaType::General) continue;
                const bool interior = x > 0 && y > 0 && x < layer.width() - 1 && y < layer.depth() - 1;
                const int32_t voids = interior ? InteriorNotTileTypeCount(layer, TileType::Ground, x, y)
                                               : GetSurroundNotTileTypeCount(layer, TileType::Ground, x, y);
                const TileType type = voids > 4 ? TileType::EMPTY : voids < 4 ? TileType::Ground : layer(x, y);
                if (type == layer(x, y)) continue;
                tiles(x, y, _heights[k]).TileType = type;
                layer.Set(x, y, type);
            }
        }
    }
    co_await loom::NextFrame();
}

loom::Routine FillEmptyHoles::ExecuteAsyn(IMap* map, Runner* runner) {
    co_await MapAlgorithm::ExecuteAsyn(map, runner);
    co_await FillHolesAsyn();
}

loom::Routine FillEmptyHoles::FillHolesAsyn() {
    FillHoles();
    co_await loom::NextFrame();
}

void FillEmptyHoles::FillHoles() {
    RequireLayer(0, "layer");
    TileGrid& tiles = MainTiles();
    LayerTypes layer(tiles, 0);
    for (int32_t x = 0; x < tiles.GetLength(0); ++x) {
        for (int32_t y = 0; y < tiles.GetLength(1); ++y) {
            if (GetSurroundOrthogonalNotTileTypeCount(layer, TileType::Ground, x, y) > 1) continue;
            TileInfo& tile = tiles(x, y, 0);
            if (tile.AreaType != AreaType::General) continue;
            tile.TileType = TileType::Ground;
            layer.Set(x, y, TileType::Ground);
        }
    }
}

loom::Routine AddEdgeBlock::ExecuteAsyn(IMap* map, Runner* runner) {
    co_await MapAlgorithm::ExecuteAsyn(map, runner);
    co_await PlaceEdgeBlocksAsyn();
}

loom::Routine AddEdgeBlock::PlaceEdgeBlocksAsyn() {
    PlaceEdgeOut();
    co_await loom::NextFrame();
}

void AddEdgeBlock::PlaceEdgeOut() {
    RequireLayer(0, "layer");
    TileGrid& tiles = MainTiles();
    LayerTypes layer(tiles, 0);
    for (int32_t x = 0; x < tiles.GetLength(0); ++x) {
        for (int32_t y = 0; y < tiles.GetLength(1); ++y) {
            if (layer(x, y) != TileType::EMPTY || GetSurroundNotTileTypeCount(layer, TileType::Ground, x, y) > 7)
                continue;
            TileInfo& tile = tiles(x, y, 0);
            tile.TileType = TileType::Ground;
            tile.TileAreaType = TileAreaType::Edge;
            layer.Set(x, y, TileType::Ground);
        }
    }
}

}  // namespace Quillmoor::Maps
