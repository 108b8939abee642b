/*
 * Resolves charge counts, combo counts and hold fractions to configured steps, and converts the
 * steps' seconds to ticks with CeilToTicks. The two Step helpers hold the range check for most
 * look-ups, and their callers turn a null step into a neutral answer. GetHoldDurationTicks and
 * GetProjectileIndex do their own checks, because out-of-range input there maps to a real hold or
 * step.
 */
#include "weapons/model/WeaponTriggerProperties.h"

#include <algorithm>

#include "platform/engine/Format.h"
#include "platform/engine/Log.h"
#include "weapons/model/TickMath.h"

namespace Quillmoor::Core::Weapons {

// Compares instead of subtracting: 0.5 against 0.75 gives -1, while their difference cut to an
// integer would be 0.
int32_t ChargeAttackProjectileProperties::CompareTo(const ChargeAttackProjectileProperties* other) const {
    if (!other) return 1;
    if (_normalizedHoldDuration < other->_normalizedHoldDuration) return -1;
    if (_normalizedHoldDuration > other->_normalizedHoldDuration) return 1;
    return 0;
}

ChargeAttackProperties& ChargeAttackProperties::WithProjectiles(
    std::vector<ChargeAttackProjectileProperties> projectiles) {
    _sortedProjectiles = std::move(projectiles);
    std::stable_sort(_sortedProjectiles.begin(), _sortedProjectiles.end(),
                     [](const auto& a, const auto& b) { return a.CompareTo(&b) < 0; });
    return *this;
}

// With three steps, counts 1 to 3 map to indexes 0 to 2, and 0 or 4 give null. The pointer goes
// into the vector, so a later WithProjectiles invalidates it.
const ChargeAttackProjectileProperties* ChargeAttackProperties::Step(int32_t chargeCount) const {
    if (chargeCount < 1 || chargeCount > MaxChargeCount()) return nullptr;
    return &_sortedProjectiles[static_cast<size_t>(chargeCount - 1)];
}

ProjectileDefinition ChargeAttackProperties::GetProjectile(int32_t chargeCount) const {
    const auto* step = Step(chargeCount);
    return step ? step->ProjectileProperties() : nullptr;
}

std::string ChargeAttackProperties::GetAttackAnimation(int32_t chargeCount) const {
    const auto* step = Step(chargeCount);
    return step ? step->AttackAnimation() : std::string();
}

float ChargeAttackProperties::GetAttackDelay(int32_t chargeCount) const {
    const auto* step = Step(chargeCount);
    return step ? step->AttackDelay() : 0.0f;
}

float ChargeAttackProperties::GetAttackDuration(int32_t chargeCount) const {
    const auto* step = Step(chargeCount);
    return step ? step->AttackDuration() : 0.0f;
}

int32_t ChargeAttackProperties::GetAttackTicks(int32_t chargeCount, int32_t tickRate) const {
    const auto* step = Step(chargeCount);
    return step ? CeilToTicks(step->AttackDuration(), tickRate) : 0;
}

// With steps at 0.25, 0.5 and 1.0 and a maximum hold of 2 seconds, count 2 converts 1 second,
// count 0 converts 0.5 and count 4 converts the full 2. Without steps, count 0 gives 0 but count 1
// still gives the full hold.
int32_t ChargeAttackProperties::GetHoldDurationTicks(int32_t chargeCount, int32_t tickRate) const {
    float fraction = 1.0f;
    if (chargeCount <= 0) {
        // Guards front(), which is undefined on an empty vector.
        if (_sortedProjectiles.empty()) return 0;
        fraction = _sortedProjectiles.front().NormalizedHoldDuration();
    } else if (chargeCount <= MaxChargeCount()) {
        fraction = _sortedProjectiles[static_cast<size_t>(chargeCount - 1)].NormalizedHoldDuration();
    }
    return CeilToTicks(fraction * _maxHoldDuration, tickRate);
}

int32_t ChargeAttackProperties::GetMaxHoldTicks(int32_t tickRate) const {
    return CeilToTicks(_maxHoldDuration, tickRate);
}

// With steps at 0.25, 0.5 and 1.0, a hold of 0.6 gives 1, exactly 0.5 also gives 1, and 1.0 gives
// 2. A hold of 0.1 gives 0, the same as a hold that reached the first step;
// IsHoldDurationLessThanTheFirst tells them apart.
int32_t ChargeAttackProperties::GetProjectileIndex(float normalizedHoldDuration) const {
    if (IsHoldDurationLessThanTheFirst(normalizedHoldDuration)) return 0;
    const int32_t count = MaxChargeCount();
    // Stops one short of the end because the body reads the following step; the last step is
    // answered after the loop.
    for (int32_t i = 0; i + 1 < count; ++i) {
        if (_sortedProjectiles[static_cast<size_t>(i)].NormalizedHoldDuration() <= normalizedHoldDuration &&
            normalizedHoldDuration <
                _sortedProjectiles[static_cast<size_t>(i + 1)].NormalizedHoldDuration()) {
            return i;
        }
    }
    return count - 1;
}

// The comparison is strict, so a hold equal to the first fraction counts as having reached it.
bool ChargeAttackProperties::IsHoldDurationLessThanTheFirst(float normalizedHoldDuration) const {
    if (_sortedProjectiles.empty()) return false;
    return normalizedHoldDuration < _sortedProjectiles.front().NormalizedHoldDuration();
}

void ChargeAttackProperties::Validate() const {
    // Equal durations pass without a log entry.
    if (_activateWindowDuration > _maxHoldDuration) {
        loom::Log::Error(loom::Format(
            "Weapon Charge Attack Max Hold Duration ({0}) less than Activate Window Duration ({1})!",
            _maxHoldDuration, _activateWindowDuration));
    }
}

// Combo steps are not sorted: count 1 is the first entry of the list as configured.
const OnPressComboProjectileProperties* WeaponComboProperties::Step(int32_t comboCount) const {
    if (comboCount < 1 || comboCount > MaxComboOnPress()) return nullptr;
    return &_onPressComboProjectiles[static_cast<size_t>(comboCount - 1)];
}

ProjectileDefinition WeaponComboProperties::GetOnPressComboProjectile(int32_t comboCount) const {
    const auto* step = Step(comboCount);
    return step ? step->ProjectileProperties() : nullptr;
}

float WeaponComboProperties::GetOnPressComboAttackDuration(int32_t comboCount) const {
    const auto* step = Step(comboCount);
    return step ? step->AttackDuration() : 0.0f;
}

float WeaponComboProperties::GetOnPressComboCancelWindowDurationDuration(int32_t comboCount) const {
    const auto* step = Step(comboCount);
    return step ? step->CancelWindowDuration() : 0.0f;
}

float WeaponComboProperties::GetOnPressComboAttackDelay(int32_t comboCount) const {
    const auto* step = Step(comboCount);
    return step ? step->AttackDelay() : 0.0f;
}

std::string WeaponComboProperties::GetOnPressComboAnimation(int32_t comboCount) const {
    const auto* step = Step(comboCount);
    return step ? step->AnimationOnPress() : std::string();
}

// An unknown step reaches CeilToTicks as 0 seconds.
int32_t WeaponComboProperties::GetOnPressComboAttackTicks(int32_t comboCount, int32_t tickRate) const {
    return CeilToTicks(GetOnPressComboAttackDuration(comboCount), tickRate);
}

int32_t WeaponComboProperties::GetOnPressComboAttackDelayTicks(int32_t comboCount, int32_t tickRate) const {
    return CeilToTicks(GetOnPressComboAttackDelay(comboCount), tickRate);
}

int32_t WeaponComboProperties::GetOnPressComboCancelWindowTicks(int32_t comboCount, int32_t tickRate) const {
    return CeilToTicks(GetOnPressComboCancelWindowDurationDuration(comboCount), tickRate);
}

// Uses the trigger's own maximum hold, which is separate from the charge attack's.
int32_t WeaponTriggerProperties::GetMaxHoldTicks(int32_t tickRate) const {
    return CeilToTicks(_maxHoldDuration, tickRate);
}

}  // namespace Quillmoor::Core::Weapons
