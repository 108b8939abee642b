#pragma once
// The state authority's wave spawning: the routines that spawn one sub-wave
// or one standalone wave enemy by enemy, and the search for a free valid
// cell around a point (the engine's random, not the shared seeded one).

#include <memory>

#include "enemies/components/EnemySpawnRequest.h"
#include "missions/EnemyGenerator.h"
#include "missions/WaveRuntimeData.h"
#include "platform/engine/Routine.h"
#include "platform/engine/Vector3.h"

namespace Quillmoor::Maps {
class Map;
}

namespace Quillmoor::Missions {

class EnemyGeneratorUtilities : public Enemies::EnemyGeneratorUtilities {
public:
    static loom::Routine Server_SpawnSubWaveCoroutine(
        Maps::Map* map, std::shared_ptr<WaveRuntimeData> waveRuntimeData, int32_t waveIndex,
        int32_t subWaveIndex, EnemyGenerator::OverrideTargets overrideEnemyTargetAgents,
        Enemies::IEnemySpawner* spawner);
    static loom::Routine Server_SpawnStandaloneWaveCoroutine(
        Maps::Map* map, std::shared_ptr<WaveRuntimeData> waveRuntimeData, int32_t standaloneWaveIndex,
        EnemyGenerator::OverrideTargets overrideEnemyTargetAgents, Enemies::IEnemySpawner* spawner);
    static loom::Routine GetSpawnPositionCoroutine(Maps::Map* map, loom::Vector3 spawnAroundPosition,
                                                   float defaultMinRadius, float defaultMaxRadius,
                                                   std::shared_ptr<Agents::SpawnEnemyData> data,
                                                   std::shared_ptr<Vector2Result> result);
    static loom::Routine GetRandomPointAroundPositionCoroutine(Maps::Map* map, loom::Vector3 center,
                                                               float minRadius, float maxRadius,
                                                               std::shared_ptr<Vector2Result> result);
    // One attempt of the search: true with the cell's position when the
    // candidate lands on a free cell of a kind enemies may stand on.
    static bool TryRandomPointAround(const Maps::Map& map, loom::Vector3 center, float minRadius,
                                     float maxRadius, loom::Vector2& point);
    // The last resort after the attempts: any free valid cell, else the
    // centre within 0.01.
    static loom::Vector2 FallbackPoint(Maps::Map* map, loom::Vector3 center);
};

}  // namespace Quillmoor::Missions
