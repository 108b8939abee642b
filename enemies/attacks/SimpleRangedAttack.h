#pragma once
// The ordinary enemy's shot: after the anticipation the state authority
// fires its projectile at the aim point of the nearest of the tree's
// targets, at the projectile speed the map's scaling gives at that moment.
// The tree decides when the target is in range.

#include "agents/CharacterBehaviorUtilities.h"
#include "enemies/attacks/TimedAttack.h"

namespace Quillmoor::Core::Projectiles {
class ProjectileBase;
}

namespace Quillmoor::Enemies {

class SimpleRangedAttack final : public TimedAttack {
public:
    LOOM_COMPONENT(SimpleRangedAttack)

    struct Variables {
        static constexpr const char* ATTACK_START_UP = "AttackStartUp";
        static constexpr const char* ATTACK_RECOVERY = "AttackRecovery";
        static constexpr const char* ATTACK_INTERVAL = "AttackInterval";
        static constexpr const char* ATTACK_RANGE = "AttackRange";
    };

    // Editor settings: the projectile kind (one of the spawner's), and the
    // search for a target.
    Core::Projectiles::ProjectileBase* _projectile = nullptr;
    Agents::FindAgentCondition _findAgentCondition;

    void OnValidate() const override;
    void OnLateBeforeSpawned(Agents::AgentSpawnData& spawnData) override;

protected:
    bool Server_Strike() override;
};

}  // namespace Quillmoor::Enemies
