/*
 * Places visuals straight from the current game time instead of adding up movement, so a long or
 * skipped frame causes no drift. Both orbit components feed the same ellipse formula, one with a
 * fixed radius and one with a radius that tweens change between frames, while the hover adds a
 * sine to a local offset.
 */
#include "combat/projectiles/OrbitAndHover.h"

#include <cmath>

#include "platform/engine/Mathf.h"
#include "platform/engine/Time.h"
#include "platform/engine/Transform.h"

namespace Quillmoor::Core::Projectiles {

loom::Vector3 OrbitPosition(loom::Vector3 centre, float radius, float speed, float angularOffsetDegrees,
                            loom::Vector2 scale, float time) {
    // Speed is already in radians, so only the offset is converted. Radius 2, scale (1, 0.5),
    // offset 90 and time 0 give an angle of pi/2 and a point 1 above the centre.
    const float angle = time * speed + angularOffsetDegrees * loom::Mathf::Deg2Rad;
    return centre +
           loom::Vector3(scale.x * radius * std::cos(angle), scale.y * radius * std::sin(angle), 0.0f);
}

void OrbitAroundCenter::Update() {
    if (!Target) return;
    _orbitPosition = OrbitPosition(Target->position(), OrbitRadius, OrbitSpeed, AnglarOffset, OrbitScale,
                                   loom::Time::time());
    transform()->SetPosition(_orbitPosition);
}

void OrbitAroundCenterTween::KillTweens() {
    _tween1.Kill();
    _tween2.Kill();
}

void OrbitAroundCenterTween::OnEnable() {
    // An earlier run may still be going; two live tweens would both write _orbitRadius.
    KillTweens();
    _orbitRadius = OrbitRadius.x;
    auto radius = [this] { return _orbitRadius; };
    auto setRadius = [this](float value) { _orbitRadius = value; };
    _tween1 = loom::tween::To(radius, setRadius, OrbitRadius.y, TweenTime)
                  .SetEase(loom::tween::Ease::Linear)
                  .SetTarget(loom::tween::Target::Of(this))
                  .OnComplete([this, radius, setRadius] {
                      // The way back starts only from this delayed call, so killing _tween2 during
                      // the wait also cancels the return.
                      _tween2 = loom::tween::DelayedCall(TweenIntervalTime, [this, radius, setRadius] {
                          _tween1 = loom::tween::To(radius, setRadius, OrbitRadius.x, TweenTime)
                                        .SetEase(loom::tween::Ease::Linear)
                                        .SetTarget(loom::tween::Target::Of(this));
                      });
                      _tween2.SetTarget(loom::tween::Target::Of(this));
                  });
}

void OrbitAroundCenterTween::Update() {
    if (!Target) return;
    _orbitPosition = OrbitPosition(Target->position(), _orbitRadius, OrbitSpeed, AnglarOffset, OrbitScale,
                                   loom::Time::time());
    transform()->SetPosition(_orbitPosition);
}

void OrbitAroundCenterTween::OnDestroy() {
    // The tween callbacks capture this, so none may run after the component is gone.
    KillTweens();
}

void HoverEffect::Update() {
    transform()->SetLocalPosition(
        Offset + loom::Vector3(0.0f, Magnitude * std::sin(loom::Time::time() * Speed), 0.0f));
}

}  // namespace Quillmoor::Core::Projectiles
