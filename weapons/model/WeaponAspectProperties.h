/*
 * Holds the tuning values that the weapon's components read while it runs. A definition starts
 * from the defaults below, is filled by chained builder calls that store each value as given, and
 * can then be checked with the Validate methods of the fire and energy records. Durations and
 * rates are kept in seconds and become ticks or per-tick amounts only when used, so a definition
 * does not depend on the tick rate. The cooldown and dispersion components keep references to
 * their records, so a record must outlive the component reading it.
 */
#pragma once
// The records of a weapon definition, one per aspect: fire, dispersion,
// energy, cooldown, animation, telegraph and skill. Each is built through its
// With... builders once and then only read.

#include <cstdint>
#include <string>

#include "platform/engine/Vector2.h"

namespace loom::render {
// Declared without its enumerators to keep the render header out of this one. Such a declaration
// fixes the underlying type to int, so the full definition must use int as well.
enum class SpriteDrawMode;
}  // namespace loom::render

namespace Quillmoor::Core::Weapons::Models {
// COUNT stays one above the highest type: a new type takes the value 10 and COUNT moves to 11.
enum class EWeaponType : int32_t {
    NONE = 0,
    Hammer = 1,
    Katana = 2,
    Shield = 3,
    Shotgun = 4,
    Pistol = 5,
    Machinegun = 6,
    Spellbook = 7,
    Staff = 8,
    Boomerang = 9,
    COUNT = 10,
};
}  // namespace Quillmoor::Core::Weapons::Models

namespace Quillmoor {
enum class EWeaponAnimationType : int32_t { GunPoint = 0, HandHold = 1, ShoulderCarry = 2 };
}  // namespace Quillmoor

namespace Quillmoor::Core::Weapons {

using Models::EWeaponType;

// Sets which way a shot moves the angle; the revert moves it the opposite way. With
// IncreasePerShot the angle drifts back to the minimum, with DecreasePerShot to the maximum.
enum class EWeaponDispersionMode : int32_t { IncreasePerShot = 0, DecreasePerShot = 1 };

class WeaponFireProperties {
public:
    // Projectiles per volley before the agent's offset.
    int32_t BaseCount() const { return _count; }
    // Distance between neighbouring projectiles across the aim (world units).
    float Displace() const { return _displace; }
    // Angle between neighbouring projectiles (degrees).
    int32_t Spread() const { return _spread; }
    // Seconds from the begin of a fire on press, or on release, to its volley.
    float FireDelayOnPress() const { return _fireDelayOnPress; }
    float FireDelayOnRelease() const { return _fireDelayOnRelease; }
    // Lock-out after a release in seconds: 0 none, negative until the weapon changes.
    float FireDurationOnRelease() const { return _fireDurationOnRelease; }
    loom::Vector2 CenterOffset() const { return _centerOffset; }
    bool IsIgnoreFreezeDirectionOnFire() const { return _isIgnoreFreezeDirectionOnFire; }
    bool IsFixAimDirection() const { return _isFixAimDirection; }

    // Each builder returns a reference to the record it was called on. When a chain starts from a
    // temporary, copy the result within the same statement, since a reference kept beyond it would
    // dangle.
    WeaponFireProperties& WithCount(int32_t count) { return Set(_count, count); }
    WeaponFireProperties& WithDisplace(float displace) { return Set(_displace, displace); }
    // The total arc grows with the count: 3 projectiles at a spread of 10 put the outer two 20
    // degrees apart.
    WeaponFireProperties& WithSpread(int32_t spread) { return Set(_spread, spread); }
    WeaponFireProperties& WithFireDelayOnPress(float delay) { return Set(_fireDelayOnPress, delay); }
    WeaponFireProperties& WithFireDelayOnRelease(float delay) { return Set(_fireDelayOnRelease, delay); }
    // A limited duration has to cover the delay on release, or Validate logs it. With the default
    // of 0, a positive delay on release is already enough to trigger that message.
    WeaponFireProperties& WithFireDurationOnRelease(float duration) {
        return Set(_fireDurationOnRelease, duration);
    }
    WeaponFireProperties& WithCenterOffset(loom::Vector2 offset) { return Set(_centerOffset, offset); }
    WeaponFireProperties& WithIgnoreFreezeDirectionOnFire(bool isIgnore) {
        return Set(_isIgnoreFreezeDirectionOnFire, isIgnore);
    }
    WeaponFireProperties& WithFixAimDirection(bool isFixed) { return Set(_isFixAimDirection, isFixed); }

    // Logs a delay on release that outlasts a limited fire duration; changes nothing.
    void Validate() const;

private:
    // T is deduced from both arguments, so a builder whose parameter type differs from its field's
    // type fails to compile instead of converting silently.
    template <class T>
    WeaponFireProperties& Set(T& field, T value) {
        field = value;
        return *this;
    }

