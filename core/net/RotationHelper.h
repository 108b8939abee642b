#pragma once
// Spins a networked object about z at a rate shaped by a curve over a
// repeating lifetime. The state authority advances the rotation each tick;
// every peer turns its object to the networked rotation.

#include "platform/animation/AnimationCurve.h"
#include "platform/net/NetworkBehaviour.h"
#include "platform/net/Networked.h"

namespace Quillmoor {

class RotationHelper : public loom::net::NetworkBehaviour {
public:
    LOOM_COMPONENT(RotationHelper)

    bool _enableRotation = true;
    float _initialRotation = 45.0f;
    float _rotationFrequency = 1.5f;
    float _lifetime = 1.0f;
    loom::animation::AnimationCurve _rotationOverLifetime;
    loom::net::Networked<float, loom::net::Accuracy0_001> _network_rotation{this, "_network_rotation"};
    float _server_currentLifetime = 0.0f;

    // State authority only: the rotation the object takes when spawned.
    void SetInitalRotation(float initialRotation);
    // Degrees a tick for a frequency.
    static float CalculateRotationPerTick(float rotationFrequency) { return rotationFrequency * 6.0f; }
    // The curve at the pass's progress (scaled to the curve's last key time),
    // times the base frequency.
    static float CalculateCurrentRotationFrequency(const loom::animation::AnimationCurve& curve,
                                                   float rotationFrequency, float currentLifetime,
                                                   float totalLifetime);
    // Every peer turns its object each tick, proxies included.
    bool SimulateOnProxies() const override { return true; }

protected:
    void Spawned() override;
    void FixedUpdateNetwork() override;

private:
    void TurnTo(float degrees);
};

}  // namespace Quillmoor
