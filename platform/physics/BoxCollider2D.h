#pragma once

#include "platform/physics/Collider2D.h"

namespace loom {
template <class T>
class Fields;
}

namespace loom::physics {

// An axis-aligned box in collider space, optionally with rounded corners.
class BoxCollider2D final : public Collider2D {
public:
    LOOM_COMPONENT(BoxCollider2D)
    // Fields for templates and clones (see RegisterComponents).
    static void Reflect(loom::Fields<BoxCollider2D>& f);

    Vector2 size() const { return size_; }
    void SetSize(Vector2 size);
    // Corner rounding; the box keeps its outer size.
    float edgeRadius() const { return edgeRadius_; }
    void SetEdgeRadius(float radius);

protected:
    void CollectShapes(std::vector<PhysicsShape>& out) const override;

private:
    Vector2 size_ = Vector2::one();
    float edgeRadius_ = 0.0f;
};

}  // namespace loom::physics
