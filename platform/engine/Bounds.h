/*
 * Two axis-aligned boxes that store different things. Bounds keeps a centre and half sizes in
 * floats, and BoundsInt keeps the lowest corner and the full size in whole cells. Their corners
 * are computed on request, so changing a field moves them at once.
 */
#pragma once

#include "platform/engine/VectorInt.h"

namespace loom {

// An axis-aligned box from its centre and extents.
struct Bounds {
    Vector3 center;
    Vector3 extents;

    Bounds() = default;
    Bounds(Vector3 center_, Vector3 size) : center(center_), extents(size * 0.5f) {}

    Vector3 size() const { return extents * 2.0f; }
    Vector3 min() const { return center - extents; }
    Vector3 max() const { return center + extents; }
    // The centre is built from the new extents, so the order matters. From 2 to 6 on an axis gives
    // extents 2 and centre 4. Swapped corners give negative extents.
    void SetMinMax(Vector3 mn, Vector3 mx) {
        extents = (mx - mn) * 0.5f;
        center = mn + extents;
    }
    void Encapsulate(Vector3 p);
    void Encapsulate(const Bounds& b);
    // The amount is added to the full size: Expand(2) moves each face out by 1.
    void Expand(float amount) { extents += Vector3{amount, amount, amount} * 0.5f; }
    bool Contains(Vector3 p) const;
    bool Intersects(const Bounds& o) const;
};

// A box of integer cells from its minimum corner and size; the cells run from
// min (inclusive) to min + size (exclusive).
struct BoundsInt {
    Vector3Int position;
    Vector3Int size;

    BoundsInt() = default;
    BoundsInt(Vector3Int position_, Vector3Int size_) : position(position_), size(size_) {}
    BoundsInt(int x, int y, int z, int sx, int sy, int sz) : position(x, y, z), size(sx, sy, sz) {}

    int xMin() const { return position.x; }
    int yMin() const { return position.y; }
    int zMin() const { return position.z; }
    int xMax() const { return position.x + size.x; }
    int yMax() const { return position.y + size.y; }
    int zMax() const { return position.z + size.z; }
    Vector3Int min() const { return position; }
    Vector3Int max() const { return position + size; }
    // Position 0 and size 3 hold cells 0, 1 and 2. A zero or negative size holds none.
    bool Contains(Vector3Int p) const {
        return p.x >= xMin() && p.y >= yMin() && p.z >= zMin() && p.x < xMax() && p.y < yMax() &&
               p.z < zMax();
    }
    // The cast comes first so that the product is not computed in int: 2000 cells a side make
    // 8,000,000,000.
    long long Volume() const { return static_cast<long long>(size.x) * size.y * size.z; }
    bool operator==(const BoundsInt&) const = default;
};

}  // namespace loom
