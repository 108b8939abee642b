/*
 * Moves animator parameters through a networked array of 32 slots: the state authority writes them
 * after a tick, and the other peers read them back into their own animator when they render. Slot
 * i stands for the i-th parameter of the controller, so the peers need controllers with the same
 * parameter order. Triggers take another path: SetTrigger raises a count in the slot, and Apply
 * compares it with the count this peer saw last.
 */
#include "platform/net/NetworkAnimator.h"

#include "platform/animation/Animator.h"
#include "platform/animation/AnimatorController.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"

namespace loom::net {

using animation::AnimatorParameterType;

// An animator given through SetAnimator wins; with none, the children are searched again on every
// call, since the result is not stored.
animation::Animator* NetworkAnimator::animator() const {
    if (animator_) return animator_.Get();
    return gameObject()->GetComponentInChildren<animation::Animator>();
}

// Starts from the counts already in the state, so raises made before this peer spawned the object
// do not fire now: with a count of 5 at spawn, only a change away from 5 sets the trigger.
void NetworkAnimator::Spawned() {
    seenTriggers_.assign(kSlots, 0);
    for (int i = 0; i < kSlots; ++i) seenTriggers_[i] = _network_parameters.Get(i);
    if (HasStateAuthority()) Capture();
}

void NetworkAnimator::SetTrigger(std::string_view name) {
    animation::Animator* a = animator();
    if (!a) return;
    a->SetTrigger(name);
    if (!HasStateAuthority() || !IsSpawned()) return;
    auto params = a->parameters();
    int hash = animation::StringToHash(name);
    for (int i = 0; i < static_cast<int>(params.size()) && i < kSlots; ++i) {
        if (params[i].nameHash == hash && params[i].type == AnimatorParameterType::Trigger) {
            int32_t raised = _network_parameters.Get(i) + 1;
            _network_parameters.Set(i, raised);
            // Counts the authority's own raise as seen, so Apply would not fire it again if this
            // peer later lost the authority.
            seenTriggers_[i] = raised;
        }
    }
}

void NetworkAnimator::Capture() {
    animation::Animator* a = animator();
    if (!a || !a->hasController()) return;
    auto params = a->parameters();
    if (params.size() > static_cast<size_t>(kSlots) && !warned_) {
        warned_ = true;
        Log::Warning("NetworkAnimator: '" + gameObject()->name() + "' has more animator parameters than " +
                     std::to_string(kSlots) + "; the rest are not replicated");
    }
    for (int i = 0; i < static_cast<int>(params.size()) && i < kSlots; ++i) {
        const auto& p = params[i];
        switch (p.type) {
            case AnimatorParameterType::Float:
                _network_parameters.Set(i, ThousandthsFloat::Encode(a->GetFloat(p.nameHash)));
                break;
            case AnimatorParameterType::Int:
                _network_parameters.Set(i, a->GetInteger(p.nameHash));
                break;
            case AnimatorParameterType::Bool:
                _network_parameters.Set(i, a->GetBool(p.nameHash) ? 1 : 0);
                break;
            // The slot holds a running count of raises; writing the animator's momentary trigger
            // state here would wipe the number the other peers compare with.
            case AnimatorParameterType::Trigger:
                break;  // raised by SetTrigger
        }
    }
}

void NetworkAnimator::Apply() {
    animation::Animator* a = animator();
    if (!a || !a->hasController()) return;
    auto params = a->parameters();
    for (int i = 0; i < static_cast<int>(params.size()) && i < kSlots; ++i) {
        const auto& p = params[i];
        int32_t v = _network_parameters.Get(i);
        switch (p.type) {
            case AnimatorParameterType::Float:
                a->SetFloat(p.nameHash, ThousandthsFloat::Decode(v));
                break;
            case AnimatorParameterType::Int:
                a->SetInteger(p.nameHash, v);
                break;
            case AnimatorParameterType::Bool:
                a->SetBool(p.nameHash, v != 0);
                break;
            case AnimatorParameterType::Trigger:
                // Raises missed between frames collapse into one: an
                // animator trigger is set or not.
                if (v != seenTriggers_[i]) a->SetTrigger(p.nameHash);
                seenTriggers_[i] = v;
                break;
        }
    }
}

void NetworkAnimator::AfterTick() {
    if (HasStateAuthority()) Capture();
}

void NetworkAnimator::Render() {
    if (!HasStateAuthority() && IsSpawned()) Apply();
}

}  // namespace loom::net
