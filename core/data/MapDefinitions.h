#pragma once
// Map definitions: the map catalogue by planet and biome and by mission, and
// the difficulty scaling tables.

#include <cstdint>
#include <string>
#include <vector>

#include "core/data/Definitions.h"
#include "core/util/MapId.h"

namespace Quillmoor {

// A map's definition; the map build reads the rest of it.
class MapDataSO : public DataAsset {
public:
    std::string MissionID;
    std::string mapName;
    static void Reflect(Fields<MapDataSO>& f) {
        f.Inherit<DataAsset>().Add("MissionID", &MapDataSO::MissionID).Add("mapName", &MapDataSO::mapName);
    }
};

// The identity of a map as data: planet and biome numbers.
struct MapIdData {
    int32_t PlanetID = 0;
    int32_t BiomeID = 0;
    Common::Models::MapId ToMapId() const { return Common::Models::MapId(PlanetID, BiomeID); }
    static void Reflect(Fields<MapIdData>& f) {
        f.Add("PlanetID", &MapIdData::PlanetID).Add("BiomeID", &MapIdData::BiomeID);
    }
};

struct BiomeInfo {
    MapIdData MapId;
    AssetRef<MapDataSO> MapData;
    static void Reflect(Fields<BiomeInfo>& f) { f.Add("MapId", &BiomeInfo::MapId).Add("MapData", &BiomeInfo::MapData); }
};

struct PlanetInfo {
    int32_t PlanetID = 0;
    std::vector<BiomeInfo> biomes;
    static void Reflect(Fields<PlanetInfo>& f) { f.Add("PlanetID", &PlanetInfo::PlanetID).Add("biomes", &PlanetInfo::biomes); }
};

// The map catalogue.
class MapListSO : public DataAsset {
public:
    std::vector<PlanetInfo> planets;
    std::vector<AssetRef<MapDataSO>> missions;

    // The map of the first biome whose id equals mapId, in planet and biome
    // order; null when none does.
    MapDataSO* GetMapData(const Common::Models::MapId& mapId) const;
    // The first mission map whose MissionID equals the id; null when none
    // does. An empty id logs an error.
    MapDataSO* GetMapData(const std::string* missionId) const;

    static void Reflect(Fields<MapListSO>& f) {
        f.Inherit<DataAsset>().Add("planets", &MapListSO::planets).Add("missions", &MapListSO::missions);
    }
};

enum class MapScalingDataKey : int32_t {
    EnemyDamage = 0,
    EnemyHealth = 1,
    EnemyAttackInterval = 2,
    EnemyProjectileSpeed = 3,
    EnemyCount = 4,
};

struct MapScalingData {
    MapScalingDataKey key = MapScalingDataKey::EnemyDamage;
    float Value = 1.0f;
    static void Reflect(Fields<MapScalingData>& f) { f.Add("key", &MapScalingData::key).Add("Value", &MapScalingData::Value); }
};

class MapScalingSO : public DataAsset {
public:
    std::vector<MapScalingData> scalingData;
    // The value of the first entry of `key`; 1 when there is none.
    float GetScaling(MapScalingDataKey key) const;
    static void Reflect(Fields<MapScalingSO>& f) {
        f.Inherit<DataAsset>().Add("scalingData", &MapScalingSO::scalingData);
    }
};

}  // namespace Quillmoor
