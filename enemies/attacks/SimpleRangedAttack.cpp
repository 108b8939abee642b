/*
 * Fires one projectile per strike at a target chosen at the moment of firing. Timing and range go
 * from the attack data to the behavior tree before the spawn, and the strike later reads its
 * candidates back from that tree. A missing spawner, projectile or target makes the strike report
 * false.
 */
#include "enemies/attacks/SimpleRangedAttack.h"

#include "combat/projectiles/ProjectileSpawner.h"
#include "core/services/Logger.h"
#include "enemies/components/CharacterBehavior.h"

namespace Quillmoor::Enemies {

void SimpleRangedAttack::OnValidate() const {
    CharacterAttack::OnValidate();
    if (!_projectile) Logger::LogError("SimpleRangedAttack: projectile is not assigned!");
}

void SimpleRangedAttack::OnLateBeforeSpawned(Agents::AgentSpawnData&) {
    const auto* data = AttackDataAs<Agents::SimpleRangedAttackData>();
    if (!data) return;
    _server_anticipationTicks = SecondsToTicks(data->AttackAnticipationDuration);
    if (CharacterBehavior* behavior = Behavior()) {
        behavior->Server_TrySetVariable(Variables::ATTACK_START_UP, data->AttackStartUp);
        behavior->Server_TrySetVariable(Variables::ATTACK_RECOVERY, data->AttackRecovery);
        // The interval is scaled here once, so 2 at a scaling of 0.5 is stored as 1.
        behavior->Server_TrySetVariable(
            Variables::ATTACK_INTERVAL,
            data->AttackInterval * ScaledBy(MapScalingDataKey::EnemyAttackIntervalScaling));
        behavior->Server_TrySetVariable(Variables::ATTACK_RANGE, data->AttackRange);
    }
}

bool SimpleRangedAttack::Server_Strike() {
    Core::Projectiles::ProjectileSpawner* spawner = Spawner();
    if (!spawner || !_projectile) return false;
    Agents::ICharacterBehavior* behavior = nullptr;
    if (CharacterAgent* agent = Agent()) agent->TryGetCharacterBehavior(behavior);
    const Agents::AgentList& candidates =
        Agents::CharacterBehaviorUtilities::GetTargetAgentsFromBehaviorTree(behavior);
    // The search measures from this position, so it must be refreshed before each search or a
    // moved shooter would pick by its old place.
    _findAgentCondition.UpdateReferencePosition(transform()->position());
    Agents::Agent* target =
        Agents::CharacterBehaviorUtilities::TryFindNearestAgent(&candidates, &_findAgentCondition);
    if (!target) return false;
    const loom::Vector3 from = spawner->transform()->position();
    const loom::Vector3 aim =
        target->AimTarget() ? target->AimTarget()->position() : target->transform()->position();
    // Depth is dropped to keep the shot in the plane. The vector is not normalized: from (1, 1) to
    // (4, 5) it is (3, 4, 0), length 5.
    const loom::Vector3 direction(aim.x - from.x, aim.y - from.y, 0.0f);
    Core::Projectiles::FireParameters parameters;
    parameters["speedMultiplier"].Number = ScaledBy(MapScalingDataKey::EnemyProjectileSpeedScaling);
    spawner->Network_SpawnProjectile(_projectile, from, direction, parameters);
    return true;
}

}  // namespace Quillmoor::Enemies
