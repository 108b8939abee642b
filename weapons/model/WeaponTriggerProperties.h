/*
 * Nests three levels of settings by value: the trigger holds the combo block, and the combo block
 * holds the charge attack. Each level is filled by With calls that return the object for chaining,
 * and a nested block is moved in whole, so finish the inner block first; later changes to the
 * caller's own copy do not reach the outer one. Durations are stored in seconds, and a tick rate
 * is supplied only when ticks are asked for. Apart from the sorting of charge steps, the setters
 * store what they are given without checking it.
 */
#pragma once
// The trigger's settings with its two optional mechanics: a combo on press (a
// chain of attack steps) and a charge attack (hold to wind up, charge count
// steps). Step look-ups take 1-based counts; 0 and out-of-range counts name
// no step and answer 0 seconds, 0 ticks, empty texts and no projectile.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "combat/projectiles/WeaponProjectileProperties.h"

namespace Quillmoor::Core::Weapons {

using Projectiles::WeaponProjectileProperties;
// A projectile definition shared by every holder; null means none.
using ProjectileDefinition = std::shared_ptr<const WeaponProjectileProperties>;

// One combo step: its length, the time from its begin to its volley, and the
// final part of it in which the next press is accepted.
class OnPressComboProjectileProperties {
public:
    const ProjectileDefinition& ProjectileProperties() const { return _projectileProperties; }
    float AttackDuration() const { return _attackDuration; }
    float AttackDelay() const { return _attackDelay; }
    // Measured back from the end of the step: with a duration of 0.6 and a window of 0.2, the next
    // press is accepted from 0.4 seconds on.
    float CancelWindowDuration() const { return _cancelWindowDuration; }
    const std::string& AnimationOnPress() const { return _animationOnPress; }

    OnPressComboProjectileProperties& WithProjectileProperties(ProjectileDefinition properties) {
        _projectileProperties = std::move(properties);
        return *this;
    }
    // Stored as given, so keeping the delay and the cancel window within this duration is up to
    // whoever fills in the step.
    OnPressComboProjectileProperties& WithAttackDuration(float duration) {
        _attackDuration = duration;
        return *this;
    }
    // Counted from the begin of the step and not added to its duration: a duration of 0.6 with a
    // delay of 0.2 is still a step of 0.6 seconds.
    OnPressComboProjectileProperties& WithAttackDelay(float delay) {
        _attackDelay = delay;
        return *this;
    }
    OnPressComboProjectileProperties& WithCancelWindowDuration(float duration) {
        _cancelWindowDuration = duration;
        return *this;
    }
    OnPressComboProjectileProperties& WithAnimationOnPress(std::string animationName) {
        _animationOnPress = std::move(animationName);
        return *this;
    }

private:
    // Null until set. A look-up that returns null can therefore mean either an unknown step or a
    // known step without a projectile.
    ProjectileDefinition _projectileProperties;
    float _attackDuration = 0.0f;
    float _attackDelay = 0.0f;
    float _cancelWindowDuration = 0.0f;
    std::string _animationOnPress;
};

// One charge step, ordered by the hold fraction from which it applies.
class ChargeAttackProjectileProperties {
public:
    const ProjectileDefinition& ProjectileProperties() const { return _projectileProperties; }
    const std::string& AttackAnimation() const { return _attackAnimation; }
    float AttackDuration() const { return _attackDuration; }
    float AttackDelay() const { return _attackDelay; }
    // A fraction of the charge attack's maximum hold, not seconds: 0.5 with a maximum hold of 3
    // seconds is reached after 1.5 seconds.
    float NormalizedHoldDuration() const { return _normalizedHoldDuration; }

    ChargeAttackProjectileProperties& WithProjectileProperties(ProjectileDefinition properties) {
        _projectileProperties = std::move(properties);
        return *this;
    }
    ChargeAttackProjectileProperties& WithAttackAnimation(std::string animationName) {
        _attackAnimation = std::move(animationName);
        return *this;
    }
    ChargeAttackProjectileProperties& WithAttackDuration(float duration) {
        _attackDuration = duration;
        return *this;
    }
    ChargeAttackProjectileProperties& WithAttackDelay(float delay) {
        _attackDelay = delay;
        return *this;
    }
    // Set this before the step goes into WithProjectiles. The sort runs only there, and the stored
    // steps are exposed as const afterwards.
    ChargeAttackProjectileProperties& WithNormalizedHoldDuration(float duration) {
        _normalizedHoldDuration = duration;
        return *this;
    }

