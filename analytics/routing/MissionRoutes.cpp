// The routes of quest, mission and campaign play: the three play-test quests
// and their objectives, the mission set-up and result, and the milestones of
// the five campaign chapters.

#include "analytics/routing/Router.h"
#include "core/analytics/AnalyticsParameter.h"
#include "core/hub/events/CampaignEvents.h"
#include "core/hub/events/MissionEvents.h"
#include "core/hub/events/MissionTelemetryEvents.h"

namespace Quillmoor::Analytics {

namespace {
using Key = AnalyticsParameter::EventKey;
}  // namespace

// Ties the events of quests, missions and campaign chapters to log keys. Each subscribe method
// fetches the hub, adds nothing when there is none, and otherwise builds a Router over the shared
// _tokenList, so the methods do not rely on one another's order. A key reaches the log in one of
// three ways: fixed in the route, carried by the event, or built by a Key helper from an id, a
// flag or a number in the event. The handlers keep no counts or history, so whether something is a
// first time, a repeat or a certain wave is settled by whoever publishes the event.
void AnalyticsManager::SubscribePlayTestEvents() {
    auto* hub = Routing::CurrentHub();
    if (!hub) return;
    Routing::Router r{*hub, _tokenList, *this};
    // The logged names are literals that differ from the class names: Elimination is logged as
    // DestroyDrill and Collection as VelkStone, while Escort keeps its name. Renaming an event
    // class therefore leaves the logged name as it was, and changing a literal splits the records
    // of one quest over two names.
    r.Key<FirstTimePlayingEliminationQuestEvent>("FirstTimePlayingDestroyDrillMission");
    r.Key<FirstTimeCompletingEliminationQuestEvent>("FirstTimeCompletingDestroyDrillMission");
    r.Key<FirstTimePlayingCollectionQuestEvent>("FirstTimePlayingVelkStoneMission");
    r.Key<FirstTimeCompletingCollectionQuestEvent>("FirstTimeCompletingVelkStoneMission");
    r.Key<FirstTimePlayingEscortQuestEvent>("FirstTimePlayingEscortMission");
    r.Key<FirstTimeCompletingEscortQuestEvent>("FirstTimeCompletingEscortMission");
    // Mirrors the six first-time routes above with the same quest names. A quest added to one set
    // needs its counterpart in the other, or its repeats go unlogged.
    r.Key<AgainPlayingEliminationQuestEvent>("AgainPlayingDestroyDrillMission");
    r.Key<AgainCompletingEliminationQuestEvent>("AgainCompletingDestroyDrillMission");
    r.Key<AgainPlayingCollectionQuestEvent>("AgainPlayingVelkStoneMission");
    r.Key<AgainCompletingCollectionQuestEvent>("AgainCompletingVelkStoneMission");
    r.Key<AgainPlayingEscortQuestEvent>("AgainPlayingEscortMission");
    r.Key<AgainCompletingEscortQuestEvent>("AgainCompletingEscortMission");
    // The objective milestones are logged under their class names without "Event".
    r.Key<EscortQuest_EscapeZoneFinishedWithTwoNPCEvent>("EscortQuest_EscapeZoneFinishedWithTwoNPC");
    r.Key<EscortQuest_EscapeZoneFinishedWithOneNPCEvent>("EscortQuest_EscapeZoneFinishedWithOneNPC");
    r.Key<EscortQuest_InteractWithEscapePodEvent>("EscortQuest_InteractWithEscapePod");
    r.Key<EscortQuest_NPCLeftExitZoneEvent>("EscortQuest_NPCLeftExitZone");
    r.Key<EscortQuest_NPCEnterExitZoneEvent>("EscortQuest_NPCEnterExitZone");
    r.Key<EscortQuest_FirstNPCIsDeadEvent>("EscortQuest_FirstNPCIsDead");
    r.Key<EscortQuest_SecondNPCIsDeadEvent>("EscortQuest_SecondNPCIsDead");
    // Each stone milestone is its own event type, for 1, 2, 5, 10 and 20 stones. No counting
    // happens here: a third or fourth stone has no route, and a new step needs a new event type as
    // well as a line here.
    r.Key<CollectionQuest_CollectedOneVelkStoneEvent>("CollectionQuest_CollectedOneVelkStone");
    r.Key<CollectionQuest_CollectedTwoVelkStoneEvent>("CollectionQuest_CollectedTwoVelkStone");
    r.Key<CollectionQuest_CollectedFiveVelkStoneEvent>("CollectionQuest_CollectedFiveVelkStone");
    r.Key<CollectionQuest_CollectedTenVelkStoneEvent>("CollectionQuest_CollectedTenVelkStone");
    r.Key<CollectionQuest_CollectedTwentyVelkStoneEvent>("CollectionQuest_CollectedTwentyVelkStone");
    r.Key<EliminationQuest_DestroyedDrillerEvent>("EliminationQuest_DestroyedDriller");
}

// Covers events shared by many missions, so the keys depend on the event's contents. Some events
// bring a finished EventKey that is passed on unchanged; others bring an id or a flag from which a
// Key helper builds it.
void AnalyticsManager::SubscribeMissionEvents() {
    auto* hub = Routing::CurrentHub();
    if (!hub) return;
    Routing::Router r{*hub, _tokenList, *this};
    r.Log<FirstTimePlayingMissionEvent>(
        [](FirstTimePlayingMissionEvent& e) { return SimpleLogEvent(e.EventKey); });
    r.Log<AgainPlayingMissionEvent>([](AgainPlayingMissionEvent& e) { return SimpleLogEvent(e.EventKey); });
    // The number of equipped weapons goes to the log event itself, not through a Key helper as the
    // weapon ids below do.
    r.Log<EnterMissionWithEquippedAmountEvent>([](EnterMissionWithEquippedAmountEvent& e) {
        return StartMissionWithEquippedWeaponsLogEvent(e.EquippedAmount);
    });
    r.Log<MissionStartWaveEvent>([](MissionStartWaveEvent& e) { return SimpleLogEvent(e.EventKey); });
    // Off a mission map and a quick match the result carries no key, which
    // the manager refuses.
    r.Log<MessageHubEvents::GameCompleteEvent>(
        [](MessageHubEvents::GameCompleteEvent& e) { return SimpleLogEvent(e.EventKey); });
    r.Log<MissionViewStageClickedEvent>([](MissionViewStageClickedEvent& e) {
        return SimpleLogEvent(Key::GetMissionStageClick(e.MissionID));
    });
    r.Log<MissionSelectWeaponEvent>([](MissionSelectWeaponEvent& e) {
        return SimpleLogEvent(Key::GetSelectedWeaponEventKey(e.WeaponID));
    });
    // The flag is passed on whether it is true or false, so the choice of a weapon that was not
    // recommended is logged too.
    r.Log<MissionSelectRecommendedWeaponEvent>([](MissionSelectRecommendedWeaponEvent& e) {
        return SimpleLogEvent(Key::GetSelectedRecommendedWeaponEventKey(e.IsRecommended));
    });
    // Showing a weapon and selecting it are separate events with separate key helpers, so a weapon
    // that was shown but not taken can be told from one that was chosen. The two action routes
    // below are split in the same way.
    r.Log<MissionWeaponShowEvent>(
        [](MissionWeaponShowEvent& e) { return SimpleLogEvent(Key::GetWeaponShowEventKey(e.WeaponID)); });
    r.Log<MissionActionShowEvent>(
        [](MissionActionShowEvent& e) { return SimpleLogEvent(Key::GetActionShowEventKey(e.ActionID)); });
    r.Log<MissionSelectedActionEvent>([](MissionSelectedActionEvent& e) {
        return SimpleLogEvent(Key::GetSelectedActionEventKey(e.ActionID));
    });
}

// Needs all three kinds of route: a fixed key for the start, a handler that may log nothing for
// the end, and a key built from the event for the passing time.
void AnalyticsManager::SubscribeCamp001Events() {
    auto* hub = Routing::CurrentHub();
    if (!hub) return;
    Routing::Router r{*hub, _tokenList, *this};
    r.Key<Camp001_StartCampaign>(Key::Camp001_StartCampaign);
    // The chapter also finishes, not completed, when the game ends while it
    // runs; only a completed chapter is reported as completed.
    r.On<Camp001_MissionFinishedEvent>([this](Camp001_MissionFinishedEvent& e) {
        // This test is why the route uses On: the builders given to Log return an event each time,
        // while a handler given to On can leave without logging.
        if (e.IsCompleted) TryLogEvent(SimpleLogEvent(Key::Camp001_Completed), false);
    });
    // SimpleLogEvent takes nothing but a key, so the elapsed time has to be worked into the key
    // itself by Camp001_TimePassed.
    r.Log<Camp001_PassEvery10Second>(
        [](Camp001_PassEvery10Second& e) { return SimpleLogEvent(Key::Camp001_TimePassed(e.TimePassed)); });
}

void AnalyticsManager::SubscribeCamp002Events() {
    auto* hub = Routing::CurrentHub();
    if (!hub) return;
    Routing::Router r{*hub, _tokenList, *this};
    r.Key<Camp002_StartCampaign>(Key::Camp002_StartCampaign);
    r.Key<Camp002_MissionFinishedEvent>(Key::Camp002_Completed);
    r.Key<Camp002_DrillSpawnedEvent>(Key::Camp002_DrillSpawned);
    // A drill that is destroyed and one that destroys itself arrive as different events and keep
    // different keys, so the two outcomes stay apart in the log.
    r.Key<Camp002_DrillDestroyedEvent>(Key::Camp002_DrillDestroyed);
    r.Key<Camp002_DrillSelfDestructEvent>(Key::Camp002_DrillSelfDestruct);
    r.On<Camp002_SelfDestructWarningToggledEvent>([this](Camp002_SelfDestructWarningToggledEvent& e) {
        // Switching the warning off is not logged. A warning that goes on, off and on again gives
        // two log calls, not three.
        if (e.IsEnabled) TryLogEvent(SimpleLogEvent(Key::Camp002_WarningToggledOn), false);
    });
    r.Key<Camp002_SpotlightSpawnedEvent>(Key::Camp002_SpotlightSpawned);
    r.Key<Camp002_SpotlightAttackEvent>(Key::Camp002_SpotlightAttack);
}

// The event types and the key constants of this chapter have the same spelling. The Key:: prefix
// is what tells them apart: without it the name would mean the event type instead of the key.
void AnalyticsManager::SubscribeCamp003Events() {
    auto* hub = Routing::CurrentHub();
    if (!hub) return;
    Routing::Router r{*hub, _tokenList, *this};
    r.Key<Camp003_StartCampaign>(Key::Camp003_StartCampaign);
    r.Key<Camp003_Completed>(Key::Camp003_Completed);
    r.Key<Camp003_KilledFirstSwarm>(Key::Camp003_KilledFirstSwarm);
    r.Key<Camp003_FirstWaveSwarmSpawned>(Key::Camp003_FirstWaveSwarmSpawned);
    r.Key<Camp003_TimerStarted>(Key::Camp003_TimerStarted);
    r.Key<Camp003_30SecondsLeft>(Key::Camp003_30SecondsLeft);
    r.Key<Camp003_Retry>(Key::Camp003_Retry);
    // The no-damage and half-health routes do not exclude one another. If both events are
    // published for the same ore, both are logged.
    r.Key<Camp003_TopOreNoDamage>(Key::Camp003_TopOreNoDamage);
    r.Key<Camp003_TopOreAtleastHalfHP>(Key::Camp003_TopOreAtleastHalfHP);
    r.Key<Camp003_BottomOreNoDamage>(Key::Camp003_BottomOreNoDamage);
    r.Key<Camp003_BottomOreAtleastHalfHP>(Key::Camp003_BottomOreAtleastHalfHP);
    // The wave number is handed to the helper as it arrives, with no offset added, so the
    // publisher's numbering decides which key a wave gets. One route serves any number of waves.
    r.Log<Camp003_SpawnedWave>(
        [](Camp003_SpawnedWave& e) { return SimpleLogEvent(Key::Camp003_SpawnedWave(e.NumberOfWave)); });
    r.Log<Camp003_CompletedWave>(
        [](Camp003_CompletedWave& e) { return SimpleLogEvent(Key::Camp003_CompletedWave(e.NumberOfWave)); });
}

// The two waves have event types of their own here, unlike the numbered waves of chapter 003. A
// third wave would need a new event type, a key constant and a route.
void AnalyticsManager::SubscribeCamp004Events() {
    auto* hub = Routing::CurrentHub();
    if (!hub) return;
    Routing::Router r{*hub, _tokenList, *this};
    r.Key<Camp004_StartCampaign>(Key::Camp004_StartCampaign);
    r.Key<Camp004_StartFirstWave>(Key::Camp004_StartFirstWave);
    r.Key<Camp004_StartSecondWave>(Key::Camp004_StartSecondWave);
    r.Key<Camp004_FinishedFirstWave>(Key::Camp004_FinishedFirstWave);
    r.Key<Camp004_FinishedSecondWave>(Key::Camp004_FinishedSecondWave);
    r.Key<Camp004_FinalTrialStarted>(Key::Camp004_FinalTrialStarted);
    // The first retry and the later ones are told apart by event type. The route holds no counter,
    // so the publisher has to choose the right one.
    r.Key<Camp004_FinalTrialFirstRetry>(Key::Camp004_FinalTrialFirstRetry);
    r.Key<Camp004_FinalTrialMultipleRetry>(Key::Camp004_FinalTrialMultipleRetry);
    r.Key<Camp004_FinalTrialCompleted>(Key::Camp004_FinalTrialCompleted);
    r.Log<Camp004_PassEvery10Second>(
        [](Camp004_PassEvery10Second& e) { return SimpleLogEvent(Key::Camp004_TimePassed(e.TimePassed)); });
}

// Uses fixed keys throughout and reads nothing from the events. No route here is limited to one
// use, so an event that can recur, such as the restart of the boss fight, is routed again each
// time it is published.
void AnalyticsManager::SubscribeCamp005Events() {
    auto* hub = Routing::CurrentHub();
    if (!hub) return;
    Routing::Router r{*hub, _tokenList, *this};
    r.Key<Camp005_StartCampaign>(Key::Camp005_StartCampaign);
    r.Key<Camp005_StartTrainingDummy>(Key::Camp005_StartTrainingDummy);
    r.Key<Camp005_TrainingDummiesAllDead>(Key::Camp005_TrainingDummiesAllDead);
    r.Key<Camp005_StartSquirmKingAttack>(Key::Camp005_StartSquirmKingAttack);
    r.Key<Camp005_SpawnFruit>(Key::Camp005_SpawnFruit);
    r.Key<Camp005_HighlightFruit>(Key::Camp005_HighlightFruit);
    r.Key<Camp005_AllowEatFruit>(Key::Camp005_AllowEatFruit);
    r.Key<Camp005_SpawnPortal>(Key::Camp005_SpawnPortal);
    r.Key<Camp005_RestartBossFight>(Key::Camp005_RestartBossFight);
    r.Key<Camp005_SpawnExitPortal>(Key::Camp005_SpawnExitPortal);
}

}  // namespace Quillmoor::Analytics
