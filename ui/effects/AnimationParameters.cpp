/*
 * Curve-driven and random animation parameters, both steered by the state authority. Awake
 * resolves the behaviours and builds the curve, Spawned applies the starting value, and
 * FixedUpdateNetwork then moves the parameter on, so the starting value has to be stored before
 * Spawned runs. The behaviours are fed from the networked value, on the authority as well as
 * elsewhere. The random component sends list indexes instead of parameter names, so it relies on
 * peers holding the same target list in the same order.
 */
#include "ui/effects/AnimationParameters.h"

#include <algorithm>
#include <cmath>

#include "core/services/Logger.h"
#include "core/util/DirectionHelper.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Format.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Random.h"
#include "platform/engine/Reflection.h"
#include "platform/net/NetworkRunner.h"

namespace Quillmoor {

void ParameterCurveKey::Reflect(loom::Fields<ParameterCurveKey>& f) {
    f.Add("time", &ParameterCurveKey::time)
        .Add("value", &ParameterCurveKey::value)
        .Add("inTangent", &ParameterCurveKey::inTangent)
        .Add("outTangent", &ParameterCurveKey::outTangent);
}

// The template field "_animationCurve" fills the key list, not the curve member of that name;
// Awake turns the keys into the curve.
void ParametricBehaviourAnimator::Reflect(loom::Fields<ParametricBehaviourAnimator>& f) {
    f.Add("_parametricBehaviourComponents", &ParametricBehaviourAnimator::_parametricBehaviourComponents)
        .Add("_enableAnimation", &ParametricBehaviourAnimator::_enableAnimation)
        .Add("_lifetime", &ParametricBehaviourAnimator::_lifetime)
        .Add("_animationCurve", &ParametricBehaviourAnimator::_animationCurveKeys)
        .Add("_speedMultiplier", &ParametricBehaviourAnimator::_speedMultiplier);
}

void ParametricBehaviourAnimator::Awake() {
    // With no keys in the template, a curve assigned in code stays as it is. Null keys are
    // skipped.
    if (!_animationCurveKeys.empty()) {
        std::vector<loom::animation::Keyframe> keys;
        for (const auto& key : _animationCurveKeys)
            if (key) keys.push_back({key->time, key->value, key->inTangent, key->outTangent});
        _animationCurve = loom::animation::AnimationCurve(std::move(keys));
    }
    _parametricBehaviours.clear();
    for (const auto& entry : _parametricBehaviourComponents) {
        loom::Component* component = entry.Get();
        // An empty handle gives a null component, and casting null gives null again, so such an
        // entry ends in the error below under the name "null".
        IParametricBehaviour* behaviour = dynamic_cast<IParametricBehaviour*>(component);
        // A template names an object, not one of its components: take that
        // object's parametric behaviour.
        if (!behaviour && component && component->gameObject()) {
            // The first match in component order wins. A second parametric behaviour on the same
            // object is driven only if its own entry names it directly.
            for (loom::Component* other : component->gameObject()->GetComponents<loom::Component>())
                if ((behaviour = dynamic_cast<IParametricBehaviour*>(other))) break;
        }
        if (behaviour) {
            _parametricBehaviours.push_back(behaviour);
            continue;
        }
        const std::string name =
            component && component->gameObject() ? component->gameObject()->name() : "null";
        Logger::LogError("ParametricBehaviourAnimation.Awake(): " + name +
                         " is not an IParametricBehaviour!");
    }
}

void ParametricBehaviourAnimator::OnBeforeSpawn(float initialParameterValue) {
    SetInitialParameterValue(initialParameterValue);
}

void ParametricBehaviourAnimator::SetInitialParameterValue(float value) {
    // A peer without state authority leaves the networked value alone.
    if (!HasStateAuthority()) return;
    _network_initialParameterValue = value;
}

void ParametricBehaviourAnimator::SetParameters(
    const std::vector<IParametricBehaviour*>& parametricBehaviours, float value) {
    for (IParametricBehaviour* behaviour : parametricBehaviours)
        if (behaviour) behaviour->SetParameter(value);
}

// Progress through the lifetime is stretched over the curve's own time span, so the keys need not
// end at 1. At 0.5 seconds of a 2 second lifetime t is 0.25; with the last key at 4 the curve is
// read at 1, and a value of 2 there gives a change of 0.01.
float ParametricBehaviourAnimator::CalculateCurrentChangeInParameterValue(
    const loom::animation::AnimationCurve& curve, float currentLifetime, float totalLifetime) {
    const float t = std::clamp(currentLifetime / totalLifetime, 0.0f, 1.0f);
    return curve.Evaluate(t * curve.lastKeyTime()) * 0.005f;
}

void ParametricBehaviourAnimator::Spawned() {
    const float initial = std::clamp(_network_initialParameterValue.Get(), 0.0f, 1.0f);
    SetParameters(_parametricBehaviours, initial);
    // The lifetime restarts here too, so a component spawned again begins at the start of its
    // curve.
    if (HasStateAuthority()) {
        _network_parameterValue = initial;
        _server_currentLifetime = 0.0f;
    }
}

void ParametricBehaviourAnimator::FixedUpdateNetwork() {
    if (HasStateAuthority() && _enableAnimation) {
        // The lifetime moves on only after this read, so the first tick uses the curve at time 0.
        // The change is added once per tick and is not scaled by the tick length, so the tick rate
        // affects how fast the parameter runs.
        const float change =
            CalculateCurrentChangeInParameterValue(_animationCurve, _server_currentLifetime, _lifetime);
        // A value that passes 1 wraps round: 0.995 plus 0.01 becomes 0.005.
        _network_parameterValue = std::fmod(_network_parameterValue.Get() + _speedMultiplier * change, 1.0f);
        const float tick = runner() ? runner()->deltaTime() : 0.0f;
        // Keeps the remainder when the curve starts over: with a lifetime of 2, 1.99 plus 0.02
        // goes on at 0.01.
        _server_currentLifetime = std::fmod(_server_currentLifetime + tick, _lifetime);
    }
    // Outside the authority branch, so the behaviours still get the networked value each tick on
    // proxies and while the animation is switched off.
    SetParameters(_parametricBehaviours, _network_parameterValue.Get());
}

namespace AnimationHelper {

void TargetParameter::Reflect(loom::Fields<TargetParameter>& f) {
    f.Add("ParameterName", &TargetParameter::ParameterName)
        .Add("MinimumValue", &TargetParameter::MinimumValue)
        .Add("MaximumValue", &TargetParameter::MaximumValue);
}

void RandomAnimatorFloatParameter::Reflect(loom::Fields<RandomAnimatorFloatParameter>& f) {
    f.Add("_animator", &RandomAnimatorFloatParameter::_animator)
        .Add("_targetParameters", &RandomAnimatorFloatParameter::_targetParameters);
}

RandomAnimatorFloatParameter::RandomAnimatorFloatParameter()
    : RPC_SetAnimatorFloat(
          this, "RPC_SetAnimatorFloat", loom::net::RpcSources::StateAuthority, loom::net::RpcTargets::All,
          [this](const loom::net::RpcInfo&, const int32_t& index,
                 const loom::net::Quantized<loom::net::RoundedFloat<1000>>& value) {
              // An index this peer's list does not have is someone else's
              // mistake: ignore it rather than read past the list.
              if (index < 0 || static_cast<size_t>(index) >= _targetParameters.size()) return;
              const TargetParameter* target = _targetParameters[static_cast<size_t>(index)].get();
              loom::animation::Animator* animator = _animator.Get();
              if (!target || !animator) return;
              animator->SetFloat(target->ParameterName, value.value);
          }) {}

float RandomAnimatorFloatParameter::GenerateRandomFloat(const TargetParameter& p) {
    const int low = static_cast<int>(std::floor(p.MinimumValue));
    const int high = static_cast<int>(std::ceil(p.MaximumValue));
    // Drawn once; only the fraction is redrawn. For a range of 0.5 to 2.5 the bounds are 0 and 3;
    // with n at 0 a fraction of 0.3 is rejected and 0.7 is accepted.
    const int n = loom::Random::Range(low, high);
    auto inRange = [&p](float v) { return v >= p.MinimumValue && v <= p.MaximumValue; };
    constexpr int kChecks = 101;
    float v = static_cast<float>(n) + loom::Random::value();
    for (int check = 1; check <= kChecks; ++check) {
        if (inRange(v)) return v;
        if (check < kChecks) v = static_cast<float>(n) + loom::Random::value();
    }
    v = static_cast<float>(n) + loom::Random::value();
    Logger::Log(
        loom::Format("AnimationHelper.RandomAnimatorFloatParameter.GenerateRandomFloat(): Unable to generate "
                     "float within specified "
                     "range. [Debug Info] Parameter Name: {0}, Min: {1}, Max: {2}, Current random value: {3}",
                     p.ParameterName, p.MinimumValue, p.MaximumValue, v));
    return v;
}

void RandomAnimatorFloatParameter::Spawned() {
    if (!HasStateAuthority()) return;
    // Null entries are skipped but keep their index, so the index sent still names the same entry
    // on the receiver.
    for (size_t i = 0; i < _targetParameters.size(); ++i) {
        if (const TargetParameter* target = _targetParameters[i].get())
            RPC_SetAnimatorFloat(static_cast<int32_t>(i), GenerateRandomFloat(*target));
    }
}

}  // namespace AnimationHelper

void RegisterAnimationParameterComponents() {
    // The initialiser of a function's static runs once, so later calls register nothing again.
    static const bool registered = [] {
        auto& components = loom::ComponentRegistry::Instance();
        components.Register<ParametricBehaviourAnimator>();
        components.Register<AnimationHelper::RandomAnimatorFloatParameter>();
        // The behaviours the animators drive, for templates that carry them.
        if (!components.Has(IsometricCircularMotion::StaticTypeName()))
            components.Register<IsometricCircularMotion>();
        if (!components.Has(YRotationHelper::StaticTypeName())) components.Register<YRotationHelper>();
        return true;
    }();
    (void)registered;
}

}  // namespace Quillmoor
