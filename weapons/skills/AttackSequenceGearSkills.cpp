/*
 * Runs three gear skills whose attacks are spread over several ticks, each as a skill asset plus a
 * spawned helper. The asset's equip callback spawns the helper through LazySpawn, and its
 * attack-start callback finds that helper and starts the sequence. Starting turns the configured
 * seconds into absolute simulation ticks kept in networked fields; FixedUpdateNetwork then
 * compares these with the current tick, fires a shot that is due and steps the projectile spawner.
 * The attack state ties this together: it gates the timers, and in the two dash helpers its change
 * callback shows the weapon look.
 */
#include "weapons/skills/AttackSequenceGearSkills.h"

#include <algorithm>
#include <cmath>

#include "agents/player/PlayerAgent.h"
#include "combat/projectiles/ProjectileBase.h"
#include "combat/projectiles/ProjectileSO.h"
#include "core/data/GearDefinitions.h"
#include "core/services/Logger.h"
#include "platform/engine/Format.h"
#include "weapons/data/BaseWeaponSO.h"

namespace Quillmoor::Weapons {

using namespace GearSkillHelpers;

namespace {

// Rounds up, so a wait is not cut short by a fraction of a tick: 0.26 s at 60 ticks per second is
// 15.6 and gives 16. Zero seconds gives 0 ticks.
int32_t CeilTicks(float seconds, int32_t rate) {
    return static_cast<int32_t>(std::ceil(seconds * static_cast<float>(rate)));
}

// Serves the error logs of both dash helpers, whose enums agree on the values 0 and 1. The bound
// check keeps a value of 4 or more from reading past the four names.
const char* StateName(uint8_t state) {
    static const char* names[] = {"Idle", "Attack1", "Attack2", "Attack3"};
    return state < 4 ? names[state] : "Unknown";
}

}  // namespace

int32_t SequenceAttackParameters::GetAttackDelayTicks(int32_t tickRate) const {
    return CeilTicks(AttackDelay, tickRate);
}
int32_t SequenceAttackParameters::GetAttackDurationTicks(int32_t tickRate) const {
    return CeilTicks(AttackDuration, tickRate);
}

// The strings repeat the member names by hand. The compiler does not tie the two together, so
// renaming a member leaves its registered name as it was.
void SequenceAttackParameters::Reflect(loom::Fields<SequenceAttackParameters>& f) {
    f.Add("WeaponSO", &SequenceAttackParameters::WeaponSO)
        .Add("ProjectileSO", &SequenceAttackParameters::ProjectileSO)
        .Add("AttackAnimation", &SequenceAttackParameters::AttackAnimation)
        .Add("AttackDuration", &SequenceAttackParameters::AttackDuration)
        .Add("AttackDelay", &SequenceAttackParameters::AttackDelay);
}

// Lady of the lake

void LadyOfTheLakeGearSkillSO::Reflect(loom::Fields<LadyOfTheLakeGearSkillSO>& f) {
    f.Inherit<GearSkillSO>()
        .Add("_helperPrefab", &LadyOfTheLakeGearSkillSO::_helperPrefab)
        .Add("_attack1", &LadyOfTheLakeGearSkillSO::_attack1)
        .Add("_attack2", &LadyOfTheLakeGearSkillSO::_attack2)
        .Add("_attack3", &LadyOfTheLakeGearSkillSO::_attack3);
}

// Adds to the problems the base class found instead of replacing them. The stages' weapon and
// projectile assets are not checked here; a missing projectile first shows up as the error logged
// in Network_FireProjectile.
std::vector<std::string> LadyOfTheLakeGearSkillSO::Validate() const {
    auto problems = GearSkillSO::Validate();
    if (_helperPrefab.empty()) problems.push_back("_helperPrefab is not set!");
    return problems;
}

void LadyOfTheLakeGearSkillSO::Network_OnEquippedSkill(const ISkillCallbacksContext& context,
                                                       const ISkillRuntimeProperties& properties) const {
    // The slot type is copied out so that the lambda holds a value of its own and does not depend
    // on the properties reference.
    const ESkillType type = properties.SkillType();
    LazySpawn<LadyOfTheLakeGearSkillHelper>(
        context, properties, _helperPrefab, GearSkillID(),
        [type](LadyOfTheLakeGearSkillHelper& h, Agents::PlayerAgent* p) { h.OnBeforeSpawned(p, type); });
}

// Does nothing when the bearer is not a player or the helper cannot be found, so a cast made
// without a helper has no dash and no shots.
void LadyOfTheLakeGearSkillSO::Network_OnAttackDurationStart(
    const ISkillCallbacksContext& context, const ISkillRuntimeProperties& properties) const {
    Agents::PlayerAgent* player = AsPlayer(context.WeaponBearer());
    if (!player) return;
    auto* helper = FindHelper<LadyOfTheLakeGearSkillHelper>(context, properties);
    if (!helper) return;
    // Must be set before the sequence starts: stage 1 pushes the player inside
    // Network_StartAttackSequence, and Network_AddForce skips the push when this pointer is null.
    helper->playerAgent = player;
    helper->Network_StartAttackSequence();
}

LadyOfTheLakeGearSkillHelper::LadyOfTheLakeGearSkillHelper() {
    // The callback ignores the old and new values it is handed, because Local_OnAttackStateChanged
    // reads the current state itself.
    _network_attackState.OnChanged([this](EAttackState, EAttackState) { Local_OnAttackStateChanged(); });
}

// Called from the LazySpawn lambda. It binds the helper to its player and slot, then gives each
// networked field a defined start value.
void LadyOfTheLakeGearSkillHelper::OnBeforeSpawned(Agents::PlayerAgent* player, ESkillType skillType) {
    SetPlayerAndSlot(player, skillType);
    ResetRuntimeNetworkState();
}

// Returning to Idle is what switches the timers off, as FixedUpdateNetwork checks them only in
// another state. Shots still to come are dropped, but a push already given to the player is not
// taken back.
void LadyOfTheLakeGearSkillHelper::ResetRuntimeNetworkState() {
    _network_attackState = EAttackState::Idle;
    _network_attack1Tick = 0;
    _network_startAttack2Tick = 0;
    _network_attack2Tick = 0;
    _network_startAttack3Tick = 0;
    _network_attack3Tick = 0;
}

// The order matters: Network_FireProjectile asks for a prefab by stage number minus one, so
// Attack2 with the value 2 uses index 1, the second entry. Missing projectiles stay in the list as
// null, since leaving one out would shift the stages after it.
std::vector<const Core::Projectiles::ProjectileSO*>
LadyOfTheLakeGearSkillHelper::Local_ProjectileDefinitions() const {
    const auto* skill = SkillSO<LadyOfTheLakeGearSkillSO>();
    if (!skill) return {nullptr, nullptr, nullptr};
    return {skill->Attack1().ProjectileSO.Get(), skill->Attack2().ProjectileSO.Get(),
            skill->Attack3().ProjectileSO.Get()};
}

// Fixes the whole timetable at once from a single start tick. Starting again overwrites all five
// ticks, so whatever was left of an earlier sequence is dropped. Without the skill asset nothing
// is changed.
void LadyOfTheLakeGearSkillHelper::Network_StartAttackSequence() {
    const auto* skill = SkillSO<LadyOfTheLakeGearSkillSO>();
    if (!skill) return;
    const int32_t R = TickRate();
    const int32_t T0 = CurrentTick();
    // With 60 ticks per second, T0 = 1000, durations of 0.5 s and delays of 0.25 s, the durations
    // are 30 ticks and the delays 15. Shot 1 falls on 1015, stage 2 starts on 1030 and shoots on
    // 1045, stage 3 starts on 1060 and shoots on 1075. The duration of stage 3 plays no part,
    // because no stage follows it.
    const int32_t U1 = skill->Attack1().GetAttackDurationTicks(R);
    const int32_t U2 = skill->Attack2().GetAttackDurationTicks(R);
    _network_attack1Tick = T0 + skill->Attack1().GetAttackDelayTicks(R);
    _network_startAttack2Tick = T0 + U1;
    _network_attack2Tick = T0 + U1 + skill->Attack2().GetAttackDelayTicks(R);
    _network_startAttack3Tick = T0 + U1 + U2;
    _network_attack3Tick = T0 + U1 + U2 + skill->Attack3().GetAttackDelayTicks(R);
    // Stage 1 begins right here and not through a timer, which is why there is no stored start
    // tick for it.
    Network_BeginStage(EAttackState::Attack1);
}

// Writes the state, which sets off the weapon look, and then gives the stage's own push. Idle
// falls to the default case and pushes nobody.
void LadyOfTheLakeGearSkillHelper::Network_BeginStage(EAttackState stage) {
    _network_attackState = stage;
    switch (stage) {
        case EAttackState::Attack1:
            Network_AddForce(_attack1AddForce, _attack1AddForceDuration, _attack1StunDuration);
            break;
        case EAttackState::Attack2:
            Network_AddForce(_attack2AddForce, _attack2AddForceDuration, _attack2StunDuration);
            break;
        case EAttackState::Attack3:
            Network_AddForce(_attack3AddForce, _attack3AddForceDuration, _attack3StunDuration);
            break;
        default:
            break;
    }
}

// The checks run in timetable order, and that order counts when two ticks coincide. If stage 1's
// delay equals its duration, shot 1 and the start of stage 2 share a tick: the shot and its stop
// come first, then the new dash. The other way round, the stop would cancel the dash that had just
// begun.
void LadyOfTheLakeGearSkillHelper::Network_CheckTimersOnTick() {
    const int32_t now = CurrentTick();
    if (now == Stored(_network_attack1Tick)) {
        Network_FireProjectile(EAttackState::Attack1);
        // The shot ends the dash of its stage, so the attack delay also limits how long the player
        // is carried along.
        Network_StopForce();
    }
    if (now == Stored(_network_startAttack2Tick)) Network_BeginStage(EAttackState::Attack2);
    if (now == Stored(_network_attack2Tick)) {
        Network_FireProjectile(EAttackState::Attack2);
        Network_StopForce();
    }
    if (now == Stored(_network_startAttack3Tick)) Network_BeginStage(EAttackState::Attack3);
    // After this shot the state stays at Attack3. The checks go on running, but the stored ticks
    // have passed and no longer match.
    if (now == Stored(_network_attack3Tick)) {
        Network_FireProjectile(EAttackState::Attack3);
        Network_StopForce();
    }
}

// The spawner is stepped in Idle too, and after the timers, so a shot requested in this tick is
// already with it when it steps.
void LadyOfTheLakeGearSkillHelper::FixedUpdateNetwork() {
    // Before the sequence ever started (or after a reset) every tick is 0.
    if (_network_attackState.Get() != EAttackState::Idle) Network_CheckTimersOnTick();
    Network_StepSpawner();
}

// Finds the stage's prefab and projectile asset and passes both to the shared default shot. The
// weapon look plays no part in this, so a stage without a weapon asset still fires.
void LadyOfTheLakeGearSkillHelper::Network_FireProjectile(EAttackState attackState) {
    const auto* skill = SkillSO<LadyOfTheLakeGearSkillSO>();
    // Idle becomes -1, which matches no stage and is kept away from the unsigned prefab index
    // below.
    const int index = static_cast<int>(attackState) - 1;
    const SequenceAttackParameters* stage = nullptr;
    if (skill && index == 0) stage = &skill->Attack1();
    if (skill && index == 1) stage = &skill->Attack2();
    if (skill && index == 2) stage = &skill->Attack3();
    Core::Projectiles::ProjectileBase* prefab =
        index >= 0 ? RuntimeProjectilePrefab(static_cast<size_t>(index)) : nullptr;
    const Core::Projectiles::ProjectileSO* projectile = stage ? stage->ProjectileSO.Get() : nullptr;
    // A missing skill asset, projectile or prefab ends up here as well as an unknown state,
    // although the message speaks only of the state. Past this point skill cannot be null, because
    // projectile was reached through it.
    if (!prefab || !projectile) {
        Logger::LogError(loom::Format(
            "LadyOfTheLakeSkillHelper.Network_FireProjectile: Unknown attack state {0}! Not firing...",
            StateName(static_cast<uint8_t>(attackState))));
        return;
    }
    Network_FireDefaultShot(*this, prefab, projectile, *skill, "LadyOfTheLake");
}

// Without a player the push is skipped silently and the stage goes on, so its shot is still tried.
void LadyOfTheLakeGearSkillHelper::Network_AddForce(float addForce, float addForceDuration,
                                                    float stunDuration) {
    if (!playerAgent) return;
    SelfKnockback(*playerAgent, addForce, addForceDuration, stunDuration);
}

void LadyOfTheLakeGearSkillHelper::Network_StopForce() {
    if (playerAgent) StopBody(*playerAgent);
}

// Takes the player from PlayerAgent() and not from the playerAgent field, which is filled in only
// where Network_OnAttackDurationStart has run.
void LadyOfTheLakeGearSkillHelper::Local_OnAttackStateChanged() {
    const auto* skill = SkillSO<LadyOfTheLakeGearSkillSO>();
    Agents::PlayerAgent* player = PlayerAgent();
    if (!skill || !player) return;
    const SequenceAttackParameters* stage = nullptr;
    switch (_network_attackState.Get()) {
        case EAttackState::Attack1:
            stage = &skill->Attack1();
            break;
        case EAttackState::Attack2:
            stage = &skill->Attack2();
            break;
        case EAttackState::Attack3:
            stage = &skill->Attack3();
            break;
        default:
            // Idle shows nothing new; the look of the last stage is left as it is. Returning here
            // also means that stage is not null below.
            return;
    }
    Local_ShowWeaponLook(*player, stage->WeaponSO.Get(), stage->AttackAnimation);
}

// One-stage sequence

void WeaponSequenceOneGearSkillSO::Reflect(loom::Fields<WeaponSequenceOneGearSkillSO>& f) {
    using W = WeaponSequenceOneGearSkillSO;
    f.Inherit<GearSkillSO>()
        .Add("_helperPrefab", &W::_helperPrefab)
        .Add("_attack1", &W::_attack1)
        .Add("_startToActiveBuffs", &W::_startToActiveBuffs)
        .Add("_startToEndBuffs", &W::_startToEndBuffs)
        .Add("_activeToEndBuffs", &W::_activeToEndBuffs);
}

// Only the helper prefab is required on top of the base checks. Empty buff lists are allowed and
// not reported.
std::vector<std::string> WeaponSequenceOneGearSkillSO::Validate() const {
    auto problems = GearSkillSO::Validate();
    if (_helperPrefab.empty()) problems.push_back("_helperPrefab is not set!");
    return problems;
}

void WeaponSequenceOneGearSkillSO::Network_OnEquippedSkill(const ISkillCallbacksContext& context,
                                                           const ISkillRuntimeProperties& properties) const {
    const ESkillType type = properties.SkillType();
    LazySpawn<WeaponSequenceOneGearSkillHelper>(
        context, properties, _helperPrefab, GearSkillID(),
        [type](WeaponSequenceOneGearSkillHelper& h, Agents::PlayerAgent* p) { h.OnBeforeSpawned(p, type); });
}

// The buffs are added after the helper has been found and started, so a cast that finds no helper
// gets no start buffs either.
void WeaponSequenceOneGearSkillSO::Network_OnAttackDurationStart(
    const ISkillCallbacksContext& context, const ISkillRuntimeProperties& properties) const {
    Agents::PlayerAgent* player = AsPlayer(context.WeaponBearer());
    if (!player) return;
    auto* helper = FindHelper<WeaponSequenceOneGearSkillHelper>(context, properties);
    if (!helper) return;
    helper->playerAgent = player;
    helper->Network_StartAttackSequence();
    AddBuffs(player, _startToEndBuffs);
    AddBuffs(player, _startToActiveBuffs);
}

// Marks the change from the start phase to the active phase of the buffs. It does not involve the
// helper, whose shot runs on its own timer from AttackDelay, so the two moments coincide only if
// they are configured that way.
void WeaponSequenceOneGearSkillSO::Network_OnAttack(const ISkillCallbacksContext& context,
                                                    const ISkillRuntimeProperties&) const {
    Agents::PlayerAgent* player = AsPlayer(context.WeaponBearer());
    if (!player) return;
    AddBuffs(player, _activeToEndBuffs);
    RemoveBuffs(player, _startToActiveBuffs);
}

// The cast's buffs go at its end whether or not the helper is found, so none
// outlives the cast.
void WeaponSequenceOneGearSkillSO::Network_OnAttackDurationEnd(
    const ISkillCallbacksContext& context, const ISkillRuntimeProperties& properties) const {
    // Going back to Idle makes the next cast's Attack1 a real change again, so the callback shows
    // the weapon look each time. It also drops a shot whose tick has not come by the end of the
    // cast.
    if (AsPlayer(context.WeaponBearer()))
        if (auto* helper = FindHelper<WeaponSequenceOneGearSkillHelper>(context, properties))
            helper->ResetRuntimeNetworkState();
    RemoveBuffs(context.WeaponBearer(), _startToEndBuffs);
    RemoveBuffs(context.WeaponBearer(), _activeToEndBuffs);
}

// A cancel can come before or after the attack moment, so the lists of both phases are removed
// here.
void WeaponSequenceOneGearSkillSO::Network_OnAttackCancelled(const ISkillCallbacksContext& context,
                                                             const ISkillRuntimeProperties&) const {
    RemoveBuffs(context.WeaponBearer(), _startToEndBuffs);
    RemoveBuffs(context.WeaponBearer(), _startToActiveBuffs);
    RemoveBuffs(context.WeaponBearer(), _activeToEndBuffs);
}

WeaponSequenceOneGearSkillHelper::WeaponSequenceOneGearSkillHelper() {
    // Only the step into Attack1 shows a look. The reset to Idle also triggers this callback and
    // is ignored.
    _network_attackState.OnChanged([this](EAttackState, EAttackState now) {
        if (now != EAttackState::Attack1) return;
        const auto* skill = SkillSO<WeaponSequenceOneGearSkillSO>();
        if (Agents::PlayerAgent* player = PlayerAgent(); skill && player)
            Local_ShowWeaponLook(*player, skill->Attack1().WeaponSO.Get(), skill->Attack1().AttackAnimation);
    });
}

void WeaponSequenceOneGearSkillHelper::OnBeforeSpawned(Agents::PlayerAgent* player, ESkillType skillType) {
    SetPlayerAndSlot(player, skillType);
    ResetRuntimeNetworkState();
}

// Idle has to go with the zero tick: Network_CheckTimersOnTick relies on the state to know that
// the stored tick means nothing.
void WeaponSequenceOneGearSkillHelper::ResetRuntimeNetworkState() {
    _network_attackState = EAttackState::Idle;
    _network_attack1Tick = 0;
}

// Returns one entry even when the skill or its projectile is missing, so that index 0, which
// Network_FireProjectile asks for, has a place in the list.
std::vector<const Core::Projectiles::ProjectileSO*>
WeaponSequenceOneGearSkillHelper::Local_ProjectileDefinitions() const {
    const auto* skill = SkillSO<WeaponSequenceOneGearSkillSO>();
    return {skill ? skill->Attack1().ProjectileSO.Get() : nullptr};
}

// Sets the shot tick, enters the stage and pushes the player in one call. Started on tick 200 with
// a delay of 0.5 s at 60 ticks per second, the shot is due on tick 230.
void WeaponSequenceOneGearSkillHelper::Network_StartAttackSequence() {
    const auto* skill = SkillSO<WeaponSequenceOneGearSkillSO>();
    if (!skill) return;
    _network_attack1Tick = CurrentTick() + skill->Attack1().GetAttackDelayTicks(TickRate());
    _network_attackState = EAttackState::Attack1;
    Network_AddForce();
}

// The state stays at Attack1 after the shot. It is the exact tick match that keeps the shot from
// being repeated.
void WeaponSequenceOneGearSkillHelper::Network_CheckTimersOnTick() {
    if (_network_attackState.Get() == EAttackState::Idle) return;
    if (CurrentTick() != Stored(_network_attack1Tick)) return;
    Network_FireProjectile();
    Network_StopForce();
}

void WeaponSequenceOneGearSkillHelper::FixedUpdateNetwork() {
    Network_CheckTimersOnTick();
    Network_StepSpawner();
}

void WeaponSequenceOneGearSkillHelper::Network_FireProjectile() {
    const auto* skill = SkillSO<WeaponSequenceOneGearSkillSO>();
    Core::Projectiles::ProjectileBase* prefab = RuntimeProjectilePrefab(0);
    const Core::Projectiles::ProjectileSO* projectile = skill ? skill->Attack1().ProjectileSO.Get() : nullptr;
    // Reached for a missing skill, projectile or prefab. The caller stops the dash afterwards in
    // either case, so a failed shot does not leave the player moving.
    if (!prefab || !projectile) {
        Logger::LogError(
            loom::Format("WeaponSequenceOneGearSkillHelper.Network_FireProjectile: Unknown attack state {0}! "
                         "Not firing...",
                         StateName(static_cast<uint8_t>(_network_attackState.Get()))));
        return;
    }
    Network_FireDefaultShot(*this, prefab, projectile, *skill, "WeaponSequenceOne");
}

void WeaponSequenceOneGearSkillHelper::Network_AddForce() {
    if (playerAgent) SelfKnockback(*playerAgent, _addForce, _addForceDuration, _stunDuration);
}

void WeaponSequenceOneGearSkillHelper::Network_StopForce() {
    if (playerAgent) StopBody(*playerAgent);
}

// Rocket burst

void RocketManiaGearSkillSO::AttackParameters::Reflect(loom::Fields<AttackParameters>& f) {
    f.Add("ProjectileSO", &AttackParameters::ProjectileSO)
        .Add("AttackDelay", &AttackParameters::AttackDelay)
        .Add("AttackInterval", &AttackParameters::AttackInterval);
}

void RocketManiaGearSkillSO::Reflect(loom::Fields<RocketManiaGearSkillSO>& f) {
    f.Inherit<GearSkillSO>()
        .Add("_helperPrefab", &RocketManiaGearSkillSO::_helperPrefab)
        .Add("_attack", &RocketManiaGearSkillSO::_attack);
}

std::vector<std::string> RocketManiaGearSkillSO::Validate() const {
    auto problems = GearSkillSO::Validate();
    if (_helperPrefab.empty()) problems.push_back("_helperPrefab is not set!");
    return problems;
}

void RocketManiaGearSkillSO::Network_OnEquippedSkill(const ISkillCallbacksContext& context,
                                                     const ISkillRuntimeProperties& properties) const {
    const ESkillType type = properties.SkillType();
    LazySpawn<RocketManiaGearSkillHelper>(
        context, properties, _helperPrefab, GearSkillID(),
        [type](RocketManiaGearSkillHelper& h, Agents::PlayerAgent* p) { h.OnBeforeSpawned(p, type); });
}

// Unlike the two dash skills, this one hands no player to the helper, because the burst neither
// pushes nor stops the caster.
void RocketManiaGearSkillSO::Network_OnAttackDurationStart(const ISkillCallbacksContext& context,
                                                           const ISkillRuntimeProperties& properties) const {
    if (auto* helper = FindHelper<RocketManiaGearSkillHelper>(context, properties))
        helper->Network_StartAttackSequence();
}

void RocketManiaGearSkillHelper::OnBeforeSpawned(Agents::PlayerAgent* player, ESkillType skillType) {
    SetPlayerAndSlot(player, skillType);
    ResetRuntimeNetworkState();
}

// Zero in the state means that no burst is running; the other two values are not looked at while
// it is zero.
void RocketManiaGearSkillHelper::ResetRuntimeNetworkState() {
    _network_attackState = 0;
    _network_attackDelay = 0;
    _network_attackInterval = 0;
}

std::vector<const Core::Projectiles::ProjectileSO*> RocketManiaGearSkillHelper::Local_ProjectileDefinitions()
    const {
    const auto* skill = SkillSO<RocketManiaGearSkillSO>();
    return {skill ? skill->Attack().ProjectileSO.Get() : nullptr};
}

// Despite the similar names, the first field holds an absolute tick and the second a number of
// ticks. Starting again during a burst sets the state back to 1, so the burst begins anew with its
// full number of shots.
void RocketManiaGearSkillHelper::Network_StartAttackSequence() {
    const auto* skill = SkillSO<RocketManiaGearSkillSO>();
    if (!skill) return;
    _network_attackDelay = CurrentTick() + Ticks(skill->Attack().AttackDelay);
    _network_attackInterval = Ticks(skill->Attack().AttackInterval);
    _network_attackState = 1;
}

// The state is the number of the next shot. With a stored delay tick of 110, an interval of 5 and
// a fire count of 3, the shots fall on 115, 120 and 125: the first one also waits one interval.
// After the third the state is 4, above the fire count, and the burst is over. The interval must
// come to at least one tick, or the second shot's tick has passed before it is checked.
void RocketManiaGearSkillHelper::Network_CheckTimersOnTick() {
    const int32_t state = _network_attackState;
    if (state == 0 || _fireCount < state) return;
    if (CurrentTick() != std::max(0, _network_attackDelay + _network_attackInterval * state)) return;
    // Counted before firing, so a shot that fails is not tried again and the burst moves on. The
    // counter is eight bits wide: after 255 it wraps to 0, which ends the burst whatever the fire
    // count says.
    _network_attackState = static_cast<uint8_t>(state + 1);
    Network_FireProjectile();
}

void RocketManiaGearSkillHelper::FixedUpdateNetwork() {
    Network_CheckTimersOnTick();
    Network_StepSpawner();
}

// The two causes of failure are logged separately, which tells a prefab that is not available from
// an asset that is not set.
void RocketManiaGearSkillHelper::Network_FireProjectile() {
    const auto* skill = SkillSO<RocketManiaGearSkillSO>();
    Core::Projectiles::ProjectileBase* prefab = RuntimeProjectilePrefab(0);
    if (!prefab) {
        Logger::LogError(
            "RocketManiaSkillHelper.Network_FireProjectile: projectilePrefab is null! Not firing...");
        return;
    }
    const Core::Projectiles::ProjectileSO* projectile = skill ? skill->Attack().ProjectileSO.Get() : nullptr;
    if (!projectile) {
        Logger::LogError(
            "RocketManiaSkillHelper.Network_FireProjectile: projectileSO is null! Not firing...");
        return;
    }
    Network_FireDefaultShot(*this, prefab, projectile, *skill, "RocketMania");
}

}  // namespace Quillmoor::Weapons
