#pragma once
// Paints one flat picture of every map area onto the minimap's fog-of-war
// tilemaps: per cell the graphic of its lowest non-empty layer, on the
// bottom layer of the tilemap. Only tilemaps of type FogOfWar are painted.
//
// The extents it paints are its own: each area keeps the MaxWidth, MaxDepth
// and MaxHeight the main painter recorded, which every peer (the headless
// server too, which has no minimap) reads to find landing cells.

#include <memory>
#include <vector>

#include "maps/paint/TilePainter.h"

namespace Quillmoor::Maps {

class MiniMapTilePainter : public ATilePainter {
public:
    LOOM_COMPONENT(MiniMapTilePainter)

    loom::Routine Paint(Map& map, loom::tilemap::Grid& grid) override;
    void Init() override {}
    virtual loom::Routine SetTileMapByBatch(const TileGrid& tileInfos, const loom::BoundsInt& area,
                                            std::vector<std::shared_ptr<loom::tilemap::TileBase>>& tileArray,
                                            TileMapData& tileMapData,
                                            const std::shared_ptr<loom::tilemap::TileBase>& defaultTile);

    // The largest x, y and layer index of any non-empty tile, each plus 1
    // ((1, 1, 1) when all are empty; (0, 0, 0) without a grid).
    static loom::Vector3Int PreparePaintData(const TileGrid* tileData);

private:
    loom::Routine PaintInBatch(Map& map, loom::tilemap::Grid& grid);
    // The block's palette and one index per cell, reused between tilemaps.
    std::vector<uint32_t> _entries;
};

}  // namespace Quillmoor::Maps
