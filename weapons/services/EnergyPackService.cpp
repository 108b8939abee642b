/*
 * Connects the engine-free energy model to replicated values: the model works through a view of
 * closures that lead to this component's networked fields, the injected dependencies or the
 * runner's tick. Writes to the current energy pass a filter that buff sources can close in either
 * direction, while resets go straight to the field. Field changes come back as callbacks that
 * inform the local controller, the energy bar and the message hub. Dependencies have to be
 * injected before InitializeOnSpawn, which looks up the character state manager once and builds
 * the view ahead of the model.
 */
#include "weapons/services/EnergyPackService.h"

#include "agents/records/AgentStat.h"
#include "agents/records/CharacterStateManager.h"
#include "core/hub/MessageHubSingleton.h"
#include "core/hub/events/CombatEvents.h"
#include "core/util/CommonUtilities.h"
#include "core/util/DamageFormula.h"
#include "platform/net/NetworkRunner.h"
#include "weapons/model/TickMath.h"

namespace Quillmoor::Weapons::Service {

using Agents::EBooleanCharacterState;

EnergyPackService::EnergyPackService() {
    _network_currentEnergy.OnChanged([this](int32_t, int32_t) { OnEnergyChanged(); });
    _network_maxEnergy.OnChanged([this](int32_t, int32_t) { OnEnergyChanged(); });
    _network_isEnergyInDepletedState.OnChanged([this](bool, bool) { OnIsEnergyInDepletedStateChanged(); });
}

bool EnergyPackService::OnValidate() const {
    if (_ignoreBehaviorRelatedFields) return true;
    const loom::GameObject* context = gameObject();
    CommonUtilities::AssertIsTrue(context, _maxEnergy > 0, "_maxEnergy must be above 0");
    CommonUtilities::AssertIsTrue(context, _energyRegenerationRate > 0.0f,
                                  "_energyRegenerationRate must be above 0");
    CommonUtilities::AssertIsTrue(context, _overheatEnergyRegenerationRate > 0.0f,
                                  "_overheatEnergyRegenerationRate must be above 0");
    // The conditions are tested again here rather than chained above, so one edit reports every
    // failing setting and not just the first.
    return _maxEnergy > 0 && _energyRegenerationRate > 0.0f && _overheatEnergyRegenerationRate > 0.0f;
}

// Stamina, when a stat is given, replaces the configured maximum outright: with _maxEnergy 1000
// and stamina 850 the pack starts at 850 of 850.
void EnergyPackService::OnBeforeSpawned(const Agents::AgentStat* agentStat) {
    _network_maxEnergy = _maxEnergy;
    _network_currentEnergy = _maxEnergy;
    if (agentStat) {
        const int32_t stamina = agentStat->GetStamina();
        _network_maxEnergy = stamina;
        _network_currentEnergy = stamina;
    }
    _network_isZeroConsumptionEnabledList.Clear();
    _network_isZeroRegenerationEnabledList.Clear();
    ResetToFullEnergy();
}

// Writes the field directly instead of through Network_OnSetCurrentEnergy, so a full recharge
// succeeds even while a zero-regeneration source is present.
void EnergyPackService::ResetToFullEnergy() {
    _network_currentEnergy = _network_maxEnergy.Get();
    _network_isEnergyInDepletedState = false;
    _network_isRegeneratingFromZero = false;
    _network_startRegenerationDelayTick = 0;
}

void EnergyPackService::InitializeOnSpawn() {
    Local_InitializeEnergyPackNetworkState();
    Local_InitializeBuffs();
    if (_energyBar) _energyBar->Init();
    // Must follow the view's setup, since the model is constructed from it. A proxy skips this and
    // its Instance() stays null.
    if (!IsProxy()) Network_InitializeEnergyPack();
}

int32_t EnergyPackService::CurrentTick() const {
    loom::net::NetworkRunner* simulation = runner();
    return simulation ? simulation->tick() : 0;
}

int32_t EnergyPackService::TickRate() const {
    loom::net::NetworkRunner* simulation = runner();
    return simulation ? simulation->tickRate() : 0;
}

void EnergyPackService::Local_InitializeEnergyPackNetworkState() {
    _local_networkState = Core::Weapons::EnergyPackNetworkState();
    // The accessors capture this and fetch on each call, so the view must not be used after the
    // component is gone.
    _local_networkState.WithCurrentTick([this] { return CurrentTick(); })
        .WithStartRegenerationDelayTick(
            [this] { return _network_startRegenerationDelayTick.Get(); },
            [this](int32_t value) { _network_startRegenerationDelayTick = value; })
        .WithIsTriggerPressed([this] { return _local_externalDependencies.Network_IsTriggerPressed(); })
        .WithCurrentEnergy([this] { return _network_currentEnergy.Get(); },
                           [this](int32_t value) { Network_OnSetCurrentEnergy(value); })
        .WithMaxEnergy([this] { return _network_maxEnergy.Get(); },
                       [this](int32_t value) { _network_maxEnergy = value; })
        .WithIsEnergyInDepletedState([this] { return _network_isEnergyInDepletedState.Get(); },
                                     [this](bool value) { _network_isEnergyInDepletedState = value; })
        .WithIsRegeneratingFromZero([this] { return _network_isRegeneratingFromZero.Get(); },
                                    [this](bool value) { _network_isRegeneratingFromZero = value; });
}

void EnergyPackService::Local_InitializeBuffs() {
    Agents::CharacterStateManager* states = _local_externalDependencies.CharacterStateManager();
    if (!states) return;
    auto& consumption = _network_isZeroConsumptionEnabledList;
    // A state is on while its list has an entry, so sources overlap without cancelling each other:
    // with ids 7 and 9 present, removing 7 leaves 9 and the state stays on.
    states->RegisterBooleanState(
        EBooleanCharacterState::WeaponZeroEnergyConsumption,
        [&consumption] { return consumption.Count() > 0; },
        [&consumption](int32_t id) { return consumption.Contains(id); },
        [&consumption](int32_t id) { consumption.Add(id); },
        [&consumption](int32_t id) { consumption.Remove(id); });
    auto& regeneration = _network_isZeroRegenerationEnabledList;
    states->RegisterBooleanState(
        EBooleanCharacterState::WeaponZeroEnergyRegeneration,
        [&regeneration] { return regeneration.Count() > 0; },
        [&regeneration](int32_t id) { return regeneration.Contains(id); },
        [&regeneration](int32_t id) { regeneration.Add(id); },
        [&regeneration](int32_t id) { regeneration.Remove(id); });
}

void EnergyPackService::Network_InitializeEnergyPack() {
    const int32_t tickRate = TickRate();
    const float deltaTime = tickRate > 0 ? 1.0f / static_cast<float>(tickRate) : 0.0f;
    Core::Weapons::EnergyPackProperties properties;
    // Rounding up keeps a slow rate from becoming 0 per tick, at the price of a faster refill: at
    // 64 ticks a second, 300 gives 4.6875, stored as 5, which is 320 a second.
    properties.WithRegenerationPerTick(Core::Weapons::CeilToInt32(_energyRegenerationRate * deltaTime))
        .WithRegenerationAfterFullyDepletedPerTick(
            Core::Weapons::CeilToInt32(_overheatEnergyRegenerationRate * deltaTime));
    Core::Weapons::EnergyPackExternalProperties external;
    // Unlike the two rates, which are fixed when the model is built, the delay is computed at each
    // call, so it follows the active weapon. Half a second at 64 ticks a second is 32 ticks.
    external.WithRegenerationDelayTicks([this] {
        const float ticks =
            _local_externalDependencies.EnergyRegenerationDelayDuration() * static_cast<float>(TickRate());
        return Common::Utilities::DamageFormula::RoundHalfToEven(ticks);
    });
    _localNetwork_energyPack =
        std::make_unique<Core::Weapons::EnergyPack>(_local_networkState, properties, std::move(external));
}

void EnergyPackService::Network_FullyRecharge() {
    ResetToFullEnergy();
}

void EnergyPackService::Network_SetMaxEnergyMultiplier(float multiplier) {
    // Rounding happens on every call, so a reciprocal may not restore the old value: 5 times 0.5
    // is 2.5, kept as 2, and 2 times 2 is 4.
    const float product = static_cast<float>(_network_maxEnergy.Get()) * multiplier;
    _network_maxEnergy = Common::Utilities::DamageFormula::RoundHalfToEven(product);
}

void EnergyPackService::Network_OnSetCurrentEnergy(int32_t newValue) {
    const int32_t stored = _network_currentEnergy;
    // A refused write is silent: with 100 stored and a zero-consumption source present, writing 80
    // leaves 100, while writing 120 still goes through unless refilling is blocked too.
    if (newValue < stored && Network_IsZeroConsumption()) return;
    if (newValue > stored && Network_IsZeroRegeneration()) return;
    _network_currentEnergy = newValue;
}

void EnergyPackService::OnEnergyChanged() {
    if (ILocalEnergyPackListener* local = _local_externalDependencies.LocalController())
        local->Local_OnEnergyChanged();
    Local_UpdateEnergyUI();
}

void EnergyPackService::OnIsEnergyInDepletedStateChanged() {
    if (ILocalEnergyPackListener* local = _local_externalDependencies.LocalController()) {
        local->Local_IsEnergyInDepletedStateChanged();
    }
    Local_OnIsEnergyInDepletedStateChanged(_network_isEnergyInDepletedState);
}

void EnergyPackService::Local_UpdateEnergyUI() {
    if (!HasInputAuthority() || !_energyBar) return;
    _energyBar->SetEnergyBar(static_cast<float>(_network_currentEnergy.Get()),
                             static_cast<float>(_network_maxEnergy.Get()));
}

void EnergyPackService::Local_OnIsEnergyInDepletedStateChanged(bool isDepleted) {
    // This return also covers the hub event, so a peer without a bar publishes nothing.
    if (!HasInputAuthority() || !_energyBar) return;
    _energyBar->SetDepletedState(isDepleted);
    if (auto* hub = MessageHubSingleton::Instance())
        hub->Publish(MessageHubEvents::SetEnergyDepletedStateEvent(isDepleted));
}

}  // namespace Quillmoor::Weapons::Service
