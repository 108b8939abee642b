/*
 * Implements gear skills that are put together from parts or need special handling on a cast. A
 * compound skill holds three lists of action assets and passes each cast phase to its list, first
 * to the actions and then to its optional helper. The actions change weapons, buffs or movement,
 * spawn things, or start a helper that keeps firing over time. Below them stand skills with logic
 * of their own: an energy recharge, a cycle of three axes, a revive around the player and a placed
 * area that buffs friendly units. Network_ methods change simulation state, while Local_ methods
 * show effects and looks.
 */
#include "weapons/skills/CompoundGearSkills.h"

#include <cmath>
#include <memory>

#include "agents/AgentFSM.h"
#include "agents/AgentServices.h"
#include "agents/AgentSpawnData.h"
#include "agents/CharacterSpawner.h"
#include "agents/NetworkGlobal.h"
#include "agents/player/PlayerAgent.h"
#include "combat/hits/HitboxCallbacks.h"
#include "combat/projectiles/ProjectileBase.h"
#include "combat/projectiles/ProjectileSO.h"
#include "core/data/BuffDefinitions.h"
#include "core/data/GearDefinitions.h"
#include "core/services/Global.h"
#include "core/services/Logger.h"
#include "core/services/ObjectCache.h"
#include "core/util/DeterministicRandom.h"
#include "platform/engine/Format.h"
#include "platform/engine/GameObject.h"
#include "platform/net/NetworkObject.h"
#include "platform/net/NetworkRunner.h"
#include "weapons/controller/AgentWeaponController.h"
#include "weapons/controller/AgentWeaponServices.h"
#include "weapons/data/BaseWeaponSO.h"
#include "weapons/services/EnergyPackService.h"

