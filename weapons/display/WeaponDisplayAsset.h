#pragma once
// What a weapon looks like in the hand and in menus, carried by the weapon
// definition and copied into its WeaponProperties. Sprites are named (a
// headless run knows only names; the drawing backend resolves them).

#include <string>

#include "core/content/AssetDatabaseSO.h"
#include "platform/engine/Reflection.h"
#include "platform/engine/Vector2.h"
#include "weapons/model/WeaponAspectProperties.h"

namespace Quillmoor::Core::Weapons::Display {

class WeaponDisplayAsset : public loom::content::Asset {
public:
    // The icon in menus, pickups and the hand of the selection display; required.
    std::string Icon;
    // The displayed model made under each facing of the character; may be absent.
    loom::TemplateRef WeaponDisplayPrefab;
    // The melee sprites on front-facing rigs and on the others.
    std::string HandheldFrontDisplaySprite;
    std::string HandheldBackDisplaySprite;
    // Shown while the trigger is held; may be absent.
    loom::TemplateRef VfxOnHoldTriggerPrefab;
    loom::Vector2 VfxOnHoldTriggerSpawnOffset;

    // Editor-time check that the icon is set, reported on the parent asset.
    void Validate(const std::string& parent) const;
    // Guns lie turned in menus; everything else stands upright.
    static bool IsIconUpright(EWeaponType weaponType);

    static void Reflect(loom::Fields<WeaponDisplayAsset>& f) {
        f.Add("Icon", &WeaponDisplayAsset::Icon)
            .Add("WeaponDisplayPrefab", &WeaponDisplayAsset::WeaponDisplayPrefab)
            .Add("HandheldFrontDisplaySprite", &WeaponDisplayAsset::HandheldFrontDisplaySprite)
            .Add("HandheldBackDisplaySprite", &WeaponDisplayAsset::HandheldBackDisplaySprite)
            .Add("VfxOnHoldTriggerPrefab", &WeaponDisplayAsset::VfxOnHoldTriggerPrefab)
            .Add("VfxOnHoldTriggerSpawnOffset", &WeaponDisplayAsset::VfxOnHoldTriggerSpawnOffset);
    }
};

class WeaponDisplayAssetSO : public Core::Asset::AssetSO {
public:
    EWeaponAnimationType WeaponAnimationType() const { return _weaponAnimationType; }
    bool FreezeDirectionDuringAnimation() const { return _freezeDirectionDuringAnimation; }
    const std::string& OnPressAnimatorEvent() const { return _onPressAnimatorEvent; }
    const std::string& OnReleaseAnimatorEvent() const { return _onReleaseAnimatorEvent; }
    const WeaponDisplayAsset& GetWeaponDisplayAsset() const { return _weaponDisplayAsset; }
    loom::content::Asset* GetAsset() const override {
        return const_cast<WeaponDisplayAsset*>(&_weaponDisplayAsset);
    }
    // Run when the asset is edited.
    void OnValidate() const { _weaponDisplayAsset.Validate(assetName); }

    static void Reflect(loom::Fields<WeaponDisplayAssetSO>& f) {
        f.Inherit<Core::Asset::AssetSO>()
            .Add("_weaponAnimationType", &WeaponDisplayAssetSO::_weaponAnimationType)
            .Add("_freezeDirectionDuringAnimation", &WeaponDisplayAssetSO::_freezeDirectionDuringAnimation)
            .Add("_onPressAnimatorEvent", &WeaponDisplayAssetSO::_onPressAnimatorEvent)
            .Add("_onReleaseAnimatorEvent", &WeaponDisplayAssetSO::_onReleaseAnimatorEvent)
            .Add("_weaponDisplayAsset", &WeaponDisplayAssetSO::_weaponDisplayAsset);
    }

private:
    EWeaponAnimationType _weaponAnimationType = EWeaponAnimationType::GunPoint;
    bool _freezeDirectionDuringAnimation = false;
    std::string _onPressAnimatorEvent;
    std::string _onReleaseAnimatorEvent;
    WeaponDisplayAsset _weaponDisplayAsset;
};

}  // namespace Quillmoor::Core::Weapons::Display
