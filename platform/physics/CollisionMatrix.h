#pragma once
// Which layers collide with which: a project setting shared by every physics
// world of the process. Every pair collides until told otherwise. Triggers
// follow the matrix too.

#include "platform/physics/LayerMask.h"

namespace loom::physics {

class CollisionMatrix {
public:
    static void IgnoreLayerCollision(int layerA, int layerB, bool ignore = true);
    static bool GetIgnoreLayerCollision(int layerA, int layerB);
    // The layers that `layer` collides with.
    static LayerMask GetLayerCollisionMask(int layer);
    static void SetLayerCollisionMask(int layer, LayerMask mask);
    // Every pair collides again (tests).
    static void Reset();
    // Bumped on every change, so worlds know to filter their contacts again.
    static uint64_t revision();
};

}  // namespace loom::physics
