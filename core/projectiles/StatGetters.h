#pragma once
// The firing side's attack stat and the target side's defence stat per
// attribute, which feed the damage formula. Declared this low so that the
// stat blocks of every agent, built before the projectile code, answer them.

#include "core/hub/events/EventFieldTypes.h"

namespace Quillmoor::Core::Projectiles {

class IAttackStatGetter {
public:
    virtual ~IAttackStatGetter() = default;
    virtual float GetAttackStat(EAttribute attribute) const = 0;
};

class IDefenceStatGetter {
public:
    virtual ~IDefenceStatGetter() = default;
    virtual float GetDefenceStat(EAttribute attribute) const = 0;
};

}  // namespace Quillmoor::Core::Projectiles
