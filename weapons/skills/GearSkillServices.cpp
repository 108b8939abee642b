/*
 * Runs one skill slot over the network as two components on the same object. The state service
 * keeps the cooldown, charges, cast count and previous-cast record; the runtime service moves a
 * cast from start through attack to end and calls the skill's hooks on the way.
 * Network_TryStartAttack checks the state service, SetState switches the cast on or off, and
 * FixedUpdateNetwork compares the current tick with the stored attack and end ticks. Times are
 * stored as absolute ticks. Change callbacks on the networked values drive the HUD events and the
 * cast's presentation, so the code that writes a value does not update them itself.
 */
#include "weapons/skills/GearSkillServices.h"

#include <cmath>

#include "agents/player/PlayerAgent.h"
#include "combat/projectiles/ProjectileSpawner.h"
#include "combat/projectiles/ProjectileSpawnerStore.h"
#include "core/data/GearDefinitions.h"
#include "core/hub/MessageHubSingleton.h"
#include "core/hub/events/CombatEvents.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Templates.h"
#include "platform/net/NetworkObject.h"
#include "platform/net/NetworkRunner.h"
#include "weapons/controller/AgentWeaponController.h"
#include "weapons/controller/AgentWeaponServices.h"
#include "weapons/display/AgentWeaponDisplay.h"
#include "weapons/services/ProjectileNetworkStateService.h"

