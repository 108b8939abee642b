/*
 * Drives one Box2D body whose life follows the component's enabled time: OnEnable creates it in
 * the scene's world and takes over the colliders below, and OnDisable destroys it and hands them
 * on. Settings such as mass and drag live in fields as well, so they can be set without a body and
 * reach the next one. Pose setters write the transform first, then the body, then record the pose
 * through SetWritten. Angles are degrees for callers and radians in Box2D.
 */
#include "platform/physics/Rigidbody2D.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/Transform.h"
#include "platform/physics/src/PhysicsInternal.h"

namespace loom::physics {

namespace {
b2BodyType ToB2(RigidbodyType2D t) {
    switch (t) {
        case RigidbodyType2D::Dynamic:
            return b2_dynamicBody;
        case RigidbodyType2D::Kinematic:
            return b2_kinematicBody;
        case RigidbodyType2D::Static:
            return b2_staticBody;
    }
    return b2_dynamicBody;
}
}  // namespace

Rigidbody2D::Rigidbody2D() : state_(std::make_unique<BodyState>()) {}

Rigidbody2D::~Rigidbody2D() {
    if (state_->world) OnDisable();
}

void Rigidbody2D::OnEnable() {
    if (state_->world) return;
    PhysicsWorld* world = PhysicsWorld::ForScene(scene());
    if (!world) return;
    WorldImpl& w = world->impl();
    Pose2D pose = PoseOf(this);
    b2BodyDef def;
    def.type = ToB2(type_);
    def.position = physics::ToB2(pose.position);
    def.angle = pose.angle;
    def.gravityScale = gravityScale_;
    def.linearDamping = drag_;
    def.angularDamping = angularDrag_;
    def.fixedRotation = freezeRotation_;
    def.enabled = simulated_;
    state_->world = world;
    // A target set before the last OnDisable survives in the state, and the world joined now may
    // be another one, so its flag is raised again.
    if (state_->hasMoveTarget) world->impl().anyMoveTarget = true;
    state_->body = w.world.CreateBody(&def);
    state_->SetWritten(pose);
    w.bodies.push_back(this);
    // Colliders below that sat on a static body or on a body further up move
    // to this one.
    for (Collider2D* c : GetComponentsInChildren<Collider2D>()) {
        ColliderState* cs = PhysicsAccess::State(c);
        if (!cs->world || cs->rigidbody == this) continue;
        // Only the closest body above a collider owns it: with bodies on both an agent and its
        // child Feet, a collider on Feet stays with Feet when the agent's body is enabled.
        Rigidbody2D* nearest = c->GetComponentInParent<Rigidbody2D>();
        if (nearest != this) continue;
        PhysicsAccess::Detach(c);
        PhysicsAccess::Attach(c);
    }
    PhysicsAccess::ApplyMass(this);
}

void Rigidbody2D::OnDisable() {
    if (!state_->world) return;
    WorldImpl& w = state_->world->impl();
    std::vector<Collider2D*> moving = state_->colliders;
    // Box2D frees a body's fixtures along with it, so the colliders give theirs up before
    // DestroyBody.
    for (Collider2D* c : moving) PhysicsAccess::DestroyFixtures(c);
    w.world.DestroyBody(state_->body);
    state_->body = nullptr;
    w.bodies.erase(std::remove(w.bodies.begin(), w.bodies.end(), this), w.bodies.end());
    // The colliders that stay enabled go to the next body up, or stand alone.
    for (Collider2D* c : moving) {
        ColliderState* cs = PhysicsAccess::State(c);
        cs->rigidbody = nullptr;
        PhysicsAccess::Detach(c);
        PhysicsAccess::Attach(c);
    }
    state_->colliders.clear();
    state_->world = nullptr;
    // Flushed last, when body, list and world pointer are cleared, so code run by the events does
    // not find a half-removed body.
    w.FlushEvents();
}

void PhysicsAccess::Rejoin(Rigidbody2D* r, Vector2 velocity, float angularVelocity) {
    // OnDisable destroys the body and its speeds with it, which is why the caller passes them in;
    // the angular one is in degrees per second.
    r->OnDisable();
    if (!r->isActiveAndEnabled()) return;
    r->OnEnable();
    r->SetVelocity(velocity);
    r->SetAngularVelocity(angularVelocity);
}

void PhysicsAccess::ApplyMass(Rigidbody2D* r) {
    b2Body* b = r->state_->body;
    if (!b || b->GetType() != b2_dynamicBody) return;
    b->ResetMassData();
    b2MassData md;
    b->GetMassData(&md);
    // Scales the shapes' inertia to the wanted mass: shapes of mass 2 and inertia 0.5 with mass_ 3
    // give ratio 1.5, inertia 0.75 and mass 3. The centre of mass stays where the shapes put it.
    float ratio = md.mass > 0.0f ? r->mass_ / md.mass : 1.0f;
    md.I = md.I * ratio;
    // The disc has radius 0.5, so mass 2 gives 0.25 about its centre. The second term moves that
    // to the body origin, the point SetMassData expects inertia about.
    if (md.I <= 0.0f) {
        // No piece yet: the inertia of a unit disc keeps the body turnable.
        md.I = r->mass_ * 0.5f * 0.25f + r->mass_ * b2Dot(md.center, md.center);
    }
    md.mass = r->mass_;
    b->SetMassData(&md);
}

void Rigidbody2D::SetBodyType(RigidbodyType2D type) {
    if (type_ == type) return;
    type_ = type;
    if (state_->body) {
        state_->body->SetType(ToB2(type));
        // Box2D recomputes mass from the fixtures on a type change, so mass_ has to be put back.
        PhysicsAccess::ApplyMass(this);
    }
}

void Rigidbody2D::SetSimulated(bool simulated) {
    simulated_ = simulated;
    if (state_->body) state_->body->SetEnabled(simulated);
    // Disabling a Box2D body destroys its contacts; the events that raises go out here, not at the
    // next step.
    if (state_->world) state_->world->impl().FlushEvents();
}

Vector2 Rigidbody2D::velocity() const {
    return state_->body ? FromB2(state_->body->GetLinearVelocity()) : Vector2{};
}

void Rigidbody2D::SetVelocity(Vector2 v) {
    // Without a body the value is dropped, unlike mass or drag, which a later OnEnable picks up.
    if (state_->body) state_->body->SetLinearVelocity(physics::ToB2(v));
}

float Rigidbody2D::angularVelocity() const {
    return state_->body ? state_->body->GetAngularVelocity() * Mathf::Rad2Deg : 0.0f;
}

void Rigidbody2D::SetAngularVelocity(float degreesPerSecond) {
    if (state_->body) state_->body->SetAngularVelocity(degreesPerSecond * Mathf::Deg2Rad);
}

void Rigidbody2D::SetMass(float mass) {
    // Written as a negation so that NaN is refused too; the old mass stays.
    if (!(mass > 0.0f)) {
        Log::Error("Rigidbody2D.SetMass: the mass must be above 0, got " + std::to_string(mass), name());
        return;
    }
    mass_ = mass;
    PhysicsAccess::ApplyMass(this);
}

void Rigidbody2D::SetGravityScale(float scale) {
    gravityScale_ = scale;
    if (state_->body) state_->body->SetGravityScale(scale);
}

void Rigidbody2D::SetDrag(float drag) {
    drag_ = drag;
    if (state_->body) state_->body->SetLinearDamping(drag);
}

void Rigidbody2D::SetAngularDrag(float drag) {
    angularDrag_ = drag;
    if (state_->body) state_->body->SetAngularDamping(drag);
}

void Rigidbody2D::SetFreezeRotation(bool freeze) {
    freezeRotation_ = freeze;
    if (state_->body) state_->body->SetFixedRotation(freeze);
}

Vector2 Rigidbody2D::position() const {
    return state_->body ? FromB2(state_->body->GetPosition()) : Vector2(transform()->position());
}

float Rigidbody2D::rotation() const {
    return state_->body ? state_->body->GetAngle() * Mathf::Rad2Deg : transform()->eulerAngles().z;
}

void Rigidbody2D::SetPosition(Vector2 p) {
    Vector3 old = transform()->position();
    transform()->SetPosition({p.x, p.y, old.z});
    if (state_->body) {
        state_->body->SetTransform(physics::ToB2(p), state_->body->GetAngle());
        state_->SetWritten(PoseOf(this));
    }
}

void Rigidbody2D::SetRotation(float degrees) {
    Vector3 e = transform()->eulerAngles();
    transform()->SetEulerAngles({e.x, e.y, degrees});
    if (state_->body) {
        state_->body->SetTransform(state_->body->GetPosition(), degrees * Mathf::Deg2Rad);
        state_->SetWritten(PoseOf(this));
    }
}

void Rigidbody2D::MovePosition(Vector2 p) {
    if (!state_->body || type_ != RigidbodyType2D::Kinematic) {
        SetPosition(p);
        return;
    }
    // A kinematic body only notes the target here and does not move yet; a second call before it
    // is used replaces the first.
    state_->hasMoveTarget = true;
    state_->moveTarget = p;
    if (state_->world) state_->world->impl().anyMoveTarget = true;
}

void Rigidbody2D::AddForce(Vector2 force, ForceMode2D mode) {
    if (!state_->body) return;
    // A force acts over the coming step, so 20 on mass 1 for 1/60 s adds about 0.33 to the speed,
    // while an impulse changes it at once by impulse / mass. The true argument wakes a sleeping
    // body.
    if (mode == ForceMode2D::Force)
        state_->body->ApplyForceToCenter(physics::ToB2(force), true);
    else
        state_->body->ApplyLinearImpulseToCenter(physics::ToB2(force), true);
}

void Rigidbody2D::AddForceAtPosition(Vector2 force, Vector2 worldPoint, ForceMode2D mode) {
    if (!state_->body) return;
    if (mode == ForceMode2D::Force)
        state_->body->ApplyForce(physics::ToB2(force), physics::ToB2(worldPoint), true);
    else
        state_->body->ApplyLinearImpulse(physics::ToB2(force), physics::ToB2(worldPoint), true);
}

void Rigidbody2D::AddTorque(float torque, ForceMode2D mode) {
    if (!state_->body) return;
    if (mode == ForceMode2D::Force)
        state_->body->ApplyTorque(torque, true);
    else
        state_->body->ApplyAngularImpulse(torque, true);
}

bool Rigidbody2D::IsAwake() const {
    return state_->body && state_->body->IsAwake();
}
void Rigidbody2D::WakeUp() {
    if (state_->body) state_->body->SetAwake(true);
}

int Rigidbody2D::GetContacts(const ContactFilter2D& filter, std::span<Collider2D*> results) const {
    int count = 0;
    for (Collider2D* c : state_->colliders) {
        Collider2D* found[64];
        int n = c->GetContacts(filter, std::span<Collider2D*>(found, 64));
        for (int i = 0; i < n && count < static_cast<int>(results.size()); ++i) {
            // A collider touching two of this body's colliders is stored once. The search covers
            // only the count entries already filled, since the rest of results may hold anything.
            if (std::find(results.begin(), results.begin() + count, found[i]) == results.begin() + count) {
                results[count++] = found[i];
            }
        }
    }
    return count;
}

bool Rigidbody2D::IsTouching(const Collider2D* other) const {
    return std::any_of(state_->colliders.begin(), state_->colliders.end(),
                       [&](Collider2D* c) { return c->IsTouching(other); });
}

int Rigidbody2D::attachedColliderCount() const {
    return static_cast<int>(state_->colliders.size());
}
PhysicsWorld* Rigidbody2D::world() const {
    return state_->world;
}

}  // namespace loom::physics
