/*
 * Advances one networked angle on the state authority and writes it to the object's local z on
 * every peer. Each tick the authority samples the curve at the elapsed time, steps that time, then
 * adds the turn.
 */
#include "core/net/RotationHelper.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/Transform.h"
#include "platform/net/NetworkRunner.h"

namespace Quillmoor {

void RotationHelper::SetInitalRotation(float initialRotation) {
    if (HasStateAuthority()) _initialRotation = initialRotation;
}

float RotationHelper::CalculateCurrentRotationFrequency(const loom::animation::AnimationCurve& curve,
                                                        float rotationFrequency, float currentLifetime,
                                                        float totalLifetime) {
    float latest = 0.0f;
    for (const auto& k : curve.keys()) latest = std::max(latest, k.time);
    // With a last key at 2 and 1 s of a 4 s lifetime elapsed, the curve is read at 1 / 4 * 2 =
    // 0.5.
    return curve.Evaluate(currentLifetime / totalLifetime * latest) * rotationFrequency;
}

void RotationHelper::TurnTo(float degrees) {
    loom::Vector3 e = transform()->localEulerAngles();
    transform()->SetLocalEulerAngles({e.x, e.y, degrees});
}

void RotationHelper::Spawned() {
    TurnTo(_initialRotation);
    if (HasStateAuthority()) _network_rotation = _initialRotation;
}

void RotationHelper::FixedUpdateNetwork() {
    if (!_enableRotation) return;
    if (HasStateAuthority()) {
        float f = CalculateCurrentRotationFrequency(_rotationOverLifetime, _rotationFrequency,
                                                    _server_currentLifetime, _lifetime);
        _server_currentLifetime = std::fmod(_server_currentLifetime + runner()->deltaTime(), _lifetime);
        // Wraps at a full turn: 355 plus 9 degrees (frequency 1.5) gives 4.
        _network_rotation = std::fmod(CalculateRotationPerTick(f) + _network_rotation.Get(), 360.0f);
    }
    TurnTo(_network_rotation);
}

}  // namespace Quillmoor
