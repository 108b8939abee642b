/*
 * Works out where the local player aims. A locked enemy comes first, then the mouse on desktop or
 * the sticks and skill buttons on phones. The branches return zero to mean no new direction, and
 * Local_GetUnnormalizedAimDirection then repeats the last one, so callers must not take zero as an
 * aim.
 */
#include "agents/player/LocalAimDirectionInput.h"

#include "core/services/Logger.h"
#include "core/settings/Const.h"
#include "platform/engine/Format.h"

namespace Quillmoor::Agents {

namespace {
// Compared with a squared length, so it stands for a length of about 0.00001.
constexpr float kZeroSqr = 9.9999994e-11f;
}

// Sources are skill types shifted up by one: type 2 gives source 3. UpdateMobileAimLock shifts
// back, so both must change together.
EUpdateMobileAimLockSource GetSource(ESkillType skillType) {
    const int32_t type = static_cast<int32_t>(skillType);
    if (type >= 0 && type <= 3) return static_cast<EUpdateMobileAimLockSource>(type + 1);
    Logger::LogError(loom::Format("UpdateMobileAimLockEvent.GetSource: Did not handle {0}!", type));
    return EUpdateMobileAimLockSource::UNKNOWN;
}

LocalAimDirectionInput::LocalAimDirectionInput(bool isMobile, Queries queries)
    : _isMobile(isMobile),
      _queries(std::move(queries)),
      _isAimLockActivated(isMobile),
      _lastAimDirection(Settings::Const::DefaultLookDirection.x, Settings::Const::DefaultLookDirection.y) {}

loom::Vector2 LocalAimDirectionInput::Local_GetUnnormalizedAimDirection(const PlayerInputState& controls) {
    std::optional<loom::Vector2> locked;
    if (_isAimLockActivated && _queries.nearestEnemy) locked = _queries.nearestEnemy();
    loom::Vector2 aim = locked ? *locked : DefaultDirection(controls);
    // Keeps the aim steady when nothing gives a direction.
    if (aim.sqrMagnitude() < kZeroSqr) aim = _lastAimDirection;
    _lastAimDirection = aim;
    return aim;
}

loom::Vector2 LocalAimDirectionInput::DefaultDirection(const PlayerInputState& controls) {
    if (_isMobile) return MobileDirection(controls);
    const std::optional<loom::Vector2> weapon =
        _queries.weaponDisplayScreenPosition ? _queries.weaponDisplayScreenPosition() : std::nullopt;
    // Points from weapon to mouse in screen space: mouse (300, 200) and weapon (100, 50) give
    // (200, 150).
    return weapon ? controls.MouseAimPosition - *weapon : loom::Vector2{};
}

loom::Vector2 LocalAimDirectionInput::MobileDirection(const PlayerInputState& c) {
    const bool skillActive = Ask(_queries.isAnySkillActive);
    const bool mainPressed = Local_IsPressingMainSkillButton(c);
    const bool augmentPressed = Local_IsPressingAugmentSkillButton(c);
    const bool characterPressed = Local_IsPressingCharacterSkillButton(c);
    // Stays set after release until a skill becomes active, so the aim holds in between.
    if (mainPressed || augmentPressed || characterPressed) _local_isDuringSkillAim = true;
    if (skillActive) {
        _local_isDuringSkillAim = false;
        return {};
    }
    if (_local_isDuringSkillAim) {
        // Buttons released, skill not yet active: zero keeps the direction last aimed.
        if (!mainPressed && !augmentPressed && !characterPressed)
            return _isAimLockActivated ? c.MoveDirection : loom::Vector2{};
        if (_isAimLockActivated) return c.MoveDirection;
        if (mainPressed) return c.MainSkillAimDirection;
        if (augmentPressed) return c.AugmentSkillAimDirection;
        return c.CharacterSkillAimDirection;
    }
    if (IsShooting(c) && !_isAimLockActivated)
        return _queries.quadrantAutoAim ? _queries.quadrantAutoAim(c.JoystickAimDirection)
                                        : c.JoystickAimDirection;
    if (IsInComboStartupDuration()) return {};
    return c.MoveDirection;
}

void LocalAimDirectionInput::UpdateMobileAimLock(EUpdateMobileAimLockSource source, bool isActive) {
    if (source == EUpdateMobileAimLockSource::UNKNOWN || !_queries.hasSkill) return;
    // Switching the lock on from a skill button needs that skill to be owned; switching it off
    // does not.
    if (source != EUpdateMobileAimLockSource::ShootButton && isActive) {
        const auto type = static_cast<ESkillType>(static_cast<int32_t>(source) - 1);
        if (!Has(type)) return;
    }
    if (_isAimLockActivated != isActive)
        Logger::Log(loom::Format(
            "PlayerAgentInput.MobileAimLockOnClickEvent: Aim Lock Changed! IsActive: {0}, source: {1}",
            isActive, static_cast<int32_t>(source)));
    _isAimLockActivated = isActive;
}

}  // namespace Quillmoor::Agents
