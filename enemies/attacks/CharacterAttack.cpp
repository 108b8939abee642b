/*
 * Carries the steps that attack kinds share over a character's life. Attack data is looked up
 * before the spawn and again at the spawn, where the authority flag is cached and the projectile
 * spawner receives the agent's attack stats. Later calls lean on that state: pause events check
 * the flag, and damage dealt in code goes through the potency multiplier. The agent, behaviour and
 * spawner are resolved at each use, so an unset editor reference falls back to a component of the
 * same object.
 */
#include "enemies/attacks/CharacterAttack.h"

#include <cmath>

#include "agents/records/CharacterStateManager.h"
#include "combat/projectiles/ProjectileActionData.h"
#include "combat/projectiles/ProjectileSpawner.h"
#include "core/data/DataManager.h"
#include "core/services/Logger.h"
#include "enemies/components/CharacterBehavior.h"
#include "enemies/components/CharacterHealth.h"
#include "enemies/components/CharacterMovement.h"
#include "enemies/components/CharacterPresentation.h"
#include "platform/engine/GameObject.h"
#include "platform/net/NetworkRunner.h"
#include "platform/pathfinding/LocalAvoidance.h"
#include "platform/physics/Collider2D.h"

namespace Quillmoor::Enemies {

CharacterAgent* CharacterAttack::Agent() const {
    return _characterAgent ? _characterAgent : GetComponent<CharacterAgent>();
}

CharacterBehavior* CharacterAttack::Behavior() const {
    return _characterBehavior ? _characterBehavior : GetComponent<CharacterBehavior>();
}

Core::Projectiles::ProjectileSpawner* CharacterAttack::Spawner() const {
    return _projectileSpawner ? _projectileSpawner : GetComponent<Core::Projectiles::ProjectileSpawner>();
}

MapScaling* CharacterAttack::_mapScaling() {
    return MapScaling::Instance();
}

float CharacterAttack::ScaledBy(MapScalingDataKey key) {
    MapScaling* scaling = _mapScaling();
    return scaling ? scaling->GetScaledData(key) : 1.0f;
}

void CharacterAttack::OnValidate() const {
    if (!_characterAgent) Logger::LogError(std::string(TypeName()) + ": CharacterAgent is not assigned!");
}

// The member is overwritten even when nothing is found, so data from an earlier lookup never
// lingers after the agent or its definition has gone.
void CharacterAttack::LookUpAttackData() {
    CharacterAgent* agent = Agent();
    const Agents::CharacterData* data = agent ? agent->Data() : nullptr;
    CharacterAttackData* found = nullptr;
    if (data) data->TryGetDataComponent(found);
    _attackData = found;
}

void CharacterAttack::OnBeforeSpawned(Agents::AgentSpawnData&) {
    LookUpAttackData();
    // A definition without the kind's tuning values is a content fault: the
    // kind then writes nothing to the tree rather than reading empty data.
    if (!_attackData && RequiresAttackData()) {
        CharacterAgent* agent = Agent();
        const Agents::CharacterData* data = agent ? agent->Data() : nullptr;
        Logger::LogError(std::string(TypeName()) + ": " +
                         (data ? data->_characterID : std::string("(no data)")) + " has no attack data!");
    }
}

// A kind that overrides this has to call it before relying on `_hasStateAuthority`. The stat
// getter is handed over on every peer, not just on the authority.
void CharacterAttack::OnSpawned(bool hasStateAuthority) {
    LookUpAttackData();
    _hasStateAuthority = hasStateAuthority;
    CharacterAgent* agent = Agent();
    Core::Projectiles::ProjectileSpawner* spawner = Spawner();
    if (agent && spawner) spawner->Local_SetAttackStatGetter(agent->CreateAttackStatGetter());
}

void CharacterAttack::TriggerEvent(std::string_view eventName) {
    if (!_hasStateAuthority) return;
    // Any other event name is ignored. For "UnPauseMovement" `pause` stays false, and the same
    // call at the end lifts the pause.
    const bool pause = eventName == CommonVariables::PAUSE_MOVEMENT;
    if (!pause && eventName != CommonVariables::UNPAUSE_MOVEMENT) return;
    CharacterAgent* agent = Agent();
    Agents::ICharacterMovement* movement = nullptr;
    if (!agent || !agent->TryGetCharacterMovement(movement)) return;
    if (auto* walking = dynamic_cast<CharacterMovement*>(movement)) walking->Server_PauseMovement(pause);
}

// Rounding up gives even a tiny positive delay one tick: at 60 ticks per second 0.5 s becomes 30,
// and 0.01 s becomes ceil(0.6) = 1. Without a runner the rate counts as 60.
int32_t CharacterAttack::SecondsToTicks(float seconds) const {
    const int rate = runner() ? runner()->tickRate() : 60;
    return static_cast<int32_t>(std::ceil(seconds * static_cast<float>(rate)));
}

// With a multiplier of 1.5, a base of 5 gives 7.5 and so deals 8.
int32_t CharacterAttack::ScaledDamage(int32_t baseDamage) const {
    return static_cast<int32_t>(std::ceil(_potencyMultiplier * static_cast<float>(baseDamage)));
}

// Health and knockback are both optional: a character lacking one passes that test, while a
// missing agent means no attack.
bool CharacterAttack::CanAttack() const {
    CharacterAgent* agent = Agent();
    if (!agent) return false;
    Agents::ICharacterHealth* health = nullptr;
    if (agent->TryGetCharacterHealth(health) && health->IsDead()) return false;
    Agents::ICharacterKnockback* knockback = nullptr;
    return !(agent->TryGetCharacterKnockback(knockback) && knockback->Network_IsInKnockbackState());
}

void CharacterAttack::RegisterPotencyMultiplier() {
    CharacterAgent* agent = Agent();
    if (!agent) return;
    // Starts this life at 1 before the agent can apply factors. They combine by multiplication and
    // are taken back by division, in any order: 2 and then 1.5 give 3, and removing the 2 leaves
    // 1.5. The callbacks capture `this`, so they work on this component's own multiplier.
    _potencyMultiplier = 1.0f;
    agent->GetCharacterStateManager().RegisterMultiplicativeState(
        Agents::EMultiplicativeCharacterState::PotencyMultiplier, [this] { return _potencyMultiplier; },
        [this](float factor) { _potencyMultiplier *= factor; },
        [this](float factor) { _potencyMultiplier /= factor; });
}

// The multiplier is applied here, so callers pass the unscaled base; a target without health is
// skipped.
void CharacterAttack::DealDamage(Agents::Agent& target, int32_t baseDamage, EAttribute attribute) const {
    Agents::IHealth* health = target.GetHealth();
    if (!health) return;
    health->Network_DealDamage(
        Core::Projectiles::DamageActionData::CreateWithDefaults(ScaledDamage(baseDamage), attribute));
}

void CharacterAttack::Server_FadeOutAndDespawn() {
    CharacterAgent* agent = Agent();
    Agents::ICharacterFadeOutEffect* effect = nullptr;
    if (!agent || !agent->TryGetCharacterFadeOutEffect(effect)) return;
    auto* fade = dynamic_cast<CharacterFadeOutEffect*>(effect);
    if (!fade) return;
    // The fade ends later, when the agent may already be gone, so the callback tests a handle
    // instead of keeping the raw pointer. An effect of another type returned above, with neither
    // fade nor despawn.
    loom::Handle<CharacterAgent> handle(agent);
    fade->StartFadeOut(FADE_OUT_DURATION, [handle] {
        if (handle) handle->Server_DespawnFromGame();
    });
}

// Avoidance is switched off even when no collider is passed.
void CharacterAttack::DisableFeetCollider(loom::physics::Collider2D* feetCollider) {
    if (feetCollider) feetCollider->SetIsTrigger(true);
    if (auto* avoidance = GetComponent<loom::pathfinding::LocalAvoidance>()) avoidance->SetEnabled(false);
}

void CharacterAttack::LogUnknownAction(std::string_view actionName) const {
    Logger::LogError(std::string(TypeName()) + ".InvokeAction: Did not implement action '" +
                     std::string(actionName) + "'!");
}

}  // namespace Quillmoor::Enemies
