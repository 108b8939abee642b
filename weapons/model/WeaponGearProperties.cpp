/*
 * Scales a weapon's level 50 stats to a requested level. The create methods hand out getters that
 * hold the record and the level; each lookup passes its three attack or defence values to AtLevel,
 * which picks one by attribute and runs it through LevelFormula. Results are not cached, so every
 * lookup computes again.
 */
#include "weapons/model/WeaponGearProperties.h"

#include "platform/engine/Format.h"
#include "platform/engine/Log.h"
#include "weapons/model/LevelFormula.h"

namespace Quillmoor::Core::Weapons {

namespace {
// The value of one attribute at a level, or 0 with the error for an attribute
// outside the three.
float AtLevel(EAttribute attribute, float strength, float tech, float occult, int32_t level,
              const char* error) {
    // Every case returns, so only a value outside the three attributes reaches the error below.
    switch (attribute) {
        case EAttribute::Strength:
            return static_cast<float>(LevelFormula::Calculate(strength, level));
        case EAttribute::Tech:
            return static_cast<float>(LevelFormula::Calculate(tech, level));
        case EAttribute::Occult:
            return static_cast<float>(LevelFormula::Calculate(occult, level));
    }
    // The error text is a format string supplied by the getter; its {0} receives the attribute as
    // a number.
    loom::Log::Error(loom::Format(error, static_cast<int32_t>(attribute)));
    return 0.0f;
}
}  // namespace

std::unique_ptr<Projectiles::IAttackStatGetter> WeaponGearProperties::CreateAttackStatGetter(
    int32_t level) const {
    // The level is fixed here, so a weapon that changes level needs a new getter.
    return std::make_unique<WeaponAttackStatGetter>(*this, level);
}

std::unique_ptr<Projectiles::IDefenceStatGetter> WeaponGearProperties::CreateDefenceStatGetter(
    int32_t level) const {
    return std::make_unique<WeaponDefenceStatGetter>(*this, level);
}

float WeaponGearProperties::WeaponAttackStatGetter::GetAttackStat(EAttribute attribute) const {
    return AtLevel(attribute, _gearProperties.StrengthAttack(), _gearProperties.TechAttack(),
                   _gearProperties.OccultAttack(), _level,
                   "WeaponAttackStatGetter: Did not handle attribute {0}! Returning attack stat as 0...");
}

float WeaponGearProperties::WeaponDefenceStatGetter::GetDefenceStat(EAttribute attribute) const {
    return AtLevel(attribute, _gearProperties.StrengthDefence(), _gearProperties.TechDefence(),
                   _gearProperties.OccultDefence(), _level,
                   "WeaponDefenceStatGetter: Did not handle attribute {0}! Returning Defence stat as 0...");
}

}  // namespace Quillmoor::Core::Weapons
