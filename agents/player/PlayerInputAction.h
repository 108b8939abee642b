#pragma once
// The device's controls as the player character reads them each frame: one
// pressed flag per action plus the directions and positions. Desktop keys and
// the mobile on-screen buttons both set these same fields.

#include "platform/engine/Vector2.h"

namespace Quillmoor::Agents {

struct PlayerInputAction {
    loom::Vector2 MoveDirection;
    loom::Vector2 MouseAimPosition;
    loom::Vector2 JoystickAimDirection;
    loom::Vector2 MainSkillAimDirection;
    loom::Vector2 AugmentSkillAimDirection;
    loom::Vector2 CharacterSkillAimDirection;
    loom::Vector2 TelegraphPosition;

    bool IsShootPressed = false;
    bool IsSwitchGunPressed = false;
    bool IsDashPressed = false;
    bool IsUseItemPressed = false;
    bool IsRevivePressed = false;
    bool IsInteractPressed = false;
    bool IsSkill1Pressed = false;
    bool IsSkill2Pressed = false;
    bool IsSkill3Pressed = false;
    bool IsSkill4Pressed = false;
    bool IsCollectPressed = false;
    bool IsMapTogglePressed = false;
    bool IsAutoAim = false;
    bool IsPausePressed = false;
    bool IsViewPingPressed = false;
};

}  // namespace Quillmoor::Agents
