#pragma once
// A tilemap: tiles at integer cells (x, y, z) laid out by the Grid of its
// object or a parent. Each cell holds a tile asset and what that tile computed
// for it (TileData), over which the cell's own colour and transform may be
// set unless the tile's flags lock them.
//
// Block operations take and give tiles in this memory order: x fastest, then
// y, then z; the entry of cell (x, y, z) of a block at p of size s is at index
// (x − p.x) + (y − p.y)·s.x + (z − p.z)·s.x·s.y.
//
// Cells live in dense chunks of 32 × 32 cells of one z, created as tiles
// arrive, so painting a whole map costs no allocation per cell. A cell holds
// two small indices: into the tilemap's list of the tiles it uses and into its
// list of distinct cell data (most cells of a map share a few), so a cell
// costs eight bytes and setting one changes no reference count.

#include <array>
#include <functional>
#include <memory>
#include <span>
#include <unordered_map>
#include <vector>

#include "platform/engine/Bounds.h"
#include "platform/engine/Component.h"
#include "platform/engine/Signal.h"
#include "platform/tilemap/Grid.h"
#include "platform/tilemap/TileBase.h"

namespace loom {
template <class T>
class Fields;
}

namespace loom::tilemap {

class Tilemap final : public Component {
public:
    LOOM_COMPONENT(Tilemap)
    // Fields for templates and clones (see RegisterComponents).
    static void Reflect(loom::Fields<Tilemap>& f);

    // The grid of this object or of a parent; null when there is none.
    Grid* layoutGrid() const;

    void SetTile(Vector3Int cell, std::shared_ptr<TileBase> tile);
    // Null for an empty cell.
    TileBase* GetTile(Vector3Int cell) const;
    template <class T>
    T* GetTile(Vector3Int cell) const {
        return dynamic_cast<T*>(GetTile(cell));
    }
    std::shared_ptr<TileBase> GetTileShared(Vector3Int cell) const;
    bool HasTile(Vector3Int cell) const { return Find(cell) != nullptr; }

    // Sets every cell of `bounds` from `tiles` (a null entry empties the cell)
    // in one change. A count other than the block's volume is refused with an
    // error line and changes nothing.
    bool SetTilesBlock(const BoundsInt& bounds, std::span<const std::shared_ptr<TileBase>> tiles);
    // The same with the block given as an index per cell into `palette`
    // (whose null entries empty cells): a painter that picks among a few tiles
    // hands over small numbers instead of a shared pointer per cell. An index
    // outside the palette is refused like a wrong count.
    bool SetTilesBlock(const BoundsInt& bounds, std::span<const std::shared_ptr<TileBase>> palette,
                       std::span<const uint32_t> entries);
    std::vector<std::shared_ptr<TileBase>> GetTilesBlock(const BoundsInt& bounds) const;
    // Puts `replacement` (null empties) in every cell that holds `original`.
    void SwapTile(const TileBase* original, std::shared_ptr<TileBase> replacement);
    void ClearAllTiles();
    // Computes the cell's data again from its tile.
    void RefreshTile(Vector3Int cell);
    void RefreshAllTiles();

    // The smallest box holding every tile; empty (size 0) without tiles.
    BoundsInt cellBounds() const;
    int tileCount() const { return count_; }
    // Changes with every change of the cells (their tiles or data), so a
    // drawing of the map can be kept until it does.
    uint64_t revision() const { return stamp_; }
    // Every cell that holds a tile, in no particular order.
    std::vector<Vector3Int> UsedCells() const;

    // What the cell shows. An empty cell reads as null, white, identity and
    // no flags.
    std::shared_ptr<render::Sprite> GetSprite(Vector3Int cell) const;
    Color GetColor(Vector3Int cell) const;
    void SetColor(Vector3Int cell, Color color);
    CellTransform GetTransformMatrix(Vector3Int cell) const;
    void SetTransformMatrix(Vector3Int cell, const CellTransform& transform);
    TileFlags GetTileFlags(Vector3Int cell) const;
    void SetTileFlags(Vector3Int cell, TileFlags flags);
    void AddTileFlags(Vector3Int cell, TileFlags flags);
    void RemoveTileFlags(Vector3Int cell, TileFlags flags);
    ColliderType GetColliderType(Vector3Int cell) const;

