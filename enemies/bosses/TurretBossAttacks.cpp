/*
 * Runs two turret-type bosses on one shared base: a stationary structure that rings itself with
 * walls, and a ranged shooter that shows a telegraph before firing. Named actions arrive at
 * Server_InvokeAction on the state authority, which writes networked fields; their change
 * callbacks then drive animation, sound and display on the peers. The base also spawns helper
 * turrets and tracks them by key until they despawn. Spawn state is reset in OnBeforeSpawned
 * before anything else relies on it. For the shooter, the order is telegraph, then attack, then
 * the shot, because the shot reuses the direction that the telegraph stored.
 */
#include "enemies/bosses/TurretBossAttacks.h"

#include <algorithm>
#include <cmath>

#include "agents/CharacterAnimator.h"
#include "agents/player/InteractPrompts.h"
#include "agents/player/PlayerAgent.h"
#include "combat/projectiles/ProjectileSpawner.h"
#include "core/services/Global.h"
#include "core/services/Logger.h"
#include "core/services/ObjectCache.h"
#include "enemies/bosses/BossServices.h"
#include "enemies/components/CharacterBehavior.h"
#include "enemies/components/CharacterHealth.h"
#include "net/context/GameContext.h"
#include "platform/dialogue/MessageSystem.h"
#include "platform/engine/Format.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Templates.h"
#include "platform/net/NetworkObject.h"
#include "platform/net/NetworkRunner.h"
#include "platform/pathfinding/GridObstacle.h"
#include "platform/pathfinding/PathfindingSystem.h"
#include "platform/render/Renderer.h"
#include "platform/tween/TransformTweens.h"

