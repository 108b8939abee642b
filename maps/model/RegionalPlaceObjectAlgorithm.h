#pragma once
// The occupancy index of the main map area. The area is cut into square
// regions of 20 × 20 cells; each keeps, in the tiles themselves, per cell the
// free run along −x (CellValidWidth), along −y (CellValidDepth) and the side of
// the free square that ends at the cell (CellValidSize), computed from its own
// lower-left edges, and the largest of these values as a quick filter.
// Searches shuffle the regions and candidate cells with the shared RNG, so
// every peer that makes the same calls after the same seed gets the same
// placements.
//
// CellValidSize: 0 occupied or not placeable; 1–199 free; 201–255 an overlap
// marker (occupied by 255 − s + 2 objects: 255 two, 254 three, …).

#include <cstdint>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

#include "maps/model/MapAreaData.h"
#include "platform/engine/VectorInt.h"

namespace Quillmoor::Maps {

// The receipt of a placement: handing it to TryRemoveObject frees the cells.
class PlacedObjectData {
public:
    PlacedObjectData() = default;
    PlacedObjectData(loom::Vector2Int regionKey, loom::Vector3Int worldCoord, uint8_t width, uint8_t depth)
        : RegionKey(regionKey), WorldCoord(worldCoord), Width(width), Depth(depth) {}

    loom::Vector2Int RegionKey;
    loom::Vector3Int WorldCoord;  // the lowest cell, z of the layer stood on
    uint8_t Width = 0;
    uint8_t Depth = 0;
    // Set once the cells were given back: a receipt frees its cells once, so
    // a second removal cannot free cells another object still holds.
    bool Removed = false;

    bool operator==(const PlacedObjectData& o) const {
        return RegionKey == o.RegionKey && WorldCoord == o.WorldCoord && Width == o.Width &&
               Depth == o.Depth && Removed == o.Removed;
    }
};

class Region {
public:
    Region(std::shared_ptr<TileGrid> tileInfos, int32_t startX, int32_t startY, uint8_t size);

    loom::Vector2Int Origin() const { return _origin; }
    uint8_t largestCellValidWidth() const { return largestCellValidWidth_; }
    uint8_t largestCellValidDepth() const { return largestCellValidDepth_; }
    uint8_t largestCellValidSize() const { return largestCellValidSize_; }

    bool TryPlaceObject(uint8_t width, uint8_t depth, int32_t height,
                        const std::vector<CoreTileInfo>& validTiles, loom::Vector3Int& worldCoord);
    bool TryFindValidCell(uint8_t width, uint8_t depth, int32_t height,
                          const std::vector<CoreTileInfo>& validTiles, loom::Vector3Int& worldCoord) const;
    bool HasValidArea(uint8_t width, uint8_t depth, int32_t height,
                      const std::vector<CoreTileInfo>& validTiles) const;
    // `startPosition` is (local x, local y, z).
    void OccupyCellsByArea(loom::Vector3Int startPosition, int32_t width, int32_t depth);
    void EmptyCellsByArea(loom::Vector3Int startPosition, int32_t width, int32_t depth);
    void SetCellsOccupiedByPosition(const std::vector<loom::Vector2Int>& placeWorldCoords, int32_t height,
                                    bool isOccupied);
    void RemoveObject(loom::Vector3Int worldCoord, int32_t width, int32_t height);
    void ResetCellWidthDepthSize();
    static bool IsCellSizeNegative(uint8_t cellSize) { return cellSize > 200; }
    void PrintRegionCells(int32_t) const {}

private:
    void OccupyCellsByPositions(const std::vector<loom::Vector2Int>& cells, int32_t height);
    void EmptyCellsByPositions(const std::vector<loom::Vector2Int>& cells, int32_t height);
    // Marks each cell that passes the search's tests with 1, in an array of
    // the region's cells by (y, x) that stays valid until the next mark; null
    // when the height names no layer above the ground.
    const uint8_t* MarkCandidates(uint8_t width, uint8_t depth, int32_t height,
                                  const std::vector<CoreTileInfo>& validTiles) const;
    // Hands the candidates of TryFindValidCell (local cells) to `take` in
    // visiting order until it returns false.
    template <class F>
    void ForEachCandidate(uint8_t width, uint8_t depth, int32_t height,
                          const std::vector<CoreTileInfo>& validTiles, F&& take) const;
    bool InGrid(int32_t localX, int32_t localY) const;
    // The index's three values of a cell, kept here in one flat array per
    // region in the order the searches and updates read them, and written
    // through to the grid's arrays of these fields whenever they change.
    struct Values {
        uint8_t width = 0, depth = 0, size = 0;
    };
    const Values& At(int32_t localX, int32_t localY, int32_t layer) const {
        return _values[(static_cast<size_t>(layer) * _size + static_cast<size_t>(localY)) * _size +
                       static_cast<size_t>(localX)];
    }
    void Set(int32_t localX, int32_t localY, int32_t layer, uint8_t width, uint8_t depth, uint8_t size);
    static bool IsFree(const Values& v) { return !(v.size == 0 || v.size >= 200); }
    // The update rule for a free cell.
    void Update(int32_t localX, int32_t localY, int32_t layer);
    // A cell given back: 1, 1, 1 on the first row or column, else the rule.
    void FreeCell(int32_t localX, int32_t localY, int32_t layer);
    // Resets the largest values and visits the region's cells of one layer, y
    // outer and x inner; a visit that returns true raises the largest values.
    template <class F>
    void VisitLayer(int32_t layer, F&& visit);
    void Raise(const Values& v);
    void ClampToGrid(int32_t& x0, int32_t& y0, int32_t& x1, int32_t& y1) const;
    // Sets the largest values from a layer's cells; with `skipTakenInQuadrant`
    // the sizes of taken cells at or above-right of (sx, sy), off the first row
    // and column and off the footprint below (fx1, fy1), are left out.
    void RaiseLayer(int32_t layer, int32_t sx, int32_t sy, int32_t fx1, int32_t fy1,
                    bool skipTakenInQuadrant);
    // Marks the listed cells of this region; (mx, my) their smallest local x, y.
    std::vector<bool> ListCells(const std::vector<loom::Vector2Int>& cells, int32_t& mx, int32_t& my) const;