namespace Quillmoor::Weapons {

using namespace GearSkillHelpers;

namespace {

// Visits the actions in list order and skips references that do not resolve, so an empty entry
// does not stop the actions after it.
template <class F>
void EachAction(const CompoundActionList& list, F&& f) {
    for (const auto& ref : list)
        if (const CompoundGearSkillActionSO* action = ref.Get()) f(*action);
}

std::string Text(loom::Vector3 v) {
    return loom::Format("({0}, {1}, {2})", v.x, v.y, v.z);
}

}  // namespace

// Compound skill

void CompoundGearSkillSO::Reflect(loom::Fields<CompoundGearSkillSO>& f) {
    // Registers on top of the simple helper skill's fields, so the helper prefab that Validate
    // checks comes from there.
    f.Inherit<SimpleHelperGearSkillSO>()
        .Add("_actionsOnAttackDurationStart", &CompoundGearSkillSO::_actionsOnAttackDurationStart)
        .Add("_actionsOnAttack", &CompoundGearSkillSO::_actionsOnAttack)
        .Add("_actionsOnAttackDurationEnd", &CompoundGearSkillSO::_actionsOnAttackDurationEnd)
        .Add("_executeLocalActions", &CompoundGearSkillSO::_executeLocalActions);
}

std::vector<std::string> CompoundGearSkillSO::Validate() const {
    // Calls GearSkillSO directly and passes over the immediate base class, because here the helper
    // prefab is needed only when local actions are switched on. That condition is checked next.
    auto problems = GearSkillSO::Validate();
    if (_executeLocalActions && _gearSkillHelperPrefab.empty())
        problems.push_back("The property of type SimpleGearSkillHelper is null!");
    // The loop runs over pointers to the three lists, so the lists are not copied. An action used
    // in two lists reports its problems twice.
    for (const auto* list : {&_actionsOnAttackDurationStart, &_actionsOnAttack, &_actionsOnAttackDurationEnd})
        EachAction(*list, [&](const CompoundGearSkillActionSO& a) {
            for (auto& p : a.Validate()) problems.push_back(p);
        });
    return problems;
}

// Equipping reaches the actions of all three lists, since an action may need a helper long before
// its phase comes; ConstantFireActionSO spawns one here. An action placed in two lists gets the
// call twice.
void CompoundGearSkillSO::Network_OnEquippedSkill(const ISkillCallbacksContext& context,
                                                  const ISkillRuntimeProperties& properties) const {
    for (const auto* list : {&_actionsOnAttackDurationStart, &_actionsOnAttack, &_actionsOnAttackDurationEnd})
        EachAction(*list, [&](const CompoundGearSkillActionSO& a) {
            a.Network_OnEquippedSkill(context, properties);
        });
    // The skill's own helper is spawned only for player bearers and only with local actions on,
    // the same switch that guards the later calls to the base class.
    if (_executeLocalActions && AsPlayer(context.WeaponBearer()))
        SimpleHelperGearSkillSO::Network_OnEquippedSkill(context, properties);
}

void CompoundGearSkillSO::Network_OnAttackDurationStart(const ISkillCallbacksContext& context,
                                                        const ISkillRuntimeProperties& properties) const {
    // The actions come before the base class call, so the helper is told about the phase once
    // their changes are made. The two phases below keep the same order.
    EachAction(_actionsOnAttackDurationStart,
               [&](const CompoundGearSkillActionSO& a) { a.Network_ExecuteAction(context, properties); });
    if (_executeLocalActions) SimpleHelperGearSkillSO::Network_OnAttackDurationStart(context, properties);
}

void CompoundGearSkillSO::Network_OnAttack(const ISkillCallbacksContext& context,
                                           const ISkillRuntimeProperties& properties) const {
    EachAction(_actionsOnAttack,
               [&](const CompoundGearSkillActionSO& a) { a.Network_ExecuteAction(context, properties); });
    if (_executeLocalActions) SimpleHelperGearSkillSO::Network_OnAttack(context, properties);
}

void CompoundGearSkillSO::Network_OnAttackDurationEnd(const ISkillCallbacksContext& context,
                                                      const ISkillRuntimeProperties& properties) const {
    EachAction(_actionsOnAttackDurationEnd,
               [&](const CompoundGearSkillActionSO& a) { a.Network_ExecuteAction(context, properties); });
    if (_executeLocalActions) SimpleHelperGearSkillSO::Network_OnAttackDurationEnd(context, properties);
}

// Cancelling goes to the actions of all three phases, whether or not their phase was reached.
// Network_CancelAction therefore has to cope with an action that was never executed in this cast.
void CompoundGearSkillSO::Network_OnAttackCancelled(const ISkillCallbacksContext& context,
                                                    const ISkillRuntimeProperties& properties) const {
    for (const auto* list : {&_actionsOnAttackDurationStart, &_actionsOnAttack, &_actionsOnAttackDurationEnd})
        EachAction(*list,
                   [&](const CompoundGearSkillActionSO& a) { a.Network_CancelAction(context, properties); });
}

// The local half of a phase, which does nothing while local actions are off. Actions get only the
// context here and no runtime properties, so they cannot ask for the skill's slot through their
// arguments.
void CompoundGearSkillSO::Local_OnAttackDurationStart(const ISkillCallbacksContext& context) const {
    if (_executeLocalActions)
        EachAction(_actionsOnAttackDurationStart,
                   [&](const CompoundGearSkillActionSO& a) { a.Local_ExecuteAction(context); });
}
void CompoundGearSkillSO::Local_OnAttack(const ISkillCallbacksContext& context) const {
    if (_executeLocalActions)
        EachAction(_actionsOnAttack,
                   [&](const CompoundGearSkillActionSO& a) { a.Local_ExecuteAction(context); });
}
void CompoundGearSkillSO::Local_OnAttackDurationEnd(const ISkillCallbacksContext& context) const {
    if (_executeLocalActions)
        EachAction(_actionsOnAttackDurationEnd,
                   [&](const CompoundGearSkillActionSO& a) { a.Local_ExecuteAction(context); });
}

// Actions

void ChangeActiveWeaponActionSO::Reflect(loom::Fields<ChangeActiveWeaponActionSO>& f) {
    f.Inherit<CompoundGearSkillActionSO>()
        .Add("_duration", &ChangeActiveWeaponActionSO::_duration)
        .Add("_weaponSO", &ChangeActiveWeaponActionSO::_weaponSO);
}

std::vector<std::string> ChangeActiveWeaponActionSO::Validate() const {
    if (_weaponSO.empty()) return {"ChangeActiveWeaponActionSO: _weaponSO is not set!"};
    return {};
}

// Swaps the weapon for _duration, after which the change is meant to lapse, unlike the permanent
// change of the three axes. A bearer without a weapon controller or an unresolved weapon leaves
// things as they are.
void ChangeActiveWeaponActionSO::Network_ExecuteAction(const ISkillCallbacksContext& context,
                                                       const ISkillRuntimeProperties& properties) const {
    AgentWeaponController* weapons = WeaponsOf(context.WeaponBearer());
    const BaseWeaponSO* weapon = _weaponSO.Get();
    if (!weapons || !weapon) return;
    // Level and instance are taken from the weapon in the skill's slot, so the substitute is used
    // with the values of the weapon that brought the skill.
    const auto [level, instance] = SlotWeaponLevelAndInstance(*weapons, properties.SkillType());
    weapons->Network_TemporarilySetDefaultActiveWeapon(weapon->BaseWeaponID(), level, instance, _duration);
}

void InstantiateLocalVFXActionSO::Reflect(loom::Fields<InstantiateLocalVFXActionSO>& f) {
    f.Inherit<CompoundGearSkillActionSO>()
        .Add("_vfxPrefab", &InstantiateLocalVFXActionSO::_vfxPrefab)
        .Add("_destroyVfxDelay", &InstantiateLocalVFXActionSO::_destroyVfxDelay)
        .Add("_spawnPosition", &InstantiateLocalVFXActionSO::_spawnPosition);
}

std::vector<std::string> InstantiateLocalVFXActionSO::Validate() const {
    if (_vfxPrefab.empty()) return {"InstantiateLocalVFXActionSO: _vfxPrefab is not set!"};
    return {};
}

void InstantiateLocalVFXActionSO::Local_ExecuteAction(const ISkillCallbacksContext& context) const {
    // Works for an agent of any kind, not only for players. The effect is attached to the agent
    // for one value of _spawnPosition and otherwise is spawned without a parent.
    if (Agents::Agent* agent = context.WeaponBearer())
        Local_SpawnTimedVfx(*agent, _vfxPrefab,
                            _spawnPosition == ESpawnPosition::AgentPositionAndSetAgentAsParent,
                            _destroyVfxDelay);
}

void RemoveBuffActionSO::Reflect(loom::Fields<RemoveBuffActionSO>& f) {
    f.Inherit<CompoundGearSkillActionSO>().Add("_buffs", &RemoveBuffActionSO::_buffs);
}

// The bearer is passed on without a check for a player, so the action is not limited to them. The
// same goes for AddBuffActionSO below.
void RemoveBuffActionSO::Network_ExecuteAction(const ISkillCallbacksContext& context,
                                               const ISkillRuntimeProperties&) const {
    RemoveBuffs(context.WeaponBearer(), _buffs);
}

void AddBuffActionSO::Reflect(loom::Fields<AddBuffActionSO>& f) {
    f.Inherit<CompoundGearSkillActionSO>().Add("_buffs", &AddBuffActionSO::_buffs);
}

void AddBuffActionSO::Network_ExecuteAction(const ISkillCallbacksContext& context,
                                            const ISkillRuntimeProperties&) const {
    AddBuffs(context.WeaponBearer(), _buffs);
}

void SpawnCharacterActionSO::Reflect(loom::Fields<SpawnCharacterActionSO>& f) {
    f.Inherit<CompoundGearSkillActionSO>()
        .Add("_randomOffset", &SpawnCharacterActionSO::_randomOffset)
        .Add("_characterAgentPrefabs", &SpawnCharacterActionSO::_characterAgentPrefabs);
}

// Picks a point around base from the seed alone, so the same arguments give the same point on each
// peer and in each resimulation. With base (10, 5, 0), an offset of 2, a drawn direction of (0, 1)
// and a drawn value of 0.5, the distance is 1 and the result is (10, 6, 0).
loom::Vector3 SpawnCharacterActionSO::SpawnPosition(loom::Vector3 base, int32_t seed, size_t index,
                                                    float randomOffset) {
    using Common::Utilities::DeterministicRandom;
    // The index separates the characters of one cast: a seed of 500 gives draws from 500, 501, 502
    // and so on. A cast one tick later reuses most of these draws, around the player's position at
    // that time.
    const int32_t s = seed + static_cast<int32_t>(index);
    // Direction and distance come from the same seed, so the two are tied to each other. The
    // distance is scaled by randomOffset, and an offset of 0 places the character exactly on base.
    // Height z is left alone.
    const loom::Vector2 direction = DeterministicRandom::OnUnitCircle(s);
    const float distance = randomOffset * DeterministicRandom::GetRandomValueBetweenZeroAndOne(s);
    return {base.x + direction.x * distance, base.y + direction.y * distance, base.z};
}

void SpawnCharacterActionSO::Network_ExecuteAction(const ISkillCallbacksContext& context,
                                                   const ISkillRuntimeProperties& properties) const {
    Agents::PlayerAgent* player = AsPlayer(context.WeaponBearer());
    if (!player) return;
    const loom::Vector3 base = player->transform()->position();
    // The tick of the skill's network state serves as the seed because it belongs to the
    // simulation; a local clock or random source would give each peer different positions.
    const int32_t seed =
        GearSkillUtilities::GetSkillNetworkState(player, properties.SkillType())->CurrentTick();
    Agents::CharacterSpawner* spawner = Networking::NetworkGlobal::CharacterSpawner();
    for (size_t i = 0; i < _characterAgentPrefabs.size(); ++i) {
        const loom::Vector3 position = SpawnPosition(base, seed, i, _randomOffset);
        // Direction and distance are drawn a second time for the log line only. The draw depends
        // on nothing but the seed, so it repeats the values used inside SpawnPosition.
        const loom::Vector2 direction =
            Common::Utilities::DeterministicRandom::OnUnitCircle(seed + static_cast<int32_t>(i));
        Logger::Log(loom::Format(
            "SpawnPosition: {0} = {1} + {2} x {3}", Text(position), Text(base),
            loom::Format("({0}, {1})", direction.x, direction.y),
            _randomOffset * Common::Utilities::DeterministicRandom::GetRandomValueBetweenZeroAndOne(
                                seed + static_cast<int32_t>(i))));
        // Characters are spawned by the state authority; a predicting
        // client draws the same positions and waits for them.
        if (!spawner || !player->HasStateAuthority()) continue;
        // A new data object is made for each character, because it is shared with the spawner and
        // reusing one would change the position of a character already requested.
        auto data = std::make_shared<Agents::AgentSpawnData>();
        data->SpawnPosition = position;
        spawner->SpawnCharacter(_characterAgentPrefabs[i], data);
    }
}

void SpawnNetworkObjectActionSO::Reflect(loom::Fields<SpawnNetworkObjectActionSO>& f) {
    f.Inherit<CompoundGearSkillActionSO>()
        .Add("_assignInputAuthority", &SpawnNetworkObjectActionSO::_assignInputAuthority)
        .Add("_networkObjectPrefabs", &SpawnNetworkObjectActionSO::_networkObjectPrefabs);
}

void SpawnNetworkObjectActionSO::Network_ExecuteAction(const ISkillCallbacksContext& context,
                                                       const ISkillRuntimeProperties&) const {
    Agents::Agent* agent = context.WeaponBearer();
    loom::net::NetworkRunner* runner = agent ? GearSkillUtilities::GetRunner(context) : nullptr;
    // Spawned without a prediction key, so only the state authority can.
    if (!runner || !agent->HasStateAuthority()) return;
    // All objects appear at the agent's position without rotation, so several prefabs start on top
    // of each other. Input authority goes to the agent's player only when configured, and
    // otherwise to nobody.
    for (const std::string& name : _networkObjectPrefabs)
        runner->Spawn(name, agent->transform()->position(), loom::Quaternion::identity(),
                      _assignInputAuthority ? agent->inputAuthority() : loom::net::PlayerRef::None());
}

void AddDashActionSO::Reflect(loom::Fields<AddDashActionSO>& f) {
    f.Inherit<CompoundGearSkillActionSO>()
        .Add("_stopDash", &AddDashActionSO::_stopDash)
        .Add("_dashSpeed", &AddDashActionSO::_dashSpeed);
}

// One action either starts or stops a dash, depending on _stopDash. Starting sets no end time: the
// dash lasts until something undoes it, such as a second action with _stopDash set in a later
// phase.
void AddDashActionSO::Network_ExecuteAction(const ISkillCallbacksContext& context,
                                            const ISkillRuntimeProperties&) const {
    Agents::PlayerAgent* player = AsPlayer(context.WeaponBearer());
    Agents::Move* move = player ? player->Move() : nullptr;
    AgentWeaponController* weapons = WeaponsOf(player);
    if (!move || !weapons) return;
    using Agents::EDisableHumanoidBehaviorSource;
    using Agents::EHumanoidBehaviorType;
    if (_stopDash) {
        // Undoes the three changes made by the start: velocity, acceleration and the blocked dash
        // behavior. The behavior has to be released under the same source, WeaponDash, that it was
        // blocked under.
        move->Network_OverrideRigidbodyVelocity({0.0f, 0.0f});
        move->Network_SetAccelerationEnabled(true);
        player->Network_EnableHumanoidBehaviors(EDisableHumanoidBehaviorSource::WeaponDash,
                                                {EHumanoidBehaviorType::Dash});
        return;
    }
    // Blocks the player's ordinary dash while the weapon dash runs, so that the two do not compete
    // for the body's velocity.
    player->Network_DisableHumanoidBehaviors(EDisableHumanoidBehaviorSource::WeaponDash,
                                             {EHumanoidBehaviorType::Dash});
    move->Network_SetAccelerationEnabled(false);
    const loom::Vector2 look = GearSkillUtilities::GetDefaultLookDirection_Normalized(*weapons);
    const auto speed = static_cast<float>(_dashSpeed);
    // The look direction has length 1, so the speed is the configured one whatever the direction:
    // a look of (0.6, 0.8) at speed 10 gives a velocity of (6, 8).
    move->Network_OverrideRigidbodyVelocity({look.x * speed, look.y * speed});
}

void AddForceActionSO::Reflect(loom::Fields<AddForceActionSO>& f) {
    f.Inherit<CompoundGearSkillActionSO>()
        .Add("_stopForce", &AddForceActionSO::_stopForce)
        .Add("_addForce", &AddForceActionSO::_addForce)
        .Add("_addForceDuration", &AddForceActionSO::_addForceDuration)
        .Add("_stunDuration", &AddForceActionSO::_stunDuration);
}

void AddForceActionSO::Network_ExecuteAction(const ISkillCallbacksContext& context,
                                             const ISkillRuntimeProperties&) const {
    Agents::PlayerAgent* player = AsPlayer(context.WeaponBearer());
    if (!player || _stopForce) return;
    // The body is stopped first so that the push starts from rest and is not added to the movement
    // the player already had.
    StopBody(*player);
    SelfKnockback(*player, static_cast<float>(_addForce), _addForceDuration, _stunDuration);
}

void ConstantFireActionSO::Reflect(loom::Fields<ConstantFireActionSO>& f) {
    f.Inherit<CompoundGearSkillActionSO>()
        .Add("_projectileSO", &ConstantFireActionSO::_projectileSO)
        .Add("_constantFireDuration", &ConstantFireActionSO::_constantFireDuration)
        .Add("_fireInterval", &ConstantFireActionSO::_fireInterval)
        .Add("_helperPrefab", &ConstantFireActionSO::_helperPrefab);
}

// Collects both problems instead of returning after the first, so one run reports everything
// missing.
std::vector<std::string> ConstantFireActionSO::Validate() const {
    std::vector<std::string> problems;
    if (_projectileSO.empty()) problems.push_back("ConstantFireActionSO: _projectileSO is not set!");
    if (_helperPrefab.empty()) problems.push_back("ConstantFireActionSO: _helperPrefab is not set!");
    return problems;
}

// Passes 0 where the skills pass their GearSkillID, since an action is not a gear skill. The
// helper reads its fire settings from its own _actionSO reference.
void ConstantFireActionSO::Network_OnEquippedSkill(const ISkillCallbacksContext& context,
                                                   const ISkillRuntimeProperties& properties) const {
    const ESkillType type = properties.SkillType();
    LazySpawn<ConstantFireGearSkillHelper>(
        context, properties, _helperPrefab, 0,
        [type](ConstantFireGearSkillHelper& h, Agents::PlayerAgent* p) { h.OnBeforeSpawned(p, type); });
}

// Only starts the fire. The later shots come from the helper's tick step, so this action is
// finished long before the firing is.
void ConstantFireActionSO::Network_ExecuteAction(const ISkillCallbacksContext& context,
                                                 const ISkillRuntimeProperties& properties) const {
    if (auto* helper = FindHelper<ConstantFireGearSkillHelper>(context, properties))
        helper->Network_BeginConstantFire();
}

// Firing outlasts the phase that started it, so a cancelled cast has to stop it explicitly. The
// call also arrives when firing never began in this cast.
void ConstantFireActionSO::Network_CancelAction(const ISkillCallbacksContext& context,
                                                const ISkillRuntimeProperties& properties) const {
    if (!AsPlayer(context.WeaponBearer())) return;
    if (auto* helper = FindHelper<ConstantFireGearSkillHelper>(context, properties))
        helper->Network_StopConstantFire();
}

// Clears the firing state while the helper is being set up, so no old tick can match before the
// first Network_BeginConstantFire.
void ConstantFireGearSkillHelper::OnBeforeSpawned(Agents::PlayerAgent* player, ESkillType skillType) {
    SetPlayerAndSlot(player, skillType);
    _network_isFiring = false;
    _network_nextFireTick = 0;
    _network_endFireTick = 0;
}

std::vector<const Core::Projectiles::ProjectileSO*> ConstantFireGearSkillHelper::Local_ProjectileDefinitions()
    const {
    const ConstantFireActionSO* action = _actionSO.Get();
    return {action ? action->ProjectileSO() : nullptr};
}

// Fires at once and plans the rest. Started on tick 100 with an interval of 10 ticks and a
// duration of 30, it fires on 100, 110, 120 and 130. Calling it again while firing restarts both
// the interval and the duration.
void ConstantFireGearSkillHelper::Network_BeginConstantFire() {
    const ConstantFireActionSO* action = _actionSO.Get();
    if (!action) return;
    const int32_t T = CurrentTick();
    _network_isFiring = true;
    Network_Fire();
    _network_nextFireTick = T + Ticks(action->FireInterval());
    // The extra tick lets a shot that falls exactly on the end of the duration go out. In the
    // example the end tick is 131; with 130, firing would be switched off just before the last
    // shot.
    _network_endFireTick = T + 1 + Ticks(action->FireDuration());
}

void ConstantFireGearSkillHelper::FixedUpdateNetwork() {
    const ConstantFireActionSO* action = _actionSO.Get();
    const int32_t now = CurrentTick();
    // The end is checked before the shot, so nothing is fired on the end tick itself.
    if (now == Stored(_network_endFireTick)) _network_isFiring = false;
    if (_network_isFiring && action && now == Stored(_network_nextFireTick)) {
        Network_Fire();
        // Counted from the current tick, which is also the planned one because the test is for
        // equality. The interval must come to at least one tick, or the next planned tick has
        // passed when it is looked at and firing stalls.
        _network_nextFireTick = now + Ticks(action->FireInterval());
    }
    // Stepped whether or not the helper is firing, so the spawner goes on after the last shot.
    Network_StepSpawner();
}

// Gives up silently when a part is missing, for instance while the spawner is not ready. The
// callers plan the next shot regardless, so a skipped shot is lost and not made up for.
void ConstantFireGearSkillHelper::Network_Fire() {
    const ConstantFireActionSO* action = _actionSO.Get();
    const GearSkillSO* skill = SkillSO<GearSkillSO>();
    AgentWeaponController* weapons = WeaponController();
    Core::Projectiles::ProjectileSpawner* spawner = Local_ReadySpawner();
    Core::Projectiles::ProjectileBase* prefab = RuntimeProjectilePrefab(0);
    if (!action || !skill || !weapons || !spawner || !prefab) return;
    const loom::Vector3 F = GearSkillUtilities::GetDefaultFirePosition(*weapons, action->ProjectileSO());
    const auto context = _skillContext();
    const auto properties = _skillRuntimeProperties();
    // The direction is worked out from the fire position F, so F has to be found first. It is a
    // flat vector, and z is filled with 0 for the spawn call.
    const loom::Vector2 D = GearSkillUtilities::GetDefaultTelegraphOrLookDirection_Normalized(
        *weapons, *skill, context, properties, F);
    spawner->Network_SpawnProjectile(prefab, F, {D.x, D.y, 0.0f},
                                     weapons->GetDefaultSpawnProjectileParameters());
}

// Recharge

void RechargeGearSkillSO::Reflect(loom::Fields<RechargeGearSkillSO>& f) {
    f.Inherit<SimpleHelperGearSkillSO>()
        .Add("_rechargeVfxPrefab", &RechargeGearSkillSO::_rechargeVfxPrefab)
        .Add("_destroyVfxDelay", &RechargeGearSkillSO::_destroyVfxDelay);
}

std::vector<std::string> RechargeGearSkillSO::Validate() const {
    // Builds on the simple helper skill's checks, unlike the compound skill, because this skill
    // calls into that base on each attack.
    auto problems = SimpleHelperGearSkillSO::Validate();
    if (_rechargeVfxPrefab.empty()) problems.push_back("_rechargeVfxPrefab is not set!");
    return problems;
}

// Refills the energy pack and then lets the base class handle the attack. Missing services or a
// missing pack only skip the refill, whereas a missing weapon controller also skips the base call.
void RechargeGearSkillSO::Network_OnAttack(const ISkillCallbacksContext& context,
                                           const ISkillRuntimeProperties& properties) const {
    AgentWeaponController* weapons = WeaponsOf(context.WeaponBearer());
    if (!weapons) return;
    if (AgentWeaponServices* services = weapons->Services())
        if (auto* pack = services->EnergyPack()) pack->Network_FullyRecharge();
    SimpleHelperGearSkillSO::Network_OnAttack(context, properties);
}

// The visible half of the recharge. It does not look at whether the pack was refilled, and the
// effect is attached to the player.
void RechargeGearSkillSO::Local_OnAttack(const ISkillCallbacksContext& context) const {
    if (Agents::PlayerAgent* player = AsPlayer(context.WeaponBearer()))
        Local_SpawnTimedVfx(*player, _rechargeVfxPrefab, true, _destroyVfxDelay);
}

// Three axes

void ThreeAxesGearSkillSO::Reflect(loom::Fields<ThreeAxesGearSkillSO>& f) {
    using T = ThreeAxesGearSkillSO;
    f.Inherit<GearSkillSO>()
        .Add("_goldenAxe", &T::_goldenAxe)
        .Add("_silverAxe", &T::_silverAxe)
        .Add("_ironAxe", &T::_ironAxe)
        .Add("_goldVfx", &T::_goldVfx)
        .Add("_silverVfx", &T::_silverVfx)
        .Add("_ironVfx", &T::_ironVfx)
        .Add("_destroyVfxDelay", &T::_destroyVfxDelay)
        .Add("_spawnPosition", &T::_spawnPosition);
}

// Gives one message for the axes and one for the effects, however many of each are missing, so the
// text does not tell which one it is.
std::vector<std::string> ThreeAxesGearSkillSO::Validate() const {
    auto problems = GearSkillSO::Validate();
    if (_goldenAxe.empty() || _silverAxe.empty() || _ironAxe.empty())
        problems.push_back("An axe is not set!");
    if (_goldVfx.empty() || _silverVfx.empty() || _ironVfx.empty())
        problems.push_back("An axe effect is not set!");
    return problems;
}

// Each cast moves on to the next axe, with the position in the cycle kept in the skill's cast
// count. From 0, the first cast makes it 1 and gives silver, the second makes it 2 and gives iron,
// the third makes it 3 and gives gold.
void ThreeAxesGearSkillSO::Network_OnAttack(const ISkillCallbacksContext& context,
                                            const ISkillRuntimeProperties& properties) const {
    Agents::PlayerAgent* player = AsPlayer(context.WeaponBearer());
    if (!player) return;
    Core::Skills::ISkillNetworkState* state =
        GearSkillUtilities::GetSkillNetworkState(player, properties.SkillType());
    state->SetCastCount(state->CastCount() + 1);
    const int32_t count = state->CastCount();
    if (count < 2) {
        Network_ChangeWeapon(*player, properties.SkillType(), _silverAxe.Get());
    } else if (count == 2) {
        Network_ChangeWeapon(*player, properties.SkillType(), _ironAxe.Get());
    } else {
        Network_ChangeWeapon(*player, properties.SkillType(), _goldenAxe.Get());
        // Closing the cycle at 0 makes the next cast give silver again. It also means that 0 is
        // the value that stands for gold afterwards, which Local_OnCastCountChanged relies on.
        state->SetCastCount(0);
    }
}

// The change is permanent, so the axe stays in use until the next cast replaces it. Its level and
// instance come from the weapon in the skill's slot.
void ThreeAxesGearSkillSO::Network_ChangeWeapon(Agents::PlayerAgent& player, ESkillType type,
                                                const BaseWeaponSO* weapon) const {
    AgentWeaponController* weapons = WeaponsOf(&player);
    if (!weapons || !weapon) return;
    const auto [level, instance] = SlotWeaponLevelAndInstance(*weapons, type);
    Logger::Log(loom::Format("ThreeAxesGearSkill: Changing to weapon {0}, level {1}", weapon->name(), level));
    weapons->Network_PermanentlySetDefaultActiveWeapon(weapon->BaseWeaponID(), level, instance);
}

// Shows the effect and look for the count that the cast left behind. The cases must agree with
// Network_OnAttack: 1 is silver, 2 is iron, and 0 is gold because the third cast has already reset
// the count.
void ThreeAxesGearSkillSO::Local_OnCastCountChanged(const ISkillCallbacksContext& context,
                                                    const ISkillRuntimeProperties& properties) const {
    Agents::PlayerAgent* player = AsPlayer(context.WeaponBearer());
    if (!player) return;
    switch (GearSkillUtilities::GetSkillNetworkState(player, properties.SkillType())->CastCount()) {
        case 1:
            Local_SpawnVfx(*player, _silverVfx);
            Local_ChangeWeaponVisuals(*player, _silverAxe.Get());
            break;
        case 2:
            Local_SpawnVfx(*player, _ironVfx);
            Local_ChangeWeaponVisuals(*player, _ironAxe.Get());
            break;
        case 0:
            Local_SpawnVfx(*player, _goldVfx);
            Local_ChangeWeaponVisuals(*player, _goldenAxe.Get());
            break;
        // A count of 3 exists only briefly inside Network_OnAttack. Should it be seen here,
        // nothing is shown, and the change to 0 brings the golden look.
        default:
            break;
    }
}

void ThreeAxesGearSkillSO::Local_SpawnVfx(Agents::PlayerAgent& player,
                                          const std::string& templateName) const {
    Logger::Log("ThreeAxesGearSkillSO.Local_SpawnVfx: " + templateName);
    Local_SpawnTimedVfx(player, templateName,
                        _spawnPosition == ESpawnPosition::AgentPositionAndSetAgentAsParent, _destroyVfxDelay);
}

// Passes no animation, so only the look of the weapon is asked for.
void ThreeAxesGearSkillSO::Local_ChangeWeaponVisuals(Agents::PlayerAgent& player,
                                                     const BaseWeaponSO* weapon) const {
    Local_ShowWeaponLook(player, weapon);
}

// Scale of soul

void ScaleOfSoulGearSkillSO::Reflect(loom::Fields<ScaleOfSoulGearSkillSO>& f) {
    f.Inherit<GearSkillSO>().Add("_helperPrefab", &ScaleOfSoulGearSkillSO::_helperPrefab);
}

std::vector<std::string> ScaleOfSoulGearSkillSO::Validate() const {
    auto problems = GearSkillSO::Validate();
    if (_helperPrefab.empty()) problems.push_back("_helperPrefab is not set!");
    return problems;
}

void ScaleOfSoulGearSkillSO::Network_OnEquippedSkill(const ISkillCallbacksContext& context,
                                                     const ISkillRuntimeProperties& properties) const {
    // The lambda captures nothing, because this helper is bound to a player only and does not need
    // the skill's slot.
    LazySpawn<ScaleOfSoulGearSkillHelper>(
        context, properties, _helperPrefab, GearSkillID(),
        [](ScaleOfSoulGearSkillHelper& h, Agents::PlayerAgent* p) { h.OnBeforeSpawned(p); });
}

void ScaleOfSoulGearSkillSO::Network_OnAttack(const ISkillCallbacksContext& context,
                                              const ISkillRuntimeProperties& properties) const {
    if (auto* helper = FindHelper<ScaleOfSoulGearSkillHelper>(context, properties))
        helper->Network_ReviveNearbyFriendlyUnitsInstantly();
}

ScaleOfSoulGearSkillHelper::ScaleOfSoulGearSkillHelper() {
    // A change of the counter is the signal to show the revive effect; the values themselves are
    // not used.
    _network_reviveCount.OnChanged([this](int32_t, int32_t) { Local_OnRevive(); });
}

void ScaleOfSoulGearSkillHelper::OnBeforeSpawned(Agents::PlayerAgent* player) {
    SetPlayerAgent(player);
    _network_reviveCount = 0;
}

// Searches once around the player and sends the revive event to the friendly units found. The
// counter goes up even when nobody was hit or no player is set, so the effect appears for each
// cast.
void ScaleOfSoulGearSkillHelper::Network_ReviveNearbyFriendlyUnitsInstantly() {
    Logger::Log("ScaleOfSoul: Move to player and try raycast");
    Agents::PlayerAgent* player = PlayerAgent();
    if (player && runner()) {
        // The search area is taken from this helper's position, so the helper has to move to the
        // player first. Otherwise it would search where the helper was left after the last cast.
        transform()->SetPosition(player->transform()->position());
        GearSkillUtilities::Network_SimpleBoxRaycast(
            *runner(), object() ? object()->inputAuthority() : loom::net::PlayerRef::None(),
            transform()->position(), *this,
            [this](Core::Projectiles::HitboxCallbacks& hit) { Network_TryRevive(hit); });
    }
    // A counter is used and not a flag, because each cast then changes the value; a flag already
    // set would not signal a second cast.
    _network_reviveCount = _network_reviveCount + 1;
}

// Runs once for each hitbox found. Without a faction manager or a faction of the player's own,
// nobody counts as friendly and the hit is ignored.
void ScaleOfSoulGearSkillHelper::Network_TryRevive(Core::Projectiles::HitboxCallbacks& target) {
    Agents::PlayerAgent* player = PlayerAgent();
    Agents::FactionManager* factions = Agents::FactionManager::Instance();
    Agents::Faction* own =
        player && player->FactionMember() ? player->FactionMember()->GetFaction() : nullptr;
    if (!factions || !own ||
        factions->GetRelationship(own, target.Faction()) != Agents::ERelationship::Friendly)
        return;
    // The hitbox may sit on a child object, so the agent is looked for up the hierarchy. Hits
    // without an agent or a state machine are passed over, and the unit's current state is not
    // examined here.
    auto* agent = target.GetComponentInParent<Agents::Agent>();
    if (Agents::AgentFSM* fsm = agent ? agent->GetAgentFSM() : nullptr)
        fsm->Network_TriggerEvent(Agents::EAgentFSMEvent::FinishedBeingRevived);
}

void ScaleOfSoulGearSkillHelper::Local_OnRevive() {
    // Counted before the early return, so it tells how often the callback ran and not how many
    // effects were really shown.
    ++_local_revivesShown;
    ObjectCache* cache = Global::ObjectCache();
    if (!cache || _vfxPrefab.empty()) return;
    if (loom::GameObject* vfx = cache->Get(_vfxPrefab, true, true)) {
        // The effect is placed at the helper's position, which the cast has set to the player's,
        // and is not attached to the player. It belongs to the object cache and goes back there
        // after the delay instead of being destroyed.
        vfx->transform()->SetPosition(transform()->position());
        cache->ReturnDeferred(vfx, _destroyVfxDelay);
    }
}

// Royal prominance

bool RoyalProminanceGearSkillHelper::Validate() const {
    // The buff is the one thing this helper cannot do without. Unlike the skill assets' Validate,
    // which return a list, this one logs the problem itself and returns false.
    if (_damageReductionBuff.empty()) {
        Logger::LogError("RoyalProminanceGearSkillHelper: _damageReductionBuff is not set!");
        return false;
    }
    return true;
}

void RoyalProminanceGearSkillHelper::Spawned() {
    loom::net::NetworkRunner* r = runner();
    if (!r) return;
    // Only peers that simulate the area decide its end and its buffs: a
    // proxy's character states would get effects no simulation ever ends.
    if (IsProxy()) return;
    // At tick 500 and 60 ticks per second, a duration of 5 s gives 500 + 300 + 1 = 801. The added
    // 1 keeps the tick in the future even for a duration of 0, so that the equality test in
    // FixedUpdateNetwork can still meet it.
    _network_despawnTick =
        r->tick() + static_cast<int32_t>(std::ceil(_duration * static_cast<float>(r->tickRate()))) + 1;
    Agents::FactionManager* factions = Agents::FactionManager::Instance();
    Agents::Faction* faction = factions ? factions->GetFaction(_selfFaction) : nullptr;
    // The area is searched once, when it spawns. Units that walk in later get no buff from it, and
    // those that leave do not lose theirs through it.
    GearSkillUtilities::Network_SimpleBoxRaycast(
        *r, object() ? object()->inputAuthority() : loom::net::PlayerRef::None(), transform()->position(),
        *this, [this, faction](Core::Projectiles::HitboxCallbacks& hit) {
            Network_AddBuffToFriendlyUnits(faction, hit);
        });
}

// Handles one hitbox from the search and drops it unless its faction is friendly to the area's
// own, which comes from _selfFaction and not from the player who placed the area.
void RoyalProminanceGearSkillHelper::Network_AddBuffToFriendlyUnits(Agents::Faction* faction,
                                                                    Core::Projectiles::HitboxCallbacks& hit) {
    Agents::FactionManager* factions = Agents::FactionManager::Instance();
    if (!factions || factions->GetRelationship(faction, hit.Faction()) != Agents::ERelationship::Friendly)
        return;
    auto* agent = hit.GetComponentInParent<Agents::Agent>();
    const BuffData* buff = _damageReductionBuff.Get();
    // An agent this peer does not simulate takes its buffs from its state
    // authority; a local add would start effects nothing here ever ends.
    if (!agent || agent->IsProxy() || !buff || !agent->CharacterBuffController()) return;
    // Goes up before the buff is tried, so it counts offers made on this peer and not buffs that
    // took effect.
    ++Local_BuffOffers;
    Logger::Log("RoyalProminance: " + agent->gameObject()->name() + ": Applying buff " + buff->name());
    agent->CharacterBuffController()->Network_TryAddBuff(*buff);
}

// Acts on exactly one tick. Only the state authority removes the object; other peers that reach
// the tick do nothing and wait for the removal to arrive.
void RoyalProminanceGearSkillHelper::FixedUpdateNetwork() {
    loom::net::NetworkRunner* r = runner();
    if (!r || r->tick() != _network_despawnTick.Get()) return;
    if (HasStateAuthority() && object()) r->Despawn(object());
}

}  // namespace Quillmoor::Weapons
