#pragma once

#include <vector>

#include "platform/tilemap/Tile.h"

namespace loom::tilemap {

// A tile that shows one of its sprites, chosen by the cell: the same cell
// always shows the same sprite, on every peer.
class RandomTile : public Tile {
public:
    using Tile::Tile;
    std::vector<std::shared_ptr<render::Sprite>> sprites;

    void GetTileData(Vector3Int cell, const ITilemap& tilemap, TileData& data) const override;
    // The index in `sprites` that `cell` shows (0 with no sprites).
    size_t SpriteIndexAt(Vector3Int cell) const;
    // Mixes a cell into a stable 32-bit value.
    static uint32_t HashCell(Vector3Int cell, uint32_t seed = 0);
};

}  // namespace loom::tilemap
