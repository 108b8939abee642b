#pragma once
// One rectangular area of a map: a three-dimensional grid of tiles indexed
// [x, y, layer], standing at cell `Position`.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

#include "maps/model/TileInfo.h"
#include "platform/engine/VectorInt.h"

namespace Quillmoor::Maps {

// The tiles of an area, stored field by field: one array per field of
// TileInfo, each with one entry per cell. Passes that ask one thing of every
// cell (is it ground, which graphic, is it free) read only the arrays of the
// fields they ask about, a byte or two a cell instead of a whole tile. The
// arrays are the only storage: a TileRef reaches the same entries, so no copy
// can go stale.
//
// Cells are stored one layer after another; within a layer the cells of one x
// lie next to each other (y innermost). Most passes walk one layer, so a
// layer is one run of each array. tiles() lists the tiles in this memory
// order: layer outermost, then x, then y.
template <bool Const>
class BasicTilePtr;
using TilePtr = BasicTilePtr<false>;
using ConstTilePtr = BasicTilePtr<true>;

class TileGrid {
public:
    // The arrays, indexed by IndexOf.
    struct Columns {
        std::vector<loom::Vector3Int> WorldCoord;
        std::vector<loom::Vector3> WorldPosition;
        std::vector<int32_t> TileId;
        std::vector<uint8_t> MapAreaId;
        std::vector<Maps::TileType> TileType;
        std::vector<Maps::AreaType> AreaType;
        std::vector<Maps::TileAreaType> TileAreaType;
        // One byte a cell: std::vector<bool> hands out no references.
        struct Flag {
            bool value = false;
        };
        std::vector<Flag> HasTrigger;
        std::vector<uint8_t> CellValidWidth;
        std::vector<uint8_t> CellValidDepth;
        std::vector<uint8_t> CellValidSize;
        std::vector<SharedMapId> MapId;
        std::vector<OutOfLineText> PreSpawnPrefabId;
        std::vector<OutOfLineDictionary> PreSpawnPrefabInfo;
        std::vector<OutOfLineList<CarpetInfo>> CarpetInfos;
    };

    template <bool Const>
    class Range {
        using Grid = std::conditional_t<Const, const TileGrid, TileGrid>;

    public:
        class iterator {
        public:
            iterator(Grid* grid, size_t index) : grid_(grid), index_(index) {}
            BasicTileRef<Const> operator*() const { return grid_->At(index_); }
            iterator& operator++() {
                ++index_;
                return *this;
            }
            bool operator==(const iterator& o) const { return index_ == o.index_; }

        private:
            Grid* grid_;
            size_t index_;
        };
        explicit Range(Grid& grid) : grid_(&grid) {}
        iterator begin() const { return {grid_, 0}; }
        iterator end() const { return {grid_, grid_->size()}; }
        size_t size() const { return grid_->size(); }
        BasicTileRef<Const> operator[](size_t index) const { return grid_->At(index); }

    private:
        Grid* grid_;
    };

    TileGrid() = default;
    TileGrid(int32_t width, int32_t depth, int32_t height);

    // 0: x (width), 1: y (depth), 2: layers (height).
    int32_t GetLength(int dimension) const {
        return dimension == 0 ? width_ : dimension == 1 ? depth_ : height_;
    }
    bool Contains(int32_t x, int32_t y, int32_t layer) const {
        return x >= 0 && y >= 0 && layer >= 0 && x < width_ && y < depth_ && layer < height_;
    }
    TileRef operator()(int32_t x, int32_t y, int32_t layer) { return At(IndexOf(x, y, layer)); }
    ConstTileRef operator()(int32_t x, int32_t y, int32_t layer) const { return At(IndexOf(x, y, layer)); }
    Range<false> tiles() { return Range<false>(*this); }
    Range<true> tiles() const { return Range<true>(*this); }
    size_t size() const { return size_; }

