/*
 * Turns energy costs into whole units and charges them to the current pack. Shots and both
 * per-tick hold costs meet in ConsumeScaled, which applies the developer multiplier before the
 * pack sees the amount.
 */
#include "weapons/model/WeaponEnergy.h"

#include "weapons/model/TickMath.h"

namespace Quillmoor::Core::Weapons {

WeaponEnergy::WeaponEnergy(const WeaponRuntimeContext& runtimeContext,
                           std::shared_ptr<const WeaponNetworkState> networkState,
                           const WeaponEnergyProperties& properties)
    : _runtimeContext(runtimeContext),
      _networkState(std::move(networkState)),
      _properties(properties),
      _energyPack(std::make_shared<DummyWeaponEnergyPack>()) {
    _properties.Validate();
}

void WeaponEnergy::SetEnergyPack(std::shared_ptr<IWeaponEnergyPack> energyPack) {
    // A null pack is ignored, so the earlier one stays and the other methods can call _energyPack
    // without a check.
    if (energyPack) _energyPack = std::move(energyPack);
}

void WeaponEnergy::ConsumeScaled(int32_t amount) {
    const float multiplier = _runtimeContext.DevTools().GlobalStaminaConsumptionMultiplier();
    // Rounding up comes after scaling: 3 at a multiplier of 0.5 is 1.5 and costs 2.
    _energyPack->ConsumeEnergy(CeilToInt32(multiplier * static_cast<float>(amount)));
}

void WeaponEnergy::ConsumeEnergyAndTryResetRegenerationDelayAfterFire(int32_t consumeAmount) {
    ConsumeScaled(consumeAmount);
}

void WeaponEnergy::ConsumeEnergyOnHoldOnTick() {
    ConsumeScaled(_properties.GetConsumptionPerTick(_runtimeContext.DeltaTime()));
}

void WeaponEnergy::ConsumeEnergyOnHoldFullyChargedOnTick() {
    ConsumeScaled(_properties.GetFullyChargedConsumptionPerTick(_runtimeContext.DeltaTime()));
}

}  // namespace Quillmoor::Core::Weapons
