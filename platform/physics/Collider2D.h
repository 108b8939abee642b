#pragma once
// The base of every 2D collider. A collider joins the physics world of its
// scene while it is enabled on an active object: on the nearest body
// (Rigidbody2D) of its own object or of a parent, or else as a static
// collider at its own place. Its pieces (CollectShapes) take the collider's
// offset, the scale of its object and its pose relative to the body; a change
// of pose, scale, layer or shape is picked up before the next physics step.

#include <memory>
#include <span>
#include <vector>

#include "platform/engine/Bounds.h"
#include "platform/engine/Component.h"
#include "platform/physics/Collision2D.h"
#include "platform/physics/ContactFilter2D.h"
#include "platform/physics/PhysicsShape.h"

namespace loom {
template <class T>
class Fields;
}

namespace loom::physics {

class PhysicsWorld;
class Rigidbody2D;
struct ColliderState;

class Collider2D : public Component {
public:
    // Fields for templates and clones (see RegisterComponents).
    static void Reflect(loom::Fields<Collider2D>& f);
    Collider2D();
    ~Collider2D() override;

    bool isTrigger() const { return isTrigger_; }
    void SetIsTrigger(bool trigger);
    Vector2 offset() const { return offset_; }
    void SetOffset(Vector2 offset);
    // Sliding friction and bounce of solid contacts (the larger bounce and the
    // geometric mean of the frictions of the two colliders apply).
    float friction() const { return friction_; }
    void SetFriction(float friction);
    float bounciness() const { return bounciness_; }
    void SetBounciness(float bounciness);

    // Null while the collider is not in a world or is a static collider.
    Rigidbody2D* attachedRigidbody() const;
    // The world the collider is in; null while it is disabled.
    PhysicsWorld* world() const;
    // World-space box around every piece; empty while not in a world.
    Bounds bounds() const;
    // The number of pieces in the world (0 while disabled).
    int shapeCount() const;

    // The colliders touching this one that pass the filter, each once, into
    // `results`; returns how many were stored.
    int GetContacts(const ContactFilter2D& filter, std::span<Collider2D*> results) const;
    // The contact points with touching colliders that pass the filter.
    int GetContacts(const ContactFilter2D& filter, std::vector<ContactPoint2D>& points) const;
    bool IsTouching(const Collider2D* other) const;
    bool IsTouchingLayers(LayerMask mask = LayerMask::All()) const;
    bool OverlapPoint(Vector2 worldPoint) const;

    // Subclasses call this when their shape changed; the pieces are rebuilt
    // before the next step (or at once with `now`).
    void RebuildShapes(bool now = false);

protected:
    // The pieces in collider space, without the offset.
    virtual void CollectShapes(std::vector<PhysicsShape>& out) const = 0;

    void OnEnable() override;
    void OnDisable() override;

private:
    friend class PhysicsWorld;
    friend class Rigidbody2D;
    friend struct PhysicsAccess;

    bool isTrigger_ = false;
    Vector2 offset_;
    float friction_ = 0.4f;
    float bounciness_ = 0.0f;
    std::unique_ptr<ColliderState> state_;
};

}  // namespace loom::physics
