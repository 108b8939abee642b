#pragma once
// Map definitions: the map catalogue by planet and biome and by mission, and
// the difficulty scaling tables.

#include <cstdint>
#include <string>
#include <vector>

#include "core/data/DataAssetBase.h"
#include "core/util/MapId.h"

namespace Quillmoor {

// A map's definition. The fields whose types belong to the map layer
// (profile, rooms, build steps) are references to data assets here; the map
// layer reads them as its own types (maps/definitions/MapDataLinks.h), so the
// kernel stays below it.
class MapDataSO : public DataAsset {
public:
    AssetRef<DataAsset> mapProfile;
    std::vector<AssetRef<DataAsset>> RoomDataList;
    std::vector<AssetRef<DataAsset>> NetGameBuildSteps;
    // The map's default enemy waves (a wave definition of the map layer).
    AssetRef<DataAsset> _defaultWave;
    bool IsMission = false;
    std::string MissionID;
    // The quest objectives of the map's missions (objective assets of the
    // round layer, which looks them up by quest id).
    std::vector<AssetRef<DataAsset>> GeneralQuestObjectives;
    std::vector<AssetRef<DataAsset>> CoreQuestObjectives;
    std::vector<AssetRef<DataAsset>> TutorialGeneralQuestObjective;
    static void Reflect(Fields<MapDataSO>& f) {
        f.Inherit<DataAsset>()
            .Add("mapProfile", &MapDataSO::mapProfile)
            .Add("RoomDataList", &MapDataSO::RoomDataList)
            .Add("NetGameBuildSteps", &MapDataSO::NetGameBuildSteps)
            .Add("_defaultWave", &MapDataSO::_defaultWave)
            .Add("IsMission", &MapDataSO::IsMission)
            .Add("MissionID", &MapDataSO::MissionID)
            .Add("GeneralQuestObjectives", &MapDataSO::GeneralQuestObjectives)
            .Add("CoreQuestObjectives", &MapDataSO::CoreQuestObjectives)
            .Add("TutorialGeneralQuestObjective", &MapDataSO::TutorialGeneralQuestObjective);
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
    static void Reflect(Fields<BiomeInfo>& f) {
        f.Add("MapId", &BiomeInfo::MapId).Add("MapData", &BiomeInfo::MapData);
    }
};

struct PlanetInfo {
    std::string PlanetName;
    std::vector<BiomeInfo> BiomeList;
    static void Reflect(Fields<PlanetInfo>& f) {
        f.Add("PlanetName", &PlanetInfo::PlanetName).Add("BiomeList", &PlanetInfo::BiomeList);
    }
};

// The map catalogue.
class MapListSO : public DataAsset {
public:
    std::vector<PlanetInfo> PlanetList;
    std::vector<AssetRef<MapDataSO>> MissionMapDataList;

    // The map of the first biome whose id equals mapId, in planet and biome
    // order; null (with an error line) when none does.
    MapDataSO* GetMapData(const Common::Models::MapId& mapId) const;
    // The first mission map whose MissionID equals the id exactly; null (with
    // an error line) when there is no id or none does.
    MapDataSO* GetMapData(const std::string* missionId) const;

    static void Reflect(Fields<MapListSO>& f) {
        f.Inherit<DataAsset>()
            .Add("PlanetList", &MapListSO::PlanetList)
            .Add("MissionMapDataList", &MapListSO::MissionMapDataList);
    }
};

enum class MapScalingDataKey : int32_t {
    NONE = -1,
    MapSizeScaling = 0,
    MapRescourceScaling = 1,
    MainMissionScaling = 2,
    BonusRewardScaling = 3,
    PhotonRewardScaling = 4,
    DifficultyExpBonusScaling = 5,
    WaveTimeScaling = 6,
    EnemyCountScaling = 7,
    EnemyDamageScaling = 8,
    EnemyHealthScaling = 9,
    EnemyAttackIntervalScaling = 10,
    EnemyProjectileSpeedScaling = 11,
    EnemyMovementSpeedScaling = 12,
    BossDamageScaling = 13,
    BossHealthScaling = 14,
    BossAttackIntervalScaling = 15,
    BossProjectileSpeedScaling = 16,
    BossMovementSpeedScaling = 17,
    FriendlyFireScaling = 18,
    EnvironmentalDamageScaling = 19,
    ReviveHealthScaling = 20,
    EnemyDefenceScaling = 21,
};

struct MapScalingData {
    MapScalingDataKey Name = MapScalingDataKey::NONE;
    float Value = 1.0f;
    static void Reflect(Fields<MapScalingData>& f) {
        f.Add("Name", &MapScalingData::Name).Add("Value", &MapScalingData::Value);
    }
};

class MapScalingSO : public DataAsset {
public:
    std::vector<MapScalingData> _mapScalingDataList;
    // The value of the first entry of `key`; 1 when there is none.
    float GetScaling(MapScalingDataKey key) const;
    static void Reflect(Fields<MapScalingSO>& f) {
        f.Inherit<DataAsset>().Add("_mapScalingDataList", &MapScalingSO::_mapScalingDataList);
    }
};

// A list of numbers kept as data; nothing reads it during play.
class SharedFloatList : public DataAsset {
public:
    std::vector<float> _values;
    const std::vector<float>& Values() const { return _values; }
    static void Reflect(Fields<SharedFloatList>& f) {
        f.Inherit<DataAsset>().Add("_values", &SharedFloatList::_values);
    }
};

}  // namespace Quillmoor
