#pragma once
// The quest spawn steps: an elimination quest's targets and map resources
// over the zone graph. Every peer reserves the same cells (the same map, the
// same seeded draws); only the server or host spawns the networked targets.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "maps/model/TileInfo.h"
#include "maps/resources/ResourcePlacer.h"
#include "maps/zones/MapZoneData.h"
#include "missions/CountingObjectives.h"
#include "platform/engine/Vector3.h"
#include "platform/engine/VectorInt.h"

namespace Quillmoor::Missions {

class RandomlySpawnQuestEnemies final : public QuestAlgorithm {
public:
    AssetRef<EliminationQuestObjective> _eliminationQuestObjective;
    // The enemy's networked template.
    std::string _enemyGameobject;
    std::vector<Maps::CoreTileInfo> _validTilesToSpawn;
    // Free cells kept around each target.
    int32_t _spawnClearance = 0;

    // The cells this peer reserved in its last run, in order.
    std::vector<loom::Vector3Int> ReservedCells;

    // Spawns one target on the server; the default goes through the
    // character spawner. `onDespawned` frees the target's cells.
    using Spawn = std::function<bool(const std::string& enemyTemplate, loom::Vector3 position,
                                     std::function<void()> onDespawned)>;
    static inline Spawn serverSpawn;

    loom::Routine ExecuteAsyn(Maps::Map* map, QuestObjective* questObjective, QuestRunner* runner) override;
    static void Reflect(Fields<RandomlySpawnQuestEnemies>& f) {
        f.Inherit<QuestAlgorithm>()
            .Add("_eliminationQuestObjective", &RandomlySpawnQuestEnemies::_eliminationQuestObjective)
            .Add("_enemyGameobject", &RandomlySpawnQuestEnemies::_enemyGameobject)
            .Add("_validTilesToSpawn", &RandomlySpawnQuestEnemies::_validTilesToSpawn)
            .Add("_spawnClearance", &RandomlySpawnQuestEnemies::_spawnClearance);
    }
};

// The parts of the map's zone graph a quest step may spawn on, as flags.
enum class EZoneType : int32_t {
    None = 0,
    Start = 1,
    End = 2,
    Center = 4,
    DeadEnd = 8,
    BetweenCenterAndStart = 16,
    BetweenCenterAndEnd = 32,
    BetweenCenterAndDeadEnd = 64,
};

// The candidate zones of `flags` in the zone graph, in the order start,
// end, centre, dead ends, the dead-end paths, the end path, the start path;
// after each path list the first centre zone is taken out again. A part the
// graph lacks is logged (`logPrefix` names the step) and adds nothing.
std::vector<Maps::ZoneRef> SelectZones(const Maps::MapZoneData* zones, int32_t flags, const char* logPrefix);

// Map resources placed over the zones of the chosen parts of the zone graph
// (free zones only), or over the whole map when no part is chosen.
class GenericSpawnResources final : public QuestAlgorithm {
public:
    int32_t _spawnOnZoneType = 0;  // EZoneType flags
    Maps::PreGenResourceGroup _preGenResourceGroup;
    loom::Routine ExecuteAsyn(Maps::Map* map, QuestObjective* questObjective, QuestRunner* runner) override;
    static void Reflect(Fields<GenericSpawnResources>& f) {
        f.Inherit<QuestAlgorithm>()
            .Add("_spawnOnZoneType", &GenericSpawnResources::_spawnOnZoneType)
            .Add("_preGenResourceGroup", &GenericSpawnResources::_preGenResourceGroup);
    }
};

// Map resources placed over the whole map.
class RandomlySpawnResources final : public QuestAlgorithm {
public:
    Maps::PreGenResourceGroup _preGenResourceGroup;
    loom::Routine ExecuteAsyn(Maps::Map* map, QuestObjective* questObjective, QuestRunner* runner) override;
    static void Reflect(Fields<RandomlySpawnResources>& f) {
        f.Inherit<QuestAlgorithm>().Add("_preGenResourceGroup",
                                        &RandomlySpawnResources::_preGenResourceGroup);
    }
};

}  // namespace Quillmoor::Missions
