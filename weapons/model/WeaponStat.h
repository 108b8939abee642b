#pragma once
// The stat blocks a weapon definition carries, set in the editor: the
// weapon's behaviour (which becomes the core of its WeaponProperties), its
// attack and defence per attribute at level 50, and the numbers of the menus'
// preview bars. Sprites are named; the drawing backend resolves the names.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/hub/events/EventFieldTypes.h"
#include "platform/engine/Vector2.h"
#include "weapons/model/WeaponProperties.h"

namespace Quillmoor::Attribute {
using Quillmoor::EAttribute;
}

namespace Quillmoor::Core::Weapons {

class WeaponStat {
public:
    int32_t EnergyConsumptionPerShot = 60;
    int32_t EnergyOnHoldConsumptionPerSecond = 200;
    int32_t EnergyOnHoldFullyChargedConsumptionPerSecond = 50;
    float EnergyRegenerationDelayDuration = 1.0f;
    float CooldownDuration = 0.2f;
    bool HasTelegraph = false;
    std::string TelegraphImage;
    // The engine's sprite draw mode as its number; tiled by default.
    int32_t TelegraphDrawMode = 2;
    bool TelegraphLookAtAimDirection = false;
    bool TelegraphDynamicRange = false;
    float TelegraphDistance = 0.0f;
    float TelegraphHeight = 0.0f;
    loom::Vector2 TelegraphScale{1.0f, 1.0f};
    bool IsFireOnPress = true;
    bool IgnoreCooldownOnPress = false;
    bool IsSemiAuto = true;
    float FireDelayOnPress = 0.0f;
    bool IsComboOnPress = false;
    bool HasChargeAttack = false;
    bool IsAutoCombo = false;
    bool IsChargeAttackAutoRelease = false;
    float ChargeAttackMaxHoldDuration = 0.0f;
    float ChargeAttackActivateWindowDuration = 0.0f;
    std::string ChargeAttackWindupAnimation;
    bool IsAutoReleaseWhenNoEnergy = true;
    bool IsFireOnRelease = false;
    float FireDelayOnRelease = 0.0f;
    float MaxHoldDuration = 0.0f;
    int32_t ProjectileCount = 1;
    float ProjectileDisplace = 0.0f;
    int32_t ProjectileSpread = 0;
    float FireDurationOnRelease = 0.0f;
    loom::Vector2 FireCenterOffset;
    bool IgnoreFreezeDirectionOnFire = false;
    bool FixAimDirection = false;
    float MinDispersion = 0.0f;
    float MaxDispersion = 0.0f;
    EWeaponDispersionMode DispersionMode = EWeaponDispersionMode::IncreasePerShot;
    float DispersionChangePerShot = 0.0f;
    float DispersionRevertRate = 0.0f;

    // A new definition with the energy, trigger (with combo and charge
    // attack, without steps), cooldown, telegraph, fire and dispersion
    // records filled from the stat; every other part keeps its default.
    std::shared_ptr<WeaponProperties> GenerateWeaponProperties() const;
    // Editor-time check: warns, on the asset being edited, of an activate
    // window longer than the maximum hold.
    void Validate(const std::string& contextAssetName) const;

