#pragma once
// A 2D body. It joins the physics world of its scene while it is enabled on an
// active object; the colliders of its object and of its children (down to the
// next body) are its pieces. After each step the world writes the body's
// position and, when it turned, its rotation about z to the transform; a
// transform moved by game code teleports the body before the next step.

#include <memory>
#include <span>

#include "platform/engine/Component.h"
#include "platform/engine/Vector2.h"
#include "platform/physics/ContactFilter2D.h"

namespace loom {
template <class T>
class Fields;
}

namespace loom::physics {

class Collider2D;
class PhysicsWorld;
struct BodyState;

enum class RigidbodyType2D { Dynamic = 0, Kinematic = 1, Static = 2 };
enum class ForceMode2D { Force = 0, Impulse = 1 };

class Rigidbody2D final : public Component {
public:
    LOOM_COMPONENT(Rigidbody2D)
    // Fields for templates and clones (see RegisterComponents).
    static void Reflect(loom::Fields<Rigidbody2D>& f);
    Rigidbody2D();
    ~Rigidbody2D() override;

    RigidbodyType2D bodyType() const { return type_; }
    void SetBodyType(RigidbodyType2D type);
    bool isKinematic() const { return type_ == RigidbodyType2D::Kinematic; }
    void SetIsKinematic(bool kinematic) {
        SetBodyType(kinematic ? RigidbodyType2D::Kinematic : RigidbodyType2D::Dynamic);
    }
    // A body that is not simulated takes no part in steps, contacts or queries.
    bool simulated() const { return simulated_; }
    void SetSimulated(bool simulated);

    Vector2 velocity() const;
    void SetVelocity(Vector2 velocity);
    // Degrees per second, counter-clockwise.
    float angularVelocity() const;
    void SetAngularVelocity(float degreesPerSecond);
    // Kilograms; the colliders' shapes only place the centre of mass.
    float mass() const { return mass_; }
    void SetMass(float mass);
    float gravityScale() const { return gravityScale_; }
    void SetGravityScale(float scale);
    // Linear and angular damping per second.
    float drag() const { return drag_; }
    void SetDrag(float drag);
    float angularDrag() const { return angularDrag_; }
    void SetAngularDrag(float drag);
    bool freezeRotation() const { return freezeRotation_; }
    void SetFreezeRotation(bool freeze);

    // The body's position and rotation (degrees) in the world.
    Vector2 position() const;
    float rotation() const;
    // Teleports the body (and its transform) at once.
    void SetPosition(Vector2 position);
    void SetRotation(float degrees);
    // Moves a kinematic body to `position` over the next step, so that it
    // pushes what lies in its way; a dynamic body is teleported.
    void MovePosition(Vector2 position);

    // A force acts over the next step only (continuous force); an impulse
    // changes the velocity at once.
    void AddForce(Vector2 force, ForceMode2D mode = ForceMode2D::Force);
    void AddForceAtPosition(Vector2 force, Vector2 worldPoint, ForceMode2D mode = ForceMode2D::Force);
    void AddTorque(float torque, ForceMode2D mode = ForceMode2D::Force);
    bool IsAwake() const;
    void WakeUp();

    // The colliders touching any collider of this body that pass the filter,
    // each once; returns how many were stored.
    int GetContacts(const ContactFilter2D& filter, std::span<Collider2D*> results) const;
    bool IsTouching(const Collider2D* other) const;
    int attachedColliderCount() const;
    // Null while disabled.
    PhysicsWorld* world() const;

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    friend class PhysicsWorld;
    friend class Collider2D;
    friend struct PhysicsAccess;

    RigidbodyType2D type_ = RigidbodyType2D::Dynamic;
    bool simulated_ = true;
    float mass_ = 1.0f;
    float gravityScale_ = 1.0f;
    float drag_ = 0.0f;
    float angularDrag_ = 0.05f;
    bool freezeRotation_ = false;
    std::unique_ptr<BodyState> state_;
};

}  // namespace loom::physics
