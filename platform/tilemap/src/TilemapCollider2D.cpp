/*
 * Turns the tiles of a tilemap that have a collider type into polygons for physics. Enabling finds
 * the Tilemap on the same object and subscribes to its changes, so each change asks for a rebuild.
 * CollectShapes supplies the shapes: it flattens the solid cells onto x and y, covers them with as
 * few rectangles as a greedy sweep finds, and appends one polygon for each.
 */
#include "platform/tilemap/TilemapCollider2D.h"

#include <algorithm>

#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/Transform.h"
#include "platform/tilemap/Tilemap.h"

namespace loom::tilemap {

void TilemapCollider2D::OnEnable() {
    tilemap_ = GetComponent<Tilemap>();
    if (!tilemap_) {
        Log::Error("TilemapCollider2D.OnEnable: no Tilemap on the object; the collider stays empty", name());
    } else {
        connection_ =
            tilemap_->tilesChanged.Connect([this](std::span<const Vector3Int>) { RebuildShapes(); });
    }
    // Runs last, so the base class finds tilemap_ already set.
    Collider2D::OnEnable();
}

void TilemapCollider2D::OnDisable() {
    // The handler captures this, so it must not outlive the enabled state; the disconnect needs
    // tilemap_ and comes before the reset.
    if (tilemap_) tilemap_->tilesChanged.Disconnect(connection_);
    tilemap_.Reset();
    Collider2D::OnDisable();
}

void TilemapCollider2D::CollectShapes(std::vector<physics::PhysicsShape>& out) const {
    Tilemap* tilemap = tilemap_.Get();
    if (!tilemap) return;
    Grid* grid = tilemap->layoutGrid();
    if (!grid) {
        Log::Error("TilemapCollider2D: the tilemap has no Grid above it; the collider stays empty", name());
        return;
    }
    std::vector<Vector2Int> solid;
    for (Vector3Int c : tilemap->UsedCells()) {
        if (tilemap->GetColliderType(c) != ColliderType::None) solid.push_back(c.xy());
    }
    if (solid.empty()) return;
    // xy() drops the layer, so cells above one another become duplicates; sorting puts them side
    // by side for unique.
    std::sort(solid.begin(), solid.end());
    solid.erase(std::unique(solid.begin(), solid.end()), solid.end());
    Vector2Int mn = solid.front(), mx = solid.front();
    for (Vector2Int c : solid) {
        mn = {std::min(mn.x, c.x), std::min(mn.y, c.y)};
        mx = {std::max(mx.x, c.x), std::max(mx.y, c.y)};
    }
    // Both bounds are inclusive, hence the + 1: columns 5 and 6 give a width of 2.
    const long long w = mx.x - mn.x + 1, h = mx.y - mn.y + 1;
    // 0 empty, 1 solid, 2 taken by a piece.
    std::vector<uint8_t> cells(static_cast<size_t>(w * h), 0);
    auto at = [&](long long x, long long y) -> uint8_t& { return cells[static_cast<size_t>(y * w + x)]; };
    for (Vector2Int c : solid) at(c.x - mn.x, c.y - mn.y) = 1;

    const float o = grid->cellOrigin();
    Transform* gridTransform = grid->transform();
    Transform* own = transform();
    // Goes from cell units through the grid's space and the world into this object's space, so the
    // two transforms may differ.
    auto corner = [&](float cx, float cy) {
        Vector3 world = gridTransform->TransformPoint(grid->CellToLocalInterpolated({cx + o, cy + o, 0.0f}));
        return Vector2(own->InverseTransformPoint(world));
    };
    // Greedy rectangles: the longest run along x, then as many rows as match.
    for (long long y = 0; y < h; ++y) {
        for (long long x = 0; x < w; ++x) {
            if (at(x, y) != 1) continue;
            long long x2 = x;
            while (x2 + 1 < w && at(x2 + 1, y) == 1) ++x2;
            long long y2 = y;
            for (bool grow = true; grow && y2 + 1 < h;) {
                // One cell that is empty or already taken rejects the whole row.
                for (long long i = x; i <= x2 && grow; ++i) grow = at(i, y2 + 1) == 1;
                if (grow) ++y2;
            }
            for (long long j = y; j <= y2; ++j) {
                for (long long i = x; i <= x2; ++i) at(i, j) = 2;
            }
            float x0 = static_cast<float>(x + mn.x), y0 = static_cast<float>(y + mn.y);
            // The far edge lies one past the last cell: columns 5 to 6 span 5 to 7.
            float x1 = static_cast<float>(x2 + mn.x + 1), y1 = static_cast<float>(y2 + mn.y + 1);
            const Vector2 pts[4] = {corner(x0, y0), corner(x1, y0), corner(x1, y1), corner(x0, y1)};
            physics::PhysicsShape s;
            physics::PhysicsShape::Polygon(pts, 4, s);
            out.push_back(s);
        }
    }
}

}  // namespace loom::tilemap
