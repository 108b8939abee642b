/*
 * Carries mission telemetry from publishers to hub subscribers as small value records. Some hold
 * data: ids, counts, health, durations or a prepared analytics key. Others are empty, and there
 * the type itself is the whole message, so the publisher has to pick the right type before it
 * publishes. Ids that recur under one name, such as QuestID and GameRoundID, let a subscriber join
 * the start of something with its end.
 */
#pragma once
// Hub events that report what happens in a mission: rooms, map entry and end,
// quests and their objectives, the mission set-up choices.

#include <cstdint>
#include <string>

#include "core/hub/EventType.h"
#include "platform/engine/Vector3.h"

namespace Quillmoor {

struct QuestStartEvent {
    QM_EVENT(QuestStartEvent);
    std::string QuestID;
};
// QuestDuration: when the round manager recorded the mission as completed.
struct QuestCompletedEvent {
    QM_EVENT(QuestCompletedEvent);
    std::string QuestID;
    // An unset field is zero too, so a subscriber can't tell a missing duration from a real zero.
    float QuestDuration = 0.0f;
};
// Says nothing about winning or losing: that is left to MapCompletedEvent and MapFailedEvent,
// which carry no round id.
struct MapFinishedEvent {
    QM_EVENT(MapFinishedEvent);
    std::string GameRoundID;
    float MapDuration = 0.0f;
    int32_t PlayerHealth = 0;
};
struct RoomCreatedEvent {
    QM_EVENT(RoomCreatedEvent);
    std::string MapID;
    std::string MissionID;
};
// TokenMirelID is the constant "bfoap_ezufq_oy"; MainSkillID is 0 without a main skill.
struct EnterMapEvent {
    QM_EVENT(EnterMapEvent);
    std::string GameRoundID;
    std::string MapID;
    std::string MissionID;
    int32_t PlayerCount = 0;
    int32_t PlayerHealth = 0;
    std::string TokenMirelID;
    // These three ids are 16 bits wide, so a larger integer assigned here is reduced modulo 65536:
    // 65536 becomes 0, which in MainSkillID reads as no main skill.
    uint16_t WeaponID = 0;
    uint16_t AugmentWeaponID = 0;
    uint16_t MainSkillID = 0;
};
struct RoomStartedEvent {
    QM_EVENT(RoomStartedEvent);
    int32_t PlayerCount = 0;
};
struct RoomEndedEvent {
    QM_EVENT(RoomEndedEvent);
    int32_t PlayerCount = 0;
};
struct ShowEmoteEvent {
    QM_EVENT(ShowEmoteEvent);
    std::string StickerName;
    // Held by value, so the event keeps its own copy of the position and this header needs the
    // full Vector3 definition.
    loom::Vector3 PlayerPosition;
};
struct InteractEvent {
    QM_EVENT(InteractEvent);
    std::string InteractID;
};
// Nothing publishes it yet.
struct ResourceCollectedEvent {
    QM_EVENT(ResourceCollectedEvent);
    std::string ResourceName;
};
struct EnterMissionWithEquippedAmountEvent {
    QM_EVENT(EnterMissionWithEquippedAmountEvent);
    int32_t EquippedAmount = 0;
};
// The key comes from AnalyticsParameter::EventKey::FirstTimePlayingMission or
// AgainPlayingMission, built by the publisher.
struct FirstTimePlayingMissionEvent {
    QM_EVENT(FirstTimePlayingMissionEvent);
    std::string EventKey;
};
struct AgainPlayingMissionEvent {
    QM_EVENT(AgainPlayingMissionEvent);
    std::string EventKey;
};
// EventKey: "start_<mission id>_wave<wave>", the mission id unchanged.
struct MissionStartWaveEvent {
    QM_EVENT(MissionStartWaveEvent);
    // Has to be spelled out, since declaring the other constructor suppresses the implicit default
    // one; an event made this way has an empty key.
    MissionStartWaveEvent() = default;
    // Mission "m7" and wave 3 give the key "start_m7_wave3".
    MissionStartWaveEvent(const std::string& missionID, int32_t wave);
    std::string EventKey;
};
struct MissionViewStageClickedEvent {
    QM_EVENT(MissionViewStageClickedEvent);
    std::string MissionID;
};
struct MissionSelectWeaponEvent {
    QM_EVENT(MissionSelectWeaponEvent);
    // Text here, while EnterMapEvent holds its WeaponID as a 16-bit number, so the two need
    // converting before they can be compared.
    std::string WeaponID;
};
struct MissionSelectRecommendedWeaponEvent {
    QM_EVENT(MissionSelectRecommendedWeaponEvent);
    bool IsRecommended = false;
};
struct MissionWeaponShowEvent {
    QM_EVENT(MissionWeaponShowEvent);
    std::string WeaponID;
};
struct MissionActionShowEvent {
    QM_EVENT(MissionActionShowEvent);
    std::string ActionID;
};
struct MissionSelectedActionEvent {
    QM_EVENT(MissionSelectedActionEvent);
    std::string ActionID;
};
// Game result, by the round manager; both may be published without an object.
struct MapCompletedEvent {
    QM_EVENT(MapCompletedEvent);
};
struct MapFailedEvent {
    QM_EVENT(MapFailedEvent);
};
// Quest milestones: first or later play and completion of the three quest missions.
struct FirstTimePlayingEliminationQuestEvent {
    QM_EVENT(FirstTimePlayingEliminationQuestEvent);
};
// Whether a play is the first is decided before publishing: the event holds no count from which a
// subscriber could work it out.
struct AgainPlayingEliminationQuestEvent {
    QM_EVENT(AgainPlayingEliminationQuestEvent);
};
struct FirstTimePlayingCollectionQuestEvent {
    QM_EVENT(FirstTimePlayingCollectionQuestEvent);
};
struct AgainPlayingCollectionQuestEvent {
    QM_EVENT(AgainPlayingCollectionQuestEvent);
};
struct FirstTimePlayingEscortQuestEvent {
    QM_EVENT(FirstTimePlayingEscortQuestEvent);
};
struct AgainPlayingEscortQuestEvent {
    QM_EVENT(AgainPlayingEscortQuestEvent);
};
struct FirstTimeCompletingEliminationQuestEvent {
    QM_EVENT(FirstTimeCompletingEliminationQuestEvent);
};
struct AgainCompletingEliminationQuestEvent {
    QM_EVENT(AgainCompletingEliminationQuestEvent);
};
struct FirstTimeCompletingCollectionQuestEvent {
    QM_EVENT(FirstTimeCompletingCollectionQuestEvent);
};
struct AgainCompletingCollectionQuestEvent {
    QM_EVENT(AgainCompletingCollectionQuestEvent);
};
struct FirstTimeCompletingEscortQuestEvent {
    QM_EVENT(FirstTimeCompletingEscortQuestEvent);
};
struct AgainCompletingEscortQuestEvent {
    QM_EVENT(AgainCompletingEscortQuestEvent);
};
// Quest objective steps.
struct EscortQuest_EscapeZoneFinishedWithTwoNPCEvent {
    QM_EVENT(EscortQuest_EscapeZoneFinishedWithTwoNPCEvent);
};
// The number of NPCs is part of the type; an escape with none has no type in this group.
struct EscortQuest_EscapeZoneFinishedWithOneNPCEvent {
    QM_EVENT(EscortQuest_EscapeZoneFinishedWithOneNPCEvent);
};
struct EscortQuest_InteractWithEscapePodEvent {
    QM_EVENT(EscortQuest_InteractWithEscapePodEvent);
};
struct EscortQuest_NPCLeftExitZoneEvent {
    QM_EVENT(EscortQuest_NPCLeftExitZoneEvent);
};
struct EscortQuest_NPCEnterExitZoneEvent {
    QM_EVENT(EscortQuest_NPCEnterExitZoneEvent);
};
struct EscortQuest_FirstNPCIsDeadEvent {
    QM_EVENT(EscortQuest_FirstNPCIsDeadEvent);
};
struct EscortQuest_SecondNPCIsDeadEvent {
    QM_EVENT(EscortQuest_SecondNPCIsDeadEvent);
};
// Five separate types stand for the totals 1, 2, 5, 10 and 20 and hold no count, so a total in
// between, such as 7, has no type of its own.
struct CollectionQuest_CollectedOneVelkStoneEvent {
    QM_EVENT(CollectionQuest_CollectedOneVelkStoneEvent);
};
struct CollectionQuest_CollectedTwoVelkStoneEvent {
    QM_EVENT(CollectionQuest_CollectedTwoVelkStoneEvent);
};
struct CollectionQuest_CollectedFiveVelkStoneEvent {
    QM_EVENT(CollectionQuest_CollectedFiveVelkStoneEvent);
};
struct CollectionQuest_CollectedTenVelkStoneEvent {
    QM_EVENT(CollectionQuest_CollectedTenVelkStoneEvent);
};
struct CollectionQuest_CollectedTwentyVelkStoneEvent {
    QM_EVENT(CollectionQuest_CollectedTwentyVelkStoneEvent);
};
struct EliminationQuest_DestroyedDrillerEvent {
    QM_EVENT(EliminationQuest_DestroyedDrillerEvent);
};

}  // namespace Quillmoor
