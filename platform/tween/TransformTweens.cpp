/*
 * Builds tweens whose getter and setter read and write one property of a transform. Most go
 * through To or Curve and then get the transform as target; rotations fill in a Tweener by hand,
 * because they also choose how the end angles are interpreted. The closures hold a bare pointer,
 * so each tween relies on its target to end it when the object goes away.
 */
#include "platform/tween/TransformTweens.h"

#include <cmath>

namespace loom::tween {
namespace {

Tween Targeted(Tween t, Transform* transform) {
    return t.SetTarget(Target::Of(transform));
}

// One axis of the local position (0 x, 1 y).
Tween MoveAxis(Transform* t, int axis, float to, float duration) {
    return Targeted(To([t, axis] { return t->localPosition()[axis]; },
                       [t, axis](float v) {
                           // Reads the whole position again on every step and replaces one
                           // component, so an x tween and a y tween can run on the same transform
                           // without undoing each other.
                           auto p = t->localPosition();
                           p[axis] = v;
                           t->SetLocalPosition(p);
                       },
                       to, duration),
                    t);
}

Tween Rotate(Transform* t, Vector3 toEuler, float duration, RotateMode mode, bool local) {
    auto core = std::make_shared<Tweener<Vector3>>();
    core->getter = [t, local] { return local ? t->localEulerAngles() : t->eulerAngles(); };
    core->setter = [t, local](Vector3 e) {
        if (local)
            t->SetLocalEulerAngles(e);
        else
            t->SetEulerAngles(e);
    };
    core->endValue = toEuler;
    core->duration = duration;
    // The end value counts from the start angles here. FastBeyond360 sets neither option, so its
    // angles are used as given, full turns included.
    if (mode == RotateMode::LocalAxisAdd) core->relative = true;
    if (mode == RotateMode::Fast) {
        core->adjustEnd = [](Vector3 s, Vector3 e) {
            // Moves the end to the equivalent angle nearest the start, axis by axis. From 350 to
            // 10 the difference is 20, so the tween runs from 350 to 370 instead of turning back
            // through 340 degrees.
            return Vector3{s.x + Mathf::DeltaAngle(s.x, e.x), s.y + Mathf::DeltaAngle(s.y, e.y),
                           s.z + Mathf::DeltaAngle(s.z, e.z)};
        };
    }
    core->target = Target::Of(t);
    return detail::Register(core);
}

}  // namespace

Tween DoMove(Transform* t, Vector3 to, float duration, bool snapping) {
    return Targeted(To<Vector3>([t] { return t->position(); }, [t](Vector3 v) { t->SetPosition(v); }, to,
                                duration),
                    t)
        .SetSnapping(snapping);
}

Tween DoLocalMove(Transform* t, Vector3 to, float duration, bool snapping) {
    return Targeted(To<Vector3>([t] { return t->localPosition(); },
                                [t](Vector3 v) { t->SetLocalPosition(v); }, to, duration),
                    t)
        .SetSnapping(snapping);
}

Tween DoLocalMoveX(Transform* t, float to, float duration) {
    return MoveAxis(t, 0, to, duration);
}

Tween DoLocalMoveY(Transform* t, float to, float duration) {
    return MoveAxis(t, 1, to, duration);
}

Tween DoScale(Transform* t, Vector3 to, float duration) {
    return Targeted(
        To<Vector3>([t] { return t->localScale(); }, [t](Vector3 v) { t->SetLocalScale(v); }, to, duration),
        t);
}

Tween DoScale(Transform* t, float to, float duration) {
    return DoScale(t, Vector3{to, to, to}, duration);
}

Tween DoRotate(Transform* t, Vector3 toEuler, float duration, RotateMode mode) {
    return Rotate(t, toEuler, duration, mode, false);
}

Tween DoLocalRotate(Transform* t, Vector3 toEuler, float duration, RotateMode mode) {
    return Rotate(t, toEuler, duration, mode, true);
}

Tween DoPunchScale(Transform* t, Vector3 punch, float duration, int vibrato, float elasticity) {
    // At least one half wave is needed, or the sine would stay 0 and nothing would move.
    if (vibrato < 1) vibrato = 1;
    elasticity = Mathf::Clamp01(elasticity);
    auto offset = [punch, vibrato, elasticity](float p) {
        // Swings of decreasing size, the back swings scaled by the elasticity,
        // ending exactly at the start.
        float wave = std::sin(p * Mathf::PI * static_cast<float>(vibrato));
        // Negative half waves are the back swings. With vibrato 10 and elasticity 0.5, p = 0.15
        // gives a wave of -1, scaled to -0.5 and then by the decay of 0.85 to -0.425 of the punch.
        if (wave < 0.0f) wave *= elasticity;
        float decay = 1.0f - p;
        return punch * (wave * decay);
    };
    return Targeted(Curve<Vector3>([t] { return t->localScale(); }, [t](Vector3 v) { t->SetLocalScale(v); },
                                   offset, duration),
                    t)
        .SetEase(Ease::Linear);
}

}  // namespace loom::tween
