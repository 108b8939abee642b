#include "platform/tilemap/Tilemap.h"

#include <algorithm>
#include <cstdlib>

#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/Transform.h"

namespace loom::tilemap {

TileBase* ITilemap::GetTile(Vector3Int cell) const {
    return tilemap_.GetTile(cell);
}
void ITilemap::RefreshTile(Vector3Int cell) const {
    tilemap_.QueueRefresh(cell);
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

void Tilemap::Put(Vector3Int cell, std::shared_ptr<TileBase> tile) {
    ITilemap view(*this);
    auto it = cells_.find(cell);
    std::shared_ptr<TileBase> old = it != cells_.end() ? it->second.tile : nullptr;
    if (old == tile) return;
    if (tile) {
        cells_[cell].tile = tile;
    } else {
        cells_.erase(cell);
    }
    boundsDirty_ = true;
    changed_.push_back(cell);
    // Both tiles refresh what depends on the cell (neighbours of rule tiles).
    if (old) old->RefreshTile(cell, view);
    if (tile) {
        tile->RefreshTile(cell, view);
        reach_ = std::max(reach_, tile->neighborReach());
    }
    // Tiles that look at this cell see it change too.
    for (int dy = -reach_; dy <= reach_; ++dy) {
        for (int dx = -reach_; dx <= reach_; ++dx) {
            if (dx == 0 && dy == 0) continue;
            Vector3Int n = cell + Vector3Int(dx, dy, 0);
            auto nt = cells_.find(n);
            if (nt != cells_.end() &&
                nt->second.tile->neighborReach() >= std::max(std::abs(dx), std::abs(dy))) {
                QueueRefresh(n);
            }
        }
    }
}

void Tilemap::QueueRefresh(Vector3Int cell) {
    pendingRefresh_.push_back(cell);
}

void Tilemap::Commit() {
    if (batching_ > 0) return;
    ITilemap view(*this);
    // A tile may ask for more refreshes while computing its data; a bound on
    // the rounds keeps two tiles that keep asking for each other from hanging.
    for (int round = 0; round < 8 && !pendingRefresh_.empty(); ++round) {
        std::vector<Vector3Int> cells;
        cells.swap(pendingRefresh_);
        std::sort(cells.begin(), cells.end());
        cells.erase(std::unique(cells.begin(), cells.end()), cells.end());
        for (Vector3Int c : cells) {
            auto it = cells_.find(c);
            if (it == cells_.end()) continue;
            TileData data;
            it->second.tile->GetTileData(c, view, data);
            it->second.data = std::move(data);
            changed_.push_back(c);
        }
    }
    pendingRefresh_.clear();
    if (changed_.empty()) return;
    std::vector<Vector3Int> changed;
    changed.swap(changed_);
    std::sort(changed.begin(), changed.end());
    changed.erase(std::unique(changed.begin(), changed.end()), changed.end());
    tilesChanged.Raise(std::span<const Vector3Int>(changed));
}

void Tilemap::SetTile(Vector3Int cell, std::shared_ptr<TileBase> tile) {
    Put(cell, std::move(tile));
    Commit();
}

TileBase* Tilemap::GetTile(Vector3Int cell) const {
    auto it = cells_.find(cell);
    return it != cells_.end() ? it->second.tile.get() : nullptr;
}

std::shared_ptr<TileBase> Tilemap::GetTileShared(Vector3Int cell) const {
    auto it = cells_.find(cell);
    return it != cells_.end() ? it->second.tile : nullptr;
}

bool Tilemap::SetTilesBlock(const BoundsInt& b, std::span<const std::shared_ptr<TileBase>> tiles) {
    if (b.size.x < 0 || b.size.y < 0 || b.size.z < 0 || static_cast<long long>(tiles.size()) != b.Volume()) {
        Log::Error("Tilemap.SetTilesBlock: the block of size " + b.size.ToString() + " needs " +
                       std::to_string(b.size.x < 0 || b.size.y < 0 || b.size.z < 0 ? 0 : b.Volume()) +
                       " tiles, got " + std::to_string(tiles.size()) + "; nothing was set",
                   name());
        return false;
    }
    ++batching_;
    size_t i = 0;
    for (int z = b.zMin(); z < b.zMax(); ++z) {
        for (int y = b.yMin(); y < b.yMax(); ++y) {
            for (int x = b.xMin(); x < b.xMax(); ++x) Put({x, y, z}, tiles[i++]);
        }
    }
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
    for (auto& [cell, c] : cells_) {
        if (c.tile.get() == original) cells.push_back(cell);
    }
    std::sort(cells.begin(), cells.end());
    ++batching_;
    for (Vector3Int c : cells) Put(c, replacement);
    --batching_;
    Commit();
}

void Tilemap::ClearAllTiles() {
    for (auto& [cell, c] : cells_) changed_.push_back(cell);
    cells_.clear();
    pendingRefresh_.clear();
    boundsDirty_ = true;
    Commit();
}

void Tilemap::RefreshTile(Vector3Int cell) {
    if (auto* t = GetTile(cell)) t->RefreshTile(cell, ITilemap(*this));
    Commit();
}

void Tilemap::RefreshAllTiles() {
    for (auto& [cell, c] : cells_) pendingRefresh_.push_back(cell);
    Commit();
}

BoundsInt Tilemap::cellBounds() const {
    if (!boundsDirty_) return bounds_;
    boundsDirty_ = false;
    if (cells_.empty()) {
        bounds_ = BoundsInt();
        return bounds_;
    }
    Vector3Int mn = cells_.begin()->first, mx = mn;
    for (auto& [c, _] : cells_) {
        mn = {std::min(mn.x, c.x), std::min(mn.y, c.y), std::min(mn.z, c.z)};
        mx = {std::max(mx.x, c.x), std::max(mx.y, c.y), std::max(mx.z, c.z)};
    }
    bounds_ = BoundsInt(mn, mx - mn + Vector3Int(1, 1, 1));
    return bounds_;
}

std::vector<Vector3Int> Tilemap::UsedCells() const {
    std::vector<Vector3Int> out;
    out.reserve(cells_.size());
    for (auto& [c, _] : cells_) out.push_back(c);
    return out;
}

std::shared_ptr<render::Sprite> Tilemap::GetSprite(Vector3Int cell) const {
    auto it = cells_.find(cell);
    return it != cells_.end() ? it->second.data.sprite : nullptr;
}

Color Tilemap::GetColor(Vector3Int cell) const {
    auto it = cells_.find(cell);
    return it != cells_.end() ? it->second.data.color : Color::white();
}

void Tilemap::SetColor(Vector3Int cell, Color color) {
    auto it = cells_.find(cell);
    if (it == cells_.end() || HasFlag(it->second.data.flags, TileFlags::LockColor)) return;
    it->second.data.color = color;
    changed_.push_back(cell);
    Commit();
}

CellTransform Tilemap::GetTransformMatrix(Vector3Int cell) const {
    auto it = cells_.find(cell);
    return it != cells_.end() ? it->second.data.transform : CellTransform::Identity();
}

void Tilemap::SetTransformMatrix(Vector3Int cell, const CellTransform& transform) {
    auto it = cells_.find(cell);
    if (it == cells_.end() || HasFlag(it->second.data.flags, TileFlags::LockTransform)) return;
    it->second.data.transform = transform;
    changed_.push_back(cell);
    Commit();
}

TileFlags Tilemap::GetTileFlags(Vector3Int cell) const {
    auto it = cells_.find(cell);
    return it != cells_.end() ? it->second.data.flags : TileFlags::None;
}

void Tilemap::SetTileFlags(Vector3Int cell, TileFlags flags) {
    auto it = cells_.find(cell);
    if (it != cells_.end()) it->second.data.flags = flags;
}

void Tilemap::AddTileFlags(Vector3Int cell, TileFlags flags) {
    SetTileFlags(cell, GetTileFlags(cell) | flags);
}
void Tilemap::RemoveTileFlags(Vector3Int cell, TileFlags flags) {
    SetTileFlags(cell, GetTileFlags(cell) & ~flags);
}

ColliderType Tilemap::GetColliderType(Vector3Int cell) const {
    auto it = cells_.find(cell);
    return it != cells_.end() ? it->second.data.colliderType : ColliderType::None;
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
