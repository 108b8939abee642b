/*
 * Spends and refills energy, passing each change through SetCurrentEnergy so that two flags follow
 * the value. Reaching 0 sets the depleted flag; the first refill tick after the delay sets the
 * regenerating flag, which blocks firing; reaching the maximum clears both.
 */
#include "weapons/model/EnergyPack.h"

namespace Quillmoor::Core::Weapons {

namespace {
// Limited to 0..max, computed wide so no amount overflows.
int32_t Limit(int64_t energy, int32_t max) {
    if (energy > max) energy = max;
    if (energy < 0) energy = 0;
    return static_cast<int32_t>(energy);
}
}  // namespace

bool EnergyPack::HasEnoughEnergy() {
    return !_networkState.IsRegeneratingFromZero() && CurrentEnergy() > 0;
}

void EnergyPack::ConsumeEnergy(int32_t energyToConsume) {
    SetCurrentEnergy(
        Limit(static_cast<int64_t>(CurrentEnergy()) - energyToConsume, _networkState.MaxEnergy()));
}

void EnergyPack::ResetRegenerationDelay() {
    _networkState.SetStartRegenerationDelayTick(_networkState.CurrentTick());
}

// The last tick of the delay counts: with a delay of 30 started at tick 100, tick 130 still waits
// and tick 131 regenerates.
bool EnergyPack::IsDelayingEnergyRegeneration() const {
    return _externalProperties.RegenerationDelayTicks() >=
           _networkState.CurrentTick() - _networkState.StartRegenerationDelayTick();
}

void EnergyPack::TryRegenerateOnTick() {
    if (IsDelayingEnergyRegeneration()) return;
    // Holding the trigger pauses regeneration, except when refilling after a depletion.
    if (!_networkState.IsRegeneratingFromZero() && _networkState.IsTriggerPressed()) return;
    if (_networkState.IsEnergyInDepletedState()) _networkState.SetIsRegeneratingFromZero(true);
    RegenerateEnergyOnTick();
}

void EnergyPack::RegenerateEnergyOnTick() {
    // The rate is chosen before the write, which may clear the depleted flag on reaching the
    // maximum.
    const int32_t amount = _networkState.IsEnergyInDepletedState()
                               ? _internalProperties.RegenerationAfterFullyDepletedPerTick()
                               : _internalProperties.RegenerationPerTick();
    SetCurrentEnergy(Limit(static_cast<int64_t>(CurrentEnergy()) + amount, _networkState.MaxEnergy()));
}

void EnergyPack::SetCurrentEnergy(int32_t value) {
    _networkState.SetCurrentEnergy(value);
    InternalOnCurrentEnergyChanged();
}

void EnergyPack::InternalOnCurrentEnergyChanged() {
    // On the value read back: the storage may have refused the write.
    const int32_t energy = CurrentEnergy();
    // Values in between leave both flags alone, so at 40 of 100 a pack refilling from zero still
    // refuses to fire. With a maximum of 0 the depleted branch wins.
    if (energy < 1) {
        OnEnergyFullyDepleted();
    } else if (energy == _networkState.MaxEnergy()) {
        OnEnergyFullyRegenerated();
    }
}

void EnergyPack::OnEnergyFullyDepleted() {
    _networkState.SetIsEnergyInDepletedState(true);
}

void EnergyPack::OnEnergyFullyRegenerated() {
    _networkState.SetIsEnergyInDepletedState(false);
    _networkState.SetIsRegeneratingFromZero(false);
}

}  // namespace Quillmoor::Core::Weapons
