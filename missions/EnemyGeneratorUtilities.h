#pragma once
// The state authority's wave spawning: the routines that spawn one sub-wave
// or one standalone wave enemy by enemy, and the search for a free valid
// cell around a point (the engine's random, not the shared seeded one).

#include <memory>
#include <vector>

#include "enemies/components/EnemySpawnRequest.h"
#include "maps/model/MapAreaData.h"
#include "missions/EnemyGenerator.h"
#include "missions/WaveRuntimeData.h"
#include "platform/engine/Routine.h"
#include "platform/engine/Vector3.h"

namespace Quillmoor::Maps {
class Map;
}

namespace loom::pathfinding {
class PathfindingSystem;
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
    // candidate lands on a free cell of a kind enemies may stand on, from
    // which one of `targets` can be walked to (the round's players unless
    // named).
    static bool TryRandomPointAround(const Maps::Map& map, loom::Vector3 center, float minRadius,
                                     float maxRadius, loom::Vector2& point);
    static bool TryRandomPointAround(const Maps::Map& map, loom::Vector3 center, float minRadius,
                                     float maxRadius, loom::Vector2& point,
                                     const std::vector<loom::Vector3>& targets);
    // The last resort after the attempts: the nearest such cell around the
    // centre at least `minDistance` from it (the ring's inside), else the
    // nearest such cell, else the centre within 0.01.
    static loom::Vector2 FallbackPoint(Maps::Map* map, loom::Vector3 center, float minDistance = 0.0f);
    static loom::Vector2 FallbackPoint(Maps::Map* map, loom::Vector3 center,
                                       const std::vector<loom::Vector3>& targets, float minDistance = 0.0f);
    // A free cell of a kind the map's profile lets enemies spawn on.
    static bool IsSpawnTile(const Maps::Map& map, const Maps::ConstTilePtr& tile);
    // Whether a character at `point` can walk to one of `targets`: its
    // tile's nearest walkable node shares a connected area with the node a
    // path search takes for a target. With no path-finding grids (a client;
    // a map built without them) or no target, nothing says no.
    static bool Reaches(loom::pathfinding::PathfindingSystem* paths, loom::Vector3 point,
                        const std::vector<loom::Vector3>& targets);
    // The server's path-finding grids of the map's scene; null without any.
    static loom::pathfinding::PathfindingSystem* PathsOf(const Maps::Map& map);
    // Where the round's player agents stand.
    static std::vector<loom::Vector3> PlayerPositions();
};

}  // namespace Quillmoor::Missions
