#pragma once
// A weapon's attack and defence per attribute at level 50 (counted from 0),
// and the stat getters that scale them to a level for the gear controller.

#include <cstdint>
#include <memory>

#include "combat/projectiles/StatGetters.h"

namespace Quillmoor::Core::Weapons {

class WeaponGearProperties {
public:
    class WeaponAttackStatGetter;
    class WeaponDefenceStatGetter;

    float StrengthAttack() const { return _strengthAttack; }
    float TechAttack() const { return _techAttack; }
    float OccultAttack() const { return _occultAttack; }
    float StrengthDefence() const { return _strengthDefence; }
    float TechDefence() const { return _techDefence; }
    float OccultDefence() const { return _occultDefence; }

    WeaponGearProperties& WithStrengthAtLv50(float attack, float defence) {
        _strengthAttack = attack;
        _strengthDefence = defence;
        return *this;
    }
    WeaponGearProperties& WithTechAtLv50(float attack, float defence) {
        _techAttack = attack;
        _techDefence = defence;
        return *this;
    }
    WeaponGearProperties& WithOccultAtLv50(float attack, float defence) {
        _occultAttack = attack;
        _occultDefence = defence;
        return *this;
    }

    // The getters keep a copy of these values, so they outlive the record.
    std::unique_ptr<Projectiles::IAttackStatGetter> CreateAttackStatGetter(int32_t level) const;
    std::unique_ptr<Projectiles::IDefenceStatGetter> CreateDefenceStatGetter(int32_t level) const;

private:
    float _strengthAttack = 0.0f;
    float _techAttack = 0.0f;
    float _occultAttack = 0.0f;
    float _strengthDefence = 0.0f;
    float _techDefence = 0.0f;
    float _occultDefence = 0.0f;
};

class WeaponGearProperties::WeaponAttackStatGetter final : public Projectiles::IAttackStatGetter {
public:
    WeaponAttackStatGetter(const WeaponGearProperties& gearProperties, int32_t level)
        : _gearProperties(gearProperties), _level(level) {}
    // The attack at the level, truncated as LevelFormula::Calculate does;
    // 0 with an error for an attribute outside the three.
    float GetAttackStat(EAttribute attribute) const override;

private:
    WeaponGearProperties _gearProperties;
    int32_t _level;
};

class WeaponGearProperties::WeaponDefenceStatGetter final : public Projectiles::IDefenceStatGetter {
public:
    WeaponDefenceStatGetter(const WeaponGearProperties& gearProperties, int32_t level)
        : _gearProperties(gearProperties), _level(level) {}
    float GetDefenceStat(EAttribute attribute) const override;

private:
    WeaponGearProperties _gearProperties;
    int32_t _level;
};

}  // namespace Quillmoor::Core::Weapons
