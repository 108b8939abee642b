#pragma once
// The weapons, their origins and their gear skills as the look-ups read them.

#include <cstdint>
#include <string>
#include <vector>

#include "core/data/DataAssetBase.h"

namespace Quillmoor {

// A gear skill.
class GearSkillSO : public DataAsset {
public:
    int32_t gearSkillID = 0;
    std::string skillName;
    static void Reflect(Fields<GearSkillSO>& f) {
        f.Inherit<DataAsset>()
            .Add("gearSkillID", &GearSkillSO::gearSkillID)
            .Add("skillName", &GearSkillSO::skillName);
    }
};

// A weapon's origin, shown by its icon.
class OriginSO : public DataAsset {
public:
    std::string originId;
    std::string icon;
    static void Reflect(Fields<OriginSO>& f) {
        f.Inherit<DataAsset>().Add("originId", &OriginSO::originId).Add("icon", &OriginSO::icon);
    }
};

// A weapon, with the gear skills it carries.
class BaseWeaponSO : public DataAsset {
public:
    int32_t baseWeaponID = 0;
    std::string weaponName;
    AssetRef<GearSkillSO> mainGearSkillSO;
    AssetRef<GearSkillSO> augmentGearSkillSO;
    int32_t rarity = 1;  // from 1
    std::vector<AssetRef<OriginSO>> origins;
    std::string icon;  // the picture of its default display
    // The animator trigger of a cat showing this weapon.
    std::string selectCharacterAnimation;
    static void Reflect(Fields<BaseWeaponSO>& f) {
        f.Inherit<DataAsset>()
            .Add("baseWeaponID", &BaseWeaponSO::baseWeaponID)
            .Add("weaponName", &BaseWeaponSO::weaponName)
            .Add("mainGearSkillSO", &BaseWeaponSO::mainGearSkillSO)
            .Add("augmentGearSkillSO", &BaseWeaponSO::augmentGearSkillSO)
            .Add("rarity", &BaseWeaponSO::rarity)
            .Add("origins", &BaseWeaponSO::origins)
            .Add("icon", &BaseWeaponSO::icon)
            .Add("selectCharacterAnimation", &BaseWeaponSO::selectCharacterAnimation);
    }
};

}  // namespace Quillmoor
