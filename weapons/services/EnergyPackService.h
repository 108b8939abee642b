#pragma once
// An agent's weapon energy over the network: every weapon and gear skill of
// the agent draws on this one pack. The engine-free EnergyPack spends and
// refills through a view whose values live in this component's words; other
// systems switch spending or refilling off by source id (two boolean
// character states); the local player sees the energy on its bar and a hub
// event on depletion.
//
// Block, 35 words: current energy, maximum energy, depleted flag,
// regenerating-from-zero flag, regeneration delay start tick, then the
// zero-consumption and zero-regeneration source lists (15 words each).

#include <cstdint>
#include <functional>
#include <memory>

#include "platform/net/NetworkBehaviour.h"
#include "platform/net/Networked.h"
#include "weapons/model/EnergyPack.h"
#include "weapons/model/EnergyPackNetworkState.h"

namespace Quillmoor::Agents {
class AgentStat;
class CharacterStateManager;
}  // namespace Quillmoor::Agents

namespace Quillmoor::Weapons::Service {

// What the local weapon controller does when the energy changes.
class ILocalEnergyPackListener {
public:
    virtual ~ILocalEnergyPackListener() = default;
    virtual void Local_OnEnergyChanged() = 0;
    virtual void Local_IsEnergyInDepletedStateChanged() = 0;
};

// The agent's world-space energy bar.
class IEnergyBar {
public:
    virtual ~IEnergyBar() = default;
    // The normal fill colour.
    virtual void Init() = 0;
    virtual void SetDepletedState(bool isDepleted) = 0;
    virtual void SetEnergyBar(float energy, float maxEnergy) = 0;
};

// Getters read again at every use; a new record answers none, false and 0.
class EnergyPackServiceDependencies {
public:
    std::function<Agents::CharacterStateManager*()> CharacterStateManagerGetter = [] {
        return static_cast<Agents::CharacterStateManager*>(nullptr);
    };
    std::function<ILocalEnergyPackListener*()> LocalControllerGetter = [] {
        return static_cast<ILocalEnergyPackListener*>(nullptr);
    };
    // The active weapon's trigger is held.
    std::function<bool()> IsTriggerPressedGetter = [] { return false; };
    // Seconds; the active weapon's regeneration delay.
    std::function<float()> EnergyRegenerationDelayDurationGetter = [] { return 0.0f; };

    Agents::CharacterStateManager* CharacterStateManager() const {
        return CharacterStateManagerGetter ? CharacterStateManagerGetter() : nullptr;
    }
    ILocalEnergyPackListener* LocalController() const {
        return LocalControllerGetter ? LocalControllerGetter() : nullptr;
    }
    bool Network_IsTriggerPressed() const {
        return IsTriggerPressedGetter ? IsTriggerPressedGetter() : false;
    }
    float EnergyRegenerationDelayDuration() const {
        return EnergyRegenerationDelayDurationGetter ? EnergyRegenerationDelayDurationGetter() : 0.0f;
    }
};

class EnergyPackService final : public loom::net::NetworkBehaviour {
public:
    LOOM_COMPONENT(EnergyPackService)
    static constexpr int MAX_ZERO_CONSUMPTION_SOURCES = 4;
    static constexpr int MAX_ZERO_REGENERATION_SOURCES = 4;

    EnergyPackService();

    // Configuration. A maximum and rates above 0; a rate below the tick rate
    // still gives one unit a tick. The bar may be absent.
    int32_t _maxEnergy = 1000;
    float _energyRegenerationRate = 300.0f;
    float _overheatEnergyRegenerationRate = 200.0f;
    IEnergyBar* _energyBar = nullptr;
    bool _ignoreBehaviorRelatedFields = false;
    // The configuration checks, run when it is edited; each failure is
    // logged as an error naming the object. True when all hold.
    bool OnValidate() const;

    // Full energy from the configuration, or from the agent's stamina when
    // a stat is given; both source lists emptied.
    void OnBeforeSpawned(const Agents::AgentStat* agentStat);
    void InjectDependencies(EnergyPackServiceDependencies dependencies) {
        _local_externalDependencies = std::move(dependencies);
    }
    // View, the two character states, the bar, and (unless this peer is a
    // proxy) the model.
    void InitializeOnSpawn();

    // The model; none on proxies and before InitializeOnSpawn.
    Core::Weapons::EnergyPack* Instance() const { return _localNetwork_energyPack.get(); }
    const Core::Weapons::EnergyPackNetworkState& NetworkState() const { return _local_networkState; }

    // Current energy to the maximum, both flags off, delay tick 0.
    void Network_FullyRecharge();
    // The maximum times the multiplier, rounded half to even; repeated calls
    // compound and the current energy is not touched.
    void Network_SetMaxEnergyMultiplier(float multiplier);
    // Writes past the source lists.
    void DEBUG_SetCurrentEnergy(int32_t value) { _network_currentEnergy = value; }
    bool Network_IsZeroConsumption() const { return _network_isZeroConsumptionEnabledList.Count() > 0; }
    bool Network_IsZeroRegeneration() const { return _network_isZeroRegenerationEnabledList.Count() > 0; }
    // The view's setter: a drop is refused while a zero-consumption source is
    // present, a rise while a zero-regeneration source is.
    void Network_OnSetCurrentEnergy(int32_t newValue);

    int32_t CurrentEnergy() const { return _network_currentEnergy; }
    int32_t MaxEnergy() const { return _network_maxEnergy; }
    bool IsEnergyInDepletedState() const { return _network_isEnergyInDepletedState; }

    // Presentation for the peer with input authority, with a bar only.
    void Local_UpdateEnergyUI();
    void Local_OnIsEnergyInDepletedStateChanged(bool isDepleted);

private:
    void OnEnergyChanged();
    void OnIsEnergyInDepletedStateChanged();
    void ResetToFullEnergy();
    void Local_InitializeEnergyPackNetworkState();
    void Local_InitializeBuffs();
    void Network_InitializeEnergyPack();
    int32_t CurrentTick() const;
    int32_t TickRate() const;

    loom::net::Networked<int32_t> _network_currentEnergy{this, "_network_currentEnergy"};
    loom::net::Networked<int32_t> _network_maxEnergy{this, "_network_maxEnergy"};
    loom::net::Networked<bool> _network_isEnergyInDepletedState{this, "_network_isEnergyInDepletedState"};
    loom::net::Networked<bool> _network_isRegeneratingFromZero{this, "_network_isRegeneratingFromZero"};
    loom::net::Networked<int32_t> _network_startRegenerationDelayTick{this,
                                                                      "_network_startRegenerationDelayTick"};
    loom::net::NetworkLinkedList<int32_t, MAX_ZERO_CONSUMPTION_SOURCES> _network_isZeroConsumptionEnabledList{
        this, "_network_isZeroConsumptionEnabledList"};
    loom::net::NetworkLinkedList<int32_t, MAX_ZERO_REGENERATION_SOURCES>
        _network_isZeroRegenerationEnabledList{this, "_network_isZeroRegenerationEnabledList"};

    std::unique_ptr<Core::Weapons::EnergyPack> _localNetwork_energyPack;
    EnergyPackServiceDependencies _local_externalDependencies;
    Core::Weapons::EnergyPackNetworkState _local_networkState;
};

}  // namespace Quillmoor::Weapons::Service
