#pragma once
// Which colliders a query or a contact list keeps. A field is only applied
// when its use flag is set; a default filter keeps every solid collider and
// drops triggers.
//
//   layer mask    the collider's scene object layer
//   depth         the z of the collider's world position, in [min, max]
//                 (outside that range with useOutsideDepth)
//   normal angle  the angle of the contact normal in degrees, counter-clockwise
//                 from +x, in [min, max] (outside with useOutsideNormalAngle);
//                 only contacts and ray casts have a normal, overlap queries
//                 ignore it

#include "platform/engine/Mathf.h"
#include "platform/physics/LayerMask.h"

namespace loom::physics {

struct ContactFilter2D {
    bool useTriggers = false;
    bool useLayerMask = false;
    bool useDepth = false;
    bool useOutsideDepth = false;
    bool useNormalAngle = false;
    bool useOutsideNormalAngle = false;
    LayerMask layerMask = LayerMask::All();
    float minDepth = -Mathf::Infinity;
    float maxDepth = Mathf::Infinity;
    float minNormalAngle = 0.0f;
    float maxNormalAngle = 359.9999f;

    // Keeps everything, triggers included.
    static ContactFilter2D NoFilter() {
        ContactFilter2D f;
        f.useTriggers = true;
        return f;
    }
    ContactFilter2D& SetLayerMask(LayerMask mask) {
        layerMask = mask;
        useLayerMask = true;
        return *this;
    }
    ContactFilter2D& SetDepth(float min, float max) {
        minDepth = min;
        maxDepth = max;
        useDepth = true;
        return *this;
    }
    ContactFilter2D& SetNormalAngle(float min, float max) {
        minNormalAngle = min;
        maxNormalAngle = max;
        useNormalAngle = true;
        return *this;
    }

    bool IsFilteringTrigger(bool isTrigger) const { return !useTriggers && isTrigger; }
    bool IsFilteringLayerMask(int layer) const { return useLayerMask && !layerMask.Contains(layer); }
    bool IsFilteringDepth(float depth) const;
    // `angleDeg` in any range; it is brought into [0, 360) first.
    bool IsFilteringNormalAngle(float angleDeg) const;
};

}  // namespace loom::physics
