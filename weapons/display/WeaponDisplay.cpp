/*
 * Fans a displayed model's setup and per-frame updates out to its parts, and registers the weapon
 * asset types with the content layer. Initialize gathers the parts and OnRender reuses that list,
 * so Initialize has to run first. The context is only passed through, never changed here.
 */
#include "weapons/display/WeaponDisplay.h"

#include "core/data/DataAssetTypes.h"
#include "core/util/CommonUtilities.h"
#include "platform/content/AssetTypes.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/GameObject.h"
#include "weapons/display/WeaponAssets.h"
#include "weapons/display/WeaponDisplayAsset.h"

namespace Quillmoor::Core::Weapons {

namespace Display {

void WeaponDisplay::Initialize(const WeaponDisplayContext& context) {
    // Replaces the whole list of raw pointers; a part added to the model later gets no OnRender
    // until Initialize runs again.
    _weaponDisplayComponents = gameObject()->GetComponentsInChildren<IWeaponDisplayComponent>();
    for (auto* part : _weaponDisplayComponents) part->Initialize(context);
}

void WeaponDisplay::OnRender(const WeaponDisplayContext& context) {
    if (!_isRenderEnabled) return;
    for (auto* part : _weaponDisplayComponents) part->OnRender(context);
}

void WeaponDisplayAsset::Validate(const std::string& parent) const {
    // The asset's own address merely stands for "not null" here; an empty icon name is turned into
    // null to trigger the warning.
    CommonUtilities::WarnIfNull(parent, Icon.empty() ? nullptr : this, "Icon");
}

bool WeaponDisplayAsset::IsIconUpright(EWeaponType weaponType) {
    switch (weaponType) {
        case EWeaponType::Shotgun:
        case EWeaponType::Pistol:
        case EWeaponType::Machinegun:
            return false;
        default:
            return true;
    }
}

}  // namespace Display

void RegisterWeaponAssetTypes() {
    // A function-local static is initialized once, so later calls skip the whole registration.
    static const bool registered = [] {
        RegisterDataAssetTypes();
        Core::Asset::RegisterAssetDatabaseTypes();
        auto& types = loom::content::AssetTypes::Instance();
        types.RegisterDataAsset<Display::WeaponDisplayAssetSO>("WeaponDisplayAssetSO");
        types.RegisterDataAsset<WeaponSoundAssetSO>("WeaponSoundAssetSO");
        types.RegisterDataAsset<WeaponUpgradeSO>("WeaponUpgradeSO");
        types.RegisterDataAsset<WeaponStatsSO>("WeaponStatsSO");
        loom::ComponentRegistry::Instance().Register<Display::WeaponDisplay>();
        return true;
    }();
    (void)registered;
}

}  // namespace Quillmoor::Core::Weapons
