#pragma once
// The complete, engine-free definition of one weapon: identity and type,
// display and sound assets, gear stats, one record per aspect, the weapon's
// projectiles and the buffs it applies while held. Built once per weapon
// definition through the With... builders, then only read and shared.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "weapons/model/WeaponAspectProperties.h"
#include "weapons/model/WeaponGearProperties.h"
#include "weapons/model/WeaponTriggerProperties.h"

namespace Quillmoor::Core::Weapons {

namespace Display {
class WeaponDisplayAsset;
}
class WeaponSoundAsset;
class WeaponNetworkState;

// An index into WeaponProperties::Projectiles() with its definition; -1 and
// none when there is no projectile.
struct IndexedProjectile {
    int32_t Index = -1;
    ProjectileDefinition Projectile;
};

class WeaponProperties {
public:
    static constexpr int32_t DEFAULT_PROJECTILE_INDEX = 0;

    // The steps that choose a projectile by how long the trigger was held.
    class ProjectilesOnReleaseList {
    public:
        struct ProjectileOnRelease {
            // The hold fraction (0 to 1) from which the step applies.
            float NormalizedHoldDuration = 0.0f;
            ProjectileDefinition Properties;
        };

        int32_t Count() const { return static_cast<int32_t>(_sortedProjectilesList.size()); }
        void AddProjectileAndSortList(float normalizedHoldDuration, ProjectileDefinition properties);
        bool HasProjectiles() const { return Count() > 0; }
        // Needs at least one step.
        bool IsHoldDurationLessThanTheFirst(float normalizedHoldDuration) const;
        // The step for a hold fraction as a 0-based index into this list.
        IndexedProjectile GetProjectile(float normalizedHoldDuration) const;
        std::vector<ProjectileDefinition> GenerateSortedPropertiesList();

    private:
        void Sort();
        std::vector<ProjectileOnRelease> _sortedProjectilesList;
    };

    uint16_t BaseWeaponID() const { return _baseWeaponID; }
    EWeaponType WeaponType() const { return _weaponType; }
    // Owned by the content layer; none until set.
    const Display::WeaponDisplayAsset* Display() const { return _displayAsset; }
    const WeaponSoundAsset* Sound() const { return _soundAsset; }
    const WeaponGearProperties& Gear() const { return _gearProperties; }
    const WeaponFireProperties& Fire() const { return _fireProperties; }
    const WeaponTriggerProperties& Trigger() const { return _triggerProperties; }
    const WeaponDispersionProperties& Dispersion() const { return _dispersionProperties; }
    const WeaponEnergyProperties& Energy() const { return _energyProperties; }
    const WeaponAnimationProperties& Animation() const { return _animationProperties; }
    const WeaponCooldownProperties& Cooldown() const { return _cooldownProperties; }
    const WeaponTelegraphProperties& Telegraph() const { return _telegraphProperties; }
    const WeaponSkillProperties& MainSkill() const { return _mainSkillProperties; }
    const WeaponSkillProperties& AugmentSkill() const { return _augmentSkillProperties; }
    const ProjectileDefinition& DefaultProjectile() const { return _defaultProjectileProperties; }
    const std::vector<int32_t>& BuffsToApplyOnHold() const { return _buffsToApplyOnHold; }
    const std::vector<int32_t>& BuffsToApplyInWindupState() const { return _buffsToApplyInWindupState; }
    // Built anew at each read: empty without a default projectile; otherwise
    // the default, the on-release steps by hold, the combo steps in order and
    // the charge steps by hold.
    std::vector<ProjectileDefinition> Projectiles() const;

    WeaponProperties& WithBaseWeaponID(uint16_t baseWeaponID);
    WeaponProperties& WithWeaponType(EWeaponType weaponType);
    WeaponProperties& WithDisplayAsset(const Display::WeaponDisplayAsset* displayAsset);
    WeaponProperties& WithSoundAsset(const WeaponSoundAsset* soundAsset);
    WeaponProperties& WithGearProperties(WeaponGearProperties gearProperties);
    WeaponProperties& WithFireProperties(WeaponFireProperties fireProperties);
    WeaponProperties& WithTriggerProperties(WeaponTriggerProperties triggerProperties);
    WeaponProperties& WithDispersionProperties(WeaponDispersionProperties dispersionProperties);
    WeaponProperties& WithEnergyProperties(WeaponEnergyProperties energyProperties);
    WeaponProperties& WithAnimationProperties(WeaponAnimationProperties animationProperties);
    WeaponProperties& WithCooldownProperties(WeaponCooldownProperties cooldownProperties);
    WeaponProperties& WithTelegraphProperties(WeaponTelegraphProperties telegraphProperties);
    WeaponProperties& WithMainSkillProperties(WeaponSkillProperties skillProperties);
    WeaponProperties& WithAugmentSkillProperties(WeaponSkillProperties skillProperties);
    WeaponProperties& WithDefaultProjectileProperties(ProjectileDefinition projectileProperties);
    WeaponProperties& WithProjectileOnRelease(float normalizedHoldDuration,
                                              ProjectileDefinition projectileProperties);
    WeaponProperties& WithBuffsToApplyOnHold(std::vector<int32_t> buffIDs);
    WeaponProperties& WithBuffsToApplyInWindupState(std::vector<int32_t> buffIDs);

    IndexedProjectile GetDefaultProjectile() const;
    IndexedProjectile GetOnPressComboProjectile(int32_t comboCount) const;
    IndexedProjectile GetChargeAttackProjectile(float normalizedHoldDuration) const;
    IndexedProjectile GetFireOnReleaseProjectile(float normalizedHoldDuration) const;

    // Animator event names for the local presentation.
    std::string GetAnimationToPlayOnPress(const WeaponNetworkState& networkState) const;
    std::string GetAnimationToPlayOnRelease(const WeaponNetworkState& networkState) const;
    std::string GetAnimationToPlayOnEnterWindup(const WeaponNetworkState& networkState) const;

    // For the cooldown bar: (duration, cancel window) in seconds.
    std::pair<float, float> GetAttackCooldownDuration(const WeaponNetworkState& networkState) const;
    float GetChargeAttackCooldownDuration(int32_t chargeCount) const;

    // A short text form for logs: {"BaseWeaponID":<id>}.
    std::string SerializeToString() const;

private:
    uint16_t _baseWeaponID = 0;
    EWeaponType _weaponType = EWeaponType::NONE;
    const Display::WeaponDisplayAsset* _displayAsset = nullptr;
    const WeaponSoundAsset* _soundAsset = nullptr;
    WeaponGearProperties _gearProperties;
    WeaponFireProperties _fireProperties;
    WeaponTriggerProperties _triggerProperties;
    WeaponDispersionProperties _dispersionProperties;
    WeaponEnergyProperties _energyProperties;
    WeaponAnimationProperties _animationProperties;
    WeaponCooldownProperties _cooldownProperties;
    WeaponTelegraphProperties _telegraphProperties;
    WeaponSkillProperties _mainSkillProperties;
    WeaponSkillProperties _augmentSkillProperties;
    ProjectileDefinition _defaultProjectileProperties;
    ProjectilesOnReleaseList _projectilesOnReleaseList;
    std::vector<int32_t> _buffsToApplyOnHold;
    std::vector<int32_t> _buffsToApplyInWindupState;
};

}  // namespace Quillmoor::Core::Weapons
