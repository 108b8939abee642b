/*
 * Converts between cell coordinates, the grid's local space and world space for a rectangular or
 * an isometric layout. The two interpolated conversions hold the layout maths and are each other's
 * inverse while no size is 0; whole-cell conversions, centres and bounds build on them, and the
 * world versions add the object's transform. The divisions rely on the size checks made when the
 * size is set and on waking.
 */
#include "platform/tilemap/Grid.h"

#include <cmath>

#include "platform/engine/Log.h"
#include "platform/engine/Mathf.h"
#include "platform/engine/Transform.h"

namespace loom::tilemap {

void Grid::SetCellSize(Vector3 size) {
    // A z of 0 and negative sizes pass; a rejected size leaves the old one in place.
    if (size.x == 0.0f || size.y == 0.0f || !std::isfinite(size.x) || !std::isfinite(size.y) ||
        !std::isfinite(size.z)) {
        Log::Error("Grid.SetCellSize: x and y must not be 0, got " + size.ToString(), name());
        return;
    }
    cellSize_ = size;
}

void Grid::Awake() {
    if (cellSize_.x == 0.0f || cellSize_.y == 0.0f || !std::isfinite(cellSize_.x) ||
        !std::isfinite(cellSize_.y) || !std::isfinite(cellSize_.z)) {
        Log::Error("Grid.Awake: the cell size " + cellSize_.ToString() + " is unusable; using (1, 0.5, 1)",
                   name());
        cellSize_ = {1.0f, 0.5f, 1.0f};
    }
}

Vector3 Grid::CellToLocalInterpolated(Vector3 c) const {
    const Vector3 s = cellSize_;
    if (layout_ == CellLayout::Isometric) {
        // With size (1, 0.5, 1), cell (2, 1) lands at (0.5, 0.75); the inverse gets u = 0.5, v =
        // 1.5 and so (2, 1) again.
        return {(c.x - c.y) * (s.x * 0.5f), (c.x + c.y) * (s.y * 0.5f), c.z * s.z};
    }
    return {c.x * s.x, c.y * s.y, c.z * s.z};
}

Vector3 Grid::LocalToCellInterpolated(Vector3 p) const {
    const Vector3 s = cellSize_;
    // With a z size of 0 all layers share one plane, so every point maps to layer 0.
    float z = s.z != 0.0f ? p.z / s.z : 0.0f;
    if (layout_ == CellLayout::Isometric) {
        float u = p.x / s.x, v = p.y / s.y;
        return {u + v, v - u, z};
    }
    return {p.x / s.x, p.y / s.y, z};
}

Vector3 Grid::CellToLocal(Vector3Int cell) const {
    return CellToLocalInterpolated(Vector3(cell));
}

Vector3Int Grid::LocalToCell(Vector3 local) const {
    Vector3 c = LocalToCellInterpolated(local);
    int z = Mathf::RoundToInt(c.z);
    if (layout_ == CellLayout::Isometric) {
        // Nearest cell centre; a point exactly between two goes to the even one.
        return {Mathf::RoundToInt(c.x), Mathf::RoundToInt(c.y), z};
    }
    // Flooring, unlike a cast, puts -0.25 in cell -1 rather than 0.
    return {Mathf::FloorToInt(c.x), Mathf::FloorToInt(c.y), z};
}

Vector3 Grid::CellToWorld(Vector3Int cell) const {
    return transform()->TransformPoint(CellToLocal(cell));
}

Vector3Int Grid::WorldToCell(Vector3 world) const {
    return LocalToCell(transform()->InverseTransformPoint(world));
}

Vector3 Grid::GetCellCenterLocal(Vector3Int cell) const {
    float o = cellOrigin() + 0.5f;
    return CellToLocalInterpolated({cell.x + o, cell.y + o, static_cast<float>(cell.z)});
}

Vector3 Grid::GetCellCenterWorld(Vector3Int cell) const {
    return transform()->TransformPoint(GetCellCenterLocal(cell));
}

Bounds Grid::GetBoundsLocal(Vector3Int cell) const {
    float o = cellOrigin();
    float z = static_cast<float>(cell.z);
    // All four corners are needed: an isometric cell is a diamond, whose left and right ends are
    // the two middle corners.
    Bounds b(CellToLocalInterpolated({cell.x + o, cell.y + o, z}), Vector3::zero());
    b.Encapsulate(CellToLocalInterpolated({cell.x + o + 1.0f, cell.y + o, z}));
    b.Encapsulate(CellToLocalInterpolated({cell.x + o, cell.y + o + 1.0f, z}));
    b.Encapsulate(CellToLocalInterpolated({cell.x + o + 1.0f, cell.y + o + 1.0f, z}));
    return b;
}

}  // namespace loom::tilemap
