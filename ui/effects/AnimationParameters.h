#pragma once
// Purely visual animation kept alike on every peer without a value each
// frame. ParametricBehaviourAnimator advances one parameter (0 to 1) on the
// state authority along a speed curve and carries it as a networked value;
// every simulating peer, proxies included, hands the same value to its
// parametric behaviours each tick. RandomAnimatorFloatParameter draws an
// animator's random float parameters once at spawn on the state authority and
// sends them to every peer.
//
// Main thread only.

#include <memory>
#include <string>
#include <vector>

#include "enemies/bosses/BossServices.h"
#include "platform/animation/AnimationCurve.h"
#include "platform/animation/Animator.h"
#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"
#include "platform/net/NetworkBehaviour.h"
#include "platform/net/Networked.h"
#include "platform/net/Rpc.h"

namespace loom {
template <class T>
class Fields;
}

namespace Quillmoor {

class IParametricBehaviour;

// A curve key as written in templates.
struct ParameterCurveKey {
    float time = 0.0f;
    float value = 0.0f;
    float inTangent = 0.0f;
    float outTangent = 0.0f;
    static void Reflect(loom::Fields<ParameterCurveKey>& f);
};

class ParametricBehaviourAnimator final : public loom::net::NetworkBehaviour,
                                          public Enemies::IParametricBehaviourAnimator {
public:
    LOOM_COMPONENT(ParametricBehaviourAnimator)
    static void Reflect(loom::Fields<ParametricBehaviourAnimator>& f);

    std::vector<loom::Handle<loom::Component>> _parametricBehaviourComponents;
    bool _enableAnimation = true;
    float _lifetime = 1.0f;
    loom::animation::AnimationCurve _animationCurve;
    // Template form of the curve; its keys replace the curve when set.
    std::vector<std::shared_ptr<ParameterCurveKey>> _animationCurveKeys;
    float _speedMultiplier = 1.0f;

    // State authority, in the before-spawn callback.
    void OnBeforeSpawn(float initialParameterValue) override;
    static void SetParameters(const std::vector<IParametricBehaviour*>& parametricBehaviours, float value);
    static float CalculateCurrentChangeInParameterValue(const loom::animation::AnimationCurve& curve,
                                                        float currentLifetime, float totalLifetime);

    float ParameterValue() const { return _network_parameterValue.Get(); }
    float InitialParameterValue() const { return _network_initialParameterValue.Get(); }
    float ServerCurrentLifetime() const { return _server_currentLifetime; }
    const std::vector<IParametricBehaviour*>& parametricBehaviours() const { return _parametricBehaviours; }

protected:
    void Awake() override;
    void Spawned() override;
    void FixedUpdateNetwork() override;
    bool SimulateOnProxies() const override { return true; }

private:
    void SetInitialParameterValue(float value);

    loom::net::Networked<float, loom::net::Accuracy0_001> _network_initialParameterValue{
        this, "_network_initialParameterValue", 0.0f};
    loom::net::Networked<float, loom::net::Accuracy0_001> _network_parameterValue{
        this, "_network_parameterValue", 0.0f};
    std::vector<IParametricBehaviour*> _parametricBehaviours;
    float _server_currentLifetime = 0.0f;
};

namespace AnimationHelper {

struct TargetParameter {
    std::string ParameterName;
    float MinimumValue = 0.0f;
    float MaximumValue = 0.0f;
    static void Reflect(loom::Fields<TargetParameter>& f);
};

class RandomAnimatorFloatParameter final : public loom::net::NetworkBehaviour {
public:
    LOOM_COMPONENT(RandomAnimatorFloatParameter)
    static void Reflect(loom::Fields<RandomAnimatorFloatParameter>& f);
    RandomAnimatorFloatParameter();

    loom::Handle<loom::animation::Animator> _animator;
    std::vector<std::shared_ptr<TargetParameter>> _targetParameters;

    // From the engine's unseeded random source: a whole part from the range's
    // floor up to its ceiling, plus a fraction redrawn until the value lies
    // in the range, 101 checks in all; then one more value, logged, unchecked.
    static float GenerateRandomFloat(const TargetParameter& targetParameter);

    // State authority to every peer; the sender applies the exact value.
    loom::net::Rpc<int32_t, loom::net::Quantized<loom::net::RoundedFloat<1000>>> RPC_SetAnimatorFloat;

protected:
    void Spawned() override;
};

}  // namespace AnimationHelper

void RegisterAnimationParameterComponents();

}  // namespace Quillmoor
