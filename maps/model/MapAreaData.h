#pragma once
// One rectangular area of a map: a three-dimensional grid of tiles indexed
// [x, y, layer], standing at cell `Position`.

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "maps/model/TileInfo.h"
#include "platform/engine/VectorInt.h"

namespace Quillmoor::Maps {

// The tile grid of an area, one layer after another; within a layer the tiles
// of one x lie next to each other (y innermost). Most passes walk one layer,
// so a layer is one run of memory. tiles() lists the tiles in this memory
// order: layer outermost, then x, then y.
class TileGrid {
public:
    TileGrid() = default;
    TileGrid(int32_t width, int32_t depth, int32_t height);

    // 0: x (width), 1: y (depth), 2: layers (height).
    int32_t GetLength(int dimension) const { return dimension == 0 ? width_ : dimension == 1 ? depth_ : height_; }
    bool Contains(int32_t x, int32_t y, int32_t layer) const {
        return x >= 0 && y >= 0 && layer >= 0 && x < width_ && y < depth_ && layer < height_;
    }
    TileInfo& operator()(int32_t x, int32_t y, int32_t layer) { return tiles_[Index(x, y, layer)]; }
    const TileInfo& operator()(int32_t x, int32_t y, int32_t layer) const { return tiles_[Index(x, y, layer)]; }
    std::vector<TileInfo>& tiles() { return tiles_; }
    const std::vector<TileInfo>& tiles() const { return tiles_; }
    // Whether `layer` holds a tile that is not EMPTY; when it does, raises
    // `x` and `y` to the largest column and the largest row of such a tile.
    // Columns are searched from the right until one holds one (an empty layer
    // is read once), then each column only above the row found so far.
    bool RaiseToLargestFilled(int32_t layer, int32_t& x, int32_t& y) const;

private:
    size_t Index(int32_t x, int32_t y, int32_t layer) const {
        return (static_cast<size_t>(layer) * static_cast<size_t>(width_) + static_cast<size_t>(x)) *
                   static_cast<size_t>(depth_) +
               static_cast<size_t>(y);
    }
    int32_t width_ = 0, depth_ = 0, height_ = 0;
    std::vector<TileInfo> tiles_;
};

class MapAreaData {
public:
    MapAreaData(std::shared_ptr<TileGrid> tileData, loom::Vector2Int position);

    std::shared_ptr<TileGrid> TileData;
    loom::Vector2Int Position;
    // The grid's lengths at first; the batched painter stores the painted
    // extent here.
    int32_t MaxWidth = 0;
    int32_t MaxDepth = 0;
    int32_t MaxHeight = 0;

    int32_t Width() const { return TileData->GetLength(0); }
    int32_t Depth() const { return TileData->GetLength(1); }
    int32_t Height() const { return TileData->GetLength(2); }
    loom::Vector3Int Size() const { return {Width(), Depth(), Height()}; }

    // Whether the cell (x, y) lies in the area's grid; z is not tested.
    bool ContainsCell(int32_t x, int32_t y) const {
        return x >= Position.x && x <= Position.x + Width() - 1 && y >= Position.y && y <= Position.y + Depth() - 1;
    }
    // The tile of a cell of this area (layer = z / 2).
    TileInfo& TileOfCell(loom::Vector3Int cell) const {
        return (*TileData)(cell.x - Position.x, cell.y - Position.y, cell.z / 2);
    }
};

// The areas of a map by id, in insertion order: every search over areas visits
// the main area first, then the areas build steps added.
class MapAreaDictionary {
public:
    using Entry = std::pair<uint8_t, std::unique_ptr<MapAreaData>>;

    // Adds an area; false (and nothing changes) when the id is taken.
    bool TryAdd(uint8_t id, std::unique_ptr<MapAreaData> area);
    bool ContainsKey(uint8_t id) const { return Find(id) != nullptr; }
    MapAreaData* Find(uint8_t id) const;
    // The area of `id`; throws std::out_of_range when there is none.
    MapAreaData& operator[](uint8_t id) const;
    size_t Count() const { return entries_.size(); }
    auto begin() const { return entries_.begin(); }
    auto end() const { return entries_.end(); }

private:
    std::vector<Entry> entries_;
};

}  // namespace Quillmoor::Maps
