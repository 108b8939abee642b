/*
 * Runs two skills that keep a player in a lasting state. Antiquity adds attack in steps while it
 * is on and takes the sum back when its time runs out or the player is hurt; fortress mode holds a
 * buff from one cast to the next. In both, the skill asset spawns a helper on equip and finds it
 * again on attack, while the helper keeps the networked state and changes stats or buffs. Change
 * callbacks on that state drive the visual effects. Fortress mode also counts casts in the slot's
 * state, which must stay in step with the helper's flag.
 */
#include "weapons/skills/StanceGearSkills.h"

#include "agents/AgentServices.h"
#include "agents/player/PlayerAgent.h"
#include "core/data/GearDefinitions.h"
#include "core/services/Global.h"
#include "core/services/Logger.h"
#include "core/services/ObjectCache.h"
#include "platform/engine/Format.h"
#include "platform/engine/GameObject.h"
#include "weapons/stats/RuntimeStatService.h"

namespace Quillmoor::Weapons {

namespace GearSkillHelpers {
// Reads the cached count, not the live one, because Network_OnAttack moves the live count in the
// middle of a cast. In a first cast the live count goes from 0 to 1 while the cached one stays 0
// until the state is cached again, so the cast keeps its first-cast values. A bearer that is no
// player gives false.
bool IsSecondCastFromPreviousState(const ISkillCallbacksContext& context,
                                   const ISkillRuntimeProperties& properties) {
    Agents::PlayerAgent* player = AsPlayer(context.WeaponBearer());
    return player &&
           GearSkillUtilities::GetPreviousSkillNetworkState(player, properties.SkillType()).CastCount() == 1;
}
}  // namespace GearSkillHelpers

using namespace GearSkillHelpers;

// Antiquity

void AntiquityGearSkillSO::Reflect(loom::Fields<AntiquityGearSkillSO>& f) {
    f.Inherit<GearSkillSO>()
        .Add("_attackAttribute", &AntiquityGearSkillSO::_attackAttribute)
        .Add("_attackIncreasePerInterval", &AntiquityGearSkillSO::_attackIncreasePerInterval)
        .Add("_increaseAntiquityInterval", &AntiquityGearSkillSO::_increaseAntiquityInterval)
        .Add("_antiquityDuration", &AntiquityGearSkillSO::_antiquityDuration)
        .Add("_vfxPrefabOnAntiquityIncreased", &AntiquityGearSkillSO::_vfxPrefabOnAntiquityIncreased)
        .Add("_helperPrefab", &AntiquityGearSkillSO::_helperPrefab);
}

std::vector<std::string> AntiquityGearSkillSO::Validate() const {
    return GearSkillSO::Validate();
}

void AntiquityGearSkillSO::Network_OnEquippedSkill(const ISkillCallbacksContext& context,
                                                   const ISkillRuntimeProperties& properties) const {
    LazySpawn<AntiquityGearSkillHelper>(
        context, properties, _helperPrefab, GearSkillID(),
        [](AntiquityGearSkillHelper& h, Agents::PlayerAgent* p) { h.OnBeforeSpawned(p); });
}

void AntiquityGearSkillSO::Network_OnAttack(const ISkillCallbacksContext& context,
                                            const ISkillRuntimeProperties& properties) const {
    if (auto* helper = FindHelper<AntiquityGearSkillHelper>(context, properties))
        helper->Network_StartOrExtendAntiquity();
}

AntiquityGearSkillHelper::AntiquityGearSkillHelper() {
    _network_isOnAntiquity.OnChanged([this](bool, bool) { Local_OnIsOnAntiquityChanged(); });
    _network_antiquityAdded.OnChanged([this](int32_t, int32_t) { Local_OnAntiquityAddedChanged(); });
}

void AntiquityGearSkillHelper::OnBeforeSpawned(Agents::PlayerAgent* playerAgent) {
    SetPlayerAgent(playerAgent);
    _network_isOnAntiquity = false;
    _network_antiquityAdded = 0;
    _network_nextIncreaseAntiquityTick = 0;
    _network_endAntiquityTick = 0;
    // Only the state authority listens for damage; other peers learn of the ending through the
    // networked fields.
    if (!playerAgent || !playerAgent->HasStateAuthority()) return;
    // The health keeps one listener; earlier ones (another slot's antiquity)
    // are kept in the chain, and a helper gone by then is skipped.
    auto& health = playerAgent->PlayerHealth();
    auto previous = health.Server_OnReceivedDamage;
    const loom::Handle<AntiquityGearSkillHelper> self(this);
    health.Server_OnReceivedDamage = [previous, self] {
        if (previous) previous();
        if (self) self->Server_OnReceivedDamage();
    };
}

// Turns a signed change into the stat service's two calls: 15 becomes an increase of 15, -15 a
// decrease of 15. Does nothing when the player, its stat service or the skill cannot be found.
void AntiquityGearSkillHelper::AddAttack(int32_t value) {
    Agents::PlayerAgent* player = PlayerAgent();
    auto* stats = player ? dynamic_cast<Service::RuntimeStatService*>(player->RuntimeStat()) : nullptr;
    const auto* skill = SkillSO<AntiquityGearSkillSO>();
    if (!stats || !skill) return;
    if (value >= 0)
        stats->IncreaseAttack(skill->AttackAttribute(), value);
    else
        stats->DecreaseAttack(skill->AttackAttribute(), -value);
}

// A cast while the state is on keeps the sum gathered so far, adds one more step at once and
// restarts both timers. With a duration of 300 ticks, a cast at tick 100 sets the end to 400, and
// another at 250 moves it to 550.
void AntiquityGearSkillHelper::Network_StartOrExtendAntiquity() {
    const auto* skill = SkillSO<AntiquityGearSkillSO>();
    if (!skill) return;
    if (_network_isOnAntiquity) {
        Logger::Log("Extending Antiquity!");
    } else {
        Logger::Log("Starting Antiquity!");
        // The flag has to be set before the first step below, which is refused while the state is
        // off.
        _network_isOnAntiquity = true;
        _network_antiquityAdded = 0;
    }
    Network_TryIncreaseAntiquityAndUpdateNextTick();
    _network_endAntiquityTick = CurrentTick() + Ticks(skill->Duration());
}

void AntiquityGearSkillHelper::Network_TryIncreaseAntiquityAndUpdateNextTick() {
    const auto* skill = SkillSO<AntiquityGearSkillSO>();
    if (!_network_isOnAntiquity || !skill) return;
    const int32_t step = skill->AttackIncreasePerInterval();
    // The running sum records what was handed to the attack stat, so that the ending can take back
    // the same amount.
    _network_antiquityAdded = _network_antiquityAdded + step;
    Logger::Log(
        loom::Format("Increase antiquity by {0}. Current Total: {1}", step, _network_antiquityAdded.Get()));
    AddAttack(step);
    _network_nextIncreaseAntiquityTick = CurrentTick() + Ticks(skill->Interval());
}

void AntiquityGearSkillHelper::Network_TryEndAntiquity() {
    if (!_network_isOnAntiquity) return;
    // Clearing the flag first makes a second call return early, so damage and expiry in the same
    // tick take the attack back once.
    _network_isOnAntiquity = false;
    // Copied before the field is zeroed. Three steps of 5 leave 15 here, and AddAttack(-15)
    // removes them together.
    const int32_t added = _network_antiquityAdded;
    Logger::Log(loom::Format("Removing added antiquity by {0}", added));
    AddAttack(-added);
    _network_antiquityAdded = 0;
    _network_nextIncreaseAntiquityTick = 0;
    _network_endAntiquityTick = 0;
}

void AntiquityGearSkillHelper::Network_TryIncreaseAntiquityOnTick() {
    // A step is due on the exact stored tick, and taking it stores the next one.
    if (CurrentTick() == Stored(_network_nextIncreaseAntiquityTick))
        Network_TryIncreaseAntiquityAndUpdateNextTick();
}

void AntiquityGearSkillHelper::Network_TryEndAntiquityOnTick() {
    if (!_network_isOnAntiquity || CurrentTick() != Stored(_network_endAntiquityTick)) return;
    Logger::Log("Antiquity: Reached end duration! Ending antiquity...");
    Network_TryEndAntiquity();
}

// Takes no amount, so one damage report of whatever size ends the state.
void AntiquityGearSkillHelper::Server_OnReceivedDamage() {
    if (!_network_isOnAntiquity) return;
    Logger::Log("Antiquity: Received damage! Ending antiquity...");
    Network_TryEndAntiquity();
}

void AntiquityGearSkillHelper::FixedUpdateNetwork() {
    // Steps come before the ending. With an interval of 100 and a duration of 300 ticks, a cast at
    // tick 100 has a step and the end both due at 400: the fourth step is added, then the ending
    // removes all four and clears the next step's tick.
    Network_TryIncreaseAntiquityOnTick();
    Network_TryEndAntiquityOnTick();
}

void AntiquityGearSkillHelper::Local_OnAntiquityAddedChanged() {
    // The sum also changes when it is reset to 0, which must not show an effect; a positive sum
    // while the state is on marks a real step.
    if (!_network_isOnAntiquity || _network_antiquityAdded <= 0) return;
    const auto* skill = SkillSO<AntiquityGearSkillSO>();
    Agents::PlayerAgent* player = PlayerAgent();
    if (!skill || !player) return;
    // Each step adds one more effect, and the list holds them all until the state ends.
    if (loom::GameObject* vfx = Local_TakeVfx(*player, skill->VFXPrefab(), true))
        _local_vfxInstances.push_back(vfx);
}

void AntiquityGearSkillHelper::Local_OnIsOnAntiquityChanged() {
    // Turning on needs nothing here, since the effects come with the steps. Turning off returns
    // them to the cache, and the list is emptied even if the cache is gone.
    if (_network_isOnAntiquity) return;
    if (ObjectCache* cache = Global::ObjectCache())
        for (loom::GameObject* vfx : _local_vfxInstances) cache->Return(vfx, true);
    _local_vfxInstances.clear();
}

// Fortress mode

void FortressModeGearSkillSO::Reflect(loom::Fields<FortressModeGearSkillSO>& f) {
    using F = FortressModeGearSkillSO;
    f.Inherit<GearSkillSO>()
        .Add("_secondCastCooldownDuration", &F::_secondCastCooldownDuration)
        .Add("_secondCastAttackAnimation", &F::_secondCastAttackAnimation)
        .Add("_secondCastAttackDuration", &F::_secondCastAttackDuration)
        .Add("_secondCastAttackDelay", &F::_secondCastAttackDelay)
        .Add("_fortressModeBuff", &F::_fortressModeBuff)
        .Add("_fortressModeVfxPrefab", &F::_fortressModeVfxPrefab)
        .Add("_fortressModeVfxDestroyAnimatorTrigger", &F::_fortressModeVfxDestroyAnimatorTrigger)
        .Add("_fortressModeVfxDestroyDelay", &F::_fortressModeVfxDestroyDelay)
        .Add("_helperPrefab", &F::_helperPrefab);
}

std::vector<std::string> FortressModeGearSkillSO::Validate() const {
    return GearSkillSO::Validate();
}

void FortressModeGearSkillSO::Network_OnEquippedSkill(const ISkillCallbacksContext& context,
                                                      const ISkillRuntimeProperties& properties) const {
    LazySpawn<FortressModeGearSkillHelper>(
        context, properties, _helperPrefab, GearSkillID(),
        [](FortressModeGearSkillHelper& h, Agents::PlayerAgent* p) { h.OnBeforeSpawned(p); });
}

void FortressModeGearSkillSO::Network_OnAttack(const ISkillCallbacksContext& context,
                                               const ISkillRuntimeProperties& properties) const {
    Agents::PlayerAgent* player = AsPlayer(context.WeaponBearer());
    if (!player) return;
    // Looked up before the count is raised, so a missing helper leaves the cast count as it was.
    auto* helper = FindHelper<FortressModeGearSkillHelper>(context, properties);
    if (!helper) return;
    Core::Skills::ISkillNetworkState* state =
        GearSkillUtilities::GetSkillNetworkState(player, properties.SkillType());
    // The count cycles with the mode: 0 to 1 turns it on, 1 to 2 turns it off and goes straight
    // back to 0. On the fallback state the write is ignored and the count reads 0, so neither
    // branch runs.
    state->SetCastCount(state->CastCount() + 1);
    if (state->CastCount() == 1) {
        helper->Network_ActivateFortressMode();
    } else if (state->CastCount() == 2) {
        helper->Network_DeactivateFortressMode();
        state->SetCastCount(0);
    }
}

void FortressModeGearSkillSO::Network_OnAttackCancelled(const ISkillCallbacksContext& context,
                                                        const ISkillRuntimeProperties& properties) const {
    Agents::PlayerAgent* player = AsPlayer(context.WeaponBearer());
    if (!player) return;
    const int32_t count =
        GearSkillUtilities::GetSkillNetworkState(player, properties.SkillType())->CastCount();
    // At 0 the mode is off and there is nothing to undo. A 2 does not outlast Network_OnAttack, so
    // other values are logged and left alone.
    if (count == 0) return;
    if (count == 1) {
        if (auto* helper = FindHelper<FortressModeGearSkillHelper>(context, properties))
            helper->Network_TryCancelActiveFortressAndResetCastCount(properties.SkillType());
        return;
    }
    Logger::LogError(loom::Format("Fortess Mode.OnDead: Cast Count ({0}) is not 0 or 1! Ignoring...", count));
}

// This getter and the three below ask the same question, so cooldown, animation, duration and
// delay come from the same set while the cached state stands.
float FortressModeGearSkillSO::GetCooldownDuration(const ISkillCallbacksContext& c,
                                                   const ISkillRuntimeProperties& p) const {
    return IsSecondCastFromPreviousState(c, p) ? _secondCastCooldownDuration : _cooldownDuration;
}
const std::string& FortressModeGearSkillSO::GetAttackAnimation(const ISkillCallbacksContext& c,
                                                               const ISkillRuntimeProperties& p) const {
    return IsSecondCastFromPreviousState(c, p) ? _secondCastAttackAnimation : _attackAnimation;
}
float FortressModeGearSkillSO::GetAttackDuration(const ISkillCallbacksContext& c,
                                                 const ISkillRuntimeProperties& p) const {
    return IsSecondCastFromPreviousState(c, p) ? _secondCastAttackDuration : _attackDuration;
}
float FortressModeGearSkillSO::GetAttackDelay(const ISkillCallbacksContext& c,
                                              const ISkillRuntimeProperties& p) const {
    return IsSecondCastFromPreviousState(c, p) ? _secondCastAttackDelay : _attackDelay;
}

FortressModeGearSkillHelper::FortressModeGearSkillHelper() {
    _network_isInFortressMode.OnChanged([this](bool, bool) { Local_IsInFortressModeChanged(); });
}

void FortressModeGearSkillHelper::OnBeforeSpawned(Agents::PlayerAgent* playerAgent) {
    SetPlayerAgent(playerAgent);
    _network_isInFortressMode = false;
}

void FortressModeGearSkillHelper::Network_ActivateFortressMode() {
    _network_isInFortressMode = true;
    const auto* skill = SkillSO<FortressModeGearSkillSO>();
    Agents::PlayerAgent* player = PlayerAgent();
    // The mode is on even when no buff can be added, because the flag was set first; the visual
    // effect depends on the flag alone.
    if (skill && skill->Buff() && player && player->CharacterBuffController())
        player->CharacterBuffController()->Network_TryAddBuff(*skill->Buff());
}

void FortressModeGearSkillHelper::Network_DeactivateFortressMode() {
    _network_isInFortressMode = false;
    const auto* skill = SkillSO<FortressModeGearSkillSO>();
    Agents::PlayerAgent* player = PlayerAgent();
    // The buff is found through the skill again, so removal names the same definition that
    // activation added.
    if (skill && skill->Buff() && player && player->CharacterBuffController())
        player->CharacterBuffController()->Network_TryRemoveBuff(*skill->Buff());
}

void FortressModeGearSkillHelper::Network_TryCancelActiveFortressAndResetCastCount(ESkillType skillType) {
    Core::Skills::ISkillNetworkState* state =
        GearSkillUtilities::GetSkillNetworkState(PlayerAgent(), skillType);
    // Zero the count first, then cache it. If the cached count stayed at 1,
    // IsSecondCastFromPreviousState would give the next cast, which turns the mode on, the second
    // cast's values.
    state->SetCastCount(0);
    state->CacheCurrentStateIntoPreviousState();
    Network_DeactivateFortressMode();
}

void FortressModeGearSkillHelper::Local_IsInFortressModeChanged() {
    if (_network_isInFortressMode)
        Local_OnFortressModeActivated();
    else
        Local_OnFortressModeDeactivated();
}

void FortressModeGearSkillHelper::Local_OnFortressModeActivated() {
    const auto* skill = SkillSO<FortressModeGearSkillSO>();
    Agents::PlayerAgent* player = PlayerAgent();
    if (!skill || !player) return;
    _local_vfxInstance = Local_TakeVfx(*player, skill->VFXPrefab(), true);
}

void FortressModeGearSkillHelper::Local_OnFortressModeDeactivated() {
    // Null when activation got no effect or it was already handed back.
    if (!_local_vfxInstance) return;
    const auto* skill = SkillSO<FortressModeGearSkillSO>();
    if (skill) Local_PlayTrigger(_local_vfxInstance, skill->VFXDestroyAnimation());
    // The return is deferred so that the closing animation triggered above has time to play;
    // without the skill there is no delay to read and 0 is used.
    if (ObjectCache* cache = Global::ObjectCache())
        cache->ReturnDeferred(_local_vfxInstance, skill ? skill->VFXDestroyDelay() : 0.0f);
    // Forgetting the instance now keeps a repeated call from returning it twice, and the next
    // activation takes its own.
    _local_vfxInstance = nullptr;
}

}  // namespace Quillmoor::Weapons
