/*
 * Runs a bug's delayed melee hit and its clinging to a target's face, with networked values
 * carrying the results to the peers. Named actions start both. The melee flips flags whose change
 * callbacks play animation and sound, while a face hug stores the target and the id of the buff
 * put on it, and the target's callback attaches or detaches the body locally. The buff decides how
 * long the hug lasts: once it is gone, the fixed update clears the target and the bug lets go.
 */
#include "enemies/attacks/SmallBugAttack.h"

#include <cmath>

#include "combat/projectiles/ProjectileActionData.h"
#include "core/boot/SessionProps.h"
#include "core/services/Logger.h"
#include "enemies/attacks/CharacterAttackUtilities.h"
#include "enemies/components/CharacterBehavior.h"
#include "enemies/components/CharacterMovement.h"
#include "net/context/GameContext.h"
#include "platform/engine/GameObject.h"
#include "platform/net/NetworkRunner.h"
#include "platform/net/NetworkTransform.h"
#include "platform/physics/Collider2D.h"
#include "platform/render/SortingGroup.h"

namespace Quillmoor::Enemies {

namespace {
// Rounds up, so a small positive amount does not shrink to zero: 0.3 becomes 1.
int32_t CeilToInt(float value) {
    return static_cast<int32_t>(std::ceil(value));
}
}  // namespace

// The two melee flags are signals, not states: each event flips the value, and the callbacks
// ignore whether it became true or false. Setting them to true each time would show no change from
// the second event on.
SmallBugAttack::SmallBugAttack() {
    _network_startBasicMelee.OnChanged([this](bool, bool) {
        if (CharacterAgent* agent = Agent()) agent->Local_TryPlayAnimation(AnimationEvent::BASIC_MELEE_EVENT);
    });
    _network_basicMeleeAttacked.OnChanged([this](bool, bool) {
        if (CharacterAgent* agent = Agent()) agent->Local_PostSoundEvent(_basicAttackEventName);
    });
    _network_faceHugTargetAgent.OnChanged(
        [this](const auto&, const auto&) { Local_OnFaceHugTargetChanged(); });
}

void SmallBugAttack::OnValidate() const {
    CharacterAttack::OnValidate();
    auto missing = [](const void* ref, const char* what) {
        if (!ref) Logger::LogError(std::string("SmallBugAttack: ") + what + " is not assigned!");
    };
    missing(_feetCollider, "the feet collider");
    missing(_networkTransform, "the networked transform");
    missing(_interpolationTarget, "the interpolation target");
    missing(_displayGroup, "the display group");
    missing(_propDisplaySortingGroup, "the sorting group");
    missing(_groundDisplay, "the ground display");
    missing(_faceHugBuffData, "the face-hug buff");
    missing(_characterMovement, "the movement");
}

// Starts each spawn without a hug, so a target left from earlier use cannot make OnSpawned attach
// the bug.
void SmallBugAttack::OnBeforeSpawned(Agents::AgentSpawnData& spawnData) {
    CharacterAttack::OnBeforeSpawned(spawnData);
    _network_faceHugTargetAgent = {};
    _network_faceHugBuffGuid = loom::Guid::Empty();
}

void SmallBugAttack::OnLateBeforeSpawned(Agents::AgentSpawnData&) {
    const auto* data = AttackDataAs<Agents::SmallBugAttackData>();
    if (!data) return;
    const float damageScaling = ScaledBy(MapScalingDataKey::EnemyDamageScaling);
    const float intervalScaling = ScaledBy(MapScalingDataKey::EnemyAttackIntervalScaling);
    // Melee damage rounds up while lunge damage below is cut: 15 at a scaling of 1.5 is 22.5,
    // which gives 23 for the melee and 22 for the lunge.
    _server_meleeDamage = CeilToInt(damageScaling * static_cast<float>(data->BaseDamage));
    _server_meleeDamageAttribute = data->BaseDamageAttribute;
    _server_anticipateBasicMeleeTicks = SecondsToTicks(data->BasicMeleeAnticipationDuration);
    const float startUp = data->AttackStartUp;
    float interval = data->AttackInterval * intervalScaling;
    float range = data->AttackRange;
    // Whole numbers, cut toward zero: the lunge task's damage is an integer.
    const float lungeDamage = std::trunc(damageScaling * static_cast<float>(data->LungeDamage));
    const float lungeSpeed =
        std::trunc(data->LungeSpeed * ScaledBy(MapScalingDataKey::EnemyMovementSpeedScaling));
    const float lungeDistance = data->lungeDistance;
    // On a mission map the first entry with the room's id replaces melee damage, attribute,
    // anticipation, interval and range. Start-up and the lunge values keep the general data, as
    // does everything when no entry matches.
    if (Maps::Models::GameContext::IsMissionMap()) {
        // Keyed by the room's mission id itself ("1-1"), not its analytics form.
        const std::string missionId = Maps::Models::GameContext::SessionMissionId();
        for (const Agents::StageSmallBugAttackData& stage : data->StageSmallBugAttackDataList) {
            if (stage.StageID != missionId) continue;
            _server_meleeDamage = CeilToInt(damageScaling * static_cast<float>(stage.BaseDamage));
            _server_meleeDamageAttribute = stage.BaseDamageAttribute;
            _server_anticipateBasicMeleeTicks = SecondsToTicks(stage.BasicMeleeAnticipationDuration);
            interval = stage.AttackInterval * intervalScaling;
            range = stage.AttackRange;
            break;
        }
    }
    if (CharacterBehavior* behavior = Behavior()) {
        behavior->Server_TrySetVariable(Variables::ATTACK_START_UP, startUp);
        behavior->Server_TrySetVariable(Variables::ATTACK_INTERVAL, interval);
        behavior->Server_TrySetVariable(Variables::ATTACK_RANGE, range);
        behavior->Server_TrySetVariable(Variables::LUNGE_DAMAGE, lungeDamage);
        behavior->Server_TrySetVariable(Variables::LUNGE_SPEED, lungeSpeed);
        behavior->Server_TrySetVariable(Variables::LUNGE_DISTANCE, lungeDistance);
    }
    RegisterPotencyMultiplier();
    // Zero leaves the face hug ready from the first positive tick.
    _server_faceHugCooldownTick = 0.0f;
}

void SmallBugAttack::OnSpawned(bool hasStateAuthority) {
    CharacterAttack::OnSpawned(hasStateAuthority);
    // Remembers the normal sorting for Local_EndFaceHug. It is skipped while a hug is shown,
    // because the hug's own layer and order would then be saved as the normal ones.
    if (!_local_isShowingHug && _propDisplaySortingGroup) {
        _local_propDefaultSortingLayerName = _propDisplaySortingGroup->sortingLayerName;
        _local_propDefaultSortingOrder = _propDisplaySortingGroup->sortingOrder;
    }
    // A dying bug takes its buff off the target, which ends the hug by the usual path.
    _deathSubscription.Subscribe(Agent(), [this] { Network_RemoveFaceHugBuff(); });
    // A late joiner meets a bug that already clings.
    if (!_local_isShowingHug && FaceHugTarget()) Local_OnFaceHugTargetChanged();
}

// Null means the reference does not resolve on this peer, which is not the same as an empty
// reference; OnFixedUpdate therefore tests IsValid first and then resolves.
Agents::Agent* SmallBugAttack::FaceHugTarget() const {
    Agents::Agent* target = nullptr;
    if (runner()) runner()->TryFindBehaviour(_network_faceHugTargetAgent.Get(), target);
    return target;
}

// Watches over the hug first and lands a due melee hit afterwards, so a hug cleared in this tick
// no longer blocks the hit.
void SmallBugAttack::OnFixedUpdate() {
    if (!object() || !runner()) return;
    if (_network_faceHugTargetAgent.Get().IsValid()) {
        Agents::Agent* target = FaceHugTarget();
        Agents::IHealth* health = target ? target->GetHealth() : nullptr;
        // A target that cannot be found counts as dead; one without a health component counts as
        // alive, and then the buff alone decides.
        const bool dead = !target || (health && health->IsDead());
        if (dead || !HasBuffInstance(target, _network_faceHugBuffGuid.Get())) {
            _network_faceHugTargetAgent = {};
            _network_faceHugBuffGuid = loom::Guid::Empty();
        }
    }
    if (_hasStateAuthority && IsStrikeTick(_network_basicMeleeAttackTick.Get(), runner()->tick()))
        Server_LandBasicMelee();
}

// Detaches the body directly instead of waiting for the target's change callback. That also drops
// the showing flag, so a callback raised by the clearing below does not detach it a second time.
// Listeners are disconnected last.
void SmallBugAttack::OnDespawned() {
    _deathSubscription.Unsubscribe();
    if (_local_isShowingHug) Local_EndFaceHug();
    _network_basicMeleeAttackTick = 0;
    _network_faceHugTargetAgent = {};
    _network_faceHugBuffGuid = loom::Guid::Empty();
    Local_OnFaceHugTarget.DisconnectAll();
}

void SmallBugAttack::Server_InvokeAction(std::string_view actionName) {
    if (actionName == ActionName::BASIC_MELEE) {
        Server_StartBasicMelee();
    } else if (actionName == ActionName::FACE_HUG) {
        Server_TryFaceHug();
    } else if (actionName == ActionName::FADE_OUT) {
        Server_FadeOutAndDespawn();
    } else if (actionName == ActionName::DISABLE_FEET_COLLIDER) {
        DisableFeetCollider(_feetCollider);
    } else {
        LogUnknownAction(actionName);
    }
}

bool SmallBugAttack::Server_CheckBool(std::string_view boolName) {
    // Goes by the reference, not by the resolved agent, so it stays true until OnFixedUpdate
    // clears the target.
    if (boolName == BoolName::IS_FACE_HUGGING) return _network_faceHugTargetAgent.Get().IsValid();
    // The stored tick itself is still within the cooldown: with 200 stored, the answer turns true
    // at 201.
    if (boolName == BoolName::CAN_FACE_HUG)
        return _server_faceHugCooldownTick < static_cast<float>(runner()->tick());
    return false;
}

// An unknown name, missing session properties and a missing quest id give the same empty string.
std::string SmallBugAttack::Server_CheckString(std::string_view stringName) {
    if (stringName != StringName::GENERAL_QUEST_ID) return {};
    const auto& props = Maps::Models::GameContext::SessionProps();
    return props && props->QuestId ? *props->QuestId : std::string();
}

Agents::AgentList& SmallBugAttack::TargetAgents() {
    CharacterAgent* agent = Agent();
    Agents::ICharacterBehavior* behavior = nullptr;
    if (agent) agent->TryGetCharacterBehavior(behavior);
    return Agents::CharacterBehaviorUtilities::GetTargetAgentsFromBehaviorTree(behavior);
}

void SmallBugAttack::Server_StartBasicMelee() {
    if (!_hasStateAuthority || !CanAttack() || _network_faceHugTargetAgent.Get().IsValid()) return;
    // Starts the animation at once; the damage follows after the anticipation.
    _network_startBasicMelee = !_network_startBasicMelee.Get();
    // With no anticipation the hit lands in this call. Otherwise it is booked for a later tick: 12
    // ticks from tick 100 means tick 112, which OnFixedUpdate watches for.
    if (_server_anticipateBasicMeleeTicks < 1) {
        Server_LandBasicMelee();
        return;
    }
    _network_basicMeleeAttackTick = runner()->tick() + _server_anticipateBasicMeleeTicks;
}

void SmallBugAttack::Server_LandBasicMelee() {
    // Checked again because the bug may have lost the ability to attack, or begun a hug, during
    // the anticipation.
    if (!CanAttack() || _network_faceHugTargetAgent.Get().IsValid()) return;
    _findAgentCondition.UpdateReferencePosition(transform()->position());
    // The victim is picked now, not when the animation began, so whoever is nearest at the landing
    // takes the damage.
    Agents::Agent* nearest =
        Agents::CharacterBehaviorUtilities::TryFindNearestAgent(&TargetAgents(), &_findAgentCondition);
    if (!nearest) return;
    DealDamage(*nearest, _server_meleeDamage, _server_meleeDamageAttribute);
    // Reached only after a hit, so a miss makes no attack sound.
    _network_basicMeleeAttacked = !_network_basicMeleeAttacked.Get();
}

// Target and buff id are written only after the buff was really added. A target without that buff
// instance would be cleared by OnFixedUpdate. The cooldown is not tested here but answered through
// CAN_FACE_HUG.
void SmallBugAttack::Server_TryFaceHug() {
    _findAgentCondition.UpdateReferencePosition(transform()->position());
    Agents::Agent* agent = nullptr;
    loom::Guid guid;
    if (!CharacterAttackUtilities::TryAddBuffToNearestAgent(&TargetAgents(), &_findAgentCondition,
                                                            _faceHugBuffData, agent, guid))
        return;
    _network_faceHugTargetAgent = loom::net::NetworkBehaviourRef<Agents::Agent>(agent);
    _network_faceHugBuffGuid = guid;
}

// Damage or knockback that reaches the bug shakes it off; other actions leave the hug alone.
void SmallBugAttack::OnEnterHitbox(Core::Projectiles::IProjectileActionData& actionData) {
    if (dynamic_cast<Core::Projectiles::DamageActionData*>(&actionData) ||
        dynamic_cast<Core::Projectiles::KnockbackActionData*>(&actionData))
        Network_RemoveFaceHugBuff();
}

// Removes only the buff. OnFixedUpdate then finds it missing and clears target and id, so shaking
// off, death and a buff that ends by itself share one ending.
void SmallBugAttack::Network_RemoveFaceHugBuff() {
    if (!object()) return;
    TryRemoveBuffInstance(FaceHugTarget(), _network_faceHugBuffGuid.Get());
}

// Without a target it detaches only if a hug is being shown, so a repeated or late call cannot
// restore things twice. Listeners are told in either case, with null for no target.
void SmallBugAttack::Local_OnFaceHugTargetChanged() {
    Agents::Agent* target = FaceHugTarget();
    Logger::Log(std::string(gameObject()->name()) + ": " + (target ? "face hugging" : "not face hugging"));
    if (target) {
        Local_StartFaceHug(*target);
    } else if (_local_isShowingHug) {
        Local_EndFaceHug();
    }
    Local_OnFaceHugTarget(target);
}

void SmallBugAttack::Local_StartFaceHug(Agents::Agent& target) {
    _local_isShowingHug = true;
    // The networked transform is switched off before the body is hung on the target, so that it
    // does not write positions against the local attachment.
    if (_networkTransform) _networkTransform->SetEnabled(false);
    if (_displayGroup) {
        // Moves the visuals from the interpolation target to the bug's own transform, so they sit
        // on the body that is about to follow the target.
        _displayGroup->SetParent(transform(), false);
        _displayGroup->SetLocalPosition({0.0f, 0.0f, 0.0f});
    }
    transform()->SetParent(target.PropDisplay() ? target.PropDisplay() : target.transform(), false);
    transform()->SetLocalPosition(_faceHugPositionOffset);
    // As a trigger the feet collider no longer pushes against other bodies, which matters while
    // the bug sits on its target.
    if (_feetCollider) _feetCollider->SetIsTrigger(true);
    if (_groundDisplay) _groundDisplay->SetActive(false);
    if (_propDisplaySortingGroup) {
        _propDisplaySortingGroup->sortingLayerName = HUG_SORTING_LAYER;
        _propDisplaySortingGroup->sortingOrder = HUG_SORTING_ORDER;
    }
    if (CharacterAgent* agent = Agent()) agent->Local_TryPlayAnimation(AnimationEvent::ENTER_FACE_HUG_EVENT);
    if (runner()) {
        // The cooldown runs from the start of the hug, not from its end. Tick rate times cooldown
        // is rounded up to whole ticks: 30 times 2.5 would add 75.
        _server_faceHugCooldownTick = static_cast<float>(
            runner()->tick() + CeilToInt(static_cast<float>(runner()->tickRate()) * FACE_HUG_COOLDOWN));
    }
    CharacterMovement* movement = _characterMovement ? _characterMovement : GetComponent<CharacterMovement>();
    // The attachment now sets the position, so the authority stops steering until Local_EndFaceHug
    // turns it on again.
    if (_hasStateAuthority && movement) {
        movement->Server_TogglePathfinding(false);
        movement->Server_ToggleObstacleAvoidance(false);
    }
}

// Undoes what Local_StartFaceHug changed, so a step added to one needs its counterpart in the
// other. The cooldown tick is left as it is.
void SmallBugAttack::Local_EndFaceHug() {
    _local_isShowingHug = false;
    if (_networkTransform) _networkTransform->SetEnabled(true);
    if (_displayGroup) {
        _displayGroup->SetParent(_interpolationTarget ? _interpolationTarget : transform(), false);
        _displayGroup->SetLocalPosition({0.0f, 0.0f, 0.0f});
    }
    ReturnToWorldRoot(*transform(), _hasStateAuthority);
    if (_feetCollider) _feetCollider->SetIsTrigger(false);
    if (_groundDisplay) _groundDisplay->SetActive(true);
    if (_propDisplaySortingGroup) {
        // Uses the values OnSpawned saved before any hug was shown.
        _propDisplaySortingGroup->sortingLayerName = _local_propDefaultSortingLayerName;
        _propDisplaySortingGroup->sortingOrder = _local_propDefaultSortingOrder;
    }
    CharacterAgent* agent = Agent();
    Agents::ICharacterHealth* health = nullptr;
    // A bug that let go because it died gets no exit animation, which would otherwise play over
    // its death.
    if (agent && agent->TryGetCharacterHealth(health) && !health->IsDead())
        agent->Local_TryPlayAnimation(AnimationEvent::EXIT_FACE_HUG_EVENT);
    CharacterMovement* movement = _characterMovement ? _characterMovement : GetComponent<CharacterMovement>();
    if (_hasStateAuthority && movement) {
        movement->Server_TogglePathfinding(true);
        movement->Server_ToggleObstacleAvoidance(true);
    }
}

}  // namespace Quillmoor::Enemies
