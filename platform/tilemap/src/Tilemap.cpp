#include "platform/tilemap/Tilemap.h"

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <typeinfo>

#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/Transform.h"
#include "platform/tilemap/Tile.h"

namespace loom::tilemap {

TileBase* ITilemap::GetTile(Vector3Int cell) const {
    return tilemap_.GetTile(cell);
}
BoundsInt ITilemap::cellBounds() const {
    return tilemap_.cellBounds();
}

void TileBase::GetTileData(Vector3Int, const ITilemap&, TileData&) const {}
void TileBase::RefreshTile(Vector3Int cell, const ITilemap& tilemap) const {
    tilemap.RefreshTile(cell);
}

Grid* Tilemap::layoutGrid() const {
    return GetComponentInParent<Grid>(true);
}

Tilemap::Chunk* Tilemap::LookUpChunk(Vector3Int key) const {
    auto it = chunks_.find(key);
    if (it == chunks_.end()) return nullptr;
    lastKey_ = key;
    lastChunk_ = it->second.get();
    return lastChunk_;
}

Tilemap::DataKey Tilemap::KeyOf(const TileData& d) {
    const CellTransform& t = d.transform;
    return {d.sprite.get(),
            {std::bit_cast<uint32_t>(d.color.r), std::bit_cast<uint32_t>(d.color.g),
             std::bit_cast<uint32_t>(d.color.b), std::bit_cast<uint32_t>(d.color.a),
             std::bit_cast<uint32_t>(t.translation.x), std::bit_cast<uint32_t>(t.translation.y),
             std::bit_cast<uint32_t>(t.translation.z), std::bit_cast<uint32_t>(t.rotationZ),
             std::bit_cast<uint32_t>(t.scale.x), std::bit_cast<uint32_t>(t.scale.y),
             std::bit_cast<uint32_t>(t.scale.z)},
            (static_cast<uint32_t>(d.flags) << 8) | static_cast<uint32_t>(d.colliderType)};
}

size_t Tilemap::DataKeyHash::operator()(const DataKey& k) const {
    uint64_t h = reinterpret_cast<uintptr_t>(k.sprite) * 0x9E3779B97F4A7C15ull;
    for (uint32_t b : k.bits) h = (h ^ b) * 0x100000001B3ull;
    return static_cast<size_t>((h ^ k.flags) * 0x9E3779B97F4A7C15ull >> 7);
}

uint32_t Tilemap::TileIndex(const std::shared_ptr<TileBase>& tile) {
    const TileBase* raw = tile.get();
    if (!raw) return 0;
    // Blocks come in runs of one tile.
    if (raw == lastTile_) return lastTileIndex_;
    uint32_t index;
    if (auto it = tileIndex_.find(raw); it != tileIndex_.end()) {
        index = it->second;
    } else {
        if (!freeTiles_.empty()) {
            index = freeTiles_.back();
            freeTiles_.pop_back();
        } else {
            index = static_cast<uint32_t>(tiles_.size());
            tiles_.emplace_back();
        }
        TileEntry& e = tiles_[index];
        e.tile = tile;
        e.uses = 0;
        // Only Tile itself: a class derived from it computes per cell.
        e.plain = typeid(*raw) == typeid(Tile);
        e.stamp = 0;
        tileIndex_.emplace(raw, index);
    }
    lastTile_ = raw;
    lastTileIndex_ = index;
    return index;
}

uint32_t Tilemap::DataIndex(const TileData& data) {
    const DataKey key = KeyOf(data);
    // Neighbouring cells mostly compute the same data.
    if (lastData_ != 0 && lastDataKey_ == key) return lastData_;
    static const DataKey defaultKey = KeyOf(TileData());
    if (key == defaultKey) return 0;
    uint32_t index;
    if (auto it = dataIndex_.find(key); it != dataIndex_.end()) {
        index = it->second;
    } else {
        if (!freeDatas_.empty()) {
            index = freeDatas_.back();
            freeDatas_.pop_back();
        } else {
            index = static_cast<uint32_t>(datas_.size());
            datas_.emplace_back();
        }
        datas_[index].data = data;
        datas_[index].uses = 0;
        dataIndex_.emplace(key, index);
        // Kept only while some cell uses it.
        unusedDatas_.push_back(index);
    }
    lastData_ = index;
    lastDataKey_ = key;
    return index;
}

void Tilemap::SetCellData(Cell& cell, uint32_t data) {
    if (cell.data == data) return;
    if (cell.data != 0 && --datas_[cell.data].uses == 0) unusedDatas_.push_back(cell.data);
    if (data != 0) ++datas_[data].uses;
    cell.data = data;
}

void Tilemap::ReleaseUnused() {
    for (uint32_t index : unusedTiles_) {
        TileEntry& e = tiles_[index];
        if (e.uses != 0 || !e.tile) continue;
        tileIndex_.erase(e.tile.get());
        if (lastTile_ == e.tile.get()) lastTile_ = nullptr;
        e.tile.reset();
        freeTiles_.push_back(index);
    }
    unusedTiles_.clear();
    for (uint32_t index : unusedDatas_) {
        DataEntry& e = datas_[index];
        if (e.uses != 0 || index == 0) continue;
        auto it = dataIndex_.find(KeyOf(e.data));
        if (it == dataIndex_.end() || it->second != index) continue;  // freed already
        dataIndex_.erase(it);
        if (lastData_ == index) lastData_ = 0;
        e.data = TileData();
        freeDatas_.push_back(index);
    }
    unusedDatas_.clear();
}

template <class F>
void Tilemap::ForEachCell(F&& visit) const {
    for (auto& [key, chunk] : chunks_) {
        for (size_t i = 0; i < chunk->cells.size(); ++i) {
            Cell& c = chunk->cells[i];
            if (!c.tile) continue;
            const Vector3Int cell(key.x * kChunkSide + static_cast<int>(i & (kChunkSide - 1)),
                                  key.y * kChunkSide + static_cast<int>(i >> kChunkShift), key.z);
            visit(cell, c);
        }
    }
}

namespace {}  // namespace

void Tilemap::Put(Vector3Int cell, uint32_t tile, long long entry) {
    ITilemap view(*this);
    const Vector3Int key = ChunkKey(cell);
    Chunk* chunk = FindChunk(key);
    if (!chunk) {
        if (!tile) return;
        auto created = std::make_unique<Chunk>();
        chunk = created.get();
        chunks_.emplace(key, std::move(created));
        lastKey_ = key;
        lastChunk_ = chunk;
    }
    Cell& slot = chunk->cells[ChunkIndex(cell)];
    if (slot.tile == tile) return;
    const uint32_t old = slot.tile;
    if (tile) {
        slot.tile = tile;
        ++tiles_[tile].uses;
        if (!old) {
            ++chunk->count;
            ++count_;
        }
    } else {
        SetCellData(slot, 0);
        slot.tile = 0;
        --chunk->count;
        --count_;
        if (chunk->count == 0) {
            if (lastChunk_ == chunk) lastChunk_ = nullptr;
            chunks_.erase(key);
        }
    }
    // The entry of the old tile is kept until the change ends: its hooks run
    // below and later cells may bring it back.
    if (old && --tiles_[old].uses == 0) unusedTiles_.push_back(old);
    boundsDirty_ = true;
    if (entry == kUnknownEntry) entry = BlockEntry(cell);
    MarkOrList(blockMarks_, entry, kChanged, cell, changed_);
    // Both tiles refresh what depends on the cell (neighbours of rule tiles).
    // A plain tile refreshes only its own cell (the base hook), without a
    // call.
    // A hook's tile is held while it runs: a change made from the hook may
    // let its entry go. Within a batch no entry goes before the commit, so
    // the hold (two atomic counts per cell) is needed only outside one.
    auto refresh = [&](uint32_t index) {
        if (batching_ > 0) {
            TileBase* raw = tiles_[index].tile.get();
            raw->RefreshTile(cell, view);
            return raw->neighborReach();
        }
        const std::shared_ptr<TileBase> held = tiles_[index].tile;
        held->RefreshTile(cell, view);
        return held->neighborReach();
    };
    if (old) {
        if (tiles_[old].plain) {
            MarkOrList(blockMarks_, entry, kRefresh, cell, pendingRefresh_);
        } else {
            refresh(old);
        }
    }
    if (tile) {
        if (tiles_[tile].plain) {
            MarkOrList(blockMarks_, entry, kRefresh, cell, pendingRefresh_);
        } else {
            reach_ = std::max(reach_, refresh(tile));
        }
    }
    // Tiles that look at this cell see it change too.
    for (int dy = -reach_; reach_ > 0 && dy <= reach_; ++dy) {
        for (int dx = -reach_; dx <= reach_; ++dx) {
            if (dx == 0 && dy == 0) continue;
            Vector3Int n = cell + Vector3Int(dx, dy, 0);
            Cell* nt = Find(n);
            if (nt && TileOf(*nt)->neighborReach() >= std::max(std::abs(dx), std::abs(dy))) QueueRefresh(n);
        }
    }
}

namespace {

void SortUnique(std::vector<Vector3Int>& cells) {
    std::sort(cells.begin(), cells.end());
    cells.erase(std::unique(cells.begin(), cells.end()), cells.end());
}

// Visits, in cell order and once each, the cells of `listed` (sorted, unique)
// and the cells of the block whose mark has `bit`.
template <class F>
void ForEachMerged(const std::vector<Vector3Int>& listed, const BoundsInt* block,
                   const std::vector<uint8_t>& marks, uint8_t bit, F&& visit) {
    size_t next = 0;
    if (block) {
        const Vector3Int p = block->position, s = block->size;
        const size_t plane = static_cast<size_t>(s.x) * static_cast<size_t>(s.y);
        for (int x = 0; x < s.x; ++x) {
            for (int y = 0; y < s.y; ++y) {
                size_t entry = static_cast<size_t>(x) + static_cast<size_t>(y) * static_cast<size_t>(s.x);
                for (int z = 0; z < s.z; ++z, entry += plane) {
                    if (!(marks[entry] & bit)) continue;
                    const Vector3Int cell = p + Vector3Int(x, y, z);
                    while (next < listed.size() && listed[next] < cell) visit(listed[next++]);
                    if (next < listed.size() && listed[next] == cell) ++next;
                    visit(cell);
                }
            }
        }
    }
    while (next < listed.size()) visit(listed[next++]);
}

}  // namespace

void Tilemap::Commit() {
    if (batching_ > 0) return;
    ITilemap view(*this);
    // The block's marks hold its cells until here; what tiles ask for from
    // now on goes to the lists.
    const bool marked = blockActive_;
    blockActive_ = false;
    const BoundsInt* block = marked ? &block_ : nullptr;
    const uint64_t stamp = ++stamp_;
    auto computeCell = [&](Cell* cell, Vector3Int c, long long entry) {
        if (!cell || !cell->tile) return;
        uint32_t data;
        if (TileEntry& e = tiles_[cell->tile]; e.stamp != stamp) {
            e.same = e.plain || e.tile->SameDataInEveryCell();
            e.stamp = stamp;
            if (e.same) {
                TileData computed;
                e.tile->GetTileData(c, view, computed);
                tiles_[cell->tile].plainData = DataIndex(computed);
            }
        }
        if (const TileEntry& e = tiles_[cell->tile]; e.same) {
            data = e.plainData;
        } else {
            TileData computed;
            e.tile->GetTileData(c, view, computed);
            data = DataIndex(computed);
        }
        SetCellData(*cell, data);
        MarkOrList(blockMarks_, entry, kChanged, c, changed_);
    };
    auto compute = [&](Vector3Int c, long long entry) { computeCell(Find(c), c, entry); };
    // A tile may ask for more refreshes while computing its data; a bound on
    // the rounds keeps two tiles that keep asking for each other from hanging.
    // What a tile computes depends on its cell and the tiles around it, not on
    // the order of the computations, so the block's marks are taken in memory
    // order, which keeps to one chunk at a time.
    for (int round = 0; round < 8 && (!pendingRefresh_.empty() || (round == 0 && marked)); ++round) {
        std::vector<Vector3Int> cells;
        cells.swap(pendingRefresh_);
        SortUnique(cells);
        for (Vector3Int c : cells) {
            const long long entry = round == 0 && marked ? EntryIn(block_, c) : -1;
            if (entry < 0 || !(blockMarks_[static_cast<size_t>(entry)] & kRefresh))
                compute(c, marked ? EntryIn(block_, c) : -1);
        }
        if (round != 0 || !marked) continue;
        // A row of the block is taken a chunk at a time, the chunk found once.
        size_t entry = 0;
        for (int z = block_.zMin(); z < block_.zMax(); ++z) {
            for (int y = block_.yMin(); y < block_.yMax(); ++y) {
                for (int x = block_.xMin(); x < block_.xMax();) {
                    const Vector3Int key = ChunkKey({x, y, z});
                    const int runEnd = std::min(block_.xMax(), (key.x + 1) * kChunkSide);
                    Chunk* chunk = FindChunk(key);
                    for (; x < runEnd; ++x, ++entry) {
                        if (!chunk || !(blockMarks_[entry] & kRefresh)) continue;
                        computeCell(&chunk->cells[ChunkIndex({x, y, z})], {x, y, z},
                                    static_cast<long long>(entry));
                    }
                }
            }
        }
    }
    pendingRefresh_.clear();
    ReleaseUnused();
    std::vector<Vector3Int> changed;
    changed.swap(changed_);
    // Nobody listens: the list of changed cells is not made.
    if (tilesChanged.Empty()) {
        if (marked) std::vector<uint8_t>().swap(blockMarks_);
        return;
    }
    SortUnique(changed);
    std::vector<Vector3Int> all;
    if (marked) {
        all.reserve(changed.size() +
                    static_cast<size_t>(std::count_if(blockMarks_.begin(), blockMarks_.end(),
                                                      [](uint8_t m) { return m & kChanged; })));
        ForEachMerged(changed, block, blockMarks_, kChanged, [&](Vector3Int c) { all.push_back(c); });
        std::vector<uint8_t>().swap(blockMarks_);  // a map-sized block's marks are not kept
    } else {
        all.swap(changed);
    }
    if (all.empty()) return;
    tilesChanged.Raise(std::span<const Vector3Int>(all));
}

void Tilemap::SetTile(Vector3Int cell, std::shared_ptr<TileBase> tile) {
    Put(cell, TileIndex(tile));
    Commit();
}

TileBase* Tilemap::GetTile(Vector3Int cell) const {
    Cell* c = Find(cell);
    return c ? TileOf(*c) : nullptr;
}

std::shared_ptr<TileBase> Tilemap::GetTileShared(Vector3Int cell) const {
    Cell* c = Find(cell);
    return c ? tiles_[c->tile].tile : nullptr;
}

namespace {

bool CheckBlock(const BoundsInt& b, size_t count, const std::string& name) {
    if (b.size.x < 0 || b.size.y < 0 || b.size.z < 0 || static_cast<long long>(count) != b.Volume()) {
        Log::Error("Tilemap.SetTilesBlock: the block of size " + b.size.ToString() + " needs " +
                       std::to_string(b.size.x < 0 || b.size.y < 0 || b.size.z < 0 ? 0 : b.Volume()) +
                       " tiles, got " + std::to_string(count) + "; nothing was set",
                   name);
        return false;
    }
    return true;
}

}  // namespace

bool Tilemap::SetTilesBlock(const BoundsInt& b, std::span<const std::shared_ptr<TileBase>> tiles) {
    if (!CheckBlock(b, tiles.size(), name())) return false;
    // A block set from inside a tile's hook during another block's change
    // keeps to the lists.
    const bool mark = !blockActive_ && batching_ == 0;
    if (mark) {
        blockActive_ = true;
        block_ = b;
        blockMarks_.assign(tiles.size(), 0);
    }
    ++batching_;
    size_t i = 0;
    for (int z = b.zMin(); z < b.zMax(); ++z) {
        for (int y = b.yMin(); y < b.yMax(); ++y) {
            for (int x = b.xMin(); x < b.xMax(); ++x, ++i)
                Put({x, y, z}, TileIndex(tiles[i]), mark ? static_cast<long long>(i) : kUnknownEntry);
        }
    }
    --batching_;
    Commit();
    return true;
}

bool Tilemap::SetTilesBlock(const BoundsInt& b, std::span<const std::shared_ptr<TileBase>> palette,
                            std::span<const uint32_t> entries) {
    if (!CheckBlock(b, entries.size(), name())) return false;
    for (uint32_t e : entries) {
        if (e >= palette.size()) {
            Log::Error("Tilemap.SetTilesBlock: entry " + std::to_string(e) + " is outside the palette of " +
                           std::to_string(palette.size()) + " tiles; nothing was set",
                       name());
            return false;
        }
    }
    const bool mark = !blockActive_ && batching_ == 0;
    if (mark) {
        blockActive_ = true;
        block_ = b;
        blockMarks_.assign(entries.size(), 0);
    }
    ++batching_;
    // The palette's tiles enter the lists first, so the cells take indices.
    std::vector<uint32_t> indices(palette.size());
    for (size_t p = 0; p < palette.size(); ++p) {
        indices[p] = TileIndex(palette[p]);
        // Held while the block is set: a hook may drop a tile's last cell.
        if (indices[p]) ++tiles_[indices[p]].uses;
    }
    size_t i = 0;
    if (mark) {
        const ITilemap view(*this);
        // A row of the block is taken a chunk at a time. A plain tile put over
        // an empty or plain cell changes only the cell, its counts and its
        // marks (no hook, its data comes at the commit), which is done here;
        // every other change, and every change once some tile looks at its
        // neighbours, goes through Put.
        for (int z = b.zMin(); z < b.zMax(); ++z) {
            for (int y = b.yMin(); y < b.yMax(); ++y) {
                for (int x = b.xMin(); x < b.xMax();) {
                    const Vector3Int key = ChunkKey({x, y, z});
                    const int runEnd = std::min(b.xMax(), (key.x + 1) * kChunkSide);
                    Chunk* chunk = FindChunk(key);
                    for (; x < runEnd; ++x, ++i) {
                        const uint32_t tile = indices[entries[i]];
                        Cell* slot = chunk ? &chunk->cells[ChunkIndex({x, y, z})] : nullptr;
                        const uint32_t old = slot ? slot->tile : 0;
                        if (old == tile) continue;
                        if (slot && !old && tile && reach_ == 0 && !tiles_[tile].plain) {
                            // A tile with hooks that looks at no neighbour, put
                            // in an empty cell: as Put does it, without the call.
                            TileBase* raw = tiles_[tile].tile.get();
                            if (raw->neighborReach() == 0) {
                                slot->tile = tile;
                                ++tiles_[tile].uses;
                                ++chunk->count;
                                ++count_;
                                blockMarks_[i] |= kChanged;
                                boundsDirty_ = true;
                                raw->RefreshTile({x, y, z}, view);
                                chunk = FindChunk(key);
                                continue;
                            }
                        }
                        if (!slot || reach_ != 0 || !tiles_[tile].plain || (old && !tiles_[old].plain)) {
                            Put({x, y, z}, tile, static_cast<long long>(i));
                            chunk = FindChunk(key);
                            continue;
                        }
                        slot->tile = tile;
                        ++tiles_[tile].uses;
                        if (!old) {
                            ++chunk->count;
                            ++count_;
                        } else if (--tiles_[old].uses == 0) {
                            unusedTiles_.push_back(old);
                        }
                        blockMarks_[i] |= kChanged | kRefresh;
                        boundsDirty_ = true;
                    }
                }
            }
        }
    } else {
        for (int z = b.zMin(); z < b.zMax(); ++z) {
            for (int y = b.yMin(); y < b.yMax(); ++y) {
                for (int x = b.xMin(); x < b.xMax(); ++x, ++i)
                    Put({x, y, z}, indices[entries[i]], kUnknownEntry);
            }
        }
    }
    for (uint32_t index : indices)
        if (index && --tiles_[index].uses == 0) unusedTiles_.push_back(index);
    --batching_;
    Commit();
    return true;
}

std::vector<std::shared_ptr<TileBase>> Tilemap::GetTilesBlock(const BoundsInt& b) const {
    std::vector<std::shared_ptr<TileBase>> out;
    if (b.size.x <= 0 || b.size.y <= 0 || b.size.z <= 0) return out;
    out.reserve(static_cast<size_t>(b.Volume()));
    for (int z = b.zMin(); z < b.zMax(); ++z) {
        for (int y = b.yMin(); y < b.yMax(); ++y) {
            for (int x = b.xMin(); x < b.xMax(); ++x) out.push_back(GetTileShared({x, y, z}));
        }
    }
    return out;
}

void Tilemap::SwapTile(const TileBase* original, std::shared_ptr<TileBase> replacement) {
    if (!original) return;
    std::vector<Vector3Int> cells;
    ForEachCell([&](Vector3Int cell, const Cell& c) {
        if (TileOf(c) == original) cells.push_back(cell);
    });
    std::sort(cells.begin(), cells.end());
    ++batching_;
    const uint32_t index = TileIndex(replacement);
    if (index) ++tiles_[index].uses;
    for (Vector3Int c : cells) Put(c, index);
    if (index && --tiles_[index].uses == 0) unusedTiles_.push_back(index);
    --batching_;
    Commit();
}

void Tilemap::ClearAllTiles() {
    ForEachCell([&](Vector3Int cell, const Cell&) { changed_.push_back(cell); });
    chunks_.clear();
    lastChunk_ = nullptr;
    count_ = 0;
    // No cell is left to use an entry.
    tiles_.assign(1, TileEntry{});
    tileIndex_.clear();
    freeTiles_.clear();
    lastTile_ = nullptr;
    datas_.assign(1, DataEntry{});
    dataIndex_.clear();
    freeDatas_.clear();
    lastData_ = 0;
    unusedTiles_.clear();
    unusedDatas_.clear();
    pendingRefresh_.clear();
    boundsDirty_ = true;
    Commit();
}

void Tilemap::RefreshTile(Vector3Int cell) {
    if (auto* t = GetTile(cell)) t->RefreshTile(cell, ITilemap(*this));
    Commit();
}

void Tilemap::RefreshAllTiles() {
    ForEachCell([&](Vector3Int cell, const Cell&) { pendingRefresh_.push_back(cell); });
    Commit();
}

BoundsInt Tilemap::cellBounds() const {
    if (!boundsDirty_) return bounds_;
    boundsDirty_ = false;
    if (count_ == 0) {
        bounds_ = BoundsInt();
        return bounds_;
    }
    bool first = true;
    Vector3Int mn, mx;
    auto add = [&](Vector3Int c) {
        if (first) {
            mn = mx = c;
            first = false;
        }
        mn = {std::min(mn.x, c.x), std::min(mn.y, c.y), std::min(mn.z, c.z)};
        mx = {std::max(mx.x, c.x), std::max(mx.y, c.y), std::max(mx.z, c.z)};
    };
    // A full chunk is bounded by its corners; only partly filled chunks are
    // looked at cell by cell.
    constexpr int kChunkCells = kChunkSide * kChunkSide;
    for (const auto& [key, chunk] : chunks_) {
        const Vector3Int origin(key.x * kChunkSide, key.y * kChunkSide, key.z);
        if (chunk->count == kChunkCells) {
            add(origin);
            add(origin + Vector3Int(kChunkSide - 1, kChunkSide - 1, 0));
            continue;
        }
        for (size_t i = 0; i < chunk->cells.size(); ++i) {
            if (chunk->cells[i].tile)
                add(origin + Vector3Int(static_cast<int>(i & (kChunkSide - 1)),
                                        static_cast<int>(i >> kChunkShift), 0));
        }
    }
    bounds_ = BoundsInt(mn, mx - mn + Vector3Int(1, 1, 1));
    return bounds_;
}

std::vector<Vector3Int> Tilemap::UsedCells() const {
    std::vector<Vector3Int> out;
    out.reserve(static_cast<size_t>(count_));
    ForEachCell([&](Vector3Int c, const Cell&) { out.push_back(c); });
    return out;
}

std::shared_ptr<render::Sprite> Tilemap::GetSprite(Vector3Int cell) const {
    Cell* c = Find(cell);
    return c ? DataOf(*c).sprite : nullptr;
}

Color Tilemap::GetColor(Vector3Int cell) const {
    Cell* c = Find(cell);
    return c ? DataOf(*c).color : Color::white();
}

void Tilemap::SetColor(Vector3Int cell, Color color) {
    // A cell of the block being set whose data is computed again at the end
    // of the change takes its tile's data whole: a colour set now would be
    // replaced.
    if (RecomputedInBlock(cell)) return;
    Cell* c = Find(cell);
    if (!c || HasFlag(DataOf(*c).flags, TileFlags::LockColor)) return;
    TileData data = DataOf(*c);
    data.color = color;
    SetCellData(*c, DataIndex(data));
    changed_.push_back(cell);
    Commit();
}

CellTransform Tilemap::GetTransformMatrix(Vector3Int cell) const {
    Cell* c = Find(cell);
    return c ? DataOf(*c).transform : CellTransform::Identity();
}

void Tilemap::SetTransformMatrix(Vector3Int cell, const CellTransform& transform) {
    if (RecomputedInBlock(cell)) return;
    Cell* c = Find(cell);
    if (!c || HasFlag(DataOf(*c).flags, TileFlags::LockTransform)) return;
    TileData data = DataOf(*c);
    data.transform = transform;
    SetCellData(*c, DataIndex(data));
    changed_.push_back(cell);
    Commit();
}

TileFlags Tilemap::GetTileFlags(Vector3Int cell) const {
    Cell* c = Find(cell);
    return c ? DataOf(*c).flags : TileFlags::None;
}

void Tilemap::SetTileFlags(Vector3Int cell, TileFlags flags) {
    if (Cell* c = Find(cell)) {
        TileData data = DataOf(*c);
        data.flags = flags;
        // The data it no longer uses is let go at the next change.
        SetCellData(*c, DataIndex(data));
    }
}

void Tilemap::AddTileFlags(Vector3Int cell, TileFlags flags) {
    SetTileFlags(cell, GetTileFlags(cell) | flags);
}
void Tilemap::RemoveTileFlags(Vector3Int cell, TileFlags flags) {
    SetTileFlags(cell, GetTileFlags(cell) & ~flags);
}

ColliderType Tilemap::GetColliderType(Vector3Int cell) const {
    Cell* c = Find(cell);
    return c ? DataOf(*c).colliderType : ColliderType::None;
}

Vector3 Tilemap::CellToWorld(Vector3Int cell) const {
    Grid* g = layoutGrid();
    return g ? g->CellToWorld(cell) : Vector3(cell);
}

Vector3Int Tilemap::WorldToCell(Vector3 world) const {
    Grid* g = layoutGrid();
    return g ? g->WorldToCell(world) : Vector3Int::FloorToInt(world);
}

Vector3 Tilemap::GetCellCenterWorld(Vector3Int cell) const {
    Grid* g = layoutGrid();
    return g ? g->GetCellCenterWorld(cell) : Vector3(cell) + Vector3(0.5f, 0.5f, 0.0f);
}

}  // namespace loom::tilemap