    // Negative, zero or positive as this step's hold fraction is below, equal
    // to or above the other's; an absent other step sorts first.
    int32_t CompareTo(const ChargeAttackProjectileProperties* other) const;

private:
    ProjectileDefinition _projectileProperties;
    std::string _attackAnimation;
    float _attackDuration = 0.0f;
    float _attackDelay = 0.0f;
    // A step left at 0 sorts ahead of those with a positive fraction and applies from the start of
    // the hold.
    float _normalizedHoldDuration = 0.0f;
};

// Addresses its steps in two ways: by 1-based charge count, where 0 means no step, and by the
// 0-based index that GetProjectileIndex derives from a hold fraction. Add 1 to such an index
// before passing it to a look-up that takes a charge count.
class ChargeAttackProperties {
public:
    bool IsAutoRelease() const { return _isAutoRelease; }
    float ActivateWindowDuration() const { return _activateWindowDuration; }
    float MaxHoldDuration() const { return _maxHoldDuration; }
    const std::string& WindupAnimation() const { return _windupAnimation; }
    // Sorted ascending by hold fraction.
    const std::vector<ChargeAttackProjectileProperties>& Projectiles() const { return _sortedProjectiles; }
    // The number of steps is also the highest valid charge count; without steps it is 0 and no
    // count is valid.
    int32_t MaxChargeCount() const { return static_cast<int32_t>(_sortedProjectiles.size()); }

    ChargeAttackProperties& WithAutoRelease(bool isAutoRelease) {
        _isAutoRelease = isAutoRelease;
        return *this;
    }
    // May be set before or after the maximum hold, since the two are compared only in Validate.
    ChargeAttackProperties& WithActivateWindowDuration(float duration) {
        _activateWindowDuration = duration;
        return *this;
    }
    // Steps keep their fractions and are scaled by this value at each look-up, so changing it
    // moves the tick thresholds of all steps without a new sort.
    ChargeAttackProperties& WithMaxHoldDuration(float duration) {
        _maxHoldDuration = duration;
        return *this;
    }
    ChargeAttackProperties& WithWindupAnimation(std::string animationName) {
        _windupAnimation = std::move(animationName);
        return *this;
    }
    // Keeps the steps sorted ascending by hold fraction.
    ChargeAttackProperties& WithProjectiles(std::vector<ChargeAttackProjectileProperties> projectiles);

    ProjectileDefinition GetProjectile(int32_t chargeCount) const;
    // Returned by value, because an unknown count has no stored text to refer to.
    std::string GetAttackAnimation(int32_t chargeCount) const;
    float GetAttackDelay(int32_t chargeCount) const;
    float GetAttackDuration(int32_t chargeCount) const;
    int32_t GetAttackTicks(int32_t chargeCount, int32_t tickRate) const;
    // The hold ticks at which a charge count is reached; a count beyond the
    // last step uses the full maximum hold, one of 0 or less the first step's.
    int32_t GetHoldDurationTicks(int32_t chargeCount, int32_t tickRate) const;
    int32_t GetMaxHoldTicks(int32_t tickRate) const;
    // The 0-based charge step for a normalized hold; needs at least one step.
    int32_t GetProjectileIndex(float normalizedHoldDuration) const;
    bool IsHoldDurationLessThanTheFirst(float normalizedHoldDuration) const;
    // Logs an activate window longer than the maximum hold; changes nothing.
    void Validate() const;

private:
    // The result points into the step vector and is null for a count that names no step, so
    // callers test it before use.
    const ChargeAttackProjectileProperties* Step(int32_t chargeCount) const;

    bool _isAutoRelease = false;
    float _activateWindowDuration = 0.0f;
    float _maxHoldDuration = 0.0f;
    std::string _windupAnimation;
    // Written only by WithProjectiles, which keeps the order. Taking the front as the lowest
    // fraction and searching neighbouring pairs both depend on that order.
    std::vector<ChargeAttackProjectileProperties> _sortedProjectiles;
};

// The switches and the data are independent: filling in combo steps or charge settings does not
// turn the mechanic on, and the look-ups answer from the data without asking the switches.
class WeaponComboProperties {
public:
    bool HasComboOnPress() const { return _hasComboOnPress; }
    const std::vector<OnPressComboProjectileProperties>& OnPressComboProjectiles() const {
        return _onPressComboProjectiles;
    }
    const ChargeAttackProperties& ChargeAttack() const { return _chargeAttackProperties; }

    // Counts the configured steps even while the combo switch is off, so test HasComboOnPress as
    // well.
    int32_t MaxComboOnPress() const { return static_cast<int32_t>(_onPressComboProjectiles.size()); }
    bool HasChargeAttack() const { return _hasChargeAttack; }
    bool HasComboAndChargeAttack() const { return _hasComboOnPress && _hasChargeAttack; }
    // One stored flag has two readings. With a charge attack it means a charge loop, with or
    // without a combo; without one it means an automatic combo, and only if the combo is on. With
    // all three flags set, this is false and IsAutoChargeLoop is true, so the two are not true
    // together.
    bool IsAutoCombo() const { return _hasComboOnPress && !_hasChargeAttack && _isAutoCombo; }
    bool IsAutoChargeLoop() const { return _hasChargeAttack && _isAutoCombo; }
    // With both mechanics on, exactly one of the manual and automatic release queries is true.
    // With either mechanic off both are false, so a false here does not imply automatic release.
    bool HasComboAndManualReleaseChargeAttack() const {
        return HasComboAndChargeAttack() && !_chargeAttackProperties.IsAutoRelease();
    }
    bool HasComboAndAutoReleaseChargeAttack() const {
        return HasComboAndChargeAttack() && _chargeAttackProperties.IsAutoRelease();
    }

