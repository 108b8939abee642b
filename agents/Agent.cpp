/*
 * Carries an agent from spawn to despawn and gates its colliders by a list of disable reasons.
 * Spawning prepares the character state manager, registers the game object for sound, then empties
 * the reason list and switches the colliders on; despawning undoes the first two. In between,
 * callers add or remove reasons, and each call works out one on/off answer for the whole collider
 * list.
 */
#include "agents/Agent.h"

#include <algorithm>

#include "agents/AgentFSM.h"
#include "core/services/AudioService.h"
#include "core/services/Logger.h"
#include "platform/engine/Format.h"
#include "platform/engine/GameObject.h"
#include "platform/net/NetworkTransform.h"
#include "platform/physics/Collider2D.h"

namespace Quillmoor::Agents {

Agent::Agent() : _characterStateManager(std::make_unique<CharacterStateManager>()) {}
Agent::~Agent() = default;

void Agent::SetAgentFSM(AgentFSM* fsm) {
    _agentFSM = fsm;
}

void Agent::SetDisplayAnchors(loom::Transform* propDisplay, loom::Transform* aimTarget,
                              loom::Transform* interpolationTarget) {
    _propDisplay = propDisplay;
    _aimTarget = aimTarget;
    _interpolationTarget = interpolationTarget;
}

// Replaces the list without switching anything; the new colliders follow the registered sources
// from the next update on, such as the one in Spawned.
void Agent::SetColliders(std::vector<loom::physics::Collider2D*> colliders) {
    _colliders.clear();
    for (auto* collider : colliders) _colliders.emplace_back(collider);
}

void Agent::SetInterpolationComponents(loom::net::NetworkTransform* networkTransform,
                                       loom::net::NetworkRigidbody2D* networkRigidbody) {
    _networkTransform = networkTransform;
    _networkRigidbody = networkRigidbody;
}

void Agent::Local_BeginCharacterStates() {
    _characterStateManager->OnSpawned(gameObject()->name());
    _characterStatesBegun = true;
}

void Agent::Spawned() {
    // On the spawning peer the maps were emptied before the before-spawn
    // hooks, so what those hooks registered stays; elsewhere they start
    // empty here.
    if (!_characterStatesBegun) _characterStateManager->OnSpawned(gameObject()->name());
    // Used up by each spawn, so a later life resets the state manager here again unless
    // Local_BeginCharacterStates has run before it.
    _characterStatesBegun = false;
    AudioService::RegisterGameObj(gameObject());
    // A pooled agent starts every life with its colliders on.
    _local_disableColliderSources.clear();
    Local_UpdateCollidersEnabledState();
}

void Agent::Despawned(loom::net::NetworkRunner&, bool) {
    _characterStateManager->OnDespawned();
    AudioService::UnregisterGameObj(gameObject());
}

// A source is stored at most once, so one enable undoes any number of disables from the same
// source.
void Agent::Local_DisableColliders(EDisableCollidersSource source) {
    if (std::find(_local_disableColliderSources.begin(), _local_disableColliderSources.end(), source) ==
        _local_disableColliderSources.end()) {
        _local_disableColliderSources.push_back(source);
    }
    Local_UpdateCollidersEnabledState();
}

// Erasing a source that is not listed changes nothing. With IsDead and IsTeleporting both listed,
// removing IsTeleporting leaves one entry, so the colliders stay off until IsDead is removed too.
void Agent::Local_EnableColliders(EDisableCollidersSource source) {
    std::erase(_local_disableColliderSources, source);
    Local_UpdateCollidersEnabledState();
}

void Agent::Local_UpdateCollidersEnabledState() {
    if (LogsColliderUpdates()) {
        Logger::Log(
            loom::Format("Agent.Local_UpdateCollidersEnabledState: _local_disableColliderSources.Count: {0}!",
                         _local_disableColliderSources.size()));
    }
    const bool enable = _local_disableColliderSources.empty();
    for (auto& collider : _colliders) {
        if (collider) collider->SetEnabled(enable);
    }
}

void Agent::Local_EnableInterpolation(bool isEnable) {
    if (_networkTransform) _networkTransform->SetEnabled(isEnable);
    if (_networkRigidbody) _networkRigidbody->SetEnabled(isEnable);
}

void Agent::Local_PostSoundEvent(std::string_view eventName) {
    // A sound requested during teardown is dropped, because the event is posted on the game
    // object.
    if (IsDestroying() || !gameObject()) return;
    AudioService::PostEvent(eventName, gameObject());
}

}  // namespace Quillmoor::Agents
