#include "maps/zones/MapZoneData.h"

#include <algorithm>
#include <unordered_set>

#include "platform/engine/Log.h"

namespace Quillmoor::Maps {

void MapZoneData::ResetMapZoneData() {
    *this = MapZoneData{};
}

void MapZoneData::SetMapZoneData(const ZoneRef& centerPoint, const std::vector<ZoneRef>& endPoints,
                                 const std::vector<ZoneRef>& linkPoints) {
    std::vector<ZoneRef> spare = linkPoints;
    // Each step takes, among the links it may go to, the nearest to the
    // current zone; a tie goes to the one nearer the zone before it, and so
    // back through every zone stepped on (over all paths), then to the
    // earlier link. That is the order a list of links re-sorted stably by
    // distance at every step would hold, found in one pass over the links.
    std::vector<const Zone*> stepped;
    // Whether link a comes before link b, both as near the current zone.
    auto before = [&](size_t a, size_t b) {
        for (size_t k = stepped.size() - 1; k-- > 0;) {
            const int64_t da = CenterDistanceSquared3(*linkPoints[a], *stepped[k]);
            const int64_t db = CenterDistanceSquared3(*linkPoints[b], *stepped[k]);
            if (da != db) return da < db;
        }
        return a < b;
    };
    std::vector<ZonePath> paths;
    for (const ZoneRef& terminal : endPoints) {
        ZonePath path;
        std::unordered_set<const Zone*> visited;
        ZoneRef current = terminal;
        while (true) {
            path.push_back(current);
            visited.insert(current.get());
            stepped.push_back(current.get());
            spare.erase(std::remove(spare.begin(), spare.end(), current), spare.end());
            const int64_t toCenter = CenterDistanceSquared3(*current, *centerPoint);
            size_t best = linkPoints.size();
            int64_t bestDistance = 0;
            for (size_t i = 0; i < linkPoints.size(); ++i) {
                const Zone& candidate = *linkPoints[i];
                const int64_t distance = CenterDistanceSquared3(candidate, *current);
                if (distance >= toCenter || CenterDistanceSquared3(candidate, *centerPoint) >= toCenter)
                    continue;
                if (best != linkPoints.size() &&
                    (distance > bestDistance || (distance == bestDistance && !before(i, best))))
                    continue;
                if (visited.count(&candidate)) continue;
                best = i;
                bestDistance = distance;
            }
            if (best == linkPoints.size()) {
                path.push_back(centerPoint);
                break;
            }
            current = linkPoints[best];
        }
        paths.push_back(std::move(path));
    }
    std::stable_sort(paths.begin(), paths.end(),
                     [](const ZonePath& a, const ZonePath& b) { return a.size() > b.size(); });
    SaveMapZoneData(paths, &spare);
}

void MapZoneData::SaveMapZoneData(const std::vector<ZonePath>& mapZoneDatas,
                                  const std::vector<ZoneRef>* spareZones) {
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
