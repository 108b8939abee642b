#pragma once
// A zone: a rectangle of ground tiles of the main area that later build steps
// use as a place (start, end, dead ends, centre, links). A zone covers the
// tiles from Origin to TopRight inclusive: Width and Depth are extents minus
// one. Zones are compared by identity, so paths hold shared records.

#include <cstdint>
#include <memory>

#include "platform/engine/VectorInt.h"

namespace Quillmoor::Maps {

class Zone {
public:
    Zone() = default;
    // Origin (bottom-left x, bottom-left y, 2).
    Zone(loom::Vector2Int bottomLeft, loom::Vector2Int topRight) : Zone(bottomLeft, topRight, 2) {}
    // Origin (bottom-left x, bottom-left y, height).
    Zone(loom::Vector2Int bottomLeft, loom::Vector2Int topRight, int32_t height)
        : Origin(bottomLeft.x, bottomLeft.y, height),
          Width(topRight.x - bottomLeft.x),
          Depth(topRight.y - bottomLeft.y) {}

    loom::Vector3Int Origin;
    int32_t Width = 0;
    int32_t Depth = 0;
    int32_t Height = 0;
    bool IsOccupied = false;

    loom::Vector3Int BottomLeft() const { return Origin; }
    loom::Vector3Int TopRight() const { return {Origin.x + Width, Origin.y + Depth, Origin.z}; }
    loom::Vector3Int Center() const { return {Origin.x + Width / 2, Origin.y + Depth / 2, Origin.z}; }
};

using ZoneRef = std::shared_ptr<Zone>;

// Squared distances between zone centres, exact in integers: they order zones
// as the Euclidean distances do.
inline int64_t CenterDistanceSquared3(const Zone& a, const Zone& b) {
    const loom::Vector3Int p = a.Center(), q = b.Center();
    const int64_t dx = p.x - q.x, dy = p.y - q.y, dz = p.z - q.z;
    return dx * dx + dy * dy + dz * dz;
}
inline int64_t CenterDistanceSquared2(const Zone& a, const Zone& b) {
    const loom::Vector3Int p = a.Center(), q = b.Center();
    const int64_t dx = p.x - q.x, dy = p.y - q.y;
    return dx * dx + dy * dy;
}

}  // namespace Quillmoor::Maps