    // A tint over every cell.
    Color color() const { return color_; }
    void SetColor(Color color) { color_ = color; }

    // Conversions through the layout grid (an identity grid when there is
    // none, so a misplaced tilemap still answers).
    Vector3 CellToWorld(Vector3Int cell) const;
    Vector3Int WorldToCell(Vector3 world) const;
    Vector3 GetCellCenterWorld(Vector3Int cell) const;

    // Raised after a change with the cells whose tile or data changed.
    Signal<std::span<const Vector3Int>> tilesChanged;

private:
    friend class ITilemap;
    // Indices into tiles_ and datas_; tile 0 is an empty cell, data 0 the
    // default data.
    struct Cell {
        uint32_t tile = 0;
        uint32_t data = 0;
    };
    struct TileEntry {
        std::shared_ptr<TileBase> tile;
        uint32_t uses = 0;
        // A plain Tile gives every cell the same data: it is computed once per
        // change (stamp) instead of once per cell. So does a tile that says so
        // for the change (`same`), though its hooks still run.
        bool plain = false;
        bool same = false;
        uint64_t stamp = 0;
        uint32_t plainData = 0;
    };
    struct DataEntry {
        TileData data;
        uint32_t uses = 0;
    };
    struct DataKey {
        const void* sprite;
        std::array<uint32_t, 11> bits;
        uint32_t flags;
        // Field by field: most keys compared differ in nothing or in the
        // sprite, and a loop over eleven words beats a call to memcmp.
        bool operator==(const DataKey& o) const {
            if (sprite != o.sprite || flags != o.flags) return false;
            uint32_t diff = 0;
            for (size_t i = 0; i < bits.size(); ++i) diff |= bits[i] ^ o.bits[i];
            return diff == 0;
        }
    };
    struct DataKeyHash {
        size_t operator()(const DataKey& k) const;
    };
    static DataKey KeyOf(const TileData& data);

    static constexpr int kChunkShift = 5;
    static constexpr int kChunkSide = 1 << kChunkShift;
    struct Chunk {
        std::array<Cell, kChunkSide * kChunkSide> cells;
        int count = 0;  // cells holding a tile
    };
    static Vector3Int ChunkKey(Vector3Int cell) {
        return {cell.x >> kChunkShift, cell.y >> kChunkShift, cell.z};
    }
    static size_t ChunkIndex(Vector3Int cell) {
        return static_cast<size_t>((cell.x & (kChunkSide - 1)) +
                                   ((cell.y & (kChunkSide - 1)) << kChunkShift));
    }
    // Block operations keep to one chunk for many cells in a row: the last
    // chunk found is answered inline, the map looked up otherwise.
    Chunk* FindChunk(Vector3Int key) const {
        if (lastChunk_ && lastKey_ == key) return lastChunk_;
        return LookUpChunk(key);
    }
    Chunk* LookUpChunk(Vector3Int key) const;
    // The cell holding a tile, or null.
    Cell* Find(Vector3Int cell) const {
        Chunk* chunk = FindChunk(ChunkKey(cell));
        if (!chunk) return nullptr;
        Cell& c = chunk->cells[ChunkIndex(cell)];
        return c.tile ? &c : nullptr;
    }
    TileBase* TileOf(const Cell& c) const { return tiles_[c.tile].tile.get(); }
    const TileData& DataOf(const Cell& c) const { return datas_[c.data].data; }
    // Every cell holding a tile, with its position.
    template <class F>
    void ForEachCell(F&& visit) const;
    // The entry of `cell` in a block's tiles, or −1 outside the block.
    static long long EntryIn(const BoundsInt& block, Vector3Int cell) {
        const Vector3Int d = cell - block.position;
        const Vector3Int s = block.size;
        if (d.x < 0 || d.y < 0 || d.z < 0 || d.x >= s.x || d.y >= s.y || d.z >= s.z) return -1;
        return d.x + static_cast<long long>(s.x) * (d.y + static_cast<long long>(s.y) * d.z);
    }
    // Sets `bit` in the mark of the block's `entry`, or lists the cell when
    // it lies outside the block (entry −1).
    static void MarkOrList(std::vector<uint8_t>& marks, long long entry, uint8_t bit, Vector3Int cell,
                           std::vector<Vector3Int>& list) {
        if (entry >= 0) {
            marks[static_cast<size_t>(entry)] |= bit;
        } else {
            list.push_back(cell);
        }
    }
    // The entry of `cell` in the marks of the block being set, or −1.
    long long BlockEntry(Vector3Int cell) const { return blockActive_ ? EntryIn(block_, cell) : -1; }
    // Whether `cell` lies in the block being set and is marked to have its
    // data computed when the block's change ends.
    bool RecomputedInBlock(Vector3Int cell) const {
        const long long entry = BlockEntry(cell);
        return entry >= 0 && (blockMarks_[static_cast<size_t>(entry)] & kRefresh);
    }

