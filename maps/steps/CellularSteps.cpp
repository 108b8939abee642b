#include "maps/steps/CellularSteps.h"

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
    for (int32_t x = 0; x < tiles.GetLength(0); ++x) {
        for (int32_t y = 0; y < tiles.GetLength(1); ++y) {
            for (int32_t z : _heights) {
                TileInfo& tile = tiles(x, y, z);
                if (tile.AreaType != AreaType::General) continue;
                const int32_t voids = GetSurroundVoidCount(MainMapAreaId, x, y, z);
                if (voids > 4) {
                    tile.TileType = TileType::EMPTY;
                } else if (voids < 4) {
                    tile.TileType = TileType::Ground;
                }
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
    for (int32_t x = 0; x < tiles.GetLength(0); ++x) {
        for (int32_t y = 0; y < tiles.GetLength(1); ++y) {
            TileInfo& tile = tiles(x, y, 0);
            if (GetSurroundOrthogonalVoidCount(MainMapAreaId, x, y, 0) <= 1 && tile.AreaType == AreaType::General)
                tile.TileType = TileType::Ground;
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
    for (int32_t x = 0; x < tiles.GetLength(0); ++x) {
        for (int32_t y = 0; y < tiles.GetLength(1); ++y) {
            TileInfo& tile = tiles(x, y, 0);
            if (tile.TileType == TileType::EMPTY && GetSurroundVoidCount(MainMapAreaId, x, y, 0) <= 7) {
                tile.TileType = TileType::Ground;
                tile.TileAreaType = TileAreaType::Edge;
            }
        }
    }
}

}  // namespace Quillmoor::Maps