namespace Quillmoor::Enemies {

namespace {

constexpr float Pi = 3.14159265358979323846f;

// Tolerates null, so a display part left unassigned in the editor is skipped and the callers need
// no checks of their own.
void SetActive(loom::GameObject* object, bool active) {
    if (object) object->SetActive(active);
}

}  // namespace

// --- the shared part ---

TurretBossAttack::TurretBossAttack() {
    _network_attackState.OnChanged(
        [this](EAttackState, EAttackState now) { Local_OnAttackStateChanged(now); });
}

// Forgets the turret handles without despawning anything. It therefore belongs at the start of a
// life, before any turret is spawned; ending one goes through Server_DespawnAllUFOs.
void TurretBossAttack::Server_ResetTurretState() {
    _network_attackState = EAttackState::Idle;
    _server_hasBegunAttackSequence = false;
    _server_ufoInstances.clear();
}

// Resolves a name in three steps: the state actions here, then the derived class through
// Server_InvokeOwnAction, then the turret list. A turret entry that reuses one of the earlier
// names is never reached. State actions only write the networked state; the visible result comes
// from Local_OnAttackStateChanged.
void TurretBossAttack::Server_InvokeAction(std::string_view actionName) {
    if (actionName == ActionName::SET_IDLE) {
        _network_attackState = EAttackState::Idle;
    } else if (actionName == ActionName::SET_IS_ANTICIPATING) {
        _network_attackState = EAttackState::IsAnticipating;
    } else if (actionName == ActionName::SET_IS_ATTACKING) {
        _network_attackState = EAttackState::IsAttacking;
    } else if (actionName == ActionName::START_DEAD_SEQUENCE) {
        _network_attackState = EAttackState::IsDestroyed;
        // Turrets and the derived class's own objects go at death, without waiting for the boss
        // object itself to despawn.
        Server_DespawnAllUFOs();
        Server_OnDeadSequence();
        for (loom::Component* component : GetComponentsInChildren<loom::Component>(true)) {
            if (auto* bar = dynamic_cast<ISelfDestructBar*>(component)) {
                bar->SetSliderActive(false);
                break;
            }
        }
    } else if (!Server_InvokeOwnAction(actionName)) {
        for (const UFOData& entry : _ufoDataList) {
            // The first entry with a matching name wins and later duplicates are ignored. A
            // matching entry without data spawns nothing and still counts as handled, so the error
            // below is kept for names that match no entry.
            if (entry.ActionName != actionName) continue;
            if (const UniqueFiringObjectDataSO* data = entry.Data()) Server_SpawnUFO(*data);
            return;
        }
        Logger::LogError(std::string(TypeName()) + ".Server_InvokeAction: Unexpected action " +
                         std::string(actionName) + "! Ignoring...");
    }
}

// Only the state authority reacts, and only to a collider that passes the player-or-cat test. This
// can run again for each new entry, so work that must happen once has to guard itself, as
// Server_TryBeginAttackSequence does.
void TurretBossAttack::TriggerEnter(loom::physics::Collider2D* col) {
    if (!_hasStateAuthority || !Agents::NetworkInteractUtilities::IsNetworkPlayerOrAICat(runner(), col, true))
        return;
    Server_OnEnteredZone();
}

void TurretBossAttack::Server_TryBeginAttackSequence() {
    if (_server_hasBegunAttackSequence) return;
    // Set before the hook runs, so a nested call from the hook cannot start the sequence twice.
    // The behavior tree is switched on last, after the derived class has prepared its part.
    _server_hasBegunAttackSequence = true;
    Server_OnBeginAttackSequence();
    if (CharacterBehavior* behavior = Behavior()) behavior->Server_TryToggleBehaviorTree(true);
}

void TurretBossAttack::Server_SpawnUFO(const UniqueFiringObjectDataSO& ufoDataSO) {
    loom::net::NetworkRunner* net = runner();
    if (!net || _turretTemplate.empty()) return;
    // A fresh key per spawn lets several turrets built from the same data live side by side in the
    // map; the data id could not tell them apart.
    const loom::Guid key = loom::Guid::NewGuid();
    loom::Transform* center = _isometricCenter ? _isometricCenter : transform();
    CharacterAgent* owner = Agent();
    const uint16_t id = ufoDataSO.UFODataID();
    const bool parent = ParentsTurrets();
    loom::net::NetworkObject* spawned =
        net->Spawn(_turretTemplate, center->position(), loom::Quaternion::identity(), net->localPlayer(),
                   [center, owner, id, parent](loom::net::NetworkRunner&, loom::net::NetworkObject& object) {
                       // Parenting and the turret's owner and data id are set in the spawn
                       // callback, so the turret has them before Spawn hands it back.
                       if (parent) object.transform()->SetParent(center, true);
                       if (auto* turret = object.GetComponent<UniqueFiringObject>())
                           turret->OnBeforeSpawned(owner, id);
                   });
    auto* turret = spawned ? spawned->GetComponent<UniqueFiringObject>() : nullptr;
    if (!turret) return;
    _server_ufoInstances[key] = loom::Handle<UniqueFiringObject>(turret);
    // The turret may outlive this boss, so its event holds a handle instead of a bare pointer and
    // does nothing once the boss is gone. While the boss lives, the event removes exactly this
    // turret's entry, and a key that is already missing is logged.
    loom::Handle<TurretBossAttack> self(this);
    const std::string kind = TypeName();
    turret->Server_OnDespawnedEvent.Connect([self, key, kind] {
        if (!self) return;
        if (self->_server_ufoInstances.erase(key) == 0)
            Logger::LogError(loom::Format(
                "{0}.Server_OnUFODespawned: _server_ufoInstances does not contain key {1}! Ignoring...", kind,
                key.ToString()));
    });
}

void TurretBossAttack::Server_DespawnAllUFOs() {
    loom::net::NetworkRunner* net = runner();
    // A copy: each despawn shrinks the dictionary.
    const auto turrets = _server_ufoInstances;
    // An entry whose turret or network object is already gone is skipped. Entries are not erased
    // here: that is left to the despawn event connected in Server_SpawnUFO.
    for (const auto& [key, turret] : turrets) {
        if (net && turret && turret->object()) net->Despawn(turret->object());
    }
}

// Both animator flags are derived from the one state, so at most one of them is true: IsAttacking
// gives false and true, while Idle and IsDestroyed clear both. The display hook runs for every
// change, with false for states other than destroyed, so an override must cope with repeated
// calls.
void TurretBossAttack::Local_OnAttackStateChanged(EAttackState state) {
    if (CharacterAgent* agent = Agent()) {
        agent->Local_TrySetAnimatorBool(AnimatorBool::IS_ANTICIPATING, state == EAttackState::IsAnticipating);
        agent->Local_TrySetAnimatorBool(AnimatorBool::IS_ATTACKING, state == EAttackState::IsAttacking);
    }
    const bool destroyed = state == EAttackState::IsDestroyed;
    Local_OnDestroyedDisplay(destroyed);
    if (destroyed) {
        if (Core::Projectiles::ProjectileSpawner* spawner = Spawner())
            spawner->Local_DiscardAllProjectileVisuals();
    }
}

// Returns how many entries are wrong, counting an entry once if its data is null or its id is
// absent from the database. With ids 1 and 7 and a null entry checked against a database of 1 and
// 2, the result is 2. Matching is by id, not by asset, and null database slots are skipped.
int TurretBossAttack::ValidateUFOData(const std::vector<loom::AssetRef<UniqueFiringObjectDataSO>>& database,
                                      const std::string& objectName) const {
    int wrong = 0;
    for (const UFOData& entry : _ufoDataList) {
        const UniqueFiringObjectDataSO* data = entry.Data();
        if (!data) {
            ++wrong;
            Logger::LogError(objectName + ".RIK_PCEE_Attack: ufoData null!");
            continue;
        }
        bool found = false;
        for (const auto& known : database)
            found = found || (known.Get() && known->UFODataID() == data->UFODataID());
        if (!found) {
            ++wrong;
            Logger::LogError(loom::Format("UFODataSO {0} id {1} not found in {2} database!", data->assetName,
                                          data->UFODataID(), _turretTemplate));
        }
    }
    return wrong;
}

// --- the drill structure ---

RIK_PCEE_Attack::RIK_PCEE_Attack() {
    // The hit area follows the networked flag, so code that opens or closes it should write the
    // flag and not touch the object directly.
    _network_isHitboxEnabled.OnChanged([this](bool, bool now) { SetActive(_hitAreaParent, now); });
}

// Reports each missing reference separately, so one pass lists all the gaps. It only logs and does
// not stop the object from being used.
void RIK_PCEE_Attack::OnValidate() const {
    CharacterAttack::OnValidate();
    auto require = [](bool set, const char* what) {
        if (!set) Logger::LogError(std::string("RIK_PCEE_Attack: ") + what + " is not assigned!");
    };
    require(_isometricCenter, "isometric center");
    require(_projectile, "projectile");
    require(!_spawnVisual.empty(), "spawn visual");
    require(!_brokenVisual.empty(), "broken visual");
    require(!_turretTemplate.empty(), "turret template");
    require(!_wallTemplate.empty(), "wall template");
    require(_gridObstacle, "grid obstacle");
    require(_energyCoreNormal && _energyCoreAlarm, "energy core");
    require(_deadDisplay, "dead display");
    require(_minimapParent, "minimap");
    require(_colliderParent && _hitAreaParent, "collider and hit-area parents");
    require(_lightBeamRenderer && _lightBeamAnimator, "light beam");
}

void RIK_PCEE_Attack::OnBeforeSpawned(Agents::AgentSpawnData& spawnData) {
    CharacterAttack::OnBeforeSpawned(spawnData);
    _network_isHitboxEnabled = false;
    Server_ResetTurretState();
    _server_hasSpawnedWalls = false;
    _server_childWalls.clear();
    // The stored setting changes only when the spawn data carries the parameter; otherwise the
    // value already held stays in force.
    bool spawnWalls = false;
    if (spawnData.TryGetOtherParameter(SPAWN_WALLS_ON_SPAWNED, spawnWalls))
        _server_spawnWallsOnSpawned = spawnWalls;
}

// The display is put back to its living state on every peer before the authority check. Everything
// after that check, from the death message to the walls and the path grid, belongs to the state
// authority alone.
void RIK_PCEE_Attack::OnSpawned(bool hasStateAuthority) {
    CharacterAttack::OnSpawned(hasStateAuthority);
    SetActive(_energyCoreNormal, true);
    SetActive(_energyCoreAlarm, false);
    SetActive(_deadDisplay, false);
    SetActive(_minimapParent, true);
    if (_lightBeamRenderer) {
        const auto& props = Maps::Models::GameContext::SessionProps();
        const std::optional<Common::Models::MapId> mapId = props ? props->GetMapId() : std::nullopt;
        for (const MaterialData& entry : _lightBeamMaterials) {
            // A null material is passed over, and when no map id is known the renderer keeps the
            // material it already has. If several entries name the same map, the last one wins.
            if (mapId && entry.MapId.Equals(*mapId) && entry.Material)
                _lightBeamRenderer->SetSharedMaterial(entry.Material);
        }
    }
    SetActive(_colliderParent, true);
    SetActive(_hitAreaParent, false);
    if (Quillmoor::ObjectCache* cache = Global::ObjectCache(); cache && !_spawnVisual.empty()) {
        if (loom::GameObject* visual = cache->Get(_spawnVisual, true, true)) {
            visual->transform()->SetPosition(transform()->position());
            cache->ReturnDeferred(visual, _spawnVisualDespawnDelay);
        }
    }
    if (!hasStateAuthority) return;
    if (CharacterAgent* agent = Agent()) {
        Agents::ICharacterHealth* health = nullptr;
        if (agent->TryGetCharacterHealth(health)) {
            _server_deathSubscribed = true;
            loom::Handle<RIK_PCEE_Attack> self(this);
            // The handler is appended, so callbacks already registered for the death keep running.
            // It is not removed on despawn; OnDespawned clears _server_deathSubscribed instead,
            // and the handler then sends nothing.
            health->SetServer_OnAgentDead(Appended(health->Server_OnAgentDead(), [self](Agents::Agent* dead) {
                if (self && self->_server_deathSubscribed) self->Server_SendDeadMessageToQuestMachine(dead);
            }));
        }
    }
    // Walls can stand from the start without the fight beginning. A later zone entry goes through
    // the same guard, so it starts the attack sequence without adding a second ring.
    if (_server_spawnWallsOnSpawned) Server_TrySpawnWalls();
    if (_gridObstacle) {
        if (auto* system = loom::pathfinding::PathfindingSystem::For(gameObject()->scene());
            system && system->gridGraph())
            system->UpdateGraphs(_gridObstacle->bounds());
        _gridObstacle->SetEnabled(false);
    }
}

void RIK_PCEE_Attack::OnDespawned() {
    CharacterAttack::OnDespawned();
    _network_isHitboxEnabled = false;
    if (!_hasStateAuthority) return;
    _server_deathSubscribed = false;
    if (_gridObstacle) {
        _gridObstacle->SetEnabled(true);
        if (auto* system = loom::pathfinding::PathfindingSystem::For(gameObject()->scene());
            system && system->gridGraph())
            system->UpdateGraphs(_gridObstacle->bounds());
    }
    Server_DespawnWalls();
}

void RIK_PCEE_Attack::Server_OnEnteredZone() {
    Server_SendTriggerEnterMessageToQuestMachine();
    Server_TrySpawnWalls();
    Server_TryBeginAttackSequence();
}

// The flag is cleared only in OnBeforeSpawned, not when the walls are removed. Once the death
// sequence has taken the walls down, another zone entry in the same life does not bring them back.
void RIK_PCEE_Attack::Server_TrySpawnWalls() {
    if (_server_hasSpawnedWalls) return;
    _server_hasSpawnedWalls = true;
    Server_SpawnWalls();
}

// All walls spawn at the boss's own position and differ only in the parameter handed to their
// animator, which must be set before the wall goes live.
void RIK_PCEE_Attack::Server_SpawnWalls() {
    SetActive(_energyCoreNormal, false);
    SetActive(_energyCoreAlarm, true);
    const int32_t n = ClampBossSpawnCount(_numberOfWallsToSpawn, "RIK_PCEE_Attack walls");
    loom::net::NetworkRunner* net = runner();
    if (n < 1 || !net || _wallTemplate.empty()) return;
    for (int32_t i = 0; i < n; ++i) {
        // Gives wall i the fraction i / n of a full turn. Four walls get 0, 0.25, 0.5 and 0.75;
        // the value 1 is never handed out, so no wall shares the first one's place on a closed
        // path.
        const float parameter =
            std::clamp((360.0f / static_cast<float>(n) * static_cast<float>(i)) / 360.0f, 0.0f, 1.0f);
        loom::net::NetworkObject* wall = net->Spawn(
            _wallTemplate, transform()->position(), loom::Quaternion::identity(), net->localPlayer(),
            [parameter](loom::net::NetworkRunner&, loom::net::NetworkObject& object) {
                IParametricBehaviourAnimator* animator = nullptr;
                for (loom::Component* component :
                     object.gameObject()->GetComponentsInChildren<loom::Component>(true)) {
                    if ((animator = dynamic_cast<IParametricBehaviourAnimator*>(component))) break;
                }
                if (animator) {
                    animator->OnBeforeSpawn(parameter);
                } else {
                    Logger::LogError(
                        "RIK_PCEE_Attack: Child wall does not have a ParametricBehaviourAnimator component!");
                }
            });
        if (wall) _server_childWalls.emplace_back(wall);
    }
}

// Runs both at death and at despawn. Clearing the list makes the second call harmless, and handles
// whose wall is already gone are skipped.
void RIK_PCEE_Attack::Server_DespawnWalls() {
    loom::net::NetworkRunner* net = runner();
    for (auto& wall : _server_childWalls) {
        if (net && wall) net->Despawn(wall.Get());
    }
    _server_childWalls.clear();
}

void RIK_PCEE_Attack::Server_OnDeadSequence() {
    Server_DespawnWalls();
}

// For a living state only the colliders are switched back on; the cores, the dead display and the
// minimap keep what OnSpawned or the wall spawn gave them. The broken visual is created locally by
// each peer that sees the change.
void RIK_PCEE_Attack::Local_OnDestroyedDisplay(bool destroyed) {
    if (destroyed) {
        SetActive(_energyCoreNormal, false);
        SetActive(_energyCoreAlarm, false);
    }
    SetActive(_colliderParent, !destroyed);
    if (!destroyed) return;
    SetActive(_deadDisplay, true);
    SetActive(_minimapParent, false);
    if (!_brokenVisual.empty()) loom::Instantiate(_brokenVisual, transform()->position());
}

// The message is dropped when no zone message system is available, so callers need not check for
// one.
void RIK_PCEE_Attack::Local_SendQuestMessage(const char* message) {
    loom::dialogue::MessageSystem* messages = Agents::PlayerAgent::ZoneMessages();
    if (messages) messages->Send(loom::dialogue::MessageSender(this), message, QUEST_PARAMETER);
}

// --- the range-bot ---

RangeBotBossVariantAttack::RangeBotBossVariantAttack() {
    _network_telegraphAngle.OnChanged([this](int32_t, int32_t now) { Local_OnTelegraphAngleChanged(now); });
    // This flag and the next are used as signals: the sender flips them and the callback ignores
    // the value. Both true to false and false to true mean that one event happened, so neither
    // should be read as a state.
    _network_startAttacking.OnChanged([this](bool, bool) {
        if (CharacterAgent* agent = Agent()) agent->Local_TryPlayAnimation(AnimationEvent::ATTACK_EVENT);
    });
    _network_attacked.OnChanged([this](bool, bool) {
        if (CharacterAgent* agent = Agent()) agent->Local_PostSoundEvent(_basicAttackEventName);
    });
}

void RangeBotBossVariantAttack::OnValidate() const {
    CharacterAttack::OnValidate();
    if (!_projectile) Logger::LogError("RangeBotBossVariantAttack: projectile is not assigned!");
    if (!_isometricCenter) Logger::LogError("RangeBotBossVariantAttack: isometric center is not assigned!");
    if (_turretTemplate.empty())
        Logger::LogError("RangeBotBossVariantAttack: turret template is not assigned!");
    if (!_telegraph) Logger::LogError("RangeBotBossVariantAttack: telegraph is not assigned!");
}

void RangeBotBossVariantAttack::OnBeforeSpawned(Agents::AgentSpawnData& spawnData) {
    CharacterAttack::OnBeforeSpawned(spawnData);
    // Drops a shot still scheduled from an earlier use of this object.
    _network_attackTick = 0;
    _network_startAttacking = false;
    _network_attacked = false;
    Server_ResetTurretState();
}

void RangeBotBossVariantAttack::OnLateBeforeSpawned(Agents::AgentSpawnData&) {
    const auto* data = AttackDataAs<Agents::SimpleRangedAttackData>();
    if (!data) return;
    // Taken before the behavior check, so the delay between attack and shot is known even without
    // a behavior to receive the variables below.
    _server_anticipationTicks = SecondsToTicks(data->AttackAnticipationDuration);
    CharacterBehavior* behavior = Behavior();
    if (!behavior) return;
    behavior->Server_TrySetVariable(Variables::ATTACK_START_UP, data->AttackStartUp);
    behavior->Server_TrySetVariable(Variables::ATTACK_RECOVERY, data->AttackRecovery);
    // Only the interval is scaled by the map; the other timings and the range go to the tree as
    // authored. An interval of 2 seconds with a factor of 0.5 becomes 1 second.
    behavior->Server_TrySetVariable(
        Variables::ATTACK_INTERVAL,
        data->AttackInterval * ScaledBy(MapScalingDataKey::EnemyAttackIntervalScaling));
    behavior->Server_TrySetVariable(Variables::ATTACK_RANGE, data->AttackRange);
}

void RangeBotBossVariantAttack::OnSpawned(bool hasStateAuthority) {
    CharacterAttack::OnSpawned(hasStateAuthority);
    // Read on every peer, not just the authority, because each one times its own telegraph
    // animation with it.
    if (const auto* data = AttackDataAs<Agents::SimpleRangedAttackData>())
        _attackStartUp = data->AttackStartUp;
}

// Returning false hands the name back to Server_InvokeAction, which then tries it against the
// turret list.
bool RangeBotBossVariantAttack::Server_InvokeOwnAction(std::string_view actionName) {
    if (actionName != ActionName::SET_TELEGRAPH) return false;
    Server_SetTelegraph();
    return true;
}

Agents::Agent* RangeBotBossVariantAttack::Server_NearestTarget() {
    Agents::ICharacterBehavior* behavior = nullptr;
    if (CharacterAgent* agent = Agent()) agent->TryGetCharacterBehavior(behavior);
    const Agents::AgentList& candidates =
        Agents::CharacterBehaviorUtilities::GetTargetAgentsFromBehaviorTree(behavior);
    // The reference point has to be refreshed before each search, or the condition would judge
    // candidates from an earlier position of the boss.
    _findAgentCondition.UpdateReferencePosition(transform()->position());
    return Agents::CharacterBehaviorUtilities::TryFindNearestAgent(&candidates, &_findAgentCondition);
}

// Locks the aim for the coming shot. The direction starts at the spawner, the same point the
// projectile leaves from, so the telegraph and the shot share a line. With no target, the previous
// direction and angle remain.
void RangeBotBossVariantAttack::Server_SetTelegraph() {
    Agents::Agent* target = Server_NearestTarget();
    if (!target) return;
    Core::Projectiles::ProjectileSpawner* spawner = Spawner();
    const loom::Vector3 from = spawner ? spawner->transform()->position() : transform()->position();
    const loom::Vector3 aim =
        target->AimTarget() ? target->AimTarget()->position() : target->transform()->position();
    _fireDirection = loom::Vector2(aim.x - from.x, aim.y - from.y);
    // Only whole degrees are sent, cut towards zero: a direction of (3, 4) is about 53.13 degrees
    // and is shown as 53. The projectile uses the full _fireDirection, so the rounding affects the
    // display alone.
    _network_telegraphAngle =
        static_cast<int32_t>(std::atan2(_fireDirection.y, _fireDirection.x) * 180.0f / Pi);
}

void RangeBotBossVariantAttack::Local_OnTelegraphAngleChanged(int32_t angle) {
    if (!_telegraph) return;
    ++_local_telegraphShown;
    _telegraph->SetActive(true);
    _telegraph->transform()->SetRotation(loom::Quaternion::Euler(0.0f, 0.0f, static_cast<float>(angle)));
    loom::Transform* bar =
        _telegraph->transform()->childCount() > 0 ? _telegraph->transform()->GetChild(0) : nullptr;
    if (!bar) return;
    // The bar starts flat and grows to full height over the attack start-up time, acting as a
    // countdown. The previous tween is stopped first, since two running together would both write
    // the same scale.
    bar->SetLocalScale({1.0f, 0.0f, 1.0f});
    _telegraphTween.Kill();
    // The tween can finish after the telegraph object is destroyed, so the completion callback
    // checks a handle before hiding it.
    loom::Handle<loom::GameObject> telegraph(_telegraph);
    _telegraphTween =
        loom::tween::DoScale(bar, loom::Vector3(1.0f, 1.0f, 1.0f), _attackStartUp).OnComplete([telegraph] {
            if (telegraph) telegraph->SetActive(false);
        });
}

// The animation signal goes out at once, while the shot waits for the anticipation time. With 30
// anticipation ticks at tick 1000, the shot is due at 1030; below one tick it is fired within this
// call. There is a single due tick, so another attack before then replaces it.
void RangeBotBossVariantAttack::Attack(std::string_view) {
    if (!_hasStateAuthority || !CanAttack()) return;
    _network_startAttacking = !_network_startAttacking.Get();
    if (_server_anticipationTicks < 1) {
        Server_Fire();
        return;
    }
    _network_attackTick = runner()->tick() + _server_anticipationTicks;
}

void RangeBotBossVariantAttack::OnFixedUpdate() {
    if (_hasStateAuthority && IsStrikeTick(_network_attackTick.Get(), runner()->tick())) Server_Fire();
}

void RangeBotBossVariantAttack::Server_Fire() {
    // Checked again because the boss may have lost its ability to attack, or its last target,
    // during the anticipation. The target only has to exist: the shot follows the stored direction
    // and does not aim afresh.
    if (!CanAttack() || !Server_NearestTarget()) return;
    Core::Projectiles::ProjectileSpawner* spawner = Spawner();
    if (!spawner || !_projectile) return;
    Core::Projectiles::FireParameters parameters;
    parameters["speedMultiplier"].Number = ScaledBy(MapScalingDataKey::EnemyProjectileSpeedScaling);
    spawner->Network_SpawnProjectile(_projectile, spawner->transform()->position(),
                                     loom::Vector3(_fireDirection.x, _fireDirection.y, 0.0f), parameters);
    // Flipped only after a projectile has been requested, so a cancelled shot stays silent on all
    // peers.
    _network_attacked = !_network_attacked.Get();
}

}  // namespace Quillmoor::Enemies
