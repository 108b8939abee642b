/*
 * Declares the requests to change map, which name the target by map id or scene name, and a
 * fieldless event for the local side.
 */
#pragma once
// Hub events of the change of map.

#include <string>

#include "core/hub/EventType.h"
#include "core/util/MapId.h"

namespace Quillmoor {

struct ServerRequestChangeMapEvent {
    QM_EVENT(ServerRequestChangeMapEvent);
    // The member shares its type's name, so the type is written with its namespace.
    Common::Models::MapId MapId;
};
struct RequestChangeMapWithMapIdEvent {
    QM_EVENT(RequestChangeMapWithMapIdEvent);
    Common::Models::MapId MapId;
};
struct RequestChangeMapWithSceneEvent {
    QM_EVENT(RequestChangeMapWithSceneEvent);
    std::string SceneName;
};

namespace MessageHubEvents {
struct BeforeChangeMapLocalEvent {
    QM_EVENT(BeforeChangeMapLocalEvent);
};
}  // namespace MessageHubEvents

}  // namespace Quillmoor
