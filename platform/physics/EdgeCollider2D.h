#pragma once

#include "platform/physics/Collider2D.h"

namespace loom {
template <class T>
class Fields;
}

namespace loom::physics {

// An open line of segments through its points, solid from both sides.
class EdgeCollider2D final : public Collider2D {
public:
    LOOM_COMPONENT(EdgeCollider2D)
    // Fields for templates and clones (see RegisterComponents).
    static void Reflect(loom::Fields<EdgeCollider2D>& f);

    const std::vector<Vector2>& points() const { return points_; }
    void SetPoints(std::vector<Vector2> points);

protected:
    void CollectShapes(std::vector<PhysicsShape>& out) const override;

private:
    std::vector<Vector2> points_{{-0.5f, 0.0f}, {0.5f, 0.0f}};
};

}  // namespace loom::physics
