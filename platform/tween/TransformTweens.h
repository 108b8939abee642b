#pragma once
// Tweens of a scene object's transform. Each is targeted at the transform, so
// it dies with its object and Kill(transform) stops them all.

#include "platform/engine/Transform.h"
#include "platform/tween/Tween.h"

namespace loom::tween {

enum class RotateMode {
    Fast,           // the short way round to the target angles
    FastBeyond360,  // exactly as given (720 turns twice)
    LocalAxisAdd,   // adds the angles to the current local rotation
};

Tween DoMove(Transform* t, Vector3 to, float duration, bool snapping = false);
Tween DoLocalMove(Transform* t, Vector3 to, float duration, bool snapping = false);
Tween DoLocalMoveX(Transform* t, float to, float duration);
Tween DoLocalMoveY(Transform* t, float to, float duration);
Tween DoScale(Transform* t, Vector3 to, float duration);
Tween DoScale(Transform* t, float to, float duration);
// Euler angles about z (the game's plane); x and y stay.
Tween DoRotate(Transform* t, Vector3 toEuler, float duration, RotateMode mode = RotateMode::Fast);
Tween DoLocalRotate(Transform* t, Vector3 toEuler, float duration, RotateMode mode = RotateMode::Fast);
// Shakes the scale by `punch` and returns to the start: `vibrato` swings,
// each smaller by `elasticity` (0 no swing back, 1 full).
Tween DoPunchScale(Transform* t, Vector3 punch, float duration, int vibrato = 10, float elasticity = 1.0f);

}  // namespace loom::tween
