#pragma once
// What the map build needs of the campaign subsystem's zone objects. The
// build spawns them by template name; the campaign's networked teleport zone
// implements ITeleportZone, through which the build hands it its map entry
// and destinations before the zone goes live.

#include <vector>

#include "platform/engine/Vector3.h"

namespace Quillmoor::Maps {
class MapEntryDataSO;
}

namespace Quillmoor::DungeonGeneration {

class ITeleportZone {
public:
    virtual ~ITeleportZone() = default;
    // Called on the server just before the zone spawns: the map entry (may
    // be none) and the world positions a player entering it is sent to.
    virtual void OnBeforeSpawn(const Maps::MapEntryDataSO* mapEntryData,
                               const std::vector<loom::Vector3>& teleportDestination) = 0;
};

}  // namespace Quillmoor::DungeonGeneration
