/*
 * Adds a circular shape to the 2D collider base, held as a single radius and handed over through
 * CollectShapes.
 */
#pragma once

#include "platform/physics/Collider2D.h"

namespace loom {
template <class T>
class Fields;
}

namespace loom::physics {

class CircleCollider2D final : public Collider2D {
public:
    LOOM_COMPONENT(CircleCollider2D)
    // Fields for templates and clones (see RegisterComponents).
    static void Reflect(loom::Fields<CircleCollider2D>& f);

    float radius() const { return radius_; }
    void SetRadius(float radius);

protected:
    void CollectShapes(std::vector<PhysicsShape>& out) const override;

private:
    // In collider space, before the object's scale: 0.5 makes a circle 1 unit across.
    float radius_ = 0.5f;
};

}  // namespace loom::physics
