#pragma once
// Hub events that the analytics layer turns into log events: content-bundle
// downloads, backend calls and the tutorial reward check.

#include <string>

#include "core/hub/EventType.h"

namespace Quillmoor {

struct AddressableBeginDownloadEvent {
    QM_EVENT(AddressableBeginDownloadEvent);
    std::string LabelName;
};
struct AddressableHalfwayDownloadedEvent {
    QM_EVENT(AddressableHalfwayDownloadedEvent);
    std::string LabelName;
};
struct AddressableDownloadCompletedEvent {
    QM_EVENT(AddressableDownloadCompletedEvent);
    std::string LabelName;
};
struct AddressableDownloadFailedEvent {
    QM_EVENT(AddressableDownloadFailedEvent);
    std::string LabelName;
};
// The request path without the base address; never a query with credentials.
struct APICallStartEvent {
    QM_EVENT(APICallStartEvent);
    std::string Url;
};
struct APICallLoadingEvent {
    QM_EVENT(APICallLoadingEvent);
    std::string Url;
};
struct APICallEndEvent {
    QM_EVENT(APICallEndEvent);
    std::string Url;
};
// Mission rooms: created (the map profile's name and the quest id), started
// with its players.
struct RoomCreatedEvent {
    QM_EVENT(RoomCreatedEvent);
    std::string MapID;
    std::string MissionID;
};
struct RoomStartedEvent {
    QM_EVENT(RoomStartedEvent);
    int32_t PlayerCount = 0;
};
// The first or a later room this device created for a first quest or a mission.
struct FirstTimePlayingEliminationQuestEvent {
    QM_EVENT(FirstTimePlayingEliminationQuestEvent);
};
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
struct FirstTimePlayingMissionEvent {
    QM_EVENT(FirstTimePlayingMissionEvent);
    std::string EventKey;
};
struct AgainPlayingMissionEvent {
    QM_EVENT(AgainPlayingMissionEvent);
    std::string EventKey;
};
struct TutorialRewardClaimCheckAPIEndEvent {
    QM_EVENT(TutorialRewardClaimCheckAPIEndEvent);
};

}  // namespace Quillmoor
