#pragma once
// The audio events of a weapon, its upgrade materials and the record that
// ties a weapon's stat blocks and presentation assets together.

#include <string>

#include "core/content/AssetDatabaseSO.h"
#include "core/data/ItemDefinitions.h"
#include "platform/engine/Reflection.h"
#include "weapons/model/WeaponStat.h"

namespace Quillmoor::Core::Weapons {

// Event names without the "Play_" or "Stop_" prefix the local weapon
// controller puts in front; an empty name posts nothing.
class WeaponSoundAsset : public loom::content::Asset {
public:
    // Started when the trigger becomes pressed, stopped when it is released.
    std::string OnPressLoopEventName;
    // Started on entering windup, stopped on leaving it.
    std::string OnChargeLoopEventName;
    // Played each time the charge count rises.
    std::string OnChargeCompleteOneShotEventName;
    // Started when a manual-release charge attack reaches its last step, stopped on leaving windup.
    std::string OnChargeCompleteLoopEventName;

    static void Reflect(loom::Fields<WeaponSoundAsset>& f) {
        f.Add("OnPressLoopEventName", &WeaponSoundAsset::OnPressLoopEventName)
            .Add("OnChargeLoopEventName", &WeaponSoundAsset::OnChargeLoopEventName)
            .Add("OnChargeCompleteOneShotEventName", &WeaponSoundAsset::OnChargeCompleteOneShotEventName)
            .Add("OnChargeCompleteLoopEventName", &WeaponSoundAsset::OnChargeCompleteLoopEventName);
    }
};

class WeaponSoundAssetSO : public Core::Asset::AssetSO {
public:
    const WeaponSoundAsset& GetWeaponSoundAsset() const { return _weaponSoundAsset; }
    loom::content::Asset* GetAsset() const override {
        return const_cast<WeaponSoundAsset*>(&_weaponSoundAsset);
    }

    static void Reflect(loom::Fields<WeaponSoundAssetSO>& f) {
        f.Inherit<Core::Asset::AssetSO>().Add("_weaponSoundAsset", &WeaponSoundAssetSO::_weaponSoundAsset);
    }

private:
    WeaponSoundAsset _weaponSoundAsset;
};

// Four upgrade materials with their counts; nothing in the game reads them
// but the menus that show them.
class WeaponUpgradeSO : public DataAsset {
public:
    AssetRef<ItemDataSO> CommonMaterial;
    float CommonMaterialCount = 0.0f;
    AssetRef<ItemDataSO> OriginMaterial;
    float OriginMaterialCount = 0.0f;
    AssetRef<ItemDataSO> OriginMaterail2;
    float OriginMaterial2Count = 0.0f;
    AssetRef<ItemDataSO> MobsMaterial;
    float MobsMaterialCount = 0.0f;

    static void Reflect(loom::Fields<WeaponUpgradeSO>& f) {
        f.Inherit<DataAsset>()
            .Add("CommonMaterial", &WeaponUpgradeSO::CommonMaterial)
            .Add("CommonMaterialCount", &WeaponUpgradeSO::CommonMaterialCount)
            .Add("OriginMaterial", &WeaponUpgradeSO::OriginMaterial)
            .Add("OriginMaterialCount", &WeaponUpgradeSO::OriginMaterialCount)
            .Add("OriginMaterail2", &WeaponUpgradeSO::OriginMaterail2)
            .Add("OriginMaterial2Count", &WeaponUpgradeSO::OriginMaterial2Count)
            .Add("MobsMaterial", &WeaponUpgradeSO::MobsMaterial)
            .Add("MobsMaterialCount", &WeaponUpgradeSO::MobsMaterialCount);
    }
};

namespace Display {
class WeaponDisplayAssetSO;
}

// The stat blocks and presentation assets of one weapon, by base weapon id,
// as the content ships them for the weapon definition to take up.
class WeaponStatsSO : public DataAsset {
public:
    int32_t baseWeaponID = 0;
    WeaponStat weaponStat;
    WeaponGearStat weaponGearStat;
    WeaponPreviewStat weaponPreviewStat;
    AssetRef<Display::WeaponDisplayAssetSO> displayAssetSO;
    AssetRef<WeaponSoundAssetSO> soundAssetSO;
    AssetRef<WeaponUpgradeSO> upgradeSO;

    static void Reflect(loom::Fields<WeaponStatsSO>& f) {
        f.Inherit<DataAsset>()
            .Add("baseWeaponID", &WeaponStatsSO::baseWeaponID)
            .Add("weaponStat", &WeaponStatsSO::weaponStat)
            .Add("weaponGearStat", &WeaponStatsSO::weaponGearStat)
            .Add("weaponPreviewStat", &WeaponStatsSO::weaponPreviewStat)
            .Add("displayAssetSO", &WeaponStatsSO::displayAssetSO)
            .Add("soundAssetSO", &WeaponStatsSO::soundAssetSO)
            .Add("upgradeSO", &WeaponStatsSO::upgradeSO);
    }
};

// Makes the weapon's data assets known to the content layer. Safe to call
// more than once.
void RegisterWeaponAssetTypes();

}  // namespace Quillmoor::Core::Weapons