    // The index of a tile in tiles_ (0 for null), added when new.
    uint32_t TileIndex(const std::shared_ptr<TileBase>& tile);
    // The index of data equal to `data` in datas_, added when new.
    uint32_t DataIndex(const TileData& data);
    void SetCellData(Cell& cell, uint32_t data);
    // Frees the entries no cell uses any more (after the hooks of a change).
    void ReleaseUnused();

    // `entry`: the cell's entry in the block being set (−1 outside it), when
    // the caller knows it.
    static constexpr long long kUnknownEntry = -2;
    void Put(Vector3Int cell, uint32_t tile, long long entry = kUnknownEntry);
    // Inline: rule tiles ask for it for every cell of a block they are set in.
    void QueueRefresh(Vector3Int cell) {
        MarkOrList(blockMarks_, BlockEntry(cell), kRefresh, cell, pendingRefresh_);
    }
    void Commit();

    std::unordered_map<Vector3Int, std::unique_ptr<Chunk>> chunks_;
    mutable Vector3Int lastKey_;
    mutable Chunk* lastChunk_ = nullptr;
    int count_ = 0;
    std::vector<TileEntry> tiles_{1};
    std::unordered_map<const TileBase*, uint32_t> tileIndex_;
    std::vector<uint32_t> freeTiles_;
    const TileBase* lastTile_ = nullptr;
    uint32_t lastTileIndex_ = 0;
    std::vector<DataEntry> datas_{1};
    std::unordered_map<DataKey, uint32_t, DataKeyHash> dataIndex_;
    std::vector<uint32_t> freeDatas_;
    uint32_t lastData_ = 0;
    DataKey lastDataKey_{};
    std::vector<uint32_t> unusedTiles_, unusedDatas_;
    uint64_t stamp_ = 1;
    std::vector<Vector3Int> pendingRefresh_;
    std::vector<Vector3Int> changed_;
    // While a block is set, its cells' changes and refreshes are marked here
    // (kChanged, kRefresh) instead of listed, and come out in cell order
    // without a sort.
    static constexpr uint8_t kChanged = 1, kRefresh = 2;
    bool blockActive_ = false;
    BoundsInt block_;
    std::vector<uint8_t> blockMarks_;
    int batching_ = 0;
    int reach_ = 0;  // the farthest any tile set here looks
    Color color_ = Color::white();
    mutable bool boundsDirty_ = true;
    mutable BoundsInt bounds_;
};

inline void ITilemap::RefreshTile(Vector3Int cell) const {
    tilemap_.QueueRefresh(cell);
}

}  // namespace loom::tilemap
