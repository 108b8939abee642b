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
#include "core/data/PlayerMirelDisplayData.h"

namespace loom::render {
class Sprite;
}

namespace Quillmoor {

namespace Agents {
// Defined with the agents' stat blocks; a cat refers to it by content key.
class CharacterData;
}

enum class ERarity : int32_t { UNKNOWN = 0, N = 1, R = 2, SR = 3, SSR = 4 };
// Strength, Tech, Occult (core/hub/events/EventFieldTypes.h); declared here
// alone so that the map tools need no networking headers.
enum class EAttribute : int32_t;

using loom::AssetRef;
using loom::Fields;
using loom::content::DataAsset;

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

// A cat hero. `id` and `characterName` are what the look-ups read; the rest
// describes the hero for the screens, the player agent and the backend.
class CatCharacterSO : public DataAsset {
public:
    int32_t id = 0;
    std::string characterName;
    AssetRef<loom::render::Sprite> _icon;
    AssetRef<loom::render::Sprite> _illustration;
    AssetRef<ItemDataSO> _essence;
    ERarity _rarity = ERarity::UNKNOWN;
    std::vector<EAttribute> _attributes;
    AssetRef<Agents::CharacterData> _characterData;
    std::vector<AssetRef<OriginSO>> _origins;
    PlayerMirelDisplayData _catDisplayData;

    // The id as the networked records carry it (16 bits).
    uint16_t ID() const { return static_cast<uint16_t>(id); }
    loom::render::Sprite* Icon() const { return _icon.Get(); }
    loom::render::Sprite* Illustration() const { return _illustration.Get(); }
    ItemDataSO* Essence() const { return _essence.Get(); }
    ERarity Rarity() const { return _rarity; }
    const std::vector<EAttribute>& Attributes() const { return _attributes; }
    Agents::CharacterData* CharacterData() const { return _characterData.Get(); }
    std::vector<OriginSO*> Origins() const;
    // The entry "C_<id>_Name" of the table "CharacterLocalization".
    std::string LocalizedCharacterName() const;
    // A copy: callers may change it freely.
    PlayerMirelDisplayData CatDisplayData() const { return _catDisplayData.Clone(); }
    void SetPlayerMirelDisplayData(PlayerMirelDisplayData data) { _catDisplayData = std::move(data); }

    static void Reflect(Fields<CatCharacterSO>& f) {
        f.Inherit<DataAsset>()
            .Add("id", &CatCharacterSO::id)
            .Add("characterName", &CatCharacterSO::characterName)
            .Add("_icon", &CatCharacterSO::_icon)
            .Add("_illustration", &CatCharacterSO::_illustration)
            .Add("_essence", &CatCharacterSO::_essence)
            .Add("_rarity", &CatCharacterSO::_rarity)
            .Add("_attributes", &CatCharacterSO::_attributes)
            .Add("_characterData", &CatCharacterSO::_characterData)
            .Add("_origins", &CatCharacterSO::_origins)
            .Add("_catDisplayData", &CatCharacterSO::_catDisplayData);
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
