/*
 * Splits the normal ground tiles of general areas on layer 0 into occupied and free lists, then
 * picks the free tile whose nearest occupied tile lies farthest away. The fixed scan order settles
 * ties, so the same map gives the same answer on each call.
 */
#pragma once
// The far-position search done the plain way, every free tile against every
// occupied one: the answer the real search must give, tile for tile.

#include <cmath>
#include <limits>
#include <vector>

#include "maps/model/Map.h"

namespace Quillmoor::Missions::testing {

inline bool FarthestFreeByFullScan(const Maps::Map& map, loom::Vector3Int& worldCoord) {
    const Maps::TileGrid& grid = *map.MainArea().TileData;
    auto walkable = [](const Maps::ConstTileRef& t) {
        return t.TileType == Maps::TileType::Ground && t.TileAreaType == Maps::TileAreaType::Normal &&
               t.AreaType == Maps::AreaType::General;
    };
    std::vector<loom::Vector3> occupied;
    std::vector<Maps::ConstTileRef> free;
    for (int32_t y = 0; y < grid.GetLength(1); ++y)
        for (int32_t x = 0; x < grid.GetLength(0); ++x) {
            const Maps::ConstTileRef ground = grid(x, y, 0);
            if (!walkable(ground)) continue;
            // Type and position come from layer 0, but occupancy is read from layer 2 of the same
            // column.
            if (grid(x, y, 2).IsOccupied())
                occupied.push_back(ground.WorldPosition);
            else
                free.push_back(ground);
        }
    float best = -1;
    const Maps::ConstTileRef* chosen = nullptr;
    for (const Maps::ConstTileRef& f : free) {
        // With no occupied tile this maximum stays, so the first free tile wins.
        float nearest = std::numeric_limits<float>::max();
        for (const loom::Vector3& o : occupied) {
            const loom::Vector3 p = f.WorldPosition;
            const float dx = p.x - o.x, dy = p.y - o.y, dz = p.z - o.z;
            nearest = std::min(nearest, std::sqrt(dx * dx + dy * dy + dz * dz));
        }
        // Strictly greater keeps the first of equals: lowest y, then lowest x.
        if (nearest > best) {
            best = nearest;
            chosen = &f;
        }
    }
    // Without a free tile worldCoord keeps the caller's value.
    if (!chosen) return false;
    worldCoord = chosen->WorldCoord;
    return true;
}

}  // namespace Quillmoor::Missions::testing
