/*
 * Holds the checks and per-tick energy costs of the weapon records. Both Validate methods only
 * log, so a definition that fails them is still used as it stands.
 */
#include "weapons/model/WeaponAspectProperties.h"

#include "platform/engine/Format.h"
#include "platform/engine/Log.h"
#include "weapons/model/TickMath.h"

namespace Quillmoor::Core::Weapons {

void WeaponFireProperties::Validate() const {
    // A negative duration has no limit and skips the check. A delay equal to the duration passes:
    // 0.3 against 0.3 is accepted, 0.3 against 0.2 is logged.
    if (_fireDurationOnRelease >= 0.0f && _fireDurationOnRelease < _fireDelayOnRelease) {
        loom::Log::Error(
            "Weapon FireDelayOnRelease longer than FireDurationOnRelease! Set FireDurationOnRelease to -1 "
            "for infinite "
            "duration");
    }
}

int32_t WeaponEnergyProperties::GetConsumptionPerTick(float deltaTime) const {
    // Rounding up makes a small rate cost at least 1 each tick: 20 per second at a delta of 0.02
    // is 0.4, charged as 1, so 50 per second.
    return CeilToInt32(_onHoldConsumptionPerSecond * deltaTime);
}

int32_t WeaponEnergyProperties::GetFullyChargedConsumptionPerTick(float deltaTime) const {
    return CeilToInt32(_onHoldFullyChargedConsumptionPerSecond * deltaTime);
}

void WeaponEnergyProperties::Validate() const {
    // Exact comparison with 0 is enough here, because 0 is the field's untouched default and not a
    // computed result.
    if (_onHoldConsumptionPerSecond > 0.0f && _onHoldFullyChargedConsumptionPerSecond == 0.0f) {
        loom::Log::Error(
            loom::Format("WeaponEnergyProperties: OnHoldConsumption ({0}) > 0 but "
                         "OnHoldFullyChargedConsumption == 0! Weapon will not deplete energy at all "
                         "when fully charged, are you sure?",
                         _onHoldConsumptionPerSecond));
    }
}

}  // namespace Quillmoor::Core::Weapons