    loom::Vector2Int _origin;
    uint8_t _size = 20;
    uint8_t largestCellValidWidth_ = 0;
    uint8_t largestCellValidDepth_ = 0;
    uint8_t largestCellValidSize_ = 0;
    std::shared_ptr<TileGrid> _tileInfos;
    std::vector<Values> _values;
};

class RegionalPlaceObjectAlgorithm {
public:
    RegionalPlaceObjectAlgorithm(std::shared_ptr<TileGrid> tileInfos, uint8_t regionSize);

    const std::vector<Region*>& Regions() const { return _regions; }
    Region* FindRegion(loom::Vector2Int key) const;
    loom::Vector2Int RegionKey(int32_t x, int32_t y) const;

    bool TryPlaceObject(uint8_t width, uint8_t depth, int32_t height,
                        const std::vector<CoreTileInfo>& validTiles,
                        std::optional<PlacedObjectData>& placedObjectData);
    bool TryFindValidArea(uint8_t width, uint8_t depth, int32_t height,
                          const std::vector<CoreTileInfo>& validTiles, loom::Vector3Int& worldCoord);
    bool TryPlaceObjectAtPosition(uint8_t width, uint8_t depth, loom::Vector3Int placeWorldCoord,
                                  const std::vector<CoreTileInfo>& validTiles,
                                  std::optional<PlacedObjectData>& placedObjectData, bool isForcePlace);
    bool TryPlaceObjectAroundPosition(loom::Vector3Int worldCoord, int32_t minRadius, int32_t maxRadius,
                                      const std::vector<CoreTileInfo>& validTiles,
                                      std::optional<PlacedObjectData>& placedObjectData);
    bool IsAreaValid(uint8_t width, uint8_t depth, loom::Vector3Int worldCoord,
                     const std::vector<CoreTileInfo>& validTiles, bool debug) const;
    void SetCellsOccupiedByPosition(const std::vector<loom::Vector2Int>& placeWorldCoords, uint8_t height,
                                    bool isOccupied);
    bool TryRemoveObject(PlacedObjectData& placedObjectData);

    static bool IsCoreTileInfoEqualToTileInfo(const std::vector<CoreTileInfo>& coreTileInfos,
                                              ConstTileRef tileInfo) {
        return IsCoreTileInfoEqualToTileInfo(coreTileInfos, tileInfo.TileType, tileInfo.AreaType,
                                             tileInfo.TileAreaType, tileInfo.TileId, tileInfo.CarpetInfos);
    }
    // The same test given the fields it reads (a pass over a grid's arrays
    // hands them over without making a TileRef).
    static bool IsCoreTileInfoEqualToTileInfo(const std::vector<CoreTileInfo>& coreTileInfos,
                                              TileType tileType, AreaType areaType, TileAreaType tileAreaType,
                                              int32_t tileId, const OutOfLineList<CarpetInfo>& carpetInfos);

private:
    static bool IsInputValid(uint8_t width, uint8_t depth, int32_t height);
    // Occupies (or empties) the footprint in the up to four regions it covers.
    void ForFootprint(loom::Vector2Int key, loom::Vector3Int worldCoord, int32_t width, int32_t depth,
                      bool occupy);

    std::unordered_map<loom::Vector2Int, std::unique_ptr<Region>> RegionByOriginPosition;
    std::vector<Region*> _regions;
    uint8_t _regionSize = 20;
    std::shared_ptr<TileGrid> _tileInfos;
};

}  // namespace Quillmoor::Maps
