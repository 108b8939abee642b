/*
 * Declares the signals by which the campaign chapters report their progress: starts, waves,
 * retries and results, and for chapter 2 its drills and spotlights. Where a struct is empty its
 * type is the whole message; the others add a count, an id or a result. The structs hold no logic
 * and enforce no order, so a receiver that needs the course of a chapter has to keep it from the
 * events it hears. The chapter number is part of the type name, so the same step in two chapters
 * is two events.
 */
#pragma once
// Hub events of the five campaign chapters.

#include <cstdint>
#include <map>
#include <string>

#include "core/hub/EventType.h"
#include "core/hub/events/EventFieldTypes.h"

namespace Quillmoor {

struct Camp001_StartCampaign {
    QM_EVENT(Camp001_StartCampaign);
};
struct Camp001_Completed {
    QM_EVENT(Camp001_Completed);
};
struct Camp002_StartCampaign {
    QM_EVENT(Camp002_StartCampaign);
};
struct Camp003_StartCampaign {
    QM_EVENT(Camp003_StartCampaign);
};
struct Camp003_FirstWaveSwarmSpawned {
    QM_EVENT(Camp003_FirstWaveSwarmSpawned);
};
struct Camp003_KilledFirstSwarm {
    QM_EVENT(Camp003_KilledFirstSwarm);
};
struct Camp003_TimerStarted {
    QM_EVENT(Camp003_TimerStarted);
};
struct Camp003_30SecondsLeft {
    QM_EVENT(Camp003_30SecondsLeft);
};
struct Camp003_Completed {
    QM_EVENT(Camp003_Completed);
};
struct Camp003_Retry {
    QM_EVENT(Camp003_Retry);
};
// Top and bottom ore have separate types, and so do the no-damage and half-health results, which
// makes four independent events.
struct Camp003_TopOreNoDamage {
    QM_EVENT(Camp003_TopOreNoDamage);
};
struct Camp003_BottomOreNoDamage {
    QM_EVENT(Camp003_BottomOreNoDamage);
};
struct Camp003_TopOreAtleastHalfHP {
    QM_EVENT(Camp003_TopOreAtleastHalfHP);
};
struct Camp003_BottomOreAtleastHalfHP {
    QM_EVENT(Camp003_BottomOreAtleastHalfHP);
};
struct Camp004_StartCampaign {
    QM_EVENT(Camp004_StartCampaign);
};
struct Camp004_StartFirstWave {
    QM_EVENT(Camp004_StartFirstWave);
};
struct Camp004_StartSecondWave {
    QM_EVENT(Camp004_StartSecondWave);
};
struct Camp004_FinishedFirstWave {
    QM_EVENT(Camp004_FinishedFirstWave);
};
struct Camp004_FinishedSecondWave {
    QM_EVENT(Camp004_FinishedSecondWave);
};
struct Camp004_FinalTrialStarted {
    QM_EVENT(Camp004_FinalTrialStarted);
};
struct Camp004_FinalTrialFirstRetry {
    QM_EVENT(Camp004_FinalTrialFirstRetry);
};
struct Camp004_FinalTrialMultipleRetry {
    QM_EVENT(Camp004_FinalTrialMultipleRetry);
};
struct Camp004_FinalTrialCompleted {
    QM_EVENT(Camp004_FinalTrialCompleted);
};
struct Camp005_StartCampaign {
    QM_EVENT(Camp005_StartCampaign);
};
struct Camp005_StartTrainingDummy {
    QM_EVENT(Camp005_StartTrainingDummy);
};
struct Camp005_TrainingDummiesAllDead {
    QM_EVENT(Camp005_TrainingDummiesAllDead);
};
struct Camp005_StartSquirmKingAttack {
    QM_EVENT(Camp005_StartSquirmKingAttack);
};
struct Camp005_SpawnFruit {
    QM_EVENT(Camp005_SpawnFruit);
};
struct Camp005_HighlightFruit {
    QM_EVENT(Camp005_HighlightFruit);
};
struct Camp005_AllowEatFruit {
    QM_EVENT(Camp005_AllowEatFruit);
};
struct Camp005_SpawnPortal {
    QM_EVENT(Camp005_SpawnPortal);
};
struct Camp005_RestartBossFight {
    QM_EVENT(Camp005_RestartBossFight);
};
struct Camp005_SpawnExitPortal {
    QM_EVENT(Camp005_SpawnExitPortal);
};
struct Camp001_PassEvery10Second {
    QM_EVENT(Camp001_PassEvery10Second);
    // A whole number, unlike the TimePassed text of Camp001_MissionFinishedEvent.
    int32_t TimePassed = 0;
};
struct Camp001_UsedSkill {
    QM_EVENT(Camp001_UsedSkill);
    // Value-initialised to 0, which is MainSkill, so an event with this left unset reads as a use
    // of the main skill.
    ESkillType SkillType{};
};
struct Camp003_SpawnedWave {
    QM_EVENT(Camp003_SpawnedWave);
    // Camp003_CompletedWave has the same field, so a receiver can pair a wave's spawning with its
    // completion by number.
    int32_t NumberOfWave = 0;
};
struct Camp003_CompletedWave {
    QM_EVENT(Camp003_CompletedWave);
    int32_t NumberOfWave = 0;
};
struct Camp004_PassEvery10Second {
    QM_EVENT(Camp004_PassEvery10Second);
    int32_t TimePassed = 0;
};

// Chapter 1 ended: its timer ran out (IsCompleted) or the game completed
// while it ran (not completed).
struct Camp001_MissionFinishedEvent {
    QM_EVENT(Camp001_MissionFinishedEvent);
    bool IsCompleted = false;
    // Counts by name, iterated in key order. Read it with find: operator[] would add a zero entry
    // for an absent name and does not compile on a const event.
    std::map<std::string, int32_t> EnemyKilledCounter;
    std::string TimePassed;
};
struct Camp002_MissionFinishedEvent {
    QM_EVENT(Camp002_MissionFinishedEvent);
    int32_t Score = 0;
    int32_t RemainingHealthPercentage = 0;
    float StartTime = 0.0f;
};
struct Camp002_DrillSpawnedEvent {
    QM_EVENT(Camp002_DrillSpawnedEvent);
    // Ties this event to the destroyed and self-destruct events, which carry nothing but the id,
    // so drills present together need different ids. An unset id is 0 and looks the same as a
    // drill numbered 0.
    int32_t Id = 0;
    float SelfDestructDuration = 0.0f;
};
struct Camp002_DrillDestroyedEvent {
    QM_EVENT(Camp002_DrillDestroyedEvent);
    int32_t Id = 0;
};
struct Camp002_DrillSelfDestructEvent {
    QM_EVENT(Camp002_DrillSelfDestructEvent);
    int32_t Id = 0;
};
// On every peer, whenever the networked self-destruct warning flag changes.
struct Camp002_SelfDestructWarningToggledEvent {
    QM_EVENT(Camp002_SelfDestructWarningToggledEvent);
    bool IsEnabled = false;
};
struct Camp002_SpotlightSpawnedEvent {
    QM_EVENT(Camp002_SpotlightSpawnedEvent);
};
struct Camp002_SpotlightAttackEvent {
    QM_EVENT(Camp002_SpotlightAttackEvent);
};

}  // namespace Quillmoor
