#pragma once
// Networked placement of objects, and the physics step of a runner's ticks.
//
// NetworkTransform keeps an object's 2D position and rotation in its words;
// NetworkRigidbody2D also its body's velocities. Every tick starts by pushing
// the words out to the transform (or body) and ends, after the physics step,
// by pulling them back, so a rollback that resets the words resets the
// physics too, and peers start every tick from identical values.
//
// What is drawn: an interpolation target (a child that carries the visuals)
// is placed between the two states the runner draws between (see
// NetworkBehaviour::TryGetInterpolationWords); with interpolation off, or
// across a teleport, it sits at the newer state.

#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"
#include "platform/engine/Transform.h"
#include "platform/engine/Vector2.h"
#include "platform/net/NetworkBehaviour.h"
#include "platform/net/Networked.h"

namespace loom::physics {
class PhysicsWorld;
class Rigidbody2D;
}  // namespace loom::physics

namespace loom::net {

// On the runner's object: the runner then steps the physics world of its
// scene once in every tick, resimulated ticks included, and the engine's own
// fixed step leaves that world alone.
class RunnerSimulatePhysics2D : public Component {
public:
    LOOM_COMPONENT(RunnerSimulatePhysics2D)
    // The world of the runner's scene; null once that scene is gone.
    physics::PhysicsWorld* world() const;

private:
    friend class NetworkRunner;
    void Attach(Scene* scene);
    void Step(float dt);
    // By scene, not by world: a switch that replaces the runner's scene
    // takes its world with it before the runner moves on.
    Handle<Scene> scene_;
};

class NetworkTransform : public NetworkBehaviour {
public:
    LOOM_COMPONENT(NetworkTransform)

    Networked<Vector2> _network_position{this, "_network_position"};
    Networked<float> _network_rotation{this, "_network_rotation"};
    // Counts teleports: drawing never blends across a change of it.
    Networked<int32_t> _network_teleports{this, "_network_teleports"};

    Transform* interpolationTarget() const { return target_.Get(); }
    void SetInterpolationTarget(Transform* target) { target_ = target; }
    bool interpolationEnabled() const { return interpolate_; }
    void SetInterpolationEnabled(bool enabled) { interpolate_ = enabled; }
    // Moves without being drawn in between, on every peer.
    void Teleport(Vector2 position);
    // The position drawn this frame.
    Vector2 renderPosition() const { return renderPosition_; }

protected:
    void InitializeState() override;
    void BeforeTick() override;
    void AfterTick() override;
    void Render() override;
    // The engine object's placement, read and written.
    virtual void Pull();
    virtual void Push();

    Handle<Transform> target_;
    bool interpolate_ = true;
    Vector2 renderPosition_;
};

class NetworkRigidbody2D : public NetworkTransform {
public:
    LOOM_COMPONENT(NetworkRigidbody2D)

    Networked<Vector2> _network_velocity{this, "_network_velocity"};
    Networked<float> _network_angularVelocity{this, "_network_angularVelocity"};

    physics::Rigidbody2D* body() const;

protected:
    void Pull() override;
    void Push() override;
};

}  // namespace loom::net
