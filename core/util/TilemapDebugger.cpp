/*
 * Fills a block of the tile map on start and, as a routine paced by waits, paints the tiled cells
 * of a range red and moves those at z 2 up to z 3. All three axes share one half-open range, so an
 * upper bound not above the lower visits no cell.
 */
#include "core/util/TilemapDebugger.h"

#include "platform/engine/Color.h"
#include "platform/engine/Log.h"
#include "platform/engine/Wait.h"
#include "platform/tilemap/Tilemap.h"

namespace Quillmoor {

void TilemapDebugger::Start() {
    if (auto* map = _tileMap.Get()) map->SetTilesBlock(_boundsInt, _tileBaseArray);
}

loom::Routine TilemapDebugger::RaiseSecondFloor() {
    for (int x = _lowerRange; x < _upperRange; ++x) {
        for (int y = _lowerRange; y < _upperRange; ++y) {
            for (int z = _lowerRange; z < _upperRange; ++z) {
                // Fetched again after every wait: the map can go away while the routine is
                // suspended, and a pointer kept across the wait could dangle.
                loom::tilemap::Tilemap* map = _tileMap.Get();
                if (!map) co_return;
                loom::Vector3Int cell(x, y, z);
                if (!map->HasTile(cell)) continue;
                loom::Log::Info(cell.ToString() + " True");
                map->SetTileFlags(cell, loom::tilemap::TileFlags::None);
                map->SetColor(cell, loom::Color::red());
                co_await loom::WaitForSeconds(0.2f);
                // z ascends, so with a range of 0 to 4 a tile lifted from 2 to 3 is visited again
                // next and turns red.
                if (z != 2) continue;
                map = _tileMap.Get();
                if (!map) co_return;
                map->SetColor(cell, loom::Color::green());
                co_await loom::WaitForSeconds(0.2f);
                map = _tileMap.Get();
                if (!map) co_return;
                loom::Vector3Int up(x, y, z + 1);
                map->SetTile(up, map->GetTileShared(cell));
                map->SetTile(cell, nullptr);
                map->SetTileFlags(up, loom::tilemap::TileFlags::None);
                map->SetColor(up, loom::Color::green());
                co_await loom::WaitForSeconds(0.2f);
            }
        }
    }
}

}  // namespace Quillmoor
