#pragma once
// The weapon definition as the weapons layer reads it: the identity the data
// managers look up (the core definition it derives from) plus the stat
// blocks, presentation assets, projectiles, skills and buffs of the weapon.
// The content builds every "BaseWeaponSO" as this class once
// RegisterWeaponDefinitionTypes() ran, so AgentDataManager::GetBaseWeaponSO
// hands out one of these; BaseWeaponSO::From casts it back.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "core/data/BuffDefinitions.h"
#include "core/data/CharacterDefinitions.h"
#include "core/data/GearDefinitions.h"
#include "core/data/ItemDefinitions.h"
#include "platform/engine/AssetRef.h"
#include "platform/engine/Reflection.h"
#include "platform/engine/Task.h"
#include "weapons/display/WeaponAssets.h"
#include "weapons/display/WeaponDisplayAsset.h"
#include "weapons/model/WeaponProperties.h"
#include "weapons/model/WeaponStat.h"

namespace loom::content {
class ContentSystem;
}
namespace Quillmoor::Core::Projectiles {
class ProjectileSO;
}
namespace Quillmoor {
class BuffDataList;
}

namespace Quillmoor::Weapons {

using Core::Weapons::EWeaponType;

// A projectile fired on release, from this hold fraction (0 to 1) on.
struct ProjectileOnRelease {
    float NormalizedHoldDuration = 0.0f;
    loom::AssetRef<Core::Projectiles::ProjectileSO> Projectile;
    static void Reflect(loom::Fields<ProjectileOnRelease>& f);
};

// One step of the press combo; durations in seconds.
struct OnPressComboProjectile {
    std::string AnimationOnPress;
    float AttackDuration = 0.0f;
    float AttackDelay = 0.0f;
    float CancelWindowDuration = 0.0f;
    loom::AssetRef<Core::Projectiles::ProjectileSO> Projectile;
    static void Reflect(loom::Fields<OnPressComboProjectile>& f);
};

// One charge level; durations in seconds, the hold as a fraction (0 to 1).
struct ChargeAttackProjectile {
    std::string AttackAnimation;
    float AttackDuration = 0.0f;
    float AttackDelay = 0.0f;
    float NormalizedHoldDuration = 0.0f;
    loom::AssetRef<Core::Projectiles::ProjectileSO> Projectile;
    static void Reflect(loom::Fields<ChargeAttackProjectile>& f);
};

class BaseWeaponSO : public Quillmoor::BaseWeaponSO {
public:
    static constexpr const char* LOCALIZATION_TABLE = "WeaponLocalization";

    // The definition behind a looked-up core definition; none when it was not
    // built by the weapons layer (or is none).
    static const BaseWeaponSO* From(const Quillmoor::BaseWeaponSO* definition);
    // AgentDataManager's look-up (with its fallbacks and logs), as this class.
    static const BaseWeaponSO* Find(int32_t baseWeaponID);

    uint16_t BaseWeaponID() const { return static_cast<uint16_t>(baseWeaponID); }
    EWeaponType WeaponType() const { return _weaponType; }
    ERarity Rarity() const { return static_cast<ERarity>(rarity); }
    // Resolved origin assets; a missing one is left out.
    std::vector<const OriginSO*> Origins() const;
    const Core::Weapons::Display::WeaponDisplayAssetSO* DefaultDisplayAssetSO() const;
    const Core::Weapons::WeaponSoundAssetSO* DefaultSoundAssetSO() const;
    const std::string& SelectWeaponAnimation() const { return _selectWeaponAnimation; }
    const std::string& SelectCharacterAnimation() const { return selectCharacterAnimation; }
    const Core::Weapons::WeaponGearStat& GearStat() const { return _gearStats; }
    const Core::Weapons::WeaponStat& BaseStats() const { return _baseStats; }
    void SetBaseStats(const Core::Weapons::WeaponStat& stats) { _baseStats = stats; }
    const Core::Weapons::WeaponPreviewStat& PreviewStat() const { return _previewStats; }
    const Core::Weapons::WeaponUpgradeSO* WeaponUpgrade() const;
    const GearSkillSO* MainSkill() const;
    const GearSkillSO* AugmentSkill() const;
    const ItemDataSO* Fragment() const;
    const Core::Projectiles::ProjectileSO* DefaultProjectile() const;
    // The offered roguelike buffs; a new empty list without the list asset.
    std::vector<BuffData*> AvailableBuffs() const;

    // Texts of "WeaponLocalization": "<id>_Name", "<id>_Description" and the
    // weapon type's name.
    std::string LocalizedName() const;
    std::string LocalizedDescription() const;
    std::string LocalizedWeaponType() const;

    // A new description on every call; not cached (read on weapon changes,
    // never per tick).
    std::shared_ptr<Core::Weapons::WeaponProperties> GenerateWeaponProperties() const;

    // Fills type, origins, rarity and gear stats from row `row` of an
    // imported table (`data["values"][row]`, an array of cells). A row that
    // is missing or malformed logs an error and changes nothing.
    void UpdateGearData(const std::vector<const OriginSO*>& origins, const nlohmann::json& data, int32_t row);
    // Editor-time check; each problem is logged as a warning and returned.
    std::vector<std::string> Validate() const;
    // The keys of the assets this definition refers to besides its identity
    // (presentation, upgrade, fragment, buff list, every projectile, buffs),
    // each once; they are no catalogue dependencies of the definition.
    std::vector<std::string> ReferencedAssetKeys() const;
    void RunCustomEditScript() {}
    void RunCustomEditScriptToEditAllProjectileSOs() {}

    // Configuration (content data).
    EWeaponType _weaponType = EWeaponType::NONE;
    loom::AssetRef<Core::Weapons::Display::WeaponDisplayAssetSO> _defaultDisplayAssetSO;
    loom::AssetRef<Core::Weapons::WeaponSoundAssetSO> _defaultSoundAssetSO;
    std::string _selectWeaponAnimation;
    Core::Weapons::WeaponGearStat _gearStats;
    Core::Weapons::WeaponStat _baseStats;
    Core::Weapons::WeaponPreviewStat _previewStats;
    loom::AssetRef<Core::Weapons::WeaponUpgradeSO> _weaponUpgrade;
    loom::AssetRef<ItemDataSO> _fragment;
    loom::AssetRef<BuffDataList> _availableBuffDataList;
    loom::AssetRef<Core::Projectiles::ProjectileSO> _defaultProjectile;
    std::vector<OnPressComboProjectile> _onPressComboProjectiles;
    std::vector<ChargeAttackProjectile> _chargeAttackProjectiles;
    std::vector<ProjectileOnRelease> _projectilesOnRelease;
    std::vector<loom::AssetRef<BuffData>> _buffsToApplyOnHoldTrigger;
    std::vector<loom::AssetRef<BuffData>> _buffsToApplyInWindupState;

    static void Reflect(loom::Fields<BaseWeaponSO>& f);
};

// Loads and keeps what the definitions refer to by key; true when every
// asset loaded (each failure is logged). Run before the definitions are read
// on a peer that has not loaded the common bundle (a dedicated server).
loom::Task<bool> LoadReferencedAssetsAsync(loom::content::ContentSystem& content,
                                           std::vector<const BaseWeaponSO*> definitions);

// Builds "BaseWeaponSO" assets as the class above (and registers the weapon
// asset types it refers to). Safe to call more than once.
void RegisterWeaponDefinitionTypes();

}  // namespace Quillmoor::Weapons
