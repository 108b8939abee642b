#pragma once
// Rule tiles of the map: a neighbour kind that accepts a list of tiles, and a
// random rule tile whose sprite and tint come from the cell alone.

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/engine/Color.h"
#include "platform/tilemap/RuleTile.h"
#include "platform/tilemap/Tilemap.h"

namespace Quillmoor::Maps {

class AdvancedRuleTile : public loom::tilemap::RuleTile {
public:
    struct Neighbor : loom::tilemap::RuleTile::Neighbor {
        static constexpr int These = 3;  // the neighbour is one of IncludeTiles
    };
    using RuleTile::RuleTile;
    std::vector<std::shared_ptr<loom::tilemap::TileBase>> IncludeTiles;

    bool RuleMatch(int neighbor, const loom::tilemap::TileBase* tile) const override;
};

// The sprite of a random rule is chosen by a hash of the cell, so one cell
// always shows the same sprite. The tint is chosen by a per-cell value too,
// not by the shared RNG: renderers ask for a cell's data a different number of
// times on each peer (a headless server never), and a shared draw here would
// shift every later draw of the map build.
class BetterRandomRuleTile : public loom::tilemap::RuleTile {
public:
    using RuleTile::RuleTile;
    std::vector<loom::Color> RandomColors;

    static uint32_t xorshift(uint32_t x) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        return x;
    }
    // xorshift(x + 1) + y, then 18 more xorshifts (unsigned, wrapping).
    static uint32_t CellHash(loom::Vector3Int cell);

    void GetTileData(loom::Vector3Int cell, const loom::tilemap::ITilemap& tilemap,
                     loom::tilemap::TileData& data) const override;
    void RefreshTile(loom::Vector3Int cell, const loom::tilemap::ITilemap& tilemap) const override;
    // A first rule without conditions always matches; with one sprite and at
    // most one tint it shows alike everywhere (the minimap's ground tiles).
    bool SameDataInEveryCell() const override;
    // The tint of a cell: an entry of RandomColors picked by the cell's hash;
    // white when there are none.
    loom::Color GetRandomColor(loom::Vector3Int cell) const;
    void SetColor(const std::vector<loom::Color>& colors) { RandomColors = colors; }

private:
    loom::Color RandomColorOf(uint32_t cellHash) const;
};

}  // namespace Quillmoor::Maps
