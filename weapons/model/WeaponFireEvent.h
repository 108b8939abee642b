#pragma once
// The value objects of one shot: the context of a shot before it fires, and
// the volley it becomes.

#include <cstdint>
#include <vector>

#include "weapons/model/WeaponTriggerProperties.h"

namespace Quillmoor::Core::Weapons {

// One projectile of a volley.
class ProjectileProperties {
public:
    static constexpr int32_t NO_PROJECTILE_INDEX = -1;

    // Index into the weapon's projectile list.
    int32_t Index = NO_PROJECTILE_INDEX;
    ProjectileDefinition Properties;
    // Side offset from the aim line (world units).
    float OffsetDisplace = 0.0f;
    // Angle offset from the aim direction (degrees).
    float OffsetAngle = 0.0f;

    // Entries without a projectile are skipped by the consumer.
    bool HasProjectile() const { return Index != NO_PROJECTILE_INDEX; }
};

// Made per shot.
class WeaponFireContext {
public:
    int32_t ProjectileIndex = -1;
    ProjectileDefinition Projectile;
    // Energy to spend for this shot, before the developer multiplier.
    int32_t EnergyConsumption = 0;
    // Random dispersion offset in degrees, filled in when the shot fires.
    float DispersionAngle = 0.0f;
};

class WeaponFireEvent {
public:
    std::vector<ProjectileProperties> Projectiles;
};

}  // namespace Quillmoor::Core::Weapons
