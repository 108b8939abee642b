/*
 * Recomputes the cooldown from the networked multiplier at each call, so a changed multiplier also
 * shifts a cooldown already running.
 */
#include "weapons/model/WeaponCooldown.h"

#include "weapons/model/TickMath.h"

namespace Quillmoor::Core::Weapons {

int32_t WeaponCooldown::GetRuntimeCooldownTicks() const {
    return CeilToTicks(_properties.BaseDuration() * _networkState->Cooldown().RuntimeMultiplier(),
                       _runtimeContext.TickRate());
}

bool WeaponCooldown::HasFinishedCooldown() const {
    // With 13 cooldown ticks and a volley on tick 100, tick 112 is too early and 113 passes.
    return _networkState->CurrentTick() - _networkState->Fire().LastFiredTick() >= GetRuntimeCooldownTicks();
}

}  // namespace Quillmoor::Core::Weapons