namespace Quillmoor::Weapons::Service {

namespace {

Agents::PlayerAgent* AsPlayer(Agents::Agent* agent) {
    return dynamic_cast<Agents::PlayerAgent*>(agent);
}

// Null at either step, no player or another kind of controller, comes out as null, so callers need
// one check.
AgentWeaponController* WeaponsOf(Agents::PlayerAgent* player) {
    return player ? dynamic_cast<AgentWeaponController*>(player->WeaponController()) : nullptr;
}

Agents::Agent* FindAgent(loom::net::NetworkRunner* runner,
                         loom::net::NetworkBehaviourRef<Agents::Agent> ref) {
    // Stays null when there is no runner, the reference is not valid or nothing is found.
    Agents::Agent* agent = nullptr;
    if (runner && ref.IsValid()) runner->TryFindBehaviour(ref, agent);
    return agent;
}

// A stored tick below 0 counts as 0.
int32_t Stored(int32_t tick) {
    return tick < 0 ? 0 : tick;
}

// Rounds up so that a short positive time still lasts a tick: 0.01 s at 60 ticks a second is 0.6,
// which becomes 1.
int32_t CeilTicks(float value) {
    return static_cast<int32_t>(std::ceil(value));
}

}  // namespace

// State service

GearSkillNetworkStateService::GearSkillNetworkStateService() {
    // Any write that changes one of these values refreshes its part of the HUD, including the
    // resets below.
    _network_endCooldownTick.OnChanged([this](int32_t, int32_t) { Local_UpdateCooldownUI(); });
    _network_stackCount.OnChanged([this](int32_t, int32_t) { Local_UpdateStackCountUI(); });
    _network_endStackCooldownTick.OnChanged([this](int32_t, int32_t) { Local_UpdateStackCooldownUI(); });
    _network_castCount.OnChanged([this](uint8_t, uint8_t) { Local_OnCastCountChanged(); });
}

void GearSkillNetworkStateService::OnBeforeSpawned(Agents::Agent* agent, ESkillType type, uint16_t skillID) {
    // The resets come first because they zero the skill type and the maximum charge count; the
    // type written below would otherwise be lost.
    Network_ResetConfigNetworkState();
    Network_ResetAllDynamicNetworkState();
    _network_agent = loom::net::NetworkBehaviourRef<Agents::Agent>(agent);
    _network_skillType = static_cast<uint8_t>(type);
    _network_skillID = skillID;
}

void GearSkillNetworkStateService::OnSpawned(const GearSkillSO* definition, Agents::Agent* agent) {
    // Every peer keeps these local pointers, so they are set before the early return for peers
    // that do not write state.
    _local_gearSkillSO = definition;
    _local_agent = agent;
    // The peer that made the object writes its first words; a peer that
    // received it takes them from the authority's snapshot.
    if (!HasStateAuthority() && !(object() && object()->isPredictedSpawn())) return;
    // Copies the charge settings into networked state. The recharge time gets one extra tick: 2 s
    // at 60 ticks a second is stored as 121.
    if (definition) {
        const auto& stack = definition->StackProperties();
        _network_hasStack = stack.HasStack();
        _maxStackCount = stack.MaxStackCount();
        _network_stackCooldownTicks = Ticks(stack.StackCooldownDuration()) + 1;
    }
    // Repeated now that the maximum is known, so a slot with charges starts full; the reset in
    // OnBeforeSpawned ran while the maximum was still 0.
    Network_ResetAllDynamicNetworkState();
}

int32_t GearSkillNetworkStateService::CurrentTick() const {
    return runner() ? runner()->tick() : 0;
}

int32_t GearSkillNetworkStateService::Ticks(float seconds) const {
    // Falls back to 60 ticks a second while there is no runner.
    const int32_t rate = runner() ? runner()->tickRate() : 60;
    return CeilTicks(seconds * static_cast<float>(rate));
}

bool GearSkillNetworkStateService::Network_IsInCooldown() const {
    // The end tick itself is already free: with an end of 130, tick 129 is in cooldown and 130 is
    // not. An end of 0 means no cooldown.
    return CurrentTick() < Stored(_network_endCooldownTick);
}

bool GearSkillNetworkStateService::Network_HasNoMoreStack() const {
    // A skill without charges is not held back here, whatever its count says.
    return _network_hasStack && _network_stackCount == 0;
}

float GearSkillNetworkStateService::Network_GetCooldownReductionMultiplier() const {
    // A missing link in the chain, such as a bearer that is not a player, gives 1, which leaves
    // times unscaled.
    AgentWeaponController* weapons = WeaponsOf(AsPlayer(_local_agent));
    AgentWeaponServices* services = weapons ? weapons->Services() : nullptr;
    ProjectileNetworkStateService* projectile = services ? services->Projectile() : nullptr;
    return projectile ? projectile->AllSkillsCooldownReductionMultiplier() : 1.0f;
}

void GearSkillNetworkStateService::Network_StartCooldownTimer(float seconds) {
    const float rate = static_cast<float>(runner() ? runner()->tickRate() : 60);
    // The multiplier is read once, at the start, so a later change does not move a cooldown
    // already running. Starting 10 s at tick 1000 with 60 ticks a second and a multiplier of 0.5
    // gives an end tick of 1300.
    _network_endCooldownTick =
        CurrentTick() + CeilTicks(Network_GetCooldownReductionMultiplier() * (rate * seconds));
}

void GearSkillNetworkStateService::Network_ConsumeStackAndStartStackCooldown() {
    if (!_network_hasStack) return;
    // The recharge starts only when leaving the full count, and the test must come before the
    // decrement. With a maximum of 3, going from 3 to 2 starts the timer, while going from 2 to 1
    // leaves the running one alone. The count must be above 0 on entry, which
    // Network_TryStartAttack checks.
    if (_network_stackCount == _maxStackCount) Network_ResetStackCooldown();
    _network_stackCount = _network_stackCount - 1;
}

void GearSkillNetworkStateService::Network_ResetStackCooldown() {
    // Scales the stored tick count, extra tick included, rather than seconds.
    _network_endStackCooldownTick =
        CurrentTick() + CeilTicks(Network_GetCooldownReductionMultiplier() *
                                  static_cast<float>(_network_stackCooldownTicks.Get()));
}

void GearSkillNetworkStateService::Network_TryUpdateStackCountOnTick() {
    if (!_network_hasStack || _network_stackCount >= _maxStackCount) return;
    // Matches one exact tick, so this has to run on every tick for the charge to arrive.
    if (CurrentTick() != Stored(_network_endStackCooldownTick)) return;
    _network_stackCount = _network_stackCount + 1;
    // Charges come back one at a time. From 1 of 3, the first match gives 2 and restarts the
    // timer; the next gives 3 and leaves it stopped.
    if (_network_stackCount < _maxStackCount) Network_ResetStackCooldown();
}

void GearSkillNetworkStateService::Network_ResetConfigNetworkState() {
    _network_skillType = 0;
    _network_hasStack = false;
    _network_stackCooldownTicks = 0;
    _maxStackCount = 0;
}

void GearSkillNetworkStateService::Network_ResetAllDynamicNetworkState() {
    _network_endCooldownTick = 0;
    Network_ResetStackDynamicNetworkState();
    Network_ResetRuntimeDynamicNetworkState();
}

void GearSkillNetworkStateService::Network_ResetStackDynamicNetworkState() {
    // Refills to the configured maximum, so that maximum must be up to date before this runs.
    _network_stackCount = _maxStackCount.Get();
    _network_endStackCooldownTick = 0;
}

void GearSkillNetworkStateService::Network_ResetRuntimeDynamicNetworkState() {
    _network_castCount = 0;
    _network_networkObjectId = 0;
    // The previous-cast record goes too, so a skill does not read values from before the reset.
    _network_previousNetworkState = Core::Skills::GearSkillNetworkStateCache::Default();
}

void GearSkillNetworkStateService::Network_ResetAllNetworkState() {
    // Config goes first: with the maximum at 0, the dynamic reset leaves no charges instead of
    // refilling to the old maximum.
    Network_ResetConfigNetworkState();
    Network_ResetAllDynamicNetworkState();
}

void GearSkillNetworkStateService::CacheCurrentStateIntoPreviousState() {
    // Copies the three values, so later writes to the live state do not alter the record.
    _network_previousNetworkState = Core::Skills::GearSkillNetworkStateCache::Clone(*this);
}

bool GearSkillNetworkStateService::IsLocalPlayerHud() const {
    // The hub is part of the test because the callers use its instance without checking it again.
    return IsSpawned() && HasInputAuthority() && MessageHubSingleton::Instance();
}

float GearSkillNetworkStateService::SecondsUntil(int32_t tick) const {
    const int32_t now = CurrentTick();
    const int32_t end = Stored(tick);
    // Gives 0 once the tick is reached, and also without a runner, whose deltaTime is needed
    // below. At tick 100 with an end of 130 and 60 ticks a second, the result is 0.5 s.
    if (now >= end || !runner()) return 0.0f;
    return static_cast<float>(end - now) * runner()->deltaTime();
}

void GearSkillNetworkStateService::Local_UpdateCooldownUI() const {
    if (!IsLocalPlayerHud()) return;
    MessageHubEvents::StartSkillCooldownUIEvent e;
    e.SkillType = SkillType();
    // A cleared or finished cooldown is published as 0.
    e.CooldownDuration = SecondsUntil(_network_endCooldownTick);
    MessageHubSingleton::Instance()->Publish(e);
}

void GearSkillNetworkStateService::Local_UpdateStackCountUI() const {
    if (!IsLocalPlayerHud()) return;
    // This event carries the count and the one in Local_UpdateStackCooldownUI carries the time,
    // each sent when its own value changes.
    MessageHubEvents::UpdateSkillStackUIEvent e(SkillType(), _network_hasStack);
    e.WithStackCount(_network_stackCount);
    MessageHubSingleton::Instance()->Publish(e);
}

void GearSkillNetworkStateService::Local_UpdateStackCooldownUI() const {
    if (!IsLocalPlayerHud()) return;
    MessageHubEvents::UpdateSkillStackUIEvent e(SkillType(), _network_hasStack);
    e.WithCooldownDuration(SecondsUntil(_network_endStackCooldownTick));
    MessageHubSingleton::Instance()->Publish(e);
}

void GearSkillNetworkStateService::Local_ForceUpdatePlayerUIFromNetworkState() const {
    // Publishes all three parts from the current values without waiting for one of them to change.
    Local_UpdateCooldownUI();
    Local_UpdateStackCountUI();
    Local_UpdateStackCooldownUI();
}

void GearSkillNetworkStateService::Local_OnCastCountChanged() const {
    // The definition is set in OnSpawned, so changes made before that are ignored.
    if (!_local_gearSkillSO) return;
    const auto context = GearSkillUtilities::GetSkillContext(_local_agent);
    const auto properties = GearSkillUtilities::GetSkillRuntimeProperties(SkillType());
    _local_gearSkillSO->Local_OnCastCountChanged(context, properties);
}

// Runtime service

GearSkillNetworkRuntimeService::GearSkillNetworkRuntimeService() {
    m_network_state.OnChanged([this](EState, EState now) { Local_OnStateChanged(now); });
}

void GearSkillNetworkRuntimeService::OnBeforeSpawned(Agents::Agent* agent, ESkillType type,
                                                     uint16_t skillID) {
    _network_agent = loom::net::NetworkBehaviourRef<Agents::Agent>(agent);
    // Assigned directly instead of through SetState, which would run the end hooks for a cast that
    // did not happen.
    m_network_state = EState::Inactive;
    _network_attackTick = 0;
    _network_attackEndTick = 0;
    if (auto* state = _networkStateService.Get()) state->OnBeforeSpawned(agent, type, skillID);
}

int32_t GearSkillNetworkRuntimeService::Ticks(float seconds) const {
    const int32_t rate = runner() ? runner()->tickRate() : 60;
    return CeilTicks(seconds * static_cast<float>(rate));
}

void GearSkillNetworkRuntimeService::Spawned() {
    GearSkillNetworkStateService* state = _networkStateService.Get();
    // The networked reference and id are turned back into local pointers on each peer. The agent
    // may be null here, and later code tests for it.
    _local_agent = FindAgent(runner(), _network_agent);
    const uint16_t id = state ? state->SkillID() : 0;
    // Id 0 is an empty slot: the definition stays null and the cast and fire paths return early.
    _local_gearSkillSO = id != 0 ? GearSkillSO::Find(id) : nullptr;
    _local_skillContext = GearSkillUtilities::GetSkillContext(_local_agent);
    _local_skillRuntimeProperties =
        GearSkillUtilities::GetSkillRuntimeProperties(state ? state->SkillType() : ESkillType::MainSkill);
    if (gameObject()) {
        const char* typeNames[] = {"MainSkill", "AugmentSkill", "PrimaryCharacterSkill",
                                   "SecondaryCharacterSkill"};
        const auto type = static_cast<int32_t>(_local_skillRuntimeProperties.SkillType());
        gameObject()->SetName(loom::Format("SkillRuntime_{0}_{1}_{2}(Clone)", inputAuthority().ToString(),
                                           type >= 0 && type < 4 ? typeNames[type] : "Unknown", id));
    }
    // Comes last because the state service takes the definition and agent resolved above.
    if (state) state->OnSpawned(_local_gearSkillSO, _local_agent);
}

Core::Projectiles::ProjectileSpawner* GearSkillNetworkRuntimeService::Local_ReadySpawner() {
    auto* spawner = _projectileSpawner.Get();
    if (!spawner) return nullptr;
    // Set up on first use, since the agent may not be spawned yet when this object is. Until then
    // null is returned and the callers skip the spawner; the flag keeps the prefabs from being
    // built again.
    if (!_local_spawnerReady) {
        if (!_local_agent || !_local_agent->IsSpawned()) return nullptr;
        _local_spawnerReady = true;
        GearSkillUtilities::Local_InitializeProjectileSpawnerOnSpawned(_local_agent, *spawner);
        const Core::Projectiles::ProjectileSO* projectile =
            _local_gearSkillSO ? _local_gearSkillSO->Projectile() : nullptr;
        _local_runtimeProjectilePrefab =
            GearSkillUtilities::Local_ClearAndBuildRuntimeProjectilePrefabs(*spawner, {projectile}).front();
    }
    return spawner;
}

void GearSkillNetworkRuntimeService::FixedUpdateNetwork() {
    if (auto* state = _networkStateService.Get()) state->Network_TryUpdateStackCountOnTick();
    // A cast with no attack delay attacks from its start; the per-tick check
    // must not attack a second time in that tick.
    if (_local_gearSkillSO &&
        Ticks(_local_gearSkillSO->GetAttackDelay(_local_skillContext, _local_skillRuntimeProperties)) > 0)
        Network_TryAttackOnTick();
    // Follows the attack check, so a cast whose attack and end fall on the same tick still attacks
    // before it ends.
    Network_TryEndAttackOnTick();
    if (auto* spawner = Local_ReadySpawner()) spawner->OnFixedUpdate();
}

void GearSkillNetworkRuntimeService::Render() {
    if (auto* spawner = Local_ReadySpawner()) spawner->OnRender();
}

void GearSkillNetworkRuntimeService::SetState(EState state) {
    // The state is written before the hooks run: the attack and end checks inside
    // Network_OnSkillStarted need an active cast.
    m_network_state = state;
    if (state == EState::Active)
        Network_OnSkillStarted();
    else
        Network_OnSkillEnded();
}

void GearSkillNetworkRuntimeService::Network_TryStartAttack() {
    GearSkillNetworkStateService* state = _networkStateService.Get();
    // Network_OnSkillStarted uses the state service and definition unchecked and relies on this
    // test.
    if (!state || !_local_gearSkillSO) return;
    // The cast itself also blocks a new one, which matters when the cooldown is shorter than the
    // attack duration.
    if (state->Network_IsInCooldown() || state->Network_HasNoMoreStack() || Network_IsActive()) return;
    SetState(EState::Active);
}

void GearSkillNetworkRuntimeService::Network_ResetCooldownAndStack() {
    GearSkillNetworkStateService* state = _networkStateService.Get();
    if (!state) return;
    // Clears the cooldown and refills the charges but leaves a running cast as it is.
    state->Network_ResetCooldownDynamicNetworkState();
    state->Network_ResetStackDynamicNetworkState();
}

void GearSkillNetworkRuntimeService::Network_OnSkillStarted() {
    GearSkillNetworkStateService* state = _networkStateService.Get();
    const GearSkillSO* skill = _local_gearSkillSO;
    const auto& context = _local_skillContext;
    const auto& properties = _local_skillRuntimeProperties;
    // The cooldown counts from the start of the cast, not from its end.
    state->Network_StartCooldownTimer(skill->GetCooldownDuration(context, properties));
    state->Network_ConsumeStackAndStartStackCooldown();
    // Both ticks are measured from the same start. At tick 1000 with 60 ticks a second, a delay of
    // 0.25 s and a duration of 0.5 s give an attack at 1015 and an end at 1030.
    const int32_t now = runner()->tick();
    _network_attackTick = now + Ticks(skill->GetAttackDelay(context, properties));
    _network_attackEndTick = now + Ticks(skill->GetAttackDuration(context, properties));
    if (Agents::PlayerAgent* player = AsPlayer(_local_agent)) {
        const ESkillType type = properties.SkillType();
        // The locks are registered under a source made from the slot's type; Network_OnSkillEnded
        // converts the same type to release them.
        const auto source = Agents::DisableHumanoidBehaviourSourceAdapter::Convert(type);
        if (AgentWeaponController* weapons = WeaponsOf(player)) weapons->Network_OnBeforeSkillStarted(type);
        if (skill->GetCantMoveDuringSkillDuration(context, properties)) {
            player->Network_DisableHumanoidBehaviors(source, {Agents::EHumanoidBehaviorType::Dash});
            if (Agents::Move* move = player->Move()) {
                move->Network_SetAccelerationEnabled(false);
                move->Network_OverrideRigidbodyVelocity({0.0f, 0.0f});
                move->Network_EnableIntangible(Agents::EEnableIntangibleSource::GearSkill);
            }
            if (auto* knockback = player->PlayerKnockback())
                knockback->DisableHostileKnockback(Agents::EDisableHostileKnockbackSource::GearSkill);
        }
        if (skill->GetCantCollectDuringSkillDuration(context, properties))
            player->Network_DisableHumanoidBehaviors(source,
                                                     {Agents::EHumanoidBehaviorType::CollectResource});
    }
    // The start hook runs with the locks in place and before any attack, even when the delay is 0.
    skill->Network_OnAttackDurationStart(context, properties);
    // With a delay of 0 the attack tick is now, so the attack happens here, as FixedUpdateNetwork
    // leaves such casts out. A duration of 0 then ends the cast in the same call.
    Network_TryAttackOnTick();
    Network_TryEndAttackOnTick();
}

void GearSkillNetworkRuntimeService::Network_TryAttackOnTick() {
    if (!Network_IsActive() || !_local_gearSkillSO || !runner()) return;
    // An exact match instead of a passed-or-equal test, so the attack does not repeat on later
    // ticks of the cast.
    if (runner()->tick() != Stored(_network_attackTick)) return;
    // The skill's hook comes before the projectile, so what it changes is in place when the shot
    // is made.
    _local_gearSkillSO->Network_OnAttack(_local_skillContext, _local_skillRuntimeProperties);
    Network_TryFireProjectile();
}

void GearSkillNetworkRuntimeService::Network_TryEndAttackOnTick() {
    if (!Network_IsActive() || !runner()) return;
    if (runner()->tick() != Stored(_network_attackEndTick)) return;
    SetState(EState::Inactive);
}

void GearSkillNetworkRuntimeService::Network_EndActiveCast() {
    // Ends a cast early; an attack still waiting for its tick is dropped. Without a cast nothing
    // runs, so the end hooks are not called for nothing.
    if (Network_IsActive()) SetState(EState::Inactive);
}

void GearSkillNetworkRuntimeService::Network_OnSkillEnded() {
    if (Agents::PlayerAgent* player = AsPlayer(_local_agent)) {
        const auto source =
            Agents::DisableHumanoidBehaviourSourceAdapter::Convert(_local_skillRuntimeProperties.SkillType());
        if (AgentWeaponController* weapons = WeaponsOf(player)) weapons->Network_OnBeforeSkillEnded();
        // The locks are released without asking the getters again, so one put on at the start
        // comes off even if a skill's answer changed during the cast.
        if (Agents::Move* move = player->Move()) {
            move->Network_OverrideRigidbodyVelocity({0.0f, 0.0f});
            move->Network_SetAccelerationEnabled(true);
            move->Network_DisableIntangible(Agents::EEnableIntangibleSource::GearSkill);
        }
        if (auto* knockback = player->PlayerKnockback())
            knockback->EnableHostileKnockback(Agents::EDisableHostileKnockbackSource::GearSkill);
        player->Network_EnableHumanoidBehaviors(
            source, {Agents::EHumanoidBehaviorType::Dash, Agents::EHumanoidBehaviorType::CollectResource});
    }
    // Tested after the release above, so a missing definition does not leave the player locked.
    if (!_local_gearSkillSO) return;
    _local_gearSkillSO->Network_OnAttackDurationEnd(_local_skillContext, _local_skillRuntimeProperties);
    _local_gearSkillSO->Network_OnLateAttackDurationEnd(_local_skillContext, _local_skillRuntimeProperties);
}

void GearSkillNetworkRuntimeService::Network_TryFireProjectile() {
    // Most of the guards here skip only the shot; the cast goes on to its end tick.
    if (!_local_gearSkillSO || !_local_gearSkillSO->HasProjectile()) return;
    if (!AsPlayer(_local_agent)) {
        Logger::LogError(
            "GearSkillNetworkRuntimeService.Network_TryFireProjectile: DID NOT IMPLEMENT NON-PLAYER AGENT!");
        return;
    }
    AgentWeaponController* weapons = WeaponsOf(AsPlayer(_local_agent));
    Core::Projectiles::ProjectileSpawner* spawner = Local_ReadySpawner();
    if (!weapons || !spawner || !_local_runtimeProjectilePrefab) return;
    // The position is worked out first because the direction is computed from it.
    const loom::Vector3 position =
        GearSkillUtilities::GetDefaultFirePosition(*weapons, _local_gearSkillSO->Projectile());
    const loom::Vector2 direction = GearSkillUtilities::GetDefaultTelegraphOrLookDirection_Normalized(
        *weapons, *_local_gearSkillSO, _local_skillContext, _local_skillRuntimeProperties, position);
    spawner->Network_SpawnProjectile(_local_runtimeProjectilePrefab, position,
                                     {direction.x, direction.y, 0.0f},
                                     weapons->GetDefaultSpawnProjectileParameters());
}

void GearSkillNetworkRuntimeService::Network_OnAgentDead() {
    // Only tells the skill, whether or not a cast is active. It does not change the state, so a
    // running cast still ends through its end tick or Network_EndActiveCast.
    if (_local_gearSkillSO)
        _local_gearSkillSO->Network_OnAttackCancelled(_local_skillContext, _local_skillRuntimeProperties);
}

void GearSkillNetworkRuntimeService::Local_OnStateChanged(EState now) {
    if (!_local_gearSkillSO) return;
    Agents::PlayerAgent* player = AsPlayer(_local_agent);
    AgentWeaponController* weapons = WeaponsOf(player);
    // A null player gives null weapons, so past this test player can be used unchecked.
    if (!weapons) return;
    if (now == EState::Active) {
        // The cat plays the skill's attack and its weapon points up while it does.
        if (LocalAgentWeaponController* local = weapons->LocalController())
            local->Local_SetAnimatorTrigger(
                _local_gearSkillSO->GetAttackAnimation(_local_skillContext, _local_skillRuntimeProperties));
        return;
    }
    if (LocalAgentWeaponController::Presents())
        if (auto* display = weapons->_weaponDisplay.Get())
            display->Local_SetWeaponLookUpInSkillDuration(false);
    // The skill button's aim lock was let go for the cast; it is this skill's again.
    if (Agents::LocalAimDirectionInput* aim = player->AimDirectionInput())
        aim->UpdateMobileAimLock(_local_skillRuntimeProperties.SkillType(), true);
}

void RegisterSkillRuntimeTemplate() {
    auto& registry = loom::TemplateRegistry::Instance();
    // Makes repeated calls harmless: the template is registered once under its name.
    if (registry.Has(GearSkillNetworkRuntimeService::TEMPLATE_NAME)) return;
    registry.Register(GearSkillNetworkRuntimeService::TEMPLATE_NAME, [](loom::GameObject& root) {
        root.AddComponent<loom::net::NetworkObject>();
        auto* runtime = root.AddComponent<GearSkillNetworkRuntimeService>();
        auto* state = root.AddComponent<GearSkillNetworkStateService>();
        // The runtime reaches its state service and spawner through these handles; without them
        // its methods find null and return early.
        runtime->_networkStateService = loom::Handle<GearSkillNetworkStateService>(state);
        auto* spawner = root.AddComponent<Core::Projectiles::ProjectileSpawner>();
        spawner->SetStore(root.AddComponent<Core::Projectiles::ProjectileSpawnerStore_8>());
        runtime->_projectileSpawner = loom::Handle<Core::Projectiles::ProjectileSpawner>(spawner);
    });
}

}  // namespace Quillmoor::Weapons::Service
