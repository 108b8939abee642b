#pragma once
// Hub events of the tutorial prompts on the in-game screen.

#include "core/hub/EventType.h"

namespace Quillmoor {

struct TutorialShowDashButtonEvent {
    QM_EVENT(TutorialShowDashButtonEvent);
};
struct TutorialShowShootButtonEvent {
    QM_EVENT(TutorialShowShootButtonEvent);
    bool IsShow = false;
};
struct TutorialShowMapEvent {
    QM_EVENT(TutorialShowMapEvent);
};
struct TutorialShowHpEvent {
    QM_EVENT(TutorialShowHpEvent);
};
struct TutorialShowUseitemButtonEvent {
    QM_EVENT(TutorialShowUseitemButtonEvent);
};
struct TutorialShowSkillButton1Event {
    QM_EVENT(TutorialShowSkillButton1Event);
};
struct TutorialShowEnergyBarEvent {
    QM_EVENT(TutorialShowEnergyBarEvent);
};
struct TutorialShowSkill1 {
    QM_EVENT(TutorialShowSkill1);
    bool IsShow = false;
};
struct TutorialShowSkill2 {
    QM_EVENT(TutorialShowSkill2);
    bool IsShow = false;
};
struct TutorialShowSkill3 {
    QM_EVENT(TutorialShowSkill3);
    bool IsShow = false;
};
struct TutorialExtractHiddenTriggerEvent {
    QM_EVENT(TutorialExtractHiddenTriggerEvent);
};
struct ShakeShootJoystickEvent {
    QM_EVENT(ShakeShootJoystickEvent);
};

}  // namespace Quillmoor
