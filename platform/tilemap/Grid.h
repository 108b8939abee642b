#pragma once
// The cell layout that tilemaps under it share, and the conversions between
// cells and world positions (through the grid's transform).
//
//   Rectangle  cell (i, j, z) is the square from (i·sx, j·sy) to
//              ((i + 1)·sx, (j + 1)·sy); CellToWorld gives its lower left
//              corner, WorldToCell rounds down.
//   Isometric  diamond cells: (i, j, z) → ((i − j)·sx/2, (i + j)·sy/2), the
//              centre of the diamond; with the default size (1, 0.5) that is
//              ((i − j)·0.5, (i + j)·0.25), 2:1 tiles. Another height gives a
//              dimetric layout. WorldToCell goes back with i = X/sx + Y/sy and
//              j = Y/sy − X/sx in single precision, rounded to the nearest
//              integer with halves to even.
//
// In both layouts the world z of a cell is z·sz, and the map puts the tiles of
// layer k at z = 2k.

#include "platform/engine/Bounds.h"
#include "platform/engine/Component.h"
#include "platform/engine/Vector3.h"
#include "platform/engine/VectorInt.h"

namespace loom {
template <class T>
class Fields;
}

namespace loom::tilemap {

enum class CellLayout { Rectangle = 0, Isometric = 1 };

class Grid final : public Component {
public:
    LOOM_COMPONENT(Grid)
    // Fields for templates and clones (see RegisterComponents).
    static void Reflect(loom::Fields<Grid>& f);

    CellLayout cellLayout() const { return layout_; }
    void SetCellLayout(CellLayout layout) { layout_ = layout; }
    Vector3 cellSize() const { return cellSize_; }
    // A zero x or y, or a size that is not finite, is refused with an error line.
    void SetCellSize(Vector3 size);

    Vector3 CellToWorld(Vector3Int cell) const;
    Vector3Int WorldToCell(Vector3 world) const;
    Vector3 CellToLocal(Vector3Int cell) const;
    Vector3Int LocalToCell(Vector3 local) const;
    // Fractional cell coordinates to grid space and back (no rounding).
    Vector3 CellToLocalInterpolated(Vector3 cell) const;
    Vector3 LocalToCellInterpolated(Vector3 local) const;
    Vector3 GetCellCenterLocal(Vector3Int cell) const;
    Vector3 GetCellCenterWorld(Vector3Int cell) const;
    // Where a cell starts in fractional cell coordinates: a cell (i, j) spans
    // [i + o, i + o + 1] × [j + o, j + o + 1] with o = cellOrigin().
    float cellOrigin() const { return layout_ == CellLayout::Isometric ? -0.5f : 0.0f; }
    // The world box around one cell.
    Bounds GetBoundsLocal(Vector3Int cell) const;

protected:
    // A cell size from a document is checked like SetCellSize's.
    void Awake() override;

private:
    CellLayout layout_ = CellLayout::Isometric;
    Vector3 cellSize_ = {1.0f, 0.5f, 1.0f};
};

}  // namespace loom::tilemap
