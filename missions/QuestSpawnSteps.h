#pragma once
// The quest spawn step that places an elimination quest's targets. Every
// peer reserves the same cells (the same map, the same seeded draws); only
// the server or host spawns the networked targets.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "maps/model/TileInfo.h"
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

}  // namespace Quillmoor::Missions
