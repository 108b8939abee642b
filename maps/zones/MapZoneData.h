#pragma once
// The zone graph of a map: every path from a terminal zone to the centre
// zone, and the classification of those paths into the start, end and
// dead-end paths. The zone step fills it from the zones it packed; the
// room-propagation dungeon from its chains of rooms.

#include <vector>

#include "maps/zones/Zone.h"

namespace Quillmoor::Maps {

using ZonePath = std::vector<ZoneRef>;

class MapZoneData {
public:
    std::vector<ZonePath> ZonePathData;  // longest first
    ZoneRef CenterZone;
    ZoneRef StartZone;
    ZonePath ZonesFromStartToCenter;
    ZoneRef EndZone;
    ZonePath ZonesFromEndToCenter;
    std::vector<ZoneRef> DeadEndZones;
    std::vector<ZonePath> ZonesFromDeadEndToCenter;
    std::vector<ZoneRef> SpareZones;

    // Empty references and new empty lists.
    void ResetMapZoneData();
    // Links every terminal to the centre through link zones, then classifies
    // the paths (SaveMapZoneData).
    void SetMapZoneData(const ZoneRef& centerPoint, const std::vector<ZoneRef>& endPoints,
                        const std::vector<ZoneRef>& linkPoints);
    // Classifies the paths; appends to the dead ends, so reset first. With
    // one path only the start and centre are set; no spare list leaves
    // SpareZones as it is. An empty path list, or a first
    // path without zones, is an error line and changes nothing.
    void SaveMapZoneData(const std::vector<ZonePath>& mapZoneDatas, const std::vector<ZoneRef>* spareZones);
};

}  // namespace Quillmoor::Maps