    int32_t _count = 1;
    float _displace = 0.0f;
    int32_t _spread = 0;
    float _fireDelayOnPress = 0.0f;
    float _fireDelayOnRelease = 0.0f;
    // Negative and zero mean opposite things here, so test the sign before comparing this with
    // another time.
    float _fireDurationOnRelease = 0.0f;
    loom::Vector2 _centerOffset;
    bool _isIgnoreFreezeDirectionOnFire = false;
    bool _isFixAimDirection = false;
};

// Angles in degrees; the revert rate in degrees per second.
class WeaponDispersionProperties {
public:
    // The two limits bound each angle that WeaponDispersion writes, and the minimum is also its
    // starting angle, even with DecreasePerShot.
    float MinDispersion() const { return _minDispersion; }
    float MaxDispersion() const { return _maxDispersion; }
    EWeaponDispersionMode Mode() const { return _mode; }
    float DispersionChangePerShot() const { return _dispersionChangePerShot; }
    float DispersionRevertRate() const { return _dispersionRevertRate; }

    WeaponDispersionProperties& WithMinDispersion(float value) { return Set(_minDispersion, value); }
    // Has to be at least the minimum for the clamp to have a valid range. Both default to 0, so
    // raising only the minimum is not enough.
    WeaponDispersionProperties& WithMaxDispersion(float value) { return Set(_maxDispersion, value); }
    WeaponDispersionProperties& WithDispersionMode(EWeaponDispersionMode mode) { return Set(_mode, mode); }
    // Give a positive amount in both modes, because the mode supplies the sign. A negative amount
    // would turn the direction around.
    WeaponDispersionProperties& WithDispersionChangePerShot(float value) {
        return Set(_dispersionChangePerShot, value);
    }
    // Applied as rate times tick length: 30 degrees per second at a delta of 0.02 moves the angle
    // 0.6 degrees per tick.
    WeaponDispersionProperties& WithDispersionRevertRate(float value) {
        return Set(_dispersionRevertRate, value);
    }

private:
    template <class T>
    WeaponDispersionProperties& Set(T& field, T value) {
        field = value;
        return *this;
    }

    float _minDispersion = 0.0f;
    float _maxDispersion = 0.0f;
    EWeaponDispersionMode _mode = EWeaponDispersionMode::IncreasePerShot;
    float _dispersionChangePerShot = 0.0f;
    float _dispersionRevertRate = 0.0f;
};

// A shot costs a whole amount, while holding costs a rate per second. The two hold rates have no
// plain getters and can be read only as whole costs per tick, so rounding stays in one place.
class WeaponEnergyProperties {
public:
    int32_t ConsumptionPerShot() const { return _consumptionPerShot; }
    // Seconds; read by the energy pack's owner.
    float RegenerationDelayDuration() const { return _regenerationDelayDuration; }

    WeaponEnergyProperties& WithConsumptionPerShot(int32_t consumptionPerShot) {
        return Set(_consumptionPerShot, consumptionPerShot);
    }
    // Setting this rate leaves the fully charged one at 0, which Validate logs; set both if
    // holding is to keep costing energy at full charge.
    WeaponEnergyProperties& WithOnHoldConsumptionPerSecond(float consumptionPerSecond) {
        return Set(_onHoldConsumptionPerSecond, consumptionPerSecond);
    }
    WeaponEnergyProperties& WithOnHoldFullyChargedConsumptionPerSecond(float consumptionPerSecond) {
        return Set(_onHoldFullyChargedConsumptionPerSecond, consumptionPerSecond);
    }
    WeaponEnergyProperties& WithRegenerationDelayDuration(float delayDuration) {
        return Set(_regenerationDelayDuration, delayDuration);
    }

    // The hold costs of one tick, rounded up.
    int32_t GetConsumptionPerTick(float deltaTime) const;
    int32_t GetFullyChargedConsumptionPerTick(float deltaTime) const;
    // Logs a hold cost that stops once fully charged; changes nothing.
    void Validate() const;

private:
    template <class T>
    WeaponEnergyProperties& Set(T& field, T value) {
        field = value;
        return *this;
    }

    int32_t _consumptionPerShot = 0;
    float _onHoldConsumptionPerSecond = 0.0f;
    float _onHoldFullyChargedConsumptionPerSecond = 0.0f;
    float _regenerationDelayDuration = 0.0f;
};

class WeaponCooldownProperties {
public:
    // Seconds between volleys before the runtime multiplier.
    float BaseDuration() const { return _duration; }
    WeaponCooldownProperties& WithDuration(float duration) {
        _duration = duration;
        return *this;
    }

private:
    // The multiplier is applied before rounding up to ticks, so a base of 0 stays at no cooldown
    // whatever finite multiplier the agent has.
    float _duration = 0.0f;
};

class WeaponAnimationProperties {
public:
    EWeaponAnimationType WeaponAnimationType() const { return _weaponAnimationType; }
    bool FreezeDirectionDuringAnimation() const { return _freezeDirectionDuringAnimation; }
    // Both event names are returned as references into this record; copy them if they must outlive
    // it.
    const std::string& DefaultOnPressAnimatorEvent() const { return _onPressedAnimatorEvent; }
    const std::string& DefaultOnReleaseAnimatorEvent() const { return _onReleaseAnimatorEvent; }

