/*
 * Runs a boss's lob from the behaviour tree's request to the thrown projectile, and hands the tree
 * its tuning values. The base class holds the sequence: an invoked action raises a networked flag
 * and sets a due tick, the fixed update waits for that tick, and the throw clears the flag. The
 * derived bosses supply the wind-up, the spawn point, the projectile and a second action that
 * spawns on the ground without the flag or the timer. Their late spawn step has to run before the
 * first lob, since it sets the wind-up length.
 */
#include "enemies/bosses/LobbingBossAttacks.h"

#include "combat/projectiles/ProjectileSpawner.h"
#include "core/services/Logger.h"
#include "enemies/bosses/BossServices.h"
#include "enemies/components/CharacterBehavior.h"
#include "enemies/components/CharacterHealth.h"
#include "platform/engine/Handle.h"
#include "platform/engine/Random.h"
#include "platform/net/NetworkRunner.h"

namespace Quillmoor::Enemies {

// The attack animation hangs on the networked flag rather than on the throw, so it starts with the
// wind-up. The change back to false plays nothing.
LobbingBossAttack::LobbingBossAttack() {
    _network_isLobbing.OnChanged([this](bool, bool now) {
        if (!now) return;
        if (CharacterAgent* agent = Agent()) agent->Local_TryPlayAnimation(AnimationEvent::ATTACK_EVENT);
    });
}

void LobbingBossAttack::OnBeforeSpawned(Agents::AgentSpawnData& spawnData) {
    CharacterAttack::OnBeforeSpawned(spawnData);
    _network_isLobbing = false;
    SetLobTick(0);
}

// Hooks the pending lob to the agent's death. Without an agent or a health component there is
// nothing to hook, and only a cancel or the throw itself clears the flag.
void LobbingBossAttack::OnSpawned(bool hasStateAuthority) {
    CharacterAttack::OnSpawned(hasStateAuthority);
    CharacterAgent* agent = Agent();
    Agents::ICharacterHealth* health = nullptr;
    if (!agent || !agent->TryGetCharacterHealth(health)) return;
    _deathSubscribed = true;
    // The callback lives in the health component, so it holds a handle and tests it before
    // touching this attack.
    loom::Handle<LobbingBossAttack> self(this);
    health->SetNetwork_OnAgentDead(Appended(health->Network_OnAgentDead(), [self] {
        if (self && self->_deathSubscribed && self->HasStateAuthority()) self->Network_OnDeath();
    }));
}

// The handler stays in the health's callback chain; clearing this flag turns it into a no-op.
void LobbingBossAttack::OnDespawned() {
    _deathSubscribed = false;
}

void LobbingBossAttack::Server_InvokeAction(std::string_view actionName) {
    if (actionName == ActionName::LOB) {
        Server_StartLobTimer();
        return;
    }
    // The derived class sees only names other than the lob, and its false result is what gets an
    // unknown name logged.
    if (!Server_InvokeOwnAction(actionName)) LogUnknownAction(actionName);
}

bool LobbingBossAttack::Server_CheckBool(std::string_view boolName) {
    return boolName == BoolName::IS_LOBBING && _network_isLobbing.Get();
}

// A repeated call overwrites the due tick: with a wind-up of 30, a call at tick 100 sets 130, and
// another at 110 moves it to 140.
void LobbingBossAttack::Server_StartLobTimer() {
    if (!_hasStateAuthority) return;
    // Must be raised before the immediate throw below, which returns at once while the flag is
    // down.
    _network_isLobbing = true;
    const int32_t windUp = WindUpTicks();
    if (windUp < 1) {
        Server_TryLobAtNearestAgent();
        return;
    }
    SetLobTick(runner()->tick() + windUp);
}

// Cancel and death leave the due tick in place, so this may still reach the throw, where the
// lowered flag stops it. A zero wind-up was already handled when the lob was invoked.
void LobbingBossAttack::OnFixedUpdate() {
    if (!_hasStateAuthority || WindUpTicks() == 0) return;
    if (IsStrikeTick(LobTick(), runner()->tick())) Server_TryLobAtNearestAgent();
}

void LobbingBossAttack::Server_TryLobAtNearestAgent() {
    if (!_network_isLobbing.Get()) return;
    // Lowered before the target search, so a lob that finds no target still ends and the tree does
    // not wait on it. The wind-up is then spent without a projectile.
    _network_isLobbing = false;
    Agents::ICharacterBehavior* behavior = nullptr;
    if (CharacterAgent* agent = Agent()) agent->TryGetCharacterBehavior(behavior);
    const Agents::AgentList& candidates =
        Agents::CharacterBehaviorUtilities::GetTargetAgentsFromBehaviorTree(behavior);
    // The nearest agent is measured from where the boss stands now, not from where it began the
    // wind-up.
    _findAgentCondition.UpdateReferencePosition(transform()->position());
    Agents::Agent* target =
        Agents::CharacterBehaviorUtilities::TryFindNearestAgent(&candidates, &_findAgentCondition);
    Core::Projectiles::ProjectileSpawner* spawner = Spawner();
    Core::Projectiles::ProjectileBase* projectile = LobProjectile();
    if (!target || !spawner || !projectile) return;
    Core::Projectiles::FireParameters parameters;
    // The aim is the target's position at the moment of the throw. It travels as a named
    // parameter, while the direction argument stays zero.
    parameters["lobTargetPosition"].Position = target->transform()->position();
    spawner->Network_SpawnProjectile(projectile, LobSpawnPoint(), loom::Vector3(), parameters);
}

void LobbingBossAttack::SpawnGroundProjectile(Core::Projectiles::ProjectileBase* projectile,
                                              loom::Vector3 position) {
    Core::Projectiles::ProjectileSpawner* spawner = Spawner();
    if (spawner && projectile) spawner->Network_SpawnProjectile(projectile, position);
}

// --- squirm king ---

void SquirmKingAttack::OnValidate() const {
    CharacterAttack::OnValidate();
    if (_spitSpawnPoints.empty()) Logger::LogError("SquirmKingAttack: spit spawn points are not assigned!");
    if (!_spitLobProjectile) Logger::LogError("SquirmKingAttack: spit lob projectile is not assigned!");
    if (!_slamSpawnPoint) Logger::LogError("SquirmKingAttack: slam spawn point is not assigned!");
    if (!_slamProjectile) Logger::LogError("SquirmKingAttack: slam projectile is not assigned!");
}

// The wind-up is stored before the behaviour check, so it holds even without a tree to fill.
// Without attack data it stays 0, and a lob is thrown as soon as it is invoked.
void SquirmKingAttack::OnLateBeforeSpawned(Agents::AgentSpawnData&) {
    const auto* data = AttackDataAs<Agents::SquirmKingAttackData>();
    if (!data) return;
    _server_spitStartUpTicks = SecondsToTicks(data->SpitStartUp);
    CharacterBehavior* behavior = Behavior();
    if (!behavior) return;
    const float movement = ScaledBy(MapScalingDataKey::EnemyMovementSpeedScaling);
    const float interval = ScaledBy(MapScalingDataKey::EnemyAttackIntervalScaling);
    const float damage = ScaledBy(MapScalingDataKey::EnemyDamageScaling);
    // The range grows with the movement speed scaling and loses its fraction: 5 at a scaling of
    // 1.3 is 6.5, stored as 6.
    behavior->Server_TrySetVariable(CommonVariables::ATTACK_RANGE, WholePart(data->AttackRange * movement));
    behavior->Server_TrySetVariable(CommonVariables::ATTACK_INTERVAL,
                                    WholePart(data->AttackInterval * interval));
    behavior->Server_TrySetVariable(Variables::LUNGE_ATTACK_SELECT_WEIGHT, data->LungeAttackSelectWeight);
    behavior->Server_TrySetVariable(Variables::LUNGE_DAMAGE,
                                    WholePart(damage * static_cast<float>(data->LungeDamage)));
    behavior->Server_TrySetVariable(Variables::LUNGE_SPEED, WholePart(data->LungeSpeed * movement));
    behavior->Server_TrySetVariable(Variables::LUNGE_DISTANCE, data->lungeDistance);
    behavior->Server_TrySetVariable(Variables::JUMP_ATTACK_SELECT_WEIGHT, data->JumpAttackSelectWeight);
    behavior->Server_TrySetVariable(Variables::JUMP_ATTACK_DAMAGE,
                                    WholePart(damage * static_cast<float>(data->JumpAttackDamage)));
    behavior->Server_TrySetVariable(Variables::JUMP_ATTACK_TIME, data->JumpAttackTime);
    behavior->Server_TrySetVariable(Variables::SPIT_ATTACK_SELECT_WEIGHT, data->SpitAttackSelectWeight);
    // Scaled like the attack interval but keeps its fraction, whereas the weights, lunge distance,
    // jump time and spit count are passed unscaled.
    behavior->Server_TrySetVariable(Variables::SPIT_RECOVERY, data->SpitRecovery * interval);
    behavior->Server_TrySetVariable(Variables::SPIT_COUNT, static_cast<float>(data->SpitCount));
    behavior->Server_TrySetVariable(Variables::IS_LUNGING, false);
    behavior->Server_TrySetVariable(Variables::IS_SPITTING, false);
}

// Picks a random mouth on each call and records its index, hence the mutable field. An empty list
// leaves the index as it was; an unset mouth is still recorded, but the boss's own position is
// used.
loom::Vector3 SquirmKingAttack::LobSpawnPoint() const {
    if (_spitSpawnPoints.empty()) return transform()->position();
    // The upper bound has to be exclusive for the indexing below: three mouths give 0 to 2.
    _lastMouthIndex = loom::Random::Range(0, static_cast<int>(_spitSpawnPoints.size()));
    loom::Transform* mouth = _spitSpawnPoints[static_cast<size_t>(_lastMouthIndex)];
    return mouth ? mouth->position() : transform()->position();
}

// True means the name was recognised, not that something spawned; a missing projectile or spawner
// is skipped silently.
bool SquirmKingAttack::Server_InvokeOwnAction(std::string_view actionName) {
    if (actionName != ActionName::SLAM) return false;
    SpawnGroundProjectile(_slamProjectile,
                          _slamSpawnPoint ? _slamSpawnPoint->position() : transform()->position());
    return true;
}

// --- bushi-bushi ---

void BushiBushiAttack::OnValidate() const {
    CharacterAttack::OnValidate();
    if (!_lobProjectileSpawnPoint) Logger::LogError("BushiBushiAttack: lob spawn point is not assigned!");
    if (!_ghostFireProjectile) Logger::LogError("BushiBushiAttack: ghost fire projectile is not assigned!");
    if (!_lobProjectile) Logger::LogError("BushiBushiAttack: lob projectile is not assigned!");
}

void BushiBushiAttack::OnLateBeforeSpawned(Agents::AgentSpawnData&) {
    const auto* data = AttackDataAs<Agents::SimpleRangedAttackData>();
    if (!data) return;
    _server_anticipationTicks = SecondsToTicks(data->AttackAnticipationDuration);
    CharacterBehavior* behavior = Behavior();
    if (!behavior) return;
    // Unlike the squirm king's, this interval keeps its fraction: 2.5 at a scaling of 0.5 stays
    // 1.25. Only the range below is cut to a whole number.
    behavior->Server_TrySetVariable(
        CommonVariables::ATTACK_INTERVAL,
        data->AttackInterval * ScaledBy(MapScalingDataKey::EnemyAttackIntervalScaling));
    behavior->Server_TrySetVariable(
        CommonVariables::ATTACK_RANGE,
        WholePart(data->AttackRange * ScaledBy(MapScalingDataKey::EnemyMovementSpeedScaling)));
}

loom::Vector3 BushiBushiAttack::LobSpawnPoint() const {
    return _lobProjectileSpawnPoint ? _lobProjectileSpawnPoint->position() : transform()->position();
}

bool BushiBushiAttack::Server_InvokeOwnAction(std::string_view actionName) {
    if (actionName != ActionName::SPAWN_FLAME) return false;
    SpawnGroundProjectile(_ghostFireProjectile, transform()->position());
    return true;
}

}  // namespace Quillmoor::Enemies
