#pragma once
// What physics callbacks carry, and the interface through which components
// receive them. A component that derives from CollisionReceiver2D gets the
// callbacks of the colliders on its own scene object and, when that object
// holds the body, of the colliders attached to the body.
//
// Callbacks run on the main thread after the physics step that found the
// change, never inside it, so they may enable, disable, add or destroy
// colliders and bodies. Enter and exit come once per pair of colliders, however
// many pieces the colliders are made of; stay comes once per step in between.
// Disabling or destroying a collider ends its pairs with an exit.

#include <vector>

#include "platform/engine/Vector2.h"

namespace loom::physics {

class Collider2D;
class Rigidbody2D;

struct ContactPoint2D {
    Vector2 point;
    // Points from the other collider towards this one.
    Vector2 normal;
    // Negative while the shapes overlap.
    float separation = 0.0f;
    Collider2D* collider = nullptr;
    Collider2D* otherCollider = nullptr;
};

struct Collision2D {
    Collider2D* collider = nullptr;       // the collider of the receiver
    Collider2D* otherCollider = nullptr;  // the collider it touched
    Rigidbody2D* rigidbody = nullptr;
    Rigidbody2D* otherRigidbody = nullptr;
    Vector2 relativeVelocity;  // of the other body relative to this one
    std::vector<ContactPoint2D> contacts;
};

class CollisionReceiver2D {
public:
    virtual ~CollisionReceiver2D() = default;
    virtual void OnTriggerEnter2D(Collider2D* /*other*/) {}
    virtual void OnTriggerStay2D(Collider2D* /*other*/) {}
    virtual void OnTriggerExit2D(Collider2D* /*other*/) {}
    virtual void OnCollisionEnter2D(const Collision2D& /*collision*/) {}
    virtual void OnCollisionStay2D(const Collision2D& /*collision*/) {}
    virtual void OnCollisionExit2D(const Collision2D& /*collision*/) {}
};

}  // namespace loom::physics
