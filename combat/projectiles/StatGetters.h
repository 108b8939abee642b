#pragma once
// Stat getters that answer one value for every attribute.

#include "core/projectiles/StatGetters.h"

namespace Quillmoor::Core::Projectiles {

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
