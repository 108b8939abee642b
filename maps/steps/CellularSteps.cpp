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
    // A column's draws at once, in the same order (x outer, y inner).
    std::vector<int32_t> draws(static_cast<size_t>(tiles.GetLength(1)));
    for (int32_t x = 0; x < tiles.GetLength(0); ++x) {
        RNG::NextMany(0, 100, draws);
        TilePtr column = tiles.GetLength(1) > 0 ? tiles.Ptr(x, 0, Height) : nullptr;
        for (size_t y = 0; y < draws.size(); ++y) {
            if (draws[y] > RandomFillPercent) column[y].TileType = TileType::Ground;
        }
    }
    co_await loom::NextFrame();
}

loom::Routine SmoothMap::ExecuteAsyn(IMap* map, Runner* runner) {
    co_await MapAlgorithm::ExecuteAsyn(map, runner);
    co_await SmoothAsyn();
}

// One smoothing pass over layer z in place: x outer, y inner, each cell
// counting its neighbours as they stand (those before it already smoothed).
// The copy holds the tiles' areas and types (the pass changes only types and
// sets each in the copy too), so a tile is touched only when its type changes.
void SmoothMap::SmoothLayer(TileGrid& tiles, LayerTypes& layer, int32_t z) {
    const int32_t width = layer.width(), depth = layer.depth();
    auto smooth = [&](TilePtr column, int32_t x, int32_t y, int32_t voids) {
        const TileType now = layer(x, y);
        const TileType type = voids > 4 ? TileType::EMPTY : voids < 4 ? TileType::Ground : now;
        if (type == now) return;
        column[y].TileType = type;
        layer.Set(x, y, type);
    };
    auto onBorder = [&](TilePtr column, int32_t x, int32_t y) {
        if (layer.KindOfAreaAt(x, y) != AreaType::General) return;
        smooth(column, x, y, GetSurroundNotTileTypeCount(layer, TileType::Ground, x, y));
    };
    auto ng = [](TileType t) { return static_cast<int32_t>(t != TileType::Ground); };
    for (int32_t x = 0; x < width; ++x) {
        TilePtr column = depth > 0 ? tiles.Ptr(x, 0, z) : nullptr;
        if (x == 0 || x == width - 1 || depth < 3) {
            for (int32_t y = 0; y < depth; ++y) onBorder(column, x, y);
            continue;
        }
        onBorder(column, x, 0);
        // The left and right columns do not change while this one is
        // smoothed: their part of the count slides along y.
        const TileType* left = layer.TypesAt(x - 1, 0);
        const TileType* right = layer.TypesAt(x + 1, 0);
        const TileType* self = layer.TypesAt(x, 0);
        int32_t sides = ng(left[0]) + ng(right[0]) + ng(left[1]) + ng(right[1]);
        for (int32_t y = 1; y < depth - 1; ++y) {
            sides += ng(left[y + 1]) + ng(right[y + 1]);
            if (y >= 2) sides -= ng(left[y - 2]) + ng(right[y - 2]);
            if (layer.KindOfAreaAt(x, y) != AreaType::General) continue;
            smooth(column, x, y, sides + ng(self[y - 1]) + ng(self[y + 1]));
        }
        onBorder(column, x, depth - 1);
    }
}

loom::Routine SmoothMap::SmoothAsyn() {
    for (int32_t z : _heights) RequireLayer(z, "_heights");
    TileGrid& tiles = MainTiles();
    // Each listed layer once: layers do not read each other, and a second
    // pass over a cell in the same sweep counts what the first counted (the
    // cell itself is not counted), so it changes nothing.
    std::vector<int32_t> smoothed;
    for (int32_t z : _heights) {
        if (std::find(smoothed.begin(), smoothed.end(), z) != smoothed.end()) continue;
        smoothed.push_back(z);
        LayerTypes layer(tiles, z);
        SmoothLayer(tiles, layer, z);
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
    // The copy's areas stay current (this pass changes only types); a tile
    // already ground is left as it is.
    LayerTypes layer(tiles, 0);
    const int32_t width = tiles.GetLength(0), depth = tiles.GetLength(1);
    auto ng = [](TileType t) { return static_cast<int32_t>(t != TileType::Ground); };
    for (int32_t x = 0; x < width; ++x) {
        // Cells 1..width − 3 × 1..depth − 3 have their four diagonals inside
        // the counted frame: a sum over the columns on either side.
        const bool inner = x >= 1 && x <= width - 3;
        const TileType* left = inner ? layer.TypesAt(x - 1, 0) : nullptr;
        const TileType* right = inner ? layer.TypesAt(x + 1, 0) : nullptr;
        for (int32_t y = 0; y < depth; ++y) {
            const int32_t voids =
                inner && y >= 1 && y <= depth - 3
                    ? ng(left[y - 1]) + ng(left[y + 1]) + ng(right[y - 1]) + ng(right[y + 1])
                    : GetSurroundOrthogonalNotTileTypeCount(layer, TileType::Ground, x, y);
            if (voids > 1 || layer.KindOfAreaAt(x, y) != AreaType::General || layer(x, y) == TileType::Ground)
                continue;
            tiles(x, y, 0).TileType = TileType::Ground;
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
            if (layer(x, y) != TileType::EMPTY ||
                GetSurroundNotTileTypeCount(layer, TileType::Ground, x, y) > 7)
                continue;
            TileRef tile = tiles(x, y, 0);
            tile.TileType = TileType::Ground;
            tile.TileAreaType = TileAreaType::Edge;
            layer.Set(x, y, TileType::Ground);
        }
    }
}

}  // namespace Quillmoor::Maps