    WeaponAnimationProperties& WithWeaponAnimationType(EWeaponAnimationType weaponAnimationType) {
        _weaponAnimationType = weaponAnimationType;
        return *this;
    }
    WeaponAnimationProperties& WithFreezeDirectionDuringAnimation(bool freezeDirectionDuringAnimation) {
        _freezeDirectionDuringAnimation = freezeDirectionDuringAnimation;
        return *this;
    }
    WeaponAnimationProperties& WithOnPressAnimatorEvent(std::string onPressAnimatorEvent) {
        _onPressedAnimatorEvent = std::move(onPressAnimatorEvent);
        return *this;
    }
    WeaponAnimationProperties& WithOnReleaseAnimatorEvent(std::string onReleaseAnimatorEvent) {
        _onReleaseAnimatorEvent = std::move(onReleaseAnimatorEvent);
        return *this;
    }

private:
    EWeaponAnimationType _weaponAnimationType = EWeaponAnimationType::GunPoint;
    bool _freezeDirectionDuringAnimation = false;
    std::string _onPressedAnimatorEvent;
    std::string _onReleaseAnimatorEvent;
};

// What an aim telegraph shows; weapons and gear skills both describe one.
class ISkillTelegraphProperties {
public:
    // Virtual so that an implementation can be deleted through a pointer to this interface.
    virtual ~ISkillTelegraphProperties() = default;
    virtual bool HasTelegraph() const = 0;
    // Sprites are named in data; the drawing backend resolves the name.
    virtual const std::string& TelegraphImage() const = 0;
    virtual loom::render::SpriteDrawMode TelegraphDrawMode() const = 0;
    virtual bool TelegraphLookAtAimDirection() const = 0;
    virtual bool TelegraphDynamicRange() const = 0;
    virtual float TelegraphDistance() const = 0;
    virtual float TelegraphHeight() const = 0;
    virtual loom::Vector2 TelegraphScale() const = 0;
};

class WeaponTelegraphProperties final : public ISkillTelegraphProperties {
public:
    bool HasTelegraph() const override { return _hasTelegraph; }
    const std::string& TelegraphImage() const override { return _telegraphImage; }
    loom::render::SpriteDrawMode TelegraphDrawMode() const override { return _telegraphDrawMode; }
    bool TelegraphLookAtAimDirection() const override { return _telegraphLookAtAimDirection; }
    bool TelegraphDynamicRange() const override { return _telegraphDynamicRange; }
    float TelegraphDistance() const override { return _telegraphDistance; }
    float TelegraphHeight() const override { return _telegraphHeight; }
    loom::Vector2 TelegraphScale() const override { return _telegraphScale; }

    WeaponTelegraphProperties& WithTelegraph(bool hasTelegraph) { return Set(_hasTelegraph, hasTelegraph); }
    // Moves the string into place instead of using Set, whose assignment would copy it.
    WeaponTelegraphProperties& WithTelegraphImage(std::string telegraphImage) {
        _telegraphImage = std::move(telegraphImage);
        return *this;
    }
    WeaponTelegraphProperties& WithTelegraphDrawMode(loom::render::SpriteDrawMode telegraphDrawMode) {
        return Set(_telegraphDrawMode, telegraphDrawMode);
    }
    WeaponTelegraphProperties& WithTelegraphLookAtAimDirection(bool value) {
        return Set(_telegraphLookAtAimDirection, value);
    }
    WeaponTelegraphProperties& WithTelegraphDynamicRange(bool value) {
        return Set(_telegraphDynamicRange, value);
    }
    WeaponTelegraphProperties& WithTelegraphDistance(float value) { return Set(_telegraphDistance, value); }
    WeaponTelegraphProperties& WithTelegraphHeight(float value) { return Set(_telegraphHeight, value); }
    WeaponTelegraphProperties& WithTelegraphScale(loom::Vector2 value) { return Set(_telegraphScale, value); }

private:
    template <class T>
    WeaponTelegraphProperties& Set(T& field, T value) {
        field = value;
        return *this;
    }

    bool _hasTelegraph = false;
    std::string _telegraphImage;
    // Cast from a number because the enumerators are not visible here. If the render enum is
    // renumbered, this value must follow by hand, as the compiler cannot notice.
    loom::render::SpriteDrawMode _telegraphDrawMode = static_cast<loom::render::SpriteDrawMode>(2);  // tiled
    bool _telegraphLookAtAimDirection = false;
    bool _telegraphDynamicRange = false;
    float _telegraphDistance = 0.0f;
    float _telegraphHeight = 0.0f;
    // A factor, so its neutral value is 1 on both axes, unlike the distance and height, which
    // start at 0.
    loom::Vector2 _telegraphScale{1.0f, 1.0f};
};

// ID 0 is reserved for having no skill, so a real skill must never be given that number, and
// setting 0 removes a skill set earlier.
class WeaponSkillProperties {
public:
    uint16_t SkillID() const { return _skillID; }
    bool HasSkill() const { return _skillID != 0; }
    WeaponSkillProperties& WithSkillID(uint16_t skillID) {
        _skillID = skillID;
        return *this;
    }

private:
    uint16_t _skillID = 0;
};

}  // namespace Quillmoor::Core::Weapons
