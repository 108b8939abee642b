/*
 * Drives a reduced character by passing each network lifecycle call on to a short list of parts.
 * FindParts fills that list, projectile spawner ahead of animator, and the spawn, tick, render and
 * despawn methods walk it in that order. The stat and level services stay outside the list and are
 * called by name before it. OnBeforeSpawned also stores the despawn callback that Despawned later
 * runs on the server.
 */
#include "enemies/components/VisualOnlyCharacterAgent.h"

#include "agents/CharacterAnimator.h"
#include "agents/records/AgentStat.h"
#include "core/services/Logger.h"
#include "platform/engine/GameObject.h"
#include "platform/net/NetworkObject.h"
#include "platform/net/NetworkRunner.h"

namespace Quillmoor::Enemies {

VisualOnlyCharacterAgent::VisualOnlyCharacterAgent()
    : _dummyHealth(std::make_unique<Agents::CharacterAgent::DummyHealth>()) {}

void VisualOnlyCharacterAgent::Awake() {
    FindParts();
}

// Awake, OnBeforeSpawned and Spawned each call this, so the parts are there whichever runs first.
// The flag makes later calls do nothing, so a component added to the object afterwards is not
// picked up. Fields already set are kept.
void VisualOnlyCharacterAgent::FindParts() {
    if (_partsFound) return;
    _partsFound = true;
    loom::GameObject* object = gameObject();
    if (!_runtimeStatService) _runtimeStatService = object->GetComponent<Agents::IRuntimeStatService>();
    if (!_runtimeLevelService) _runtimeLevelService = object->GetComponent<Agents::IRuntimeLevelService>();
    if (!_characterAnimator) _characterAnimator = object->GetComponent<Agents::CharacterAnimator>();
    if (!_projectileSpawner) _projectileSpawner = object->GetComponent<Agents::IProjectileSpawner>();
    _characterComponents.clear();
    if (_projectileSpawner) _characterComponents.push_back(_projectileSpawner);
    if (_characterAnimator) _characterComponents.push_back(_characterAnimator);
}

void VisualOnlyCharacterAgent::OnValidate() const {
    if (!_logError) return;
    const std::string name = gameObject() ? gameObject()->name() : std::string();
    if (!_characterData) Logger::LogWarning(name + ": VisualOnlyCharacterAgent has no character data!");
    if (!_runtimeStatService)
        Logger::LogWarning(name + ": VisualOnlyCharacterAgent has no runtime stat service!");
}

void VisualOnlyCharacterAgent::OnBeforeSpawned(Agents::AgentSpawnData& spawnData) {
    FindParts();
    Local_BeginCharacterStates();
    if (_runtimeStatService) _runtimeStatService->OnBeforeSpawned();
    if (_runtimeLevelService) _runtimeLevelService->OnBeforeSpawned();
    for (Agents::IAgentComponent* component : _characterComponents) component->OnBeforeSpawned(spawnData);
    // A second loop on purpose: every component has finished OnBeforeSpawned before the first late
    // call, so the late step can rely on the other parts being prepared.
    for (Agents::IAgentComponent* component : _characterComponents) component->OnLateBeforeSpawned(spawnData);
    // Written on each spawn, with an empty function standing in when none is given, so a callback
    // from an earlier spawn is not run again.
    _server_onDespawnedCallback = spawnData.Server_OnDespawned ? spawnData.Server_OnDespawned : [] {};
}

void VisualOnlyCharacterAgent::Spawned() {
    FindParts();
    Agent::Spawned();
    if (_runtimeStatService) {
        // The getter is handed over before InitializeOnSpawned so that the service already has it
        // while initializing. It captures this, so it must not be called once the agent is
        // destroyed.
        _runtimeStatService->SetCharacterStateManagerGetter([this] { return &GetCharacterStateManager(); });
        _runtimeStatService->InitializeOnSpawned();
    }
    static const Agents::CharacterBaseStat kNoStat;
    // Without character data, or with data that has no base stat, the agent still gets a
    // CharacterStat, built from the default one.
    const Agents::CharacterBaseStat* base = _characterData ? _characterData->BaseStat() : nullptr;
    SetCharacterStat(std::make_unique<Agents::CharacterStat>(base ? *base : kNoStat));
    const bool hasStateAuthority = HasStateAuthority();
    for (Agents::IAgentComponent* component : _characterComponents) component->OnSpawned(hasStateAuthority);
}

void VisualOnlyCharacterAgent::Despawned(loom::net::NetworkRunner& runner, bool hasState) {
    Agent::Despawned(runner, hasState);
    // The parts are told first, so the server's callback runs when they have already handled the
    // despawn.
    for (Agents::IAgentComponent* component : _characterComponents) component->OnDespawned();
    if (runner.isServer() && _server_onDespawnedCallback) _server_onDespawnedCallback();
}

void VisualOnlyCharacterAgent::FixedUpdateNetwork() {
    for (Agents::IAgentComponent* component : _characterComponents) component->OnFixedUpdate();
}

void VisualOnlyCharacterAgent::Render() {
    for (Agents::IAgentComponent* component : _characterComponents) component->OnRender();
}

void VisualOnlyCharacterAgent::Server_DespawnFromGame() {
    if (runner() && object()) runner()->Despawn(object());
}

void VisualOnlyCharacterAgent::Local_TryPlayAnimation(std::string_view triggerName) {
    if (_characterAnimator) _characterAnimator->SetTrigger(triggerName);
}

void VisualOnlyCharacterAgent::Local_TrySetAnimatorBool(std::string_view boolName, bool value) {
    if (_characterAnimator) _characterAnimator->SetBool(boolName, value);
}

bool VisualOnlyCharacterAgent::TryGetCharacterAnimator(Agents::CharacterAnimator*& animator) const {
    // Written on failure too, so the caller's pointer becomes null instead of keeping its old
    // value.
    animator = _characterAnimator;
    return animator != nullptr;
}

}  // namespace Quillmoor::Enemies
