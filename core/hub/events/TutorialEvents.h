#pragma once
// Hub events of the tutorial prompts on the in-game screen.

#include <string>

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

// Tutorial steps reported to analytics; most are published without an object.
struct TutorialMoveEvent {
    QM_EVENT(TutorialMoveEvent);
};
struct TutorialClickedJoystickButNotMovingEvent {
    QM_EVENT(TutorialClickedJoystickButNotMovingEvent);
};
struct TutorialDashEvent {
    QM_EVENT(TutorialDashEvent);
};
struct TutorialFirstShootEvent {
    QM_EVENT(TutorialFirstShootEvent);
};
struct TutorialShootDummyEvent {
    QM_EVENT(TutorialShootDummyEvent);
};
struct TutorialUseSkillEvent {
    QM_EVENT(TutorialUseSkillEvent);
};
struct TutorialOpenMinimapEvent {
    QM_EVENT(TutorialOpenMinimapEvent);
};
struct TutorialGoToDestinationEvent {
    QM_EVENT(TutorialGoToDestinationEvent);
};
struct TutorialSpawnDummyEvent {
    QM_EVENT(TutorialSpawnDummyEvent);
};
struct TutorialCollectVelkStonesEvent {
    QM_EVENT(TutorialCollectVelkStonesEvent);
};
struct TutorialReachPortalEvent {
    QM_EVENT(TutorialReachPortalEvent);
};
struct TutorialSelectedOutfitEvent {
    QM_EVENT(TutorialSelectedOutfitEvent);
};
struct TutorialExtractCropEvent {
    QM_EVENT(TutorialExtractCropEvent);
};
struct TutorialConsumeCropEvent {
    QM_EVENT(TutorialConsumeCropEvent);
};
struct TutorialPlayerDeadEvent {
    QM_EVENT(TutorialPlayerDeadEvent);
};
struct TutorialDragWeaponEvent {
    QM_EVENT(TutorialDragWeaponEvent);
};
struct TutorialMissionButtonEvent {
    QM_EVENT(TutorialMissionButtonEvent);
};
// The first gacha draw is confirmed and the station closed: the hub
// onboarding's mission-selection step may start.
struct StartMissionSelectionTutorial {
    QM_EVENT(StartMissionSelectionTutorial);
};
struct TutorialOpenBackpackEvent {
    QM_EVENT(TutorialOpenBackpackEvent);
};
struct TutorialDragItemEvent {
    QM_EVENT(TutorialDragItemEvent);
};
struct TutorialMissionStartButtonEvent {
    QM_EVENT(TutorialMissionStartButtonEvent);
};
// EventKey: "tutorial_enter_" and the zone name.
struct TutorialEnterZoneTriggerAnalyticsEvent {
    QM_EVENT(TutorialEnterZoneTriggerAnalyticsEvent);
    TutorialEnterZoneTriggerAnalyticsEvent() = default;
    explicit TutorialEnterZoneTriggerAnalyticsEvent(const std::string& zoneName);
    std::string EventKey;
};
// The wait for the essential content after the tutorial.
struct StillDownloadingEssentialBundleAfterTutorialEvent {
    QM_EVENT(StillDownloadingEssentialBundleAfterTutorialEvent);
};
struct FinishWaitDownloadingEssentialBundleAfterTutorialEvent {
    QM_EVENT(FinishWaitDownloadingEssentialBundleAfterTutorialEvent);
};

// The first map's hint overlay: a small bug grabbing (true) or releasing
// (false) the player, the swarm lesson's skill hint and the slow-down note on
// the first shot. The outfit panel event has no subscriber.
struct ShowTutorialDashSmallBugHint {
    QM_EVENT(ShowTutorialDashSmallBugHint);
    bool IsShow = false;
};
struct ShowSkillHintEvent {
    QM_EVENT(ShowSkillHintEvent);
};
struct ShowShootMovementDecreaseEvent {
    QM_EVENT(ShowShootMovementDecreaseEvent);
};
struct ShowSelectOutfitPanel {
    QM_EVENT(ShowSelectOutfitPanel);
    bool IsShow = false;
};
// The tutorials' warrior figure: the player's feet stepped onto it or off it.
struct OnWarriorCollidedEvent {
    QM_EVENT(OnWarriorCollidedEvent);
};
struct OnWarriorCollideExitEvent {
    QM_EVENT(OnWarriorCollideExitEvent);
};
struct OutfitMirelCollidedEvent {
    QM_EVENT(OutfitMirelCollidedEvent);
};

}  // namespace Quillmoor
