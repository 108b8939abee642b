/*
 * Each operation is a static function on a given tilemap, and a null tilemap leaves it with
 * nothing to change. Refresh, Move and the one-layer Clear read the cell bounds once, then walk
 * them as half-open ranges from position up to position + size. Move builds on the full Clear,
 * emptying the map between collecting its tiles and writing them back.
 */
#include "maps/tiles/TilemapTools.h"

#include <utility>
#include <vector>

#include "maps/tiles/RuleTiles.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"

namespace Quillmoor::Maps {

using loom::Log;
using loom::Vector3Int;

namespace {
// The printed maxima are exclusive: position.x -2 with size.x 5 gives xMin -2 and xMax 3, while
// the last cell is 2.
std::string BoundsText(const loom::BoundsInt& b) {
    const Vector3Int mn = b.position, mx = b.position + b.size;
    return "cellBounds xMin: " + std::to_string(mn.x) + ", xMax: " + std::to_string(mx.x) +
           ", yMin: " + std::to_string(mn.y) + ", yMax: " + std::to_string(mx.y) +
           ", zMin: " + std::to_string(mn.z) + ", zMax: " + std::to_string(mx.z);
}
}  // namespace

loom::tilemap::Tilemap* TilemapTools::Own() const {
    return gameObject()->GetComponent<loom::tilemap::Tilemap>();
}

void TilemapTools::ReplaceTile(loom::tilemap::Tilemap* tilemap,
                               const std::shared_ptr<loom::tilemap::TileBase>& changeTile,
                               const std::shared_ptr<loom::tilemap::TileBase>& newTile) {
    // Both tiles are checked before the tilemap, so an unassigned one is logged even when there is
    // no tilemap.
    if (!changeTile) {
        Log::Error("TilemapTools: Change Tile is not assigned.");
        return;
    }
    if (!newTile) {
        Log::Error("TilemapTools: New Tile is not assigned.");
        return;
    }
    if (tilemap) tilemap->SwapTile(changeTile.get(), newTile);
}

void TilemapTools::Refresh(loom::tilemap::Tilemap* tilemap) {
    if (!tilemap) return;
    const loom::BoundsInt b = tilemap->cellBounds();
    Log::Info("TilemapTools.RefreshTileMap: Refreshing... [Debug Info] " + BoundsText(b));
    for (int32_t x = b.position.x; x < b.position.x + b.size.x; ++x)
        for (int32_t y = b.position.y; y < b.position.y + b.size.y; ++y)
            for (int32_t z = b.position.z; z < b.position.z + b.size.z; ++z) {
                auto* tile = tilemap->GetTile<BetterRandomRuleTile>({x, y, z});
                if (!tile) continue;
                // The tint depends only on the cell and the tile's RandomColors, so refreshing
                // again changes nothing unless that list has changed.
                tilemap->SetColor({x, y, z}, tile->GetRandomColor({x, y, z}));
                Log::Info("TilemapTools.RefreshTileMap: Refreshed " + tile->name() + " at " +
                          Vector3Int(x, y, z).ToString());
            }
}

void TilemapTools::Clear(loom::tilemap::Tilemap* tilemap) {
    if (!tilemap) return;
    Log::Info("TilemapTools.Clear: Clearing...");
    tilemap->ClearAllTiles();
}

void TilemapTools::Clear(loom::tilemap::Tilemap* tilemap, int32_t zPosition) {
    if (!tilemap) return;
    const loom::BoundsInt b = tilemap->cellBounds();
    Log::Info("TilemapTools.Clear: Clearing Z Position " + std::to_string(zPosition) + "... [Debug Info] " +
              BoundsText(b));
    for (int32_t x = b.position.x; x < b.position.x + b.size.x; ++x)
        for (int32_t y = b.position.y; y < b.position.y + b.size.y; ++y)
            tilemap->SetTile({x, y, zPosition}, nullptr);
}

void TilemapTools::Move(loom::tilemap::Tilemap* tilemap, Vector3Int offset) {
    if (!tilemap) return;
    std::vector<std::pair<Vector3Int, std::shared_ptr<loom::tilemap::TileBase>>> kept;
    const loom::BoundsInt b = tilemap->cellBounds();
    // Every tile is collected before any is written. With offset (1, 0, 0), moving in place would
    // put the tile of x = 0 over the one at x = 1 before that one was read.
    for (int32_t x = b.position.x; x < b.position.x + b.size.x; ++x)
        for (int32_t y = b.position.y; y < b.position.y + b.size.y; ++y)
            for (int32_t z = b.position.z; z < b.position.z + b.size.z; ++z)
                if (auto tile = tilemap->GetTileShared({x, y, z}))
                    kept.emplace_back(Vector3Int(x, y, z), tile);
    // The shared pointers in kept hold the tiles through the clear. Without it, source cells on
    // which no moved tile lands would still show their old tile.
    Clear(tilemap);
    for (auto& [cell, tile] : kept) tilemap->SetTile(cell + offset, tile);
}

}  // namespace Quillmoor::Maps
