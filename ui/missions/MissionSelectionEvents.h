#pragma once
// The mission selection screen's own requests to the home space's mission
// map panel: announce the selected mission, and show a planet (the panel
// sends the second back when the player's progress moves it on).

#include <cstdint>

#include "core/hub/EventType.h"

namespace Quillmoor {

struct RequestSelectedMissionEvent {
    QM_EVENT(RequestSelectedMissionEvent);
};

struct SetMissionPlanetEvent {
    QM_EVENT(SetMissionPlanetEvent);
    int32_t PlanetID = 0;
};

}  // namespace Quillmoor
