#pragma once
// Presentation movers for projectile visuals, closed formulas of the game
// time evaluated each rendered frame; they touch no networked state.

#include "platform/engine/Component.h"
#include "platform/engine/Vector2.h"
#include "platform/engine/Vector3.h"
#include "platform/tween/Tween.h"

namespace loom {
class Transform;
}

namespace Quillmoor::Core::Projectiles {

// The point on the ellipse around `centre` at game time `time`.
loom::Vector3 OrbitPosition(loom::Vector3 centre, float radius, float speed, float angularOffsetDegrees,
                            loom::Vector2 scale, float time);

// Circles the object around its target on an ellipse.
class OrbitAroundCenter : public loom::Component {
public:
    LOOM_COMPONENT(OrbitAroundCenter)

    loom::Transform* Target = nullptr;
    float OrbitRadius = 1.0f;
    // Radians a second.
    float OrbitSpeed = 2.0f;
    // The start angle, in degrees.
    float AnglarOffset = 0.0f;
    loom::Vector2 OrbitScale{1.0f, 0.5f};

    loom::Vector3 OrbitPositionNow() const { return _orbitPosition; }

protected:
    void Update() override;

private:
    loom::Vector3 _orbitPosition;
};

// The same orbit, whose radius grows to its second value and back once each
// time the component is enabled.
class OrbitAroundCenterTween : public loom::Component {
public:
    LOOM_COMPONENT(OrbitAroundCenterTween)

    loom::Transform* Target = nullptr;
    float TweenTime = 1.0f;
    // Real seconds at the far radius before it returns.
    float TweenIntervalTime = 1.0f;
    // x: the resting radius; y: the radius it tweens to.
    loom::Vector2 OrbitRadius{1.0f, 1.0f};
    float OrbitSpeed = 2.0f;
    float AnglarOffset = 0.0f;
    loom::Vector2 OrbitScale{1.0f, 0.5f};

    float CurrentRadius() const { return _orbitRadius; }

protected:
    void OnEnable() override;
    void Update() override;
    void OnDestroy() override;

private:
    void KillTweens();

    loom::Vector3 _orbitPosition;
    float _orbitRadius = 1.0f;
    loom::tween::Tween _tween1;
    loom::tween::Tween _tween2;
};

// Bobs the object up and down around a local offset.
class HoverEffect : public loom::Component {
public:
    LOOM_COMPONENT(HoverEffect)

    loom::Vector3 Offset;
    float Magnitude = 1.0f;
    float Speed = 1.0f;

protected:
    void Update() override;
};

}  // namespace Quillmoor::Core::Projectiles
