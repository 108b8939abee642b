/*
 * Copies placement between engine objects and their networked words around each tick, and draws
 * from two stored states. The tick hooks and Teleport go through the virtual Pull and Push, so the
 * rigidbody class changes only what is copied. Render reads just the stored words and places the
 * interpolation target.
 */
#include "platform/net/NetworkTransform.h"

#include "platform/engine/GameObject.h"
#include "platform/engine/Mathf.h"
#include "platform/net/NetworkRunner.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody2D.h"

namespace loom::net {

namespace {

// The words of property `p` inside a behaviour's words.
template <class T>
T ReadAt(const uint32_t* behaviourWords, const PropertyBase& p) {
    // The offset counts from the start of the behaviour's words, so the same property reads from
    // either state; T must be its own value type.
    return StateCodec<T>::Read(behaviourWords + p.offset());
}

}  // namespace

void RunnerSimulatePhysics2D::Attach(Scene* scene) {
    scene_ = scene;
    if (auto* world = physics::PhysicsWorld::ForScene(scene)) world->SetSteppedByOwner(true);
}

physics::PhysicsWorld* RunnerSimulatePhysics2D::world() const {
    return physics::PhysicsWorld::Find(scene_.Get());
}

void RunnerSimulatePhysics2D::Step(float dt) {
    // While this component is disabled the world stands still, since Attach has marked it as
    // stepped by its owner.
    if (!isActiveAndEnabled()) return;
    if (auto* world = this->world()) world->Step(dt);
}

// ---------------------------------------------------------------------------

void NetworkTransform::Pull() {
    Transform* t = transform();
    _network_position = Vector2(t->position());
    _network_rotation = t->eulerAngles().z;
}

void NetworkTransform::Push() {
    Transform* t = transform();
    Vector2 p = _network_position;
    t->SetPosition({p.x, p.y, t->position().z});
    Vector3 e = t->eulerAngles();
    t->SetEulerAngles({e.x, e.y, _network_rotation.Get()});
}

void NetworkTransform::InitializeState() {
    Pull();
}

void NetworkTransform::BeforeTick() {
    // The authority takes in moves made outside ticks (calls, routines);
    // the round trip through the words keeps it on the values peers hold.
    if (HasStateAuthority()) Pull();
    // Without state authority no Pull came first, so this overwrites moves made outside ticks.
    Push();
}

void NetworkTransform::AfterTick() {
    Pull();
}

void NetworkTransform::Teleport(Vector2 position) {
    _network_position = position;
    _network_teleports = _network_teleports + 1;
    // Must happen at once: inside a tick, the Pull in AfterTick would otherwise put the old
    // placement back into the words.
    Push();
}

void NetworkTransform::Render() {
    const uint32_t* from = nullptr;
    const uint32_t* to = nullptr;
    float alpha = 1.0f;
    if (!TryGetInterpolationWords(from, to, alpha)) return;
    Vector2 a = ReadAt<Vector2>(from, _network_position), b = ReadAt<Vector2>(to, _network_position);
    float ra = ReadAt<float>(from, _network_rotation), rb = ReadAt<float>(to, _network_rotation);
    bool jump = ReadAt<int32_t>(from, _network_teleports) != ReadAt<int32_t>(to, _network_teleports);
    if (!interpolate_ || jump) alpha = 1.0f;
    // Set before the target check, so renderPosition() also follows along without a target.
    renderPosition_ = Vector2::LerpUnclamped(a, b, alpha);
    Transform* target = target_.Get();
    if (!target) return;
    target->SetPosition({renderPosition_.x, renderPosition_.y, target->position().z});
    Vector3 e = target->eulerAngles();
    // Turns the short way round: from 350 to 10 at alpha 0.5 the delta is 20, giving 360, where a
    // plain blend would give 180.
    target->SetEulerAngles({e.x, e.y, ra + Mathf::DeltaAngle(ra, rb) * alpha});
}

// ---------------------------------------------------------------------------

physics::Rigidbody2D* NetworkRigidbody2D::body() const {
    return gameObject()->GetComponent<physics::Rigidbody2D>();
}

void NetworkRigidbody2D::Pull() {
    physics::Rigidbody2D* b = body();
    // Without a body the transform is used and the velocity words keep their values.
    if (!b) return NetworkTransform::Pull();
    _network_position = b->position();
    _network_rotation = b->rotation();
    _network_velocity = b->velocity();
    _network_angularVelocity = b->angularVelocity();
}

void NetworkRigidbody2D::Push() {
    physics::Rigidbody2D* b = body();
    if (!b) return NetworkTransform::Push();
    b->SetPosition(_network_position);
    b->SetRotation(_network_rotation);
    b->SetVelocity(_network_velocity);
    b->SetAngularVelocity(_network_angularVelocity);
}

}  // namespace loom::net
