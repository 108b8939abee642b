#include "core/data/MapDefinitions.h"

#include "platform/engine/Log.h"

namespace Quillmoor {

MapDataSO* MapListSO::GetMapData(const Common::Models::MapId& mapId) const {
    for (auto& planet : planets) {
        for (auto& biome : planet.biomes) {
            if (mapId.Equals(biome.MapId.ToMapId())) return biome.MapData.Get();
        }
    }
    return nullptr;
}

MapDataSO* MapListSO::GetMapData(const std::string* missionId) const {
    if (!missionId) {
        loom::Log::Error("MapListSO.GetMapData: stageId == null!");
        return nullptr;
    }
    for (auto& ref : missions) {
        MapDataSO* map = ref.Get();
        if (map && map->MissionID == *missionId) return map;
    }
    return nullptr;
}

float MapScalingSO::GetScaling(MapScalingDataKey key) const {
    for (auto& d : scalingData) {
        if (d.key == key) return d.Value;
    }
    return 1.0f;
}

}  // namespace Quillmoor
