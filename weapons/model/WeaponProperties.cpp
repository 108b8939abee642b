/*
 * Builds a weapon's settings through chained setters and picks the projectile, animation and
 * cooldown that fit the trigger state. Projectiles lays everything out in one list: the default,
 * the release steps by hold duration, the press combo steps, then the charge attack steps. The
 * lookups work out indices into that same order by counting the groups in front, so the layout and
 * the index arithmetic must change together.
 */
#include "weapons/model/WeaponProperties.h"

#include <algorithm>

#include "platform/engine/Format.h"
#include "platform/engine/Log.h"
#include "weapons/model/WeaponNetworkState.h"

namespace Quillmoor::Core::Weapons {

void WeaponProperties::ProjectilesOnReleaseList::Sort() {
    // The stable sort keeps steps with equal hold durations in the order they were added, so their
    // indices do not shift when the list is sorted again.
    std::stable_sort(
        _sortedProjectilesList.begin(), _sortedProjectilesList.end(),
        [](const auto& a, const auto& b) { return a.NormalizedHoldDuration < b.NormalizedHoldDuration; });
}

void WeaponProperties::ProjectilesOnReleaseList::AddProjectileAndSortList(float normalizedHoldDuration,
                                                                          ProjectileDefinition properties) {
    _sortedProjectilesList.push_back({normalizedHoldDuration, std::move(properties)});
    // Sorting after each insert lets the lookups take the front as the smallest threshold and
    // compare neighbours, whatever order the steps were added in.
    Sort();
}

bool WeaponProperties::ProjectilesOnReleaseList::IsHoldDurationLessThanTheFirst(
    float normalizedHoldDuration) const {
    // An empty list answers false, not true, so callers have to test HasProjectiles as well.
    if (_sortedProjectilesList.empty()) return false;
    return normalizedHoldDuration < _sortedProjectilesList.front().NormalizedHoldDuration;
}

IndexedProjectile WeaponProperties::ProjectilesOnReleaseList::GetProjectile(
    float normalizedHoldDuration) const {
    if (!HasProjectiles() || IsHoldDurationLessThanTheFirst(normalizedHoldDuration)) return {};
    const int32_t count = Count();
    // Each step covers the range from its own threshold up to, but not including, the next. With
    // thresholds 0.2, 0.6 and 1.0, a hold of 0.6 or 0.7 gives index 1. Of two steps with equal
    // thresholds, the earlier has an empty range and is never chosen.
    for (int32_t i = 0; i + 1 < count; ++i) {
        const auto& step = _sortedProjectilesList[static_cast<size_t>(i)];
        if (step.NormalizedHoldDuration <= normalizedHoldDuration &&
            normalizedHoldDuration <
                _sortedProjectilesList[static_cast<size_t>(i + 1)].NormalizedHoldDuration) {
            return {i, step.Properties};
        }
    }
    // Reached when the hold is at or past the last threshold, or when there is only one step; 1.5
    // in the example above gives index 2.
    return {count - 1, _sortedProjectilesList.back().Properties};
}

// Sorts in place and so cannot be const, which is why Projectiles calls it on a copy.
std::vector<ProjectileDefinition> WeaponProperties::ProjectilesOnReleaseList::GenerateSortedPropertiesList() {
    Sort();
    std::vector<ProjectileDefinition> list;
    list.reserve(_sortedProjectilesList.size());
    for (const auto& step : _sortedProjectilesList) list.push_back(step.Properties);
    return list;
}

std::vector<ProjectileDefinition> WeaponProperties::Projectiles() const {
    std::vector<ProjectileDefinition> list;
    // Without a default projectile the whole list is empty, even if other steps exist, because
    // every later index counts on the default holding the first slot.
    if (!_defaultProjectileProperties) return list;
    list.push_back(_defaultProjectileProperties);
    ProjectilesOnReleaseList onRelease = _projectilesOnReleaseList;
    for (auto& p : onRelease.GenerateSortedPropertiesList()) list.push_back(std::move(p));
    const auto& combo = _triggerProperties.Combo();
    // The combo and charge steps keep the order in which the trigger properties store them; the
    // index arithmetic in the lookups relies on it.
    for (const auto& step : combo.OnPressComboProjectiles()) list.push_back(step.ProjectileProperties());
    for (const auto& step : combo.ChargeAttack().Projectiles()) list.push_back(step.ProjectileProperties());
    return list;
}

WeaponProperties& WeaponProperties::WithBaseWeaponID(uint16_t baseWeaponID) {
    _baseWeaponID = baseWeaponID;
    return *this;
}
WeaponProperties& WeaponProperties::WithWeaponType(EWeaponType weaponType) {
    _weaponType = weaponType;
    return *this;
}
// Only the pointer is stored, so the asset must outlive this record and its copies.
WeaponProperties& WeaponProperties::WithDisplayAsset(const Display::WeaponDisplayAsset* displayAsset) {
    _displayAsset = displayAsset;
    return *this;
}
WeaponProperties& WeaponProperties::WithSoundAsset(const WeaponSoundAsset* soundAsset) {
    _soundAsset = soundAsset;
    return *this;
}
WeaponProperties& WeaponProperties::WithGearProperties(WeaponGearProperties gearProperties) {
    _gearProperties = gearProperties;
    return *this;
}
WeaponProperties& WeaponProperties::WithFireProperties(WeaponFireProperties fireProperties) {
    _fireProperties = fireProperties;
    return *this;
}
WeaponProperties& WeaponProperties::WithTriggerProperties(WeaponTriggerProperties triggerProperties) {
    _triggerProperties = std::move(triggerProperties);
    return *this;
}
WeaponProperties& WeaponProperties::WithDispersionProperties(
    WeaponDispersionProperties dispersionProperties) {
    _dispersionProperties = dispersionProperties;
    return *this;
}
WeaponProperties& WeaponProperties::WithEnergyProperties(WeaponEnergyProperties energyProperties) {
    _energyProperties = energyProperties;
    return *this;
}
WeaponProperties& WeaponProperties::WithAnimationProperties(WeaponAnimationProperties animationProperties) {
    _animationProperties = std::move(animationProperties);
    return *this;
}
WeaponProperties& WeaponProperties::WithCooldownProperties(WeaponCooldownProperties cooldownProperties) {
    _cooldownProperties = cooldownProperties;
    return *this;
}
WeaponProperties& WeaponProperties::WithTelegraphProperties(WeaponTelegraphProperties telegraphProperties) {
    _telegraphProperties = telegraphProperties;
    return *this;
}
WeaponProperties& WeaponProperties::WithMainSkillProperties(WeaponSkillProperties skillProperties) {
    _mainSkillProperties = skillProperties;
    return *this;
}
WeaponProperties& WeaponProperties::WithAugmentSkillProperties(WeaponSkillProperties skillProperties) {
    _augmentSkillProperties = skillProperties;
    return *this;
}
WeaponProperties& WeaponProperties::WithDefaultProjectileProperties(
    ProjectileDefinition projectileProperties) {
    _defaultProjectileProperties = std::move(projectileProperties);
    return *this;
}
// Adds a step on each call, where the other setters replace the earlier value.
WeaponProperties& WeaponProperties::WithProjectileOnRelease(float normalizedHoldDuration,
                                                            ProjectileDefinition projectileProperties) {
    _projectilesOnReleaseList.AddProjectileAndSortList(normalizedHoldDuration,
                                                       std::move(projectileProperties));
    return *this;
}
WeaponProperties& WeaponProperties::WithBuffsToApplyOnHold(std::vector<int32_t> buffIDs) {
    _buffsToApplyOnHold = std::move(buffIDs);
    return *this;
}
WeaponProperties& WeaponProperties::WithBuffsToApplyInWindupState(std::vector<int32_t> buffIDs) {
    _buffsToApplyInWindupState = std::move(buffIDs);
    return *this;
}

IndexedProjectile WeaponProperties::GetDefaultProjectile() const {
    if (!_defaultProjectileProperties) return {};
    return {DEFAULT_PROJECTILE_INDEX, _defaultProjectileProperties};
}

IndexedProjectile WeaponProperties::GetOnPressComboProjectile(int32_t comboCount) const {
    // A count below 1 means no combo is running, so the default projectile is used.
    if (comboCount < 1) return {DEFAULT_PROJECTILE_INDEX, _defaultProjectileProperties};
    const auto& combo = _triggerProperties.Combo();
    // Counts past the end of the combo stay on its last step. With 2 release steps and 3 combo
    // steps, a count of 3 or more gives index 2 + 3 = 5: slot 0 is the default, 1 and 2 are the
    // release steps, 3 to 5 the combo.
    const int32_t k = std::min(comboCount, combo.MaxComboOnPress());
    return {_projectilesOnReleaseList.Count() + k, combo.GetOnPressComboProjectile(k)};
}

IndexedProjectile WeaponProperties::GetChargeAttackProjectile(float normalizedHoldDuration) const {
    const auto& combo = _triggerProperties.Combo();
    const auto& charge = combo.ChargeAttack();
    // Without charge steps there is nothing to index, so the default projectile stands in.
    if (charge.MaxChargeCount() == 0) return {DEFAULT_PROJECTILE_INDEX, _defaultProjectileProperties};
    // The index counts from 0 but GetProjectile is given a number counted from 1, hence i + 1.
    // With 2 release steps and 3 combo steps, i = 0 gives slot 6, the first one after the combo.
    const int32_t i = charge.GetProjectileIndex(normalizedHoldDuration);
    return {_projectilesOnReleaseList.Count() + combo.MaxComboOnPress() + i + 1, charge.GetProjectile(i + 1)};
}

IndexedProjectile WeaponProperties::GetFireOnReleaseProjectile(float normalizedHoldDuration) const {
    // These are the cases in which GetProjectile returns an empty result; catching them first
    // means the shift below is applied only to a real step.
    if (!_projectilesOnReleaseList.HasProjectiles() ||
        _projectilesOnReleaseList.IsHoldDurationLessThanTheFirst(normalizedHoldDuration)) {
        return {DEFAULT_PROJECTILE_INDEX, _defaultProjectileProperties};
    }
    IndexedProjectile step = _projectilesOnReleaseList.GetProjectile(normalizedHoldDuration);
    // Moves the index past the default's slot: step 1 of the release list is entry 2 of the full
    // list.
    return {step.Index + 1, step.Projectile};
}

std::string WeaponProperties::GetAnimationToPlayOnPress(const WeaponNetworkState& networkState) const {
    const int32_t comboCount = networkState.Trigger().ComboCount();
    const auto& combo = _triggerProperties.Combo();
    // A count beyond the combo plays the default animation, unlike GetOnPressComboProjectile,
    // which stays on the last step.
    if (comboCount > 0 && combo.HasComboOnPress() && combo.MaxComboOnPress() >= comboCount) {
        return combo.GetOnPressComboAnimation(comboCount);
    }
    return _animationProperties.DefaultOnPressAnimatorEvent();
}

std::string WeaponProperties::GetAnimationToPlayOnRelease(const WeaponNetworkState& networkState) const {
    const int32_t chargeCount = networkState.Trigger().ChargeCount();
    const auto& combo = _triggerProperties.Combo();
    // The charge animation needs both a combo and a charge attack to be configured, and a count
    // from 1 to the maximum; otherwise the default release animation is used.
    if (chargeCount > 0 && combo.HasComboAndChargeAttack() &&
        combo.ChargeAttack().MaxChargeCount() >= chargeCount) {
        return combo.ChargeAttack().GetAttackAnimation(chargeCount);
    }
    return _animationProperties.DefaultOnReleaseAnimatorEvent();
}

std::string WeaponProperties::GetAnimationToPlayOnEnterWindup(const WeaponNetworkState& networkState) const {
    if (networkState.Trigger().IsPressed())
        return _triggerProperties.Combo().ChargeAttack().WindupAnimation();
    // With the trigger not pressed there is no windup animation, and the name is empty.
    return {};
}

std::pair<float, float> WeaponProperties::GetAttackCooldownDuration(
    const WeaponNetworkState& networkState) const {
    const int32_t comboCount = networkState.Trigger().ComboCount();
    // The pair holds the cooldown and then the cancel window. Outside a combo the runtime
    // multiplier scales the base, so 0.8 at 0.5 gives 0.4, and there is no cancel window. In a
    // combo both values come from the current step, and this method does not apply the multiplier.
    if (comboCount < 1) {
        return {_cooldownProperties.BaseDuration() * networkState.Cooldown().RuntimeMultiplier(), 0.0f};
    }
    const auto& combo = _triggerProperties.Combo();
    return {combo.GetOnPressComboAttackDuration(comboCount),
            combo.GetOnPressComboCancelWindowDurationDuration(comboCount)};
}

float WeaponProperties::GetChargeAttackCooldownDuration(int32_t chargeCount) const {
    const auto& charge = _triggerProperties.Combo().ChargeAttack();
    // Valid counts run from 1 to the maximum. A weapon without charge steps has a maximum of 0, so
    // any count ends in the warning and a cooldown of 0.
    if (chargeCount >= 1 && chargeCount <= charge.MaxChargeCount())
        return charge.GetAttackDuration(chargeCount);
    loom::Log::Warning(
        loom::Format("WeaponProperties.GetChargeAttackCooldownDuration: Invalid charge count ({0})! "
                     "Should be within 1 and {1}. Returning 0...",
                     chargeCount, charge.MaxChargeCount()));
    return 0.0f;
}

std::string WeaponProperties::SerializeToString() const {
    // Only the ID is written, not the other settings. It is a number, so it needs no quotes or
    // escaping.
    return "{\"BaseWeaponID\":" + std::to_string(_baseWeaponID) + "}";
}

}  // namespace Quillmoor::Core::Weapons