    size_t IndexOf(int32_t x, int32_t y, int32_t layer) const {
        return (static_cast<size_t>(layer) * static_cast<size_t>(width_) + static_cast<size_t>(x)) *
                   static_cast<size_t>(depth_) +
               static_cast<size_t>(y);
    }
    const Columns& columns() const { return c_; }
    Columns& columns() { return c_; }
    TileRef At(size_t i) { return Make<false>(c_, i); }
    TilePtr Ptr(int32_t x, int32_t y, int32_t layer);
    ConstTilePtr Ptr(int32_t x, int32_t y, int32_t layer) const;
    ConstTileRef At(size_t i) const { return Make<true>(c_, i); }

    // Whether `layer` holds a tile that is not EMPTY; when it does, raises
    // `x` and `y` to the largest column and the largest row of such a tile.
    // Columns are searched from the right until one holds one (an empty layer
    // is read once), then each column only above the row found so far.
    bool RaiseToLargestFilled(int32_t layer, int32_t& x, int32_t& y) const;

private:
    template <bool Const, class C>
    static BasicTileRef<Const> Make(C& c, size_t i) {
        return BasicTileRef<Const>(c.WorldCoord[i], c.WorldPosition[i], c.TileId[i], c.MapAreaId[i],
                                   c.TileType[i], c.AreaType[i], c.TileAreaType[i], c.HasTrigger[i].value,
                                   c.CellValidWidth[i], c.CellValidDepth[i], c.CellValidSize[i], c.MapId[i],
                                   c.PreSpawnPrefabId[i], c.PreSpawnPrefabInfo[i], c.CarpetInfos[i]);
    }
    int32_t width_ = 0, depth_ = 0, height_ = 0;
    size_t size_ = 0;
    Columns c_;
};

// Where a tile of a grid is: reads like a pointer to it (null, `->`, `*`,
// `[i]` for the tile i rows further along y), and can be kept, copied and
// compared where a TileRef cannot.
template <bool Const>
class BasicTilePtr {
    using Grid = std::conditional_t<Const, const TileGrid, TileGrid>;

public:
    BasicTilePtr() = default;
    BasicTilePtr(std::nullptr_t) {}
    BasicTilePtr(Grid& grid, size_t index) : grid_(&grid), index_(index) {}
    template <bool Other>
    requires(Const && !Other) BasicTilePtr(const BasicTilePtr<Other>& p)
        : grid_(p.grid()), index_(p.index()) {}

    explicit operator bool() const { return grid_ != nullptr; }
    BasicTileRef<Const> operator*() const { return grid_->At(index_); }
    BasicTileRef<Const> operator[](ptrdiff_t offset) const {
        return grid_->At(static_cast<size_t>(static_cast<ptrdiff_t>(index_) + offset));
    }
    // `p->TileType`: the ref lives until the end of the expression.
    struct Arrow {
        BasicTileRef<Const> ref;
        const BasicTileRef<Const>* operator->() const { return &ref; }
    };
    Arrow operator->() const { return Arrow{**this}; }
    bool operator==(const BasicTilePtr& o) const { return grid_ == o.grid_ && index_ == o.index_; }
    bool operator==(std::nullptr_t) const { return grid_ == nullptr; }

    Grid* grid() const { return grid_; }
    size_t index() const { return index_; }

private:
    Grid* grid_ = nullptr;
    size_t index_ = 0;
};

inline TilePtr TileGrid::Ptr(int32_t x, int32_t y, int32_t layer) {
    return {*this, IndexOf(x, y, layer)};
}
inline ConstTilePtr TileGrid::Ptr(int32_t x, int32_t y, int32_t layer) const {
    return {*this, IndexOf(x, y, layer)};
}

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
        return x >= Position.x && x <= Position.x + Width() - 1 && y >= Position.y &&
               y <= Position.y + Depth() - 1;
    }
    // The tile of a cell of this area (layer = z / 2).
    TileRef TileOfCell(loom::Vector3Int cell) const {
        return (*TileData)(cell.x - Position.x, cell.y - Position.y, cell.z / 2);
    }
    TilePtr PtrOfCell(loom::Vector3Int cell) const {
        return TileData->Ptr(cell.x - Position.x, cell.y - Position.y, cell.z / 2);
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
