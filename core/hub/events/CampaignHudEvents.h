/*
 * Carries display updates and results out of the chapter logic: remaining time, points, orb
 * health, hints, colours and mission results. The timers of chapters 1, 3 and 4 travel as finished
 * text, while chapter 2 sends a start time. Two chapter 4 events hand over a callback, through
 * which the receiver can pass control back to the publisher. Chapter 4's result is built by a
 * constructor; the other structs are filled field by field.
 */
#pragma once
// Hub events through which the scripted campaign chapters feed their HUDs,
// result screens, quest-complete scripts and the analytics routing. Times
// shown to players are "mm:ss" texts made by `MinutesSecondsText`.

#include <cstdint>
#include <functional>
#include <map>
#include <string>

#include "core/hub/EventType.h"
#include "core/hub/events/CampaignEvents.h"

namespace Quillmoor {

// "mm:ss" of a whole number of seconds, each part at least two digits
// (75 → "01:15", 5 → "00:05", 6000 → "100:00"); a negative count reads as 0.
std::string MinutesSecondsText(int64_t seconds);

struct Camp001_TimerUpdateEvent {
    QM_EVENT(Camp001_TimerUpdateEvent);
    std::string TimeRemaining;
};
struct Camp001_KilledEnemyUpdatePointEvent {
    QM_EVENT(Camp001_KilledEnemyUpdatePointEvent);
    int32_t Points = 0;
};
struct Camp002_UpdateTimerEvent {
    QM_EVENT(Camp002_UpdateTimerEvent);
    // A number instead of finished text, so the receiver works out the time to show.
    float StartTime = 0.0f;
};
struct Camp002_UpdateScoreEvent {
    QM_EVENT(Camp002_UpdateScoreEvent);
    int32_t TotalScore = 0;
};
namespace Campaign002 {
enum class EEndCampaignReason : int32_t { DrillSelfDestruct = 0, PlayerDeath = 1 };
}
struct Camp002_BeforeEndCampaignEvent {
    QM_EVENT(Camp002_BeforeEndCampaignEvent);
    // Defaults to 0, DrillSelfDestruct, so an end through the player's death must set it.
    Campaign002::EEndCampaignReason EndReason{};
};
struct ShowQuitButtonInCamp003ResultViewEvent {
    QM_EVENT(ShowQuitButtonInCamp003ResultViewEvent);
};
struct Camp003_StartViewEvent {
    QM_EVENT(Camp003_StartViewEvent);
};
struct Camp003_ShowViewEvent {
    QM_EVENT(Camp003_ShowViewEvent);
    bool isShow = false;
};
struct Camp003_TimerUpdateEvent {
    QM_EVENT(Camp003_TimerUpdateEvent);
    std::string TimeRemaining;
};
enum class EOrbPosition : int32_t { Top = 0, Bottom = 1 };
struct Camp003_OnOrbDamaged {
    QM_EVENT(Camp003_OnOrbDamaged);
    // Defaults to 0, Top, so damage to the bottom orb must set it.
    EOrbPosition OrbPosition{};
    // Comes with the current value, so a ratio needs no earlier event; it is 0 when unset, so
    // check it before dividing.
    int32_t MaxHealth = 0;
    int32_t CurrentHealth = 0;
};
struct Camp003_MissionFinishedEvent {
    QM_EVENT(Camp003_MissionFinishedEvent);
    bool IsCompleted = false;
    std::string TimePassed;
    int32_t SmallBugKilledAmount = 0;
    int32_t BigBugKilledAmount = 0;
    float TopOreHpRemaining = 0.0f;
    float BottomOreHpRemaining = 0.0f;
};
struct Camp004_ShowNoneHintEvent {
    QM_EVENT(Camp004_ShowNoneHintEvent);
};
struct Camp004_ShowNormalAttackHintEvent {
    QM_EVENT(Camp004_ShowNormalAttackHintEvent);
};
struct Camp004_ShowSkillHintEvent {
    QM_EVENT(Camp004_ShowSkillHintEvent);
};
struct Camp004_PreCompletedFadeoutEvent {
    QM_EVENT(Camp004_PreCompletedFadeoutEvent);
    // Calling an empty std::function throws std::bad_function_call, so a receiver has to test it
    // first.
    std::function<void()> OnFadeOutCompletedCallback;
};
struct Camp004_ScoreUpdateColorEvent {
    QM_EVENT(Camp004_ScoreUpdateColorEvent);
    // Integer channels from 0 to 255, unlike the float channels of Camp004_TimerUpdateColorEvent,
    // so values need converting between the two. Unset channels are 0, alpha included.
    struct Rgba8 {
        uint8_t r = 0, g = 0, b = 0, a = 0;
    } Color;
};
struct Camp004_TimerUpdateColorEvent {
    QM_EVENT(Camp004_TimerUpdateColorEvent);
    struct Rgba {
        float r = 0, g = 0, b = 0, a = 0;
    } Color;
};
struct Camp004_TimerUpdateEvent {
    QM_EVENT(Camp004_TimerUpdateEvent);
    std::string TimeRemaining;
};
struct Camp004_KilledEnemyUpdatePointEvent {
    QM_EVENT(Camp004_KilledEnemyUpdatePointEvent);
    int32_t Points = 0;
};
struct Camp004_ShowMissionStartEvent {
    QM_EVENT(Camp004_ShowMissionStartEvent);
    std::function<void()> OnMissionStartViewCompleted;
};
struct Camp004_MissionFinishedEvent {
    QM_EVENT(Camp004_MissionFinishedEvent);
    // Both time fields come from the one count of seconds.
    Camp004_MissionFinishedEvent(bool isCompleted, int32_t secondsPassed,
                                 std::map<std::string, int32_t> killed, int32_t points)
        : IsCompleted(isCompleted),
          TimePassed(MinutesSecondsText(secondsPassed)),
          TimePassedInSecond(secondsPassed),
          EnemyKilledCounter(std::move(killed)),
          Points(points) {}

    bool IsCompleted = false;
    // For 75 seconds the constructor sets "01:15" here and 75 in the next field; for -5 it sets
    // "00:00" here, while the next field keeps -5.
    std::string TimePassed;
    int32_t TimePassedInSecond = 0;
    std::map<std::string, int32_t> EnemyKilledCounter;
    int32_t Points = 0;
};

}  // namespace Quillmoor
