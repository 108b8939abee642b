#pragma once
// Where the local player aims, once per rendered frame on the input
// authority: on desktop from the pointer to the cat's weapon point, on mobile
// from the skill buttons, the shooting joystick or the move stick; with the
// aim lock on, at the nearest hostile. A zero result keeps the last aim, so
// releasing a skill button keeps aiming where the skill aimed.

#include <cstdint>
#include <functional>
#include <optional>

#include "agents/player/PlayerInputAction.h"
#include "core/hub/events/EventFieldTypes.h"
#include "platform/engine/Vector2.h"

namespace Quillmoor::Agents {

enum class EUpdateMobileAimLockSource : int32_t {
    ShootButton = 0,
    Skill1 = 1,
    Skill2 = 2,
    Skill3 = 3,
    Skill4 = 4,
    UNKNOWN = 5,
};
// Skill types 0 to 3 give Skill1 to Skill4; any other type is an error and
// gives UNKNOWN.
EUpdateMobileAimLockSource GetSource(ESkillType skillType);

class LocalAimDirectionInput {
public:
    // What the aim asks of the weapons, skills and auto-aim; an unset query
    // reads as "none" or false.
    struct Queries {
        // Aim lock: the unnormalised direction to the nearest hostile in range.
        std::function<std::optional<loom::Vector2>()> nearestEnemy;
        // Mobile shooting: the direction to the nearest hostile in the
        // joystick's quadrant, or the joystick direction itself.
        std::function<loom::Vector2(loom::Vector2 joystick)> quadrantAutoAim;
        // Desktop: the screen position of the cat's weapon point, in pixels.
        std::function<std::optional<loom::Vector2>()> weaponDisplayScreenPosition;
        std::function<bool(ESkillType)> hasSkill;
        std::function<bool()> isAnySkillActive;
        std::function<bool()> isActiveWeaponEnabled;
        std::function<bool()> isCollectionGunEnabled;
        std::function<bool()> isInComboStartupDuration;
    };

    LocalAimDirectionInput(bool isMobile, Queries queries);

    loom::Vector2 Local_GetUnnormalizedAimDirection(const PlayerInputState& controls);
    void Local_ToggleAimLock(bool isActive) { _isAimLockActivated = isActive; }
    bool IsAimLockActivated() const { return _isAimLockActivated; }
    loom::Vector2 Local_GetTelegraphPosition(const PlayerInputState& controls) const {
        return controls.TelegraphPosition;
    }

    // A skill button counts only while the player has that skill; shooting
    // and collecting only while that gun is the one out.
    bool Local_IsPressingMainSkillButton(const PlayerInputState& c) const {
        return Has(ESkillType::MainSkill) && c.IsSkill1Pressed;
    }
    bool Local_IsPressingAugmentSkillButton(const PlayerInputState& c) const {
        return Has(ESkillType::AugmentSkill) && c.IsSkill2Pressed;
    }
    bool Local_IsPressingCharacterSkillButton(const PlayerInputState& c) const {
        return Has(ESkillType::PrimaryCharacterSkill) && c.IsSkill3Pressed;
    }
    bool IsShooting(const PlayerInputState& c) const {
        return Ask(_queries.isActiveWeaponEnabled) && c.IsShootPressed;
    }
    bool IsCollecting(const PlayerInputState& c) const {
        return Ask(_queries.isCollectionGunEnabled) && c.IsCollectPressed;
    }
    bool IsInComboStartupDuration() const { return Ask(_queries.isInComboStartupDuration); }

    // The HUD's buttons and the weapon code switch the mobile aim lock; a
    // skill source turns it on only while the player has that skill.
    void UpdateMobileAimLock(EUpdateMobileAimLockSource source, bool isActive);
    void UpdateMobileAimLock(ESkillType skillType, bool isActive) {
        UpdateMobileAimLock(GetSource(skillType), isActive);
    }

private:
    loom::Vector2 DefaultDirection(const PlayerInputState& controls);
    loom::Vector2 MobileDirection(const PlayerInputState& controls);
    bool Has(ESkillType type) const { return _queries.hasSkill && _queries.hasSkill(type); }
    static bool Ask(const std::function<bool()>& query) { return query && query(); }

    bool _isMobile;
    Queries _queries;
    bool _isAimLockActivated;
    bool _local_isDuringSkillAim = false;
    loom::Vector2 _lastAimDirection;
};

}  // namespace Quillmoor::Agents
