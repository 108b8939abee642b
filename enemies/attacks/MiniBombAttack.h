#pragma once
// A walking bomb: a target within its range, a damaging hit or its own
// timer starts an anticipation with its hit points at 1, after which it
// kills itself; its death spawns the explosion. A friendly bomb picks its
// targets by scanning a box for the characters its faction is hostile to.

#include <cstdint>

#include "agents/CharacterBehaviorUtilities.h"
#include "combat/hits/HitboxCallbacks.h"
#include "core/data/BuffDefinitions.h"
#include "enemies/attacks/AttackSupport.h"
#include "enemies/attacks/CharacterAttack.h"
#include "enemies/attacks/HostileBoxScan.h"
#include "platform/net/Networked.h"

namespace Quillmoor::Core::Projectiles {
class ProjectileBase;
}

namespace Quillmoor::Enemies {

class MotherBombAttack;

class MiniBombAttack final : public CharacterAttack,
                             public HostileBoxScan,
                             public Core::Projectiles::IHitboxCallback {
public:
    LOOM_COMPONENT(MiniBombAttack)

    struct AnimationEvent {
        static constexpr const char* ANTICIPATION_EVENT = "AnticipationEvent";
        static constexpr const char* CANCEL_ANTICIPATION_EVENT = "CancelAnticipationEvent";
    };

    MiniBombAttack();

    // Editor settings.
    const BuffData* _invincibleBuff = nullptr;
    const Agents::MiniBombAttackData* _miniBombAttackData = nullptr;
    Agents::FindAgentCondition _findAgentCondition;
    float _selfDetonateTimer = -1.0f;  // negative: off
    Core::Projectiles::ProjectileBase* _projectileOnDeath = nullptr;
    float _raycastInterval = 1.0f;

    // Set by a campaign chapter before the bomb spawns.
    void ForceUpdateSelfDetonateTimer(float time) { _selfDetonateTimer = time; }
    void ForceUpdateAnticipationTime(float time) { _anticipationTime = time; }
    void Network_SetMotherBomb(MotherBombAttack* motherBomb);

    void OnValidate() const override;
    void OnBeforeSpawned(Agents::AgentSpawnData& spawnData) override;
    void OnSpawned(bool hasStateAuthority) override;
    void OnFixedUpdate() override;
    void OnDespawned() override;

    void OnEnterHitbox(Core::Projectiles::IProjectileActionData& actionData) override;
    void OnExitHitbox(Core::Projectiles::IProjectileActionData&) override {}

    bool IsAnticipating() const { return _network_isAnticipating.Get(); }
    int32_t ExplodeTick() const { return _network_explodeTick.Get(); }
    float AttackRadius() const { return _findAgentCondition.Radius; }
    MotherBombAttack* MotherBomb() const;

private:
    void Network_StartAnticipation();
    void Network_Explode();
    void Network_OnDeath();
    bool IsEnemyBomb() const;
    bool IsTargetInRange();
    Agents::ICharacterHealth* Health() const;

    loom::net::Networked<bool> _network_isAnticipating{this, "_network_isAnticipating"};
    loom::net::Networked<int32_t> _network_selfDetonateTick{this, "_network_selfDetonateTick"};
    loom::net::Networked<int32_t> _network_explodeTick{this, "_network_explodeTick"};
    loom::net::Networked<int32_t> _network_raycastTick{this, "_network_raycastTick"};
    loom::net::Networked<loom::net::NetworkBehaviourRef<MotherBombAttack>> _network_motherBomb{
        this, "_network_motherBomb"};
    float _anticipationTime = 0.0f;
    DeathSubscription _deathSubscription;
};

}  // namespace Quillmoor::Enemies
