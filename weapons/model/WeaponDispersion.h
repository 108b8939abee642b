#pragma once
// A dispersion angle that changes with each shot and drifts back each tick
// while the trigger is up, and the random angle offset of a volley drawn from
// it by the current tick, alike on every peer.

#include <memory>

#include "weapons/model/WeaponAspectProperties.h"
#include "weapons/model/WeaponNetworkState.h"
#include "weapons/model/WeaponRuntimeContext.h"

namespace Quillmoor::Core::Weapons {

class WeaponDispersion {
public:
    // Writes the minimum dispersion as the angle.
    WeaponDispersion(const WeaponRuntimeContext& context,
                     std::shared_ptr<const WeaponNetworkState> networkState,
                     const WeaponDispersionProperties& properties);

    void TryDecreaseDispersionOnTick();
    void RevertDispersionOnTick();
    void ChangeDispersionAfterFire();
    // (r − 0.5) × angle in degrees, r drawn for the current tick.
    float GetCurrentRandomDispersionAngle() const;

private:
    void SetLimited(float angle);

    const WeaponRuntimeContext& _context;
    std::shared_ptr<const WeaponNetworkState> _networkState;
    const WeaponDispersionProperties& _properties;
};

}  // namespace Quillmoor::Core::Weapons
