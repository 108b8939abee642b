#pragma once
// The firing side's attack stat and the target side's defence stat per
// attribute, which feed the damage formula.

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

// Answers one value for every attribute.
class DummyAttackStatGetter final : public IAttackStatGetter {
public:
    DummyAttackStatGetter() = default;
    explicit DummyAttackStatGetter(float defaultValue) : _default(defaultValue) {}
    float GetAttackStat(EAttribute) const override { return _default; }

private:
    float _default = 0.0f;
};

class DummyDefenceStatGetter final : public IDefenceStatGetter {
public:
    float GetDefenceStat(EAttribute) const override { return 0.0f; }
};

}  // namespace Quillmoor::Core::Projectiles
