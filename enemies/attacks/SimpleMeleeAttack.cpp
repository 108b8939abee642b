#include "enemies/attacks/SimpleMeleeAttack.h"

#include "core/data/DataManager.h"
#include "enemies/components/AgentListVariable.h"
#include "enemies/components/CharacterBehavior.h"
#include "platform/net/NetworkRunner.h"

namespace Quillmoor::Enemies {

SimpleMeleeAttack::SimpleMeleeAttack() {
    _network_startAttacking.OnChanged([this](bool, bool) {
        if (CharacterAgent* agent = Agent()) agent->Local_TryPlayAnimation(AnimationEvent::ATTACK_EVENT);
    });
    _network_attacked.OnChanged([this](bool, bool) {
        if (CharacterAgent* agent = Agent()) agent->Local_PostSoundEvent(_basicAttackEventName);
    });
}

void SimpleMeleeAttack::OnBeforeSpawned(Agents::AgentSpawnData& spawnData) {
    CharacterAttack::OnBeforeSpawned(spawnData);
    _network_attackTick = 0;
    _network_startAttacking = false;
    _network_attacked = false;
}

void SimpleMeleeAttack::OnLateBeforeSpawned(Agents::AgentSpawnData&) {
    const auto* data = AttackDataAs<Agents::SimpleMeleeAttackData>();
    if (!data) return;
    _server_baseDamage = data->BaseDamage;
    _server_baseDamageAttribute = data->BaseDamageAttribute;
    _server_anticipationTicks = SecondsToTicks(data->AttackAnticipationDuration);
    RegisterPotencyMultiplier();
    _server_attackRange = data->AttackRange;
    if (CharacterBehavior* behavior = Behavior()) {
        behavior->Server_TrySetVariable(Variables::ATTACK_INTERVAL,
                                        data->AttackInterval * ScaledBy(MapScalingDataKey::EnemyAttackIntervalScaling));
        behavior->Server_TrySetVariable(Variables::ATTACK_RANGE, data->AttackRange);
    }
}

void SimpleMeleeAttack::Attack(std::string_view) {
    if (!_hasStateAuthority || !CanAttack()) return;
    CharacterBehavior* behavior = Behavior();
    _server_targetAgent =
        behavior ? behavior->Server_TryGetVariable<loom::Handle<Agents::Agent>>(Variables::TARGET_AGENT) : nullptr;
    if (_server_targetAgent) _network_startAttacking = !_network_startAttacking.Get();
    if (_server_anticipationTicks < 1) {
        Server_LandBlow();
        return;
    }
    _network_attackTick = runner()->tick() + _server_anticipationTicks;
}

void SimpleMeleeAttack::OnFixedUpdate() {
    if (_hasStateAuthority && IsStrikeTick(_network_attackTick.Get(), runner()->tick())) Server_LandBlow();
}

void SimpleMeleeAttack::Server_LandBlow() {
    Agents::Agent* target = _server_targetAgent.Get();
    if (!CanAttack() || !target) return;
    const loom::Vector3 d = target->transform()->position() - transform()->position();
    if (d.x * d.x + d.y * d.y + d.z * d.z > _server_attackRange * _server_attackRange) return;
    Agents::IHealth* health = target->GetHealth();
    if (!health || health->IsDead()) return;
    DealDamage(*target, _server_baseDamage, _server_baseDamageAttribute);
    _network_attacked = !_network_attacked.Get();
}

void SimpleMeleeAttack::Server_InvokeAction(std::string_view actionName) {
    if (actionName == ActionName::DISABLE_FEET_COLLIDER) {
        DisableFeetCollider(_feetCollider);
    } else if (actionName == ActionName::FADE_OUT) {
        Server_FadeOutAndDespawn();
    } else {
        LogUnknownAction(actionName);
    }
}

}  // namespace Quillmoor::Enemies
