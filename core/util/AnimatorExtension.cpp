/*
 * Guards animator reads and writes by first checking that the parameter exists, using cached sets
 * of parameter hashes. Overloads taking a name turn it into a hash and call the overload taking a
 * hash, where the check is made. Setters go through CanSet, getters through HasParameter alone.
 * Usage counts decide how long an animator's set is kept, so AddAnimatorUsage and
 * RemoveAnimatorUsage should be called in pairs.
 */
#include "core/util/AnimatorExtension.h"

#include "core/services/Logger.h"
#include "platform/animation/Animator.h"
#include "platform/animation/AnimatorController.h"
#include "platform/engine/EngineLocal.h"

namespace Quillmoor::Common::Utilities {

namespace {

// The animator keys are plain pointers and own nothing. An entry left behind after its animator is
// destroyed could be matched by a new one at the same address.
struct Caches {
    std::unordered_map<AnimatorExtension::Animator*, std::unordered_set<int>> animatorToParameters;
    // The transparent comparator lets a string_view be looked up without building a std::string.
    std::map<std::string, int, std::less<>> parameterNameToHash;
    std::unordered_map<AnimatorExtension::Animator*, int> animatorUsages;
};

// Keyed by the device's own animators.
Caches& State() {
    static loom::DeviceLocal<Caches> caches;
    return *caches;
}

// Shared empty set, so GetParameters can return a reference for a null animator too.
const std::unordered_set<int> kNone;

}  // namespace

// Also resets the usage counts and invalidates any reference GetParameters has handed out.
void AnimatorExtension::ClearCaches() {
    State() = Caches{};
}

void AnimatorExtension::InitializeAnimator(Animator* animator) {
    GetParameters(animator);
}

// The animator is read once, on the first request; later calls return the stored set, so a change
// in its parameters shows only after the entry is dropped. The reference stays valid while other
// animators are added, because unordered_map does not move its elements.
const std::unordered_set<int>& AnimatorExtension::GetParameters(Animator* animator) {
    if (!animator) return kNone;
    auto& map = State().animatorToParameters;
    auto it = map.find(animator);
    if (it != map.end()) return it->second;
    std::unordered_set<int> hashes;
    for (const auto& p : animator->parameters()) hashes.insert(p.nameHash);
    return map.emplace(animator, std::move(hashes)).first->second;
}

void AnimatorExtension::AddAnimatorUsage(Animator* animator) {
    auto& usages = State().animatorUsages;
    auto it = usages.find(animator);
    if (it != usages.end()) {
        ++it->second;
        return;
    }
    // The first user fills the parameter set in advance, so later checks need only a lookup.
    usages[animator] = 1;
    InitializeAnimator(animator);
}

// Two adds followed by one remove leave a count of 1 and keep the set; the second remove drops
// both entries. An animator that was never counted still loses its set, which a plain HasParameter
// call may have created.
void AnimatorExtension::RemoveAnimatorUsage(Animator* animator) {
    auto& s = State();
    auto it = s.animatorUsages.find(animator);
    if (it == s.animatorUsages.end()) {
        s.animatorToParameters.erase(animator);
        return;
    }
    if (--it->second <= 0) {
        s.animatorUsages.erase(it);
        s.animatorToParameters.erase(animator);
    }
}

// Each name is hashed once and then served from the cache. HasParameter relies on this hash
// matching the nameHash values collected in GetParameters.
int AnimatorExtension::GetParameterNameHash(std::string_view parameterName) {
    auto& names = State().parameterNameToHash;
    auto it = names.find(parameterName);
    if (it != names.end()) return it->second;
    int hash = loom::animation::StringToHash(parameterName);
    names.emplace(std::string(parameterName), hash);
    return hash;
}

bool AnimatorExtension::HasParameter(Animator* animator, std::string_view parameterName) {
    return HasParameter(animator, GetParameterNameHash(parameterName));
}

bool AnimatorExtension::HasParameter(Animator* animator, int parameterHash) {
    return animator && GetParameters(animator).contains(parameterHash);
}

// The order matters: null is ruled out before any call on the animator, and the parameter lookup
// comes last, so an inactive animator or one without a controller adds no cache entry.
bool AnimatorExtension::CanSet(Animator* animator, int parameterHash) {
    return animator && animator->isActiveAndEnabled() && animator->hasController() &&
           HasParameter(animator, parameterHash);
}

void AnimatorExtension::SetTriggerSafe(Animator* animator, std::string_view parameterName) {
    SetTriggerSafe(animator, GetParameterNameHash(parameterName));
}
// When CanSet refuses, the call is dropped without a log and is not repeated later.
void AnimatorExtension::SetTriggerSafe(Animator* animator, int parameterHash) {
    if (CanSet(animator, parameterHash)) animator->SetTrigger(parameterHash);
}
void AnimatorExtension::ResetTriggerSafe(Animator* animator, std::string_view parameterName) {
    ResetTriggerSafe(animator, GetParameterNameHash(parameterName));
}
void AnimatorExtension::ResetTriggerSafe(Animator* animator, int parameterHash) {
    if (CanSet(animator, parameterHash)) animator->ResetTrigger(parameterHash);
}
void AnimatorExtension::SetIntegerSafe(Animator* animator, std::string_view parameterName, int value) {
    SetIntegerSafe(animator, GetParameterNameHash(parameterName), value);
}
void AnimatorExtension::SetIntegerSafe(Animator* animator, int parameterHash, int value) {
    if (CanSet(animator, parameterHash)) animator->SetInteger(parameterHash, value);
}
void AnimatorExtension::SetFloatSafe(Animator* animator, std::string_view parameterName, float value) {
    SetFloatSafe(animator, GetParameterNameHash(parameterName), value);
}
void AnimatorExtension::SetFloatSafe(Animator* animator, int parameterHash, float value) {
    if (CanSet(animator, parameterHash)) animator->SetFloat(parameterHash, value);
}
// The result tells whether the value was passed on to the animator, not whether it changed.
bool AnimatorExtension::SetBoolSafe(Animator* animator, int parameterHash, bool value) {
    if (!CanSet(animator, parameterHash)) return false;
    animator->SetBool(parameterHash, value);
    return true;
}
void AnimatorExtension::SetBoolSafe(Animator* animator, std::string_view parameterName, bool value,
                                    bool warnIfFail) {
    // The set is attempted first, whatever warnIfFail says; the flag only decides whether a
    // refusal is logged.
    if (!SetBoolSafe(animator, GetParameterNameHash(parameterName), value) && warnIfFail)
        Logger::LogWarning("Animator.SetBoolSafe: Fail! [Debug Info] parameterName: " +
                           std::string(parameterName));
}

bool AnimatorExtension::GetBoolSafe(Animator* animator, std::string_view parameterName, bool defaultValue) {
    return GetBoolSafe(animator, GetParameterNameHash(parameterName), defaultValue);
}
// Reading needs only a non-null animator that has the parameter; active state and controller are
// not checked here. Otherwise the caller's default comes back, so a result equal to the default
// does not prove the parameter exists.
bool AnimatorExtension::GetBoolSafe(Animator* animator, int parameterHash, bool defaultValue) {
    return HasParameter(animator, parameterHash) ? animator->GetBool(parameterHash) : defaultValue;
}
int AnimatorExtension::GetIntegerSafe(Animator* animator, std::string_view parameterName, int defaultValue) {
    return GetIntegerSafe(animator, GetParameterNameHash(parameterName), defaultValue);
}
int AnimatorExtension::GetIntegerSafe(Animator* animator, int parameterHash, int defaultValue) {
    return HasParameter(animator, parameterHash) ? animator->GetInteger(parameterHash) : defaultValue;
}
float AnimatorExtension::GetFloatSafe(Animator* animator, std::string_view parameterName,
                                      float defaultValue) {
    return GetFloatSafe(animator, GetParameterNameHash(parameterName), defaultValue);
}
// Works like the bool and integer getters: a missing parameter gives defaultValue without a log.
float AnimatorExtension::GetFloatSafe(Animator* animator, int parameterHash, float defaultValue) {
    return HasParameter(animator, parameterHash) ? animator->GetFloat(parameterHash) : defaultValue;
}

}  // namespace Quillmoor::Common::Utilities
