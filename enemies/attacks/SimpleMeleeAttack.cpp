/*
 * Lands a blow on one target. Values read from the attack data before the spawn set damage, reach
 * and delay; preparing takes the target from the behavior tree, and striking hits that same
 * target. The stored handle links the two steps, so a target the tree picks during the
 * anticipation is not struck by this blow.
 */
#include "enemies/attacks/SimpleMeleeAttack.h"

#include "enemies/components/AgentListVariable.h"
#include "enemies/components/CharacterBehavior.h"

namespace Quillmoor::Enemies {

void SimpleMeleeAttack::OnLateBeforeSpawned(Agents::AgentSpawnData&) {
    const auto* data = AttackDataAs<Agents::SimpleMeleeAttackData>();
    if (!data) return;
    _server_baseDamage = data->BaseDamage;
    _server_baseDamageAttribute = data->BaseDamageAttribute;
    _server_anticipationTicks = SecondsToTicks(data->AttackAnticipationDuration);
    RegisterPotencyMultiplier();
    _server_attackRange = data->AttackRange;
    if (CharacterBehavior* behavior = Behavior()) {
        behavior->Server_TrySetVariable(
            Variables::ATTACK_INTERVAL,
            data->AttackInterval * ScaledBy(MapScalingDataKey::EnemyAttackIntervalScaling));
        behavior->Server_TrySetVariable(Variables::ATTACK_RANGE, data->AttackRange);
    }
}

// Fetches the target anew for each attack; without a behavior the handle is emptied, which also
// cancels the attack.
bool SimpleMeleeAttack::Server_PrepareAttack() {
    CharacterBehavior* behavior = Behavior();
    _server_targetAgent =
        behavior ? behavior->Server_TryGetVariable<loom::Handle<Agents::Agent>>(Variables::TARGET_AGENT)
                 : nullptr;
    return static_cast<bool>(_server_targetAgent);
}

bool SimpleMeleeAttack::Server_Strike() {
    // The target may have gone since the preparation, so the handle is resolved again.
    Agents::Agent* target = _server_targetAgent.Get();
    if (!target) return false;
    const loom::Vector3 d = target->transform()->position() - transform()->position();
    // Compares squares to spare a root: at range 2 an offset of (1, 1, 0) gives 2 against 4 and
    // hits. A target exactly at the range is still hit.
    if (d.x * d.x + d.y * d.y + d.z * d.z > _server_attackRange * _server_attackRange) return false;
    Agents::IHealth* health = target->GetHealth();
    if (!health || health->IsDead()) return false;
    DealDamage(*target, _server_baseDamage, _server_baseDamageAttribute);
    return true;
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
