#pragma once
// Spends energy for shots and for holding the trigger, from an energy pack;
// until one is handed over the weapon has unlimited energy.

#include <cstdint>
#include <memory>

#include "weapons/model/IWeaponEnergyPack.h"
#include "weapons/model/WeaponAspectProperties.h"
#include "weapons/model/WeaponNetworkState.h"
#include "weapons/model/WeaponRuntimeContext.h"

namespace Quillmoor::Core::Weapons {

class WeaponEnergy {
public:
    // Unlimited energy: always enough, consumes nothing, never regenerates.
    class DummyWeaponEnergyPack final : public IWeaponEnergyPack {
    public:
        bool HasEnoughEnergy() override { return true; }
        void ConsumeEnergy(int32_t) override {}
        void TryRegenerateOnTick() override {}
        void ResetRegenerationDelay() override {}
    };

    WeaponEnergy(const WeaponRuntimeContext& runtimeContext,
                 std::shared_ptr<const WeaponNetworkState> networkState,
                 const WeaponEnergyProperties& properties);

    // The pack is shared with its owner (the agent's energy pack service).
    void SetEnergyPack(std::shared_ptr<IWeaponEnergyPack> energyPack);
    bool HasEnoughEnergy() { return _energyPack->HasEnoughEnergy(); }
    void TryRegenerateOnTick() { _energyPack->TryRegenerateOnTick(); }
    void ResetRegenerationDelay() { _energyPack->ResetRegenerationDelay(); }
    // Consumes ceil(multiplier × amount); leaves the delay to the weapon.
    void ConsumeEnergyAndTryResetRegenerationDelayAfterFire(int32_t consumeAmount);
    void ConsumeEnergyOnHoldOnTick();
    void ConsumeEnergyOnHoldFullyChargedOnTick();

private:
    void ConsumeScaled(int32_t amount);

    const WeaponRuntimeContext& _runtimeContext;
    std::shared_ptr<const WeaponNetworkState> _networkState;
    const WeaponEnergyProperties& _properties;
    std::shared_ptr<IWeaponEnergyPack> _energyPack;
};

}  // namespace Quillmoor::Core::Weapons
