#pragma once
// The base of every attack kind of a character. The behaviour tree, which
// runs on the state authority only, asks it for named actions, conditions
// and texts and for the periodic basic attack; the attack turns them into
// networked state, tick timers, damage, projectiles and buffs. Every peer
// reacts to that state with its own animations and sounds. The helpers here
// are the shared habits of the kinds: strikes scheduled on an exact tick,
// the can-attack rule, a potency multiplier registered with the agent,
// damage dealt in code, the short fade before a despawn and a feet collider
// that stops blocking.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "agents/AgentServices.h"
#include "agents/CharacterAgent.h"
#include "agents/records/CharacterData.h"
#include "core/data/MapDefinitions.h"
#include "platform/engine/Component.h"
#include "platform/net/NetworkBehaviour.h"

namespace loom::physics {
class Collider2D;
}

namespace Quillmoor {
class MapScaling;
}

namespace Quillmoor::Core::Projectiles {
class ProjectileSpawner;
}

namespace Quillmoor::Enemies {

using Agents::CharacterAgent;
using Agents::CharacterAttackData;

class CharacterBehavior;

class CharacterAttack : public loom::net::NetworkBehaviour, public Agents::ICharacterAttack {
public:
    // Names shared with the behaviour-tree assets and animation clips of
    // several kinds.
    struct CommonVariables {
        static constexpr const char* PAUSE_MOVEMENT = "PauseMovement";
        static constexpr const char* UNPAUSE_MOVEMENT = "UnPauseMovement";
        static constexpr const char* MOVEMENT_SPEED = "MovementSpeed";
        static constexpr const char* TARGET_AGENTS = "TargetAgents";
        static constexpr const char* ATTACK_INTERVAL = "AttackInterval";
        static constexpr const char* ATTACK_RANGE = "AttackRange";
    };
    static constexpr const char* FADE_OUT = "FadeOut";
    static constexpr const char* DISABLE_FEET_COLLIDER = "DisableFeetCollider";
    static constexpr float FADE_OUT_DURATION = 0.3f;

    // Editor references; taken from the same object when not set.
    CharacterAgent* _characterAgent = nullptr;
    CharacterBehavior* _characterBehavior = nullptr;
    Core::Projectiles::ProjectileSpawner* _projectileSpawner = nullptr;

    // The editor's check of the references; no effect at run time.
    virtual void OnValidate() const;

    void OnBeforeSpawned(Agents::AgentSpawnData& spawnData) override;
    void OnLateBeforeSpawned(Agents::AgentSpawnData&) override {}
    void OnSpawned(bool hasStateAuthority) override;
    void OnFixedUpdate() override {}
    void OnRender() override {}
    void OnDespawned() override {}

    // "PauseMovement" and "UnPauseMovement" from the animation clips, on the
    // state authority only.
    void TriggerEvent(std::string_view eventName) final;

    const CharacterAttackData* AttackData() const { return _attackData; }
    bool HasStateAuthorityCached() const { return _hasStateAuthority; }

    // ceil(seconds × the simulation tick rate).
    int32_t SecondsToTicks(float seconds) const;
    // A stored strike tick lands when the current tick equals it; a negative
    // stored tick counts as 0.
    static bool IsStrikeTick(int32_t storedTick, int32_t currentTick) {
        return currentTick == (storedTick < 0 ? 0 : storedTick);
    }

    float PotencyMultiplier() const { return _potencyMultiplier; }
    // ceil(multiplier × base damage).
    int32_t ScaledDamage(int32_t baseDamage) const;

protected:
    // Kinds whose tuning values come from the character definition say so,
    // so that a definition without them is reported at spawn.
    virtual bool RequiresAttackData() const { return false; }
    // The character's data of kind T, or null.
    template <class T>
    const T* AttackDataAs() const {
        return dynamic_cast<const T*>(_attackData);
    }

    CharacterAgent* Agent() const;
    CharacterBehavior* Behavior() const;
    Core::Projectiles::ProjectileSpawner* Spawner() const;
    static MapScaling* _mapScaling();
    // The product of the map's scaling factors for the key; 1 without them.
    static float ScaledBy(MapScalingDataKey key);

    // Not dead and not in knockback.
    bool CanAttack() const;
    // Registers the multiplier as the agent's potency state for this life.
    void RegisterPotencyMultiplier();
    // Deals ceil(multiplier × base) of `attribute` to the target's health.
    void DealDamage(Agents::Agent& target, int32_t baseDamage, EAttribute attribute) const;
    // Fades the character for 0.3 s, then despawns it; nothing without a
    // fade-out effect.
    void Server_FadeOutAndDespawn();
    // The feet stop blocking and the avoidance stops steering.
    void DisableFeetCollider(loom::physics::Collider2D* feetCollider);
    // The error line for an action the kind does not know.
    void LogUnknownAction(std::string_view actionName) const;

    const CharacterAttackData* _attackData = nullptr;
    bool _hasStateAuthority = false;

private:
    void LookUpAttackData();

    float _potencyMultiplier = 1.0f;
};

}  // namespace Quillmoor::Enemies
