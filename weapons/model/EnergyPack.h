#pragma once
// Current and maximum energy behind a view: a regeneration delay after each
// expense, a fixed regeneration per tick, and an overheat: once emptied, no
// energy until it has refilled completely.

#include <cstdint>

#include "weapons/model/EnergyPackNetworkState.h"
#include "weapons/model/IWeaponEnergyPack.h"

namespace Quillmoor::Core::Weapons {

class EnergyPackProperties {
public:
    int32_t RegenerationPerTick() const { return _regenerationPerTick; }
    int32_t RegenerationAfterFullyDepletedPerTick() const { return _regenerationAfterFullyDepletedPerTick; }
    EnergyPackProperties& WithRegenerationPerTick(int32_t regenPerTick) {
        _regenerationPerTick = regenPerTick;
        return *this;
    }
    EnergyPackProperties& WithRegenerationAfterFullyDepletedPerTick(int32_t regenPerTick) {
        _regenerationAfterFullyDepletedPerTick = regenPerTick;
        return *this;
    }

private:
    int32_t _regenerationPerTick = 0;
    int32_t _regenerationAfterFullyDepletedPerTick = 0;
};

class EnergyPackExternalProperties {
public:
    // Asked at every read; the owner's getter follows the active weapon.
    int32_t RegenerationDelayTicks() const { return _regenerationDelayTicksGetter(); }
    EnergyPackExternalProperties& WithRegenerationDelayTicks(Getter<int32_t> getter) {
        _regenerationDelayTicksGetter = std::move(getter);
        return *this;
    }

private:
    Getter<int32_t> _regenerationDelayTicksGetter = UnboundGetter<int32_t>();
};

class EnergyPack : public IWeaponEnergyPack {
public:
    EnergyPack(EnergyPackNetworkState networkState, EnergyPackProperties internalProperties,
               EnergyPackExternalProperties externalProperties)
        : _networkState(std::move(networkState)),
          _internalProperties(internalProperties),
          _externalProperties(std::move(externalProperties)) {}

    // One unit is enough to fire; nothing while refilling from zero.
    bool HasEnoughEnergy() override;
    void ConsumeEnergy(int32_t energyToConsume) override;
    void TryRegenerateOnTick() override;
    void ResetRegenerationDelay() override;

private:
    bool IsDelayingEnergyRegeneration() const;
    void RegenerateEnergyOnTick();
    int32_t CurrentEnergy() const { return _networkState.CurrentEnergy(); }
    // Writes through the view (which may refuse) and runs the bookkeeping.
    void SetCurrentEnergy(int32_t value);
    void InternalOnCurrentEnergyChanged();
    void OnEnergyFullyDepleted();
    void OnEnergyFullyRegenerated();

    EnergyPackNetworkState _networkState;
    EnergyPackProperties _internalProperties;
    EnergyPackExternalProperties _externalProperties;
};

}  // namespace Quillmoor::Core::Weapons