    WeaponComboProperties& WithComboOnPress(bool hasComboOnPress) {
        _hasComboOnPress = hasComboOnPress;
        return *this;
    }
    // The order of the list is the order of the chain: the first entry answers combo count 1.
    WeaponComboProperties& WithOnPressComboProjectiles(
        std::vector<OnPressComboProjectileProperties> projectiles) {
        _onPressComboProjectiles = std::move(projectiles);
        return *this;
    }
    WeaponComboProperties& WithChargeAttack(bool hasChargeAttack) {
        _hasChargeAttack = hasChargeAttack;
        return *this;
    }
    WeaponComboProperties& WithAutoCombo(bool isAutoCombo) {
        _isAutoCombo = isAutoCombo;
        return *this;
    }
    // Replaces the whole charge block, steps included, and leaves the charge attack switch as it
    // was.
    WeaponComboProperties& WithChargeAttackProperties(ChargeAttackProperties properties) {
        _chargeAttackProperties = std::move(properties);
        return *this;
    }

    ProjectileDefinition GetOnPressComboProjectile(int32_t comboCount) const;
    float GetOnPressComboAttackDuration(int32_t comboCount) const;
    float GetOnPressComboCancelWindowDurationDuration(int32_t comboCount) const;
    float GetOnPressComboAttackDelay(int32_t comboCount) const;
    std::string GetOnPressComboAnimation(int32_t comboCount) const;
    int32_t GetOnPressComboAttackTicks(int32_t comboCount, int32_t tickRate) const;
    int32_t GetOnPressComboAttackDelayTicks(int32_t comboCount, int32_t tickRate) const;
    int32_t GetOnPressComboCancelWindowTicks(int32_t comboCount, int32_t tickRate) const;
    // Checks the charge block even when the charge attack is off; an untouched block has both
    // durations at 0 and logs nothing.
    void Validate() const { _chargeAttackProperties.Validate(); }

private:
    const OnPressComboProjectileProperties* Step(int32_t comboCount) const;

    bool _hasComboOnPress = false;
    std::vector<OnPressComboProjectileProperties> _onPressComboProjectiles;
    bool _hasChargeAttack = false;
    bool _isAutoCombo = false;
    ChargeAttackProperties _chargeAttackProperties;
};

// Firing on press and firing on release are separate flags, so setting one does not clear the
// other. A release-only trigger has to turn the press flag off, because it starts as true.
class WeaponTriggerProperties {
public:
    bool IsFireOnPress() const { return _isFireOnPress; }
    bool IgnoreCooldownOnPress() const { return _ignoreCooldownOnPress; }
    bool IsSemiAuto() const { return _isSemiAuto; }
    bool IsAutoReleaseWhenNoEnergy() const { return _isAutoReleaseWhenNoEnergy; }
    bool IsFireOnRelease() const { return _isFireOnRelease; }
    // Separate from the maximum hold of the charge attack inside Combo(); setting one leaves the
    // other unchanged.
    float MaxHoldDuration() const { return _maxHoldDuration; }
    const WeaponComboProperties& Combo() const { return _comboProperties; }

    WeaponTriggerProperties& WithFireOnPress(bool isFireOnPress) {
        _isFireOnPress = isFireOnPress;
        return *this;
    }
    WeaponTriggerProperties& WithIgnoreCooldownOnPress(bool ignoreCooldown) {
        _ignoreCooldownOnPress = ignoreCooldown;
        return *this;
    }
    WeaponTriggerProperties& WithSemiAuto(bool isSemiAuto) {
        _isSemiAuto = isSemiAuto;
        return *this;
    }
    WeaponTriggerProperties& WithAutoReleaseWhenNoEnergy(bool isAutoReleaseWhenNoEnergy) {
        _isAutoReleaseWhenNoEnergy = isAutoReleaseWhenNoEnergy;
        return *this;
    }
    WeaponTriggerProperties& WithFireOnRelease(bool isFireOnRelease) {
        _isFireOnRelease = isFireOnRelease;
        return *this;
    }
    WeaponTriggerProperties& WithMaxHoldDuration(float duration) {
        _maxHoldDuration = duration;
        return *this;
    }
    // Replaces the whole combo block, including the charge attack nested in it.
    WeaponTriggerProperties& WithComboProperties(WeaponComboProperties properties) {
        _comboProperties = std::move(properties);
        return *this;
    }

    // The rate is a parameter because the settings hold only seconds, so one set of settings can
    // serve runners with different tick rates.
    int32_t GetMaxHoldTicks(int32_t tickRate) const;
    void Validate() const { _comboProperties.Validate(); }

private:
    bool _isFireOnPress = true;
    bool _ignoreCooldownOnPress = false;
    bool _isSemiAuto = true;
    bool _isAutoReleaseWhenNoEnergy = true;
    bool _isFireOnRelease = false;
    float _maxHoldDuration = 0.0f;
    WeaponComboProperties _comboProperties;
};

}  // namespace Quillmoor::Core::Weapons
