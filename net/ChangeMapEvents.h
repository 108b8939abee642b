#pragma once
// Hub events of the change of map.

#include <string>

#include "core/hub/EventType.h"
#include "core/util/MapId.h"

namespace Quillmoor {

struct ServerRequestChangeMapEvent {
    QM_EVENT(ServerRequestChangeMapEvent);
    Common::Models::MapId MapId;
    // The content key of the map entry the players leave by (a portal's);
    // the new map places them at the entry it links to it, if it links one.
    // Empty: the new map's own start.
    std::string MapEntry;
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
