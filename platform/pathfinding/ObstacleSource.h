#pragma once
// What a grid graph asks of the physics world when it scans: is any collider
// of these layers overlapping this shape? The physics layer answers through an
// adapter; tests use a fake.

#include <cstdint>

#include "platform/engine/Vector2.h"

namespace loom::pathfinding {

// Bit i stands for physics layer i.
using LayerMask = uint32_t;

class IObstacleSource {
public:
    virtual ~IObstacleSource() = default;
    // Positions and sizes in world units on the 2D physics plane.
    virtual bool OverlapCircle(Vector2 center, float radius, LayerMask layers) const = 0;
    virtual bool OverlapBox(Vector2 center, Vector2 size, float angleDegrees, LayerMask layers) const = 0;
};

}  // namespace loom::pathfinding
