/*
 * Drives a character's animator and the visual effects its clips call for by name. Before a spawn
 * the effect templates are announced to the object cache; on spawn each effect name gets an empty
 * entry and the animator its starting parameters. SpawnVisualEffect then fills an entry with a
 * cached instance, and StopVisualEffect or the timed return empties it again, so an entry refers
 * to the latest copy at most.
 */
#include "agents/CharacterAnimator.h"

#include "agents/Agent.h"
#include "agents/AgentServices.h"
#include "core/services/Global.h"
#include "core/services/Logger.h"
#include "core/services/ObjectCache.h"
#include "core/util/AnimatorExtension.h"
#include "platform/animation/Animator.h"
#include "platform/engine/GameObject.h"
#include "platform/net/NetworkAnimator.h"
#include "platform/render/ParticleSystem.h"

namespace Quillmoor::Agents {

using Common::Utilities::AnimatorExtension;

void CharacterAnimator::SetAnimator(loom::animation::Animator* animator) {
    _animator = animator;
}
void CharacterAnimator::SetNetworkAnimator(loom::net::NetworkAnimator* animator) {
    _networkAnimator = animator;
}

void CharacterAnimator::SetTrigger(std::string_view name) {
    // A request of the same name that is still waiting is cleared first, so repeated calls do not
    // build on an old one.
    AnimatorExtension::ResetTriggerSafe(_animator.Get(), name);
    AnimatorExtension::SetTriggerSafe(_animator.Get(), name);
}

void CharacterAnimator::SetBool(std::string_view name, bool value) {
    AnimatorExtension::SetBoolSafe(_animator.Get(), name, value, false);
}

void CharacterAnimator::SetSpeed(float speed) {
    if (_animator) _animator->SetSpeed(speed);
}

void CharacterAnimator::TriggerEvent(std::string_view eventName) {
    if (_characterAttack) _characterAttack->TriggerEvent(eventName);
}

void CharacterAnimator::PostSoundEvent(std::string_view eventName) {
    if (_agent) _agent->Local_PostSoundEvent(eventName);
}

void CharacterAnimator::OnLateBeforeSpawned(AgentSpawnData&) {
    ObjectCache* cache = Global::ObjectCache();
    if (!cache) return;
    for (const auto& data : _animationVFXSpawnDatas) {
        if (!data.Prefab.empty()) cache->Prepare(data.Prefab, data.Amount);
    }
}

void CharacterAnimator::OnSpawned(bool) {
    // Leaving here also skips the effect entries below, so on a first spawn without an animator
    // SpawnVisualEffect later finds no entry and shows nothing.
    if (!_animator) {
        Logger::LogError((_agent ? _agent->gameObject()->name() : gameObject()->name()) + ": Animator null!");
        return;
    }
    if (_local_particleSystems.empty()) {
        // The first of two entries with the same name is kept, which agrees with SpawnVisualEffect
        // taking the first match. The map is filled once and reused in later lives.
        for (const auto& data : _animationVFXSpawnDatas) _local_particleSystems.try_emplace(data.Name);
    }
    for (const auto& state : _initialParameterStates) {
        if (state.ParameterType == EParameterType::Float) {
            AnimatorExtension::SetFloatSafe(_animator.Get(), state.ParameterName, state.InitialFloat);
        } else {
            AnimatorExtension::SetBoolSafe(_animator.Get(), state.ParameterName, state.InitialBool, false);
        }
    }
    // Clears an action trigger that was set but not yet used, so the new life does not open with
    // an old action.
    AnimatorExtension::ResetTriggerSafe(_animator.Get(), AnimatorTrigger::ActionTrigger);
}

void CharacterAnimator::OnDespawned() {
    // A pooled character starts its next life from the animator's default.
    if (!_animator) return;
    // The rebind is followed by an update of zero seconds, so the animator is evaluated without
    // any animation time passing.
    _animator->Rebind();
    _animator->Update(0.0f);
}

loom::GameObject* CharacterAnimator::ShownEffect(std::string_view name) const {
    auto it = _local_particleSystems.find(name);
    return it == _local_particleSystems.end() ? nullptr : it->second.Get();
}

void CharacterAnimator::SpawnVisualEffect(std::string_view name) {
    const AnimationVFXSpawnData* data = nullptr;
    for (const auto& candidate : _animationVFXSpawnDatas) {
        if (candidate.Name == name) {
            data = &candidate;
            break;
        }
    }
    if (!data) {
        Logger::Log("CharacterAnimator.SpawnVisualEffect: VFX " + std::string(name) + " does not exist.");
        return;
    }
    auto entry = _local_particleSystems.find(name);
    if (entry == _local_particleSystems.end()) return;
    ObjectCache* cache = Global::ObjectCache();
    if (!cache) return;
    loom::GameObject* instance = cache->Get(data->Prefab, false, true);
    if (!instance) return;

    // The entry is cleared only while it still holds this instance: a newer
    // copy shown meanwhile stays stoppable.
    loom::Handle<CharacterAnimator> self(this);
    loom::Handle<loom::GameObject> shown(instance);
    const std::string key(name);
    // Suppose copy A is shown at 0 seconds with a duration of 2 and copy B at 1.5. At 2 seconds
    // A's callback finds B in the entry and leaves it there. The handle to this animator covers
    // the case where it is destroyed during the wait, and the key is an owned string because the
    // view may not live that long.
    cache->ReturnDeferred(instance, data->ReturnDeferredDuration, [self, shown, key] {
        if (!self) return;
        auto it = self->_local_particleSystems.find(key);
        if (it != self->_local_particleSystems.end() && it->second.Get() == shown.Get()) it->second.Reset();
    });
    entry->second = shown;

    if (auto* follow = instance->GetComponent<IParticleSystemFollowTarget>())
        follow->SetTarget(data->SpawnTarget.Get());
    if (data->SpawnTarget) {
        // A parented effect sits at the target's origin and moves with it; otherwise the position
        // is copied once. Both happen before SetActive, so the effect does not appear at its
        // previous place.
        if (data->SetSpawnTargetAsParent) {
            instance->transform()->SetParent(data->SpawnTarget.Get(), false);
            instance->transform()->SetLocalPosition({0.0f, 0.0f, 0.0f});
        } else {
            instance->transform()->SetPosition(data->SpawnTarget->position());
        }
    }
    instance->SetActive(true);
}

void CharacterAnimator::StopVisualEffect(std::string_view name) {
    auto entry = _local_particleSystems.find(name);
    if (entry == _local_particleSystems.end() || !entry->second) return;
    // Stopping does not hand the instance back; the deferred return set up in SpawnVisualEffect
    // still does that. Clearing the entry only makes ShownEffect report nothing for this name.
    if (auto* particles = entry->second->GetComponent<loom::render::ParticleSystem>()) particles->Stop();
    entry->second.Reset();
}

}  // namespace Quillmoor::Agents
