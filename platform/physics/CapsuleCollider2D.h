#pragma once

#include "platform/physics/Collider2D.h"

namespace loom {
template <class T>
class Fields;
}

namespace loom::physics {

enum class CapsuleDirection2D { Vertical = 0, Horizontal = 1 };

// A capsule of outer `size`: two half-discs joined by a box along the
// direction. The physics engine has no capsule, so it is made of three pieces;
// a size no longer than it is wide along the direction gives one disc.
class CapsuleCollider2D final : public Collider2D {
public:
    LOOM_COMPONENT(CapsuleCollider2D)
    // Fields for templates and clones (see RegisterComponents).
    static void Reflect(loom::Fields<CapsuleCollider2D>& f);

    Vector2 size() const { return size_; }
    void SetSize(Vector2 size);
    CapsuleDirection2D direction() const { return direction_; }
    void SetDirection(CapsuleDirection2D direction);

protected:
    void CollectShapes(std::vector<PhysicsShape>& out) const override;

private:
    Vector2 size_ = {0.5f, 1.0f};
    CapsuleDirection2D direction_ = CapsuleDirection2D::Vertical;
};

}  // namespace loom::physics
