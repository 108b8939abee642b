#pragma once
// The definitions (data assets) that the data managers look up, with the
// fields the look-ups read. They are authored as JSON under content/ and
// owned by the content layer; the subsystems that use them add their other
// fields beside these.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/content/AssetTypes.h"
#include "platform/engine/AssetRef.h"
#include "platform/localization/LocalizedString.h"

namespace Quillmoor {

using loom::AssetRef;
using loom::Fields;
using loom::content::DataAsset;

// A cat hero.
class CatCharacterSO : public DataAsset {
public:
    int32_t id = 0;
    std::string characterName;
    std::string icon;  // picture address of the hero's icon
    int32_t rarity = 1;  // from 1
    std::vector<int32_t> attributes;  // values of EAttribute
    static void Reflect(Fields<CatCharacterSO>& f) {
        f.Inherit<DataAsset>()
            .Add("id", &CatCharacterSO::id)
            .Add("characterName", &CatCharacterSO::characterName)
            .Add("icon", &CatCharacterSO::icon)
            .Add("rarity", &CatCharacterSO::rarity)
            .Add("attributes", &CatCharacterSO::attributes);
    }
};

// A gear skill.
class GearSkillSO : public DataAsset {
public:
    int32_t gearSkillID = 0;
    std::string skillName;
    static void Reflect(Fields<GearSkillSO>& f) {
        f.Inherit<DataAsset>().Add("gearSkillID", &GearSkillSO::gearSkillID).Add("skillName", &GearSkillSO::skillName);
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

// A buff; the buff with id 1 is the default buff.
class BuffData : public DataAsset {
public:
    uint8_t buffID = 0;
    loom::localization::LocalizedString buffName;
    float duration = 0.0f;
    static void Reflect(Fields<BuffData>& f) {
        f.Inherit<DataAsset>()
            .Add("buffID", &BuffData::buffID)
            .Add("buffName", &BuffData::buffName)
            .Add("duration", &BuffData::duration);
    }
};

// A non-player character's profile.
class NPCProfile : public DataAsset {
public:
    std::string NpcId;
    std::string displayName;
    static void Reflect(Fields<NPCProfile>& f) {
        f.Inherit<DataAsset>().Add("NpcId", &NPCProfile::NpcId).Add("displayName", &NPCProfile::displayName);
    }
};


// An item.
class ItemDataSO : public DataAsset {
public:
    std::string itemId;
    std::string itemName;
    static void Reflect(Fields<ItemDataSO>& f) {
        f.Inherit<DataAsset>().Add("itemId", &ItemDataSO::itemId).Add("itemName", &ItemDataSO::itemName);
    }
};

// A shop pack and an achievement, carried by the downloadable item data.
class IAPPackSO : public DataAsset {
public:
    std::string productId;
    static void Reflect(Fields<IAPPackSO>& f) { f.Inherit<DataAsset>().Add("productId", &IAPPackSO::productId); }
};
class AchievementDataSO : public DataAsset {
public:
    std::string achievementId;
    static void Reflect(Fields<AchievementDataSO>& f) {
        f.Inherit<DataAsset>().Add("achievementId", &AchievementDataSO::achievementId);
    }
};

// Makes every definition type above, and those of the maps and scenes,
// known to the content layer. Safe to call more than once.
void RegisterDataAssetTypes();

}  // namespace Quillmoor