    // The serialized fields (loom::Fields), kept here so this header needs no
    // engine header beyond maths.
    template <class Fields>
    static void Reflect(Fields& f) {
        f.Add("EnergyConsumptionPerShot", &WeaponStat::EnergyConsumptionPerShot)
            .Add("EnergyOnHoldConsumptionPerSecond", &WeaponStat::EnergyOnHoldConsumptionPerSecond)
            .Add("EnergyOnHoldFullyChargedConsumptionPerSecond",
                 &WeaponStat::EnergyOnHoldFullyChargedConsumptionPerSecond)
            .Add("EnergyRegenerationDelayDuration", &WeaponStat::EnergyRegenerationDelayDuration)
            .Add("CooldownDuration", &WeaponStat::CooldownDuration)
            .Add("HasTelegraph", &WeaponStat::HasTelegraph)
            .Add("TelegraphImage", &WeaponStat::TelegraphImage)
            .Add("TelegraphDrawMode", &WeaponStat::TelegraphDrawMode)
            .Add("TelegraphLookAtAimDirection", &WeaponStat::TelegraphLookAtAimDirection)
            .Add("TelegraphDynamicRange", &WeaponStat::TelegraphDynamicRange)
            .Add("TelegraphDistance", &WeaponStat::TelegraphDistance)
            .Add("TelegraphHeight", &WeaponStat::TelegraphHeight)
            .Add("TelegraphScale", &WeaponStat::TelegraphScale)
            .Add("IsFireOnPress", &WeaponStat::IsFireOnPress)
            .Add("IgnoreCooldownOnPress", &WeaponStat::IgnoreCooldownOnPress)
            .Add("IsSemiAuto", &WeaponStat::IsSemiAuto)
            .Add("FireDelayOnPress", &WeaponStat::FireDelayOnPress)
            .Add("IsComboOnPress", &WeaponStat::IsComboOnPress)
            .Add("HasChargeAttack", &WeaponStat::HasChargeAttack)
            .Add("IsAutoCombo", &WeaponStat::IsAutoCombo)
            .Add("IsChargeAttackAutoRelease", &WeaponStat::IsChargeAttackAutoRelease)
            .Add("ChargeAttackMaxHoldDuration", &WeaponStat::ChargeAttackMaxHoldDuration)
            .Add("ChargeAttackActivateWindowDuration", &WeaponStat::ChargeAttackActivateWindowDuration)
            .Add("ChargeAttackWindupAnimation", &WeaponStat::ChargeAttackWindupAnimation)
            .Add("IsAutoReleaseWhenNoEnergy", &WeaponStat::IsAutoReleaseWhenNoEnergy)
            .Add("IsFireOnRelease", &WeaponStat::IsFireOnRelease)
            .Add("FireDelayOnRelease", &WeaponStat::FireDelayOnRelease)
            .Add("MaxHoldDuration", &WeaponStat::MaxHoldDuration)
            .Add("ProjectileCount", &WeaponStat::ProjectileCount)
            .Add("ProjectileDisplace", &WeaponStat::ProjectileDisplace)
            .Add("ProjectileSpread", &WeaponStat::ProjectileSpread)
            .Add("FireDurationOnRelease", &WeaponStat::FireDurationOnRelease)
            .Add("FireCenterOffset", &WeaponStat::FireCenterOffset)
            .Add("IgnoreFreezeDirectionOnFire", &WeaponStat::IgnoreFreezeDirectionOnFire)
            .Add("FixAimDirection", &WeaponStat::FixAimDirection)
            .Add("MinDispersion", &WeaponStat::MinDispersion)
            .Add("MaxDispersion", &WeaponStat::MaxDispersion)
            .Add("DispersionMode", &WeaponStat::DispersionMode)
            .Add("DispersionChangePerShot", &WeaponStat::DispersionChangePerShot)
            .Add("DispersionRevertRate", &WeaponStat::DispersionRevertRate);
    }
};

class WeaponGearStat {
public:
    // The order of attributes by attack, highest first.
    struct AttributeCompareData {
        AttributeCompareData(EAttribute attribute, float attack) : Attribute(attribute), Attack(attack) {}
        EAttribute Attribute;
        float Attack;
    };

    // Values at level 50 (counted from 0).
    float StrengthAttack = 0.0f;
    float TechAttack = 0.0f;
    float OccultAttack = 0.0f;
    float StrengthDefence = 0.0f;
    float TechDefence = 0.0f;
    float OccultDefence = 0.0f;

    WeaponGearProperties GenerateGearProperties() const;
    // The attributes with a positive attack, highest attack first; equal
    // attacks keep the order Strength, Tech, Occult.
    std::vector<EAttribute> GetBaseAttributes() const;

    template <class Fields>
    static void Reflect(Fields& f) {
        f.Add("StrengthAttack", &WeaponGearStat::StrengthAttack)
            .Add("TechAttack", &WeaponGearStat::TechAttack)
            .Add("OccultAttack", &WeaponGearStat::OccultAttack)
            .Add("StrengthDefence", &WeaponGearStat::StrengthDefence)
            .Add("TechDefence", &WeaponGearStat::TechDefence)
            .Add("OccultDefence", &WeaponGearStat::OccultDefence);
    }
};

// The fill of the three preview bars of the weapon menus.
class WeaponPreviewStat {
public:
    int32_t Damage = 0;
    int32_t AttackSpeed = 0;
    int32_t Efficiency = 0;

    template <class Fields>
    static void Reflect(Fields& f) {
        f.Add("Damage", &WeaponPreviewStat::Damage)
            .Add("AttackSpeed", &WeaponPreviewStat::AttackSpeed)
            .Add("Efficiency", &WeaponPreviewStat::Efficiency);
    }
};

}  // namespace Quillmoor::Core::Weapons
