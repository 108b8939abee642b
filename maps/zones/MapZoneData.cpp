#include "maps/zones/MapZoneData.h"

#include <algorithm>
#include <unordered_set>

#include "platform/engine/Log.h"

namespace Quillmoor::Maps {

void MapZoneData::ResetMapZoneData() { *this = MapZoneData{}; }

void MapZoneData::SetMapZoneData(const ZoneRef& centerPoint, const std::vector<ZoneRef>& endPoints,
                                 const std::vector<ZoneRef>& linkPoints) {
    std::vector<ZoneRef> spare = linkPoints;
    // One working list for every path: each sort starts from the order the
    // previous sort left, so ties keep that order.
    std::vector<ZoneRef> working = linkPoints;
    std::vector<ZonePath> paths;
    std::vector<int64_t> keys;
    for (const ZoneRef& terminal : endPoints) {
        ZonePath path;
        std::unordered_set<const Zone*> visited;
        ZoneRef current = terminal;
        while (true) {
            path.push_back(current);
            visited.insert(current.get());
            spare.erase(std::remove(spare.begin(), spare.end(), current), spare.end());
            std::stable_sort(working.begin(), working.end(), [&](const ZoneRef& a, const ZoneRef& b) {
                return CenterDistanceSquared3(*a, *current) < CenterDistanceSquared3(*b, *current);
            });
            const int64_t toCenter = CenterDistanceSquared3(*current, *centerPoint);
            ZoneRef next;
            for (const ZoneRef& candidate : working) {
                if (visited.count(candidate.get())) continue;
                if (CenterDistanceSquared3(*candidate, *current) < toCenter &&
                    CenterDistanceSquared3(*candidate, *centerPoint) < toCenter) {
                    next = candidate;
                    break;
                }
            }
            if (!next) {
                path.push_back(centerPoint);
                break;
            }
            current = next;
        }
        paths.push_back(std::move(path));
    }
    std::stable_sort(paths.begin(), paths.end(),
                     [](const ZonePath& a, const ZonePath& b) { return a.size() > b.size(); });
    SaveMapZoneData(paths, &spare);
}

void MapZoneData::SaveMapZoneData(const std::vector<ZonePath>& mapZoneDatas, const std::vector<ZoneRef>* spareZones) {
    if (mapZoneDatas.empty() || mapZoneDatas.front().empty()) {
        loom::Log::Error("MapZoneData.SaveMapZoneData: there is no path of zones to save");
        return;
    }
    ZonePathData = mapZoneDatas;
    const ZonePath& first = mapZoneDatas.front();
    CenterZone = first.back();
    StartZone = first.front();
    ZonesFromStartToCenter = first;
    if (mapZoneDatas.size() < 2) return;
    {
        size_t endIndex = 0;  // 0: none
        int64_t best = 0;
        for (size_t i = 1; i < mapZoneDatas.size(); ++i) {
            if (mapZoneDatas[i].empty()) continue;
            const int64_t d = CenterDistanceSquared2(*mapZoneDatas[i].front(), *StartZone);
            if (d > best) {
                best = d;
                endIndex = i;
            }
        }
        if (endIndex != 0) {
            EndZone = mapZoneDatas[endIndex].front();
            ZonesFromEndToCenter = mapZoneDatas[endIndex];
        }
        for (size_t i = 1; i < mapZoneDatas.size(); ++i) {
            if (i == endIndex || mapZoneDatas[i].empty()) continue;
            DeadEndZones.push_back(mapZoneDatas[i].front());
            ZonesFromDeadEndToCenter.push_back(mapZoneDatas[i]);
        }
    }
    if (spareZones) SpareZones = *spareZones;
}

}  // namespace Quillmoor::Maps
