/*
 * Finds maps and scaling values by scanning lists from the front, so the earliest match wins over
 * later duplicates.
 */
#include "core/data/MapDefinitions.h"

#include "platform/engine/Log.h"

namespace Quillmoor {

namespace {
constexpr const char* kNoBiome =
    "No BiomeInfo with matching MapId is found. Make sure you have added the BiomeInfo in DataManager";
}

MapDataSO* MapListSO::GetMapData(const Common::Models::MapId& mapId) const {
    for (auto& planet : PlanetList) {
        for (auto& biome : planet.BiomeList) {
            // The id alone decides the match. If that biome's MapData is null, null is returned
            // with no error line and the search goes no further.
            if (mapId.Equals(biome.MapId.ToMapId())) return biome.MapData.Get();
        }
    }
    loom::Log::Error(kNoBiome);
    return nullptr;
}

MapDataSO* MapListSO::GetMapData(const std::string* missionId) const {
    if (!missionId) {
        loom::Log::Error("MapListSO.GetMapData: stageId == null!");
        return nullptr;
    }
    for (auto& ref : MissionMapDataList) {
        MapDataSO* map = ref.Get();
        // A null reference is passed over, and IsMission plays no part in the match.
        if (map && map->MissionID == *missionId) return map;
    }
    loom::Log::Error(kNoBiome);
    return nullptr;
}

float MapScalingSO::GetScaling(MapScalingDataKey key) const {
    for (auto& d : _mapScalingDataList) {
        if (d.Name == key) return d.Value;
    }
    return 1.0f;
}

}  // namespace Quillmoor
