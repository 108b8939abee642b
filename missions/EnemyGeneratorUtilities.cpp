#include "missions/EnemyGeneratorUtilities.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

#include "agents/Agent.h"
#include "agents/AgentManager.h"
#include "core/services/Logger.h"
#include "maps/definitions/MapProfileSO.h"
#include "maps/definitions/WaveSO.h"
#include "maps/model/Map.h"
#include "maps/model/RegionalPlaceObjectAlgorithm.h"
#include "missions/MissionJudges.h"
#include "net/context/GameContext.h"
#include "platform/engine/Format.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/Random.h"
#include "platform/engine/Transform.h"
#include "platform/engine/Wait.h"
#include "platform/pathfinding/GridGraph.h"
#include "platform/pathfinding/PathfindingSystem.h"
#include "platform/tilemap/Grid.h"

namespace Quillmoor::Missions {

using Agents::SpawnEnemyData;

namespace {

constexpr int32_t kMinZ = 2;
constexpr int32_t kMaxRetries = 10;
// How far around the centre, in cells, the last-resort search looks.
constexpr int32_t kFallbackRings = 64;
// How many rings past the first reachable cell inside the spawn ring the
// fallback looks for one outside it.
constexpr int32_t kRingsPastInside = 12;
// How near its tile a spawn's first walkable node must lie.
constexpr float kSpawnNodeReach = 0.5f;

std::string Text(loom::Vector3 v) {
    return loom::Format("({0:F2}, {1:F2}, {2:F2})", v.x, v.y, v.z);
}

// The targets of a request for an entry's enemy: an override names its list
// (none when the list is empty), else the default side. An entry that names
// its enemy by template key meets the override made for the kind the tower
// defence resolves that key to.
std::shared_ptr<Agents::AgentList> TargetsFor(const EnemyGenerator::OverrideTargets& overrides,
                                              const Maps::WaveEnemyRef& enemy,
                                              const Agents::AgentList& defaults) {
    Agents::CharacterAgent* characterTemplate = enemy.Get();
    if (!characterTemplate && !overrides.empty() && !enemy.templateKey.empty() &&
        TowerDefenceManager::resolveEnemyTemplate)
        characterTemplate = TowerDefenceManager::resolveEnemyTemplate(enemy.templateKey);
    auto it = overrides.find(characterTemplate);
    if (it == overrides.end()) return std::make_shared<Agents::AgentList>(defaults);
    if (it->second.empty()) return nullptr;
    return std::make_shared<Agents::AgentList>(it->second);
}

// One wave enemy's spawn request: its pursuit and tree, spawning only while
// the runtime allows, and the runtime's counters of a normal or a standalone
// wave.
std::shared_ptr<SpawnEnemyData> WaveEnemyRequest(const Maps::WaveEnemyData& entry,
                                                 Agents::CharacterAgent* characterTemplate,
                                                 const std::shared_ptr<WaveRuntimeData>& runtime,
                                                 bool standalone,
                                                 std::shared_ptr<Agents::AgentList> targets) {
    auto request = std::make_shared<SpawnEnemyData>(characterTemplate);
    std::weak_ptr<WaveRuntimeData> weak = runtime;
    request->WithAutoPursuit(entry.IsAutoPursuit)
        .WithCanSpawnEnemyCondition([weak] {
            auto data = weak.lock();
            return data && data->CanSpawnWaveEnemy();
        })
        .WithExternalBehaviorTree(entry.ExternalBehaviorTree)
        .WithOnEnemySpawnedCallback([weak, standalone](Agents::CharacterAgent*) {
            auto data = weak.lock();
            if (!data) return;
            if (standalone)
                data->OnStandaloneWaveEnemySpawned();
            else
                data->OnWaveEnemySpawned();
        })
        .WithOnEnemyDeadCallback([weak, standalone](Agents::CharacterAgent*) {
            auto data = weak.lock();
            if (!data) return;
            if (standalone)
                data->OnStandaloneWaveEnemyKilled();
            else
                data->OnWaveEnemyKilled();
        })
        .WithCharacterTemplate(entry.CharacterAgent.templateKey)
        .WithTargetAgents(std::move(targets));
    return request;
}

}  // namespace

loom::pathfinding::PathfindingSystem* EnemyGeneratorUtilities::PathsOf(const Maps::Map& map) {
    loom::tilemap::Grid* grid = map.GetGrid();
    loom::Scene* scene = grid && grid->gameObject() ? grid->gameObject()->scene() : nullptr;
    loom::pathfinding::PathfindingSystem* paths = loom::pathfinding::PathfindingSystem::For(scene);
    return paths && !paths->graphs().empty() ? paths : nullptr;
}

std::vector<loom::Vector3> EnemyGeneratorUtilities::PlayerPositions() {
    std::vector<loom::Vector3> positions;
    for (const auto& player : Agents::AgentManager::PlayerAgentList())
        if (player) positions.push_back(player->transform()->position());
    return positions;
}

bool EnemyGeneratorUtilities::Reaches(loom::pathfinding::PathfindingSystem* paths, loom::Vector3 point,
                                      const std::vector<loom::Vector3>& targets) {
    if (!paths || targets.empty()) return true;
    // The spawn's own node lies on its tile: a tile whose every node is closed
    // (an obstacle, a wall) holds an enemy that cannot take a step.
    loom::pathfinding::NearestNodeConstraint onTile;
    onTile.walkable = true;
    onTile.maxDistance = kSpawnNodeReach;
    const loom::pathfinding::GridNode* start = paths->GetNearest(point, onTile);
    if (!start) return false;
    // A target is resolved as a path search resolves its end.
    loom::pathfinding::NearestNodeConstraint walkable;
    walkable.walkable = true;
    for (const loom::Vector3& target : targets)
        if (loom::pathfinding::PathfindingSystem::IsPathPossible(start, paths->GetNearest(target, walkable)))
            return true;
    return false;
}

namespace {
bool IsSpawnTileOf(const Maps::Map& map, const Maps::ConstTilePtr& tile,
                   const std::vector<Maps::CoreTileInfo>& valid) {
    if (!tile) return false;
    const loom::Vector3Int coord = tile->WorldCoord;
    if (coord.z < kMinZ) return false;
    const Maps::TileGrid* grid = map.MainArea().TileData.get();
    if (!grid || !grid->Contains(coord.x, coord.y, coord.z - 2)) return false;
    if (static_cast<uint8_t>(tile->CellValidSize) == 0) return false;
    return Maps::RegionalPlaceObjectAlgorithm::IsCoreTileInfoEqualToTileInfo(
        valid, (*grid)(coord.x, coord.y, coord.z - 2));
}

const std::vector<Maps::CoreTileInfo>& SpawnTilesOf(const Maps::Map& map) {
    static const std::vector<Maps::CoreTileInfo> none;
    return map.MapProfile ? map.MapProfile->GetValidTilesToSpawnEnemy() : none;
}
}  // namespace

bool EnemyGeneratorUtilities::IsSpawnTile(const Maps::Map& map, const Maps::ConstTilePtr& tile) {
    return IsSpawnTileOf(map, tile, SpawnTilesOf(map));
}

bool EnemyGeneratorUtilities::TryRandomPointAround(const Maps::Map& map, loom::Vector3 center,
                                                   float minRadius, float maxRadius, loom::Vector2& point) {
    return TryRandomPointAround(map, center, minRadius, maxRadius, point, PlayerPositions());
}

bool EnemyGeneratorUtilities::TryRandomPointAround(const Maps::Map& map, loom::Vector3 center,
                                                   float minRadius, float maxRadius, loom::Vector2& point,
                                                   const std::vector<loom::Vector3>& targets) {
    // A direction of unit length: a point drawn inside a sphere and flattened
    // would fall anywhere from the centre out, nearer than the ring's inside.
    const float angle = loom::Random::Range(0.0f, 6.2831853f);
    const loom::Vector2 direction{std::cos(angle), std::sin(angle)};
    const float distance = loom::Random::Range(minRadius, maxRadius);
    if (center.z < static_cast<float>(kMinZ)) {
        Logger::LogWarning(
            loom::Format("EnemyGenerator.GetRandomPointAround(): randomPosition.z ({0}) < {1}! "
                         "Continuing... [Debug Info] center: {2}, direction: ({3}, {4})",
                         center.z, kMinZ, Text(center), direction.x, direction.y));
        return false;
    }
    const loom::Vector3 candidate{center.x + direction.x * distance, center.y + direction.y * distance,
                                  center.z};
    Maps::ConstTilePtr tile = map.GetTileByWorldPosition(candidate, Maps::MainMapAreaId);
    if (!IsSpawnTile(map, tile)) return false;
    const loom::Vector3 at = tile->WorldPosition;
    if (!Reaches(PathsOf(map), at, targets)) return false;
    point = {at.x, at.y};
    return true;
}

loom::Vector2 EnemyGeneratorUtilities::FallbackPoint(Maps::Map* map, loom::Vector3 center,
                                                     float minDistance) {
    return FallbackPoint(map, center, PlayerPositions(), minDistance);
}

loom::Vector2 EnemyGeneratorUtilities::FallbackPoint(Maps::Map* map, loom::Vector3 center,
                                                     const std::vector<loom::Vector3>& targets,
                                                     float minDistance) {
    Logger::LogWarning(
        loom::Format("GetRandomPointAroundARandomPlayer: Reached max retries {0}!", kMaxRetries));
    Maps::Map* current = Maps::Models::GameContext::CurrentMap();
    if (!current) current = map;
    loom::tilemap::Grid* grid = current ? current->GetGrid() : nullptr;
    if (current && grid) {
        // The nearest spawn tile from which the players can be walked to, ring
        // by ring around the centre, then around each player: any free tile
        // of the map may lie in a pocket the paths never reach, and its enemy
        // would wait there for ever.
        loom::pathfinding::PathfindingSystem* paths = PathsOf(*current);
        const Maps::MapAreaData& area = current->MainArea();
        loom::Vector2 point;
        auto around = [&](loom::Vector3 from) {
            const loom::Vector3Int at = grid->WorldToCell(from);
            const int32_t z = std::max(at.z, kMinZ);
            if (z / 2 >= area.Height()) return false;
            // A cell inside the ring would put the enemy within a blow of
            // the player it spawns around: it is kept only when no cell of
            // the rings beyond it will do.
            std::optional<loom::Vector2> inside;
            auto found = [&](int32_t x, int32_t y) {
                if (!area.ContainsCell(x, y)) return false;
                Maps::ConstTilePtr tile = area.PtrOfCell({x, y, z});
                if (!IsSpawnTile(*current, tile) || !Reaches(paths, tile->WorldPosition, targets))
                    return false;
                const loom::Vector2 cell{tile->WorldPosition.x, tile->WorldPosition.y};
                if (std::hypot(cell.x - from.x, cell.y - from.y) < minDistance) {
                    if (!inside) inside = cell;
                    return false;
                }
                point = cell;
                return true;
            };
            int32_t insideRing = 0;
            for (int32_t r = 1; r <= kFallbackRings; ++r) {
                // The ring's inside is a few steps across: farther rings than
                // these would not find a way that the nearer ones did not.
                if (inside && r > insideRing + kRingsPastInside) break;
                for (int32_t d = -r; d <= r; ++d)
                    if (found(at.x + d, at.y - r) || found(at.x + d, at.y + r) ||
                        (d > -r && d < r && (found(at.x - r, at.y + d) || found(at.x + r, at.y + d))))
                        return true;
                if (inside && !insideRing) insideRing = r;
            }
            if (inside) point = *inside;
            return inside.has_value();
        };
        if (around(center)) return point;
        for (const loom::Vector3& target : targets)
            if (around(target)) return point;
    }
    // Beside a player, whom it can reach whatever the map, rather than
    // beside a centre it may not.
    if (!targets.empty()) center = targets.front();
    const loom::Vector3 sphere = loom::Random::insideUnitSphere();
    const loom::Vector2 fallback{center.x + 0.01f * sphere.x, center.y + 0.01f * sphere.y};
    Logger::LogWarning(
        loom::Format("EnemyGeneratorUtilities.GetRandomPointAround(): spawning at fallback position "
                     "({0}, {1})",
                     fallback.x, fallback.y));
    return fallback;
}

loom::Routine EnemyGeneratorUtilities::GetRandomPointAroundPositionCoroutine(
    Maps::Map* map, loom::Vector3 center, float minRadius, float maxRadius,
    std::shared_ptr<Vector2Result> result) {
    int32_t total = 0;
    int32_t thisFrame = 0;
    bool afterWait = false;
    while (true) {
        if (!afterWait) {
            if (++total >= kMaxRetries) break;
            if (++thisFrame >= 5) {
                thisFrame = 0;
                co_await loom::NextFrame();
                afterWait = true;
            }
        } else {
            afterWait = false;
        }
        loom::Vector2 point;
        if (map && TryRandomPointAround(*map, center, minRadius, maxRadius, point)) {
            result->Value = point;
            co_return;
        }
    }
    result->Value = FallbackPoint(map, center, minRadius);
}

loom::Routine EnemyGeneratorUtilities::GetSpawnPositionCoroutine(
    Maps::Map* map, loom::Vector3 spawnAroundPosition, float defaultMinRadius, float defaultMaxRadius,
    std::shared_ptr<SpawnEnemyData> data, std::shared_ptr<Vector2Result> result) {
    loom::Vector3 fixed;
    if (data->TryGetSpawnPosition(fixed)) {
        result->Value = {fixed.x, fixed.y};
        co_return;
    }
    // The request's own range, where it has one; the look-up writes zeros
    // when it has none, which would put every enemy on the spot itself.
    float minRadius = defaultMinRadius, maxRadius = defaultMaxRadius;
    if (float ownMin = 0, ownMax = 0; data->TryGetSpawnRange(ownMin, ownMax)) {
        minRadius = ownMin;
        maxRadius = ownMax;
    }
    auto point = std::make_shared<Vector2Result>();
    co_await GetRandomPointAroundPositionCoroutine(map, spawnAroundPosition, minRadius, maxRadius, point);
    result->Value = point->Value;
}

loom::Routine EnemyGeneratorUtilities::Server_SpawnSubWaveCoroutine(Maps::Map* map,
                                                                    std::shared_ptr<WaveRuntimeData> runtime,
                                                                    int32_t waveIndex, int32_t subWaveIndex,
                                                                    EnemyGenerator::OverrideTargets overrides,
                                                                    Enemies::IEnemySpawner* spawner) {
    Maps::WaveSO* waveSO = runtime->WaveSO;
    if (!waveSO || waveIndex < 0 || static_cast<size_t>(waveIndex) >= waveSO->WaveDataList().size())
        co_return;
    const Maps::WaveData& wave = waveSO->WaveDataList()[static_cast<size_t>(waveIndex)];
    if (subWaveIndex < 0 || static_cast<size_t>(subWaveIndex) >= wave.SubWaveList.size()) co_return;
    const Maps::SubWaveData& subWave = wave.SubWaveList[static_cast<size_t>(subWaveIndex)];
    const int32_t before = runtime->CurrentTotalNormalWaveEnemyCount;
    runtime->AddCurrentTotalNormalWaveEnemy(subWave.SubWaveTotalEnemyCount);
    if (runtime->ShowLog)
        Logger::Log(loom::Format(
            "EnemyGenerator: Spawn Sub Wave now! Wave index: {0}. Subwave count: {1} + {2} = {3}", waveIndex,
            before, subWave.SubWaveTotalEnemyCount, runtime->CurrentTotalNormalWaveEnemyCount));
    const float wait = subWave.SpawnTimeBetweenEnemy;
    for (size_t i = 0; i < subWave.WaveEnemyDataList.size(); ++i) {
        const Maps::WaveEnemyData& entry = subWave.WaveEnemyDataList[i];
        Agents::CharacterAgent* characterTemplate = entry.CharacterAgent.Get();
        if (runtime->ShowLog)
            Logger::Log(loom::Format("EnemyGenerator: Spawning wave {0} amount {1}",
                                     characterTemplate ? characterTemplate->gameObject()->name()
                                                       : entry.CharacterAgent.templateKey,
                                     entry.Amount));
        for (int32_t j = 0; j < entry.Amount; ++j) {
            auto request = WaveEnemyRequest(
                entry, characterTemplate, runtime, false,
                TargetsFor(overrides, entry.CharacterAgent, Agents::AgentManager::PlayerSideCats()));
            loom::Vector3 around;
            subWave.GetSpawnPosition(*waveSO, wave, static_cast<int32_t>(i), j, around);
            // The ring around that position is the same method's: a wave that
            // does not override its method has none of its own to read.
            const Maps::SpawnMethodInfo& method = subWave.SpawnMethod(*waveSO, wave);
            auto result = std::make_shared<Vector2Result>();
            co_await GetSpawnPositionCoroutine(map, around, method.GetMinSpawnRadius(),
                                               method.GetMaxSpawnRadius(), request, result);
            // An enemy that does not come (refused, or its spawn failed) is
            // counted out, or the wave would wait for it for ever.
            const bool allowed = request->CanSpawnEnemyCondition()();
            if (!allowed || !spawner || !spawner->Server_TrySpawnEnemy(request, result->Value)) {
                if (allowed) Logger::LogError("EnemyGenerator: a wave enemy did not spawn; counting it out");
                runtime->OnWaveEnemyRefused();
            }
            co_await loom::WaitForSeconds(wait);
        }
    }
}

loom::Routine EnemyGeneratorUtilities::Server_SpawnStandaloneWaveCoroutine(
    Maps::Map* map, std::shared_ptr<WaveRuntimeData> runtime, int32_t standaloneWaveIndex,
    EnemyGenerator::OverrideTargets overrides, Enemies::IEnemySpawner* spawner) {
    Logger::Log(
        loom::Format("EnemyGenerator: Spawn Standalone Wave now! Wave index: {0}.", standaloneWaveIndex));
    Maps::WaveSO* waveSO = runtime->WaveSO;
    if (!waveSO || standaloneWaveIndex < 0 ||
        static_cast<size_t>(standaloneWaveIndex) >= waveSO->StandaloneWaveDataList().size())
        co_return;
    const Maps::StandaloneWaveData& wave =
        waveSO->StandaloneWaveDataList()[static_cast<size_t>(standaloneWaveIndex)];
    runtime->AddCurrentTotalStandaloneWaveEnemy(wave.TotalEnemyCount);
    const float wait = wave.SpawnTimeBetweenEnemy;
    for (size_t i = 0; i < wave.WaveEnemyDataList.size(); ++i) {
        const Maps::WaveEnemyData& entry = wave.WaveEnemyDataList[i];
        Agents::CharacterAgent* characterTemplate = entry.CharacterAgent.Get();
        if (runtime->ShowLog)
            Logger::Log(loom::Format("EnemyGenerator: Spawning standalone wave {0} amount {1}",
                                     characterTemplate ? characterTemplate->gameObject()->name()
                                                       : entry.CharacterAgent.templateKey,
                                     entry.Amount));
        for (int32_t j = 0; j < entry.Amount; ++j) {
            auto request = WaveEnemyRequest(
                entry, characterTemplate, runtime, true,
                TargetsFor(overrides, entry.CharacterAgent, Agents::AgentManager::PlayerSideAgentList()));
            loom::Vector3 around;
            wave.GetSpawnPosition(*waveSO, static_cast<int32_t>(i), j, around);
            const Maps::SpawnMethodInfo& method = wave.SpawnMethod(*waveSO);
            auto result = std::make_shared<Vector2Result>();
            co_await GetSpawnPositionCoroutine(map, around, method.GetMinSpawnRadius(),
                                               method.GetMaxSpawnRadius(), request, result);
            const bool allowed = request->CanSpawnEnemyCondition()();
            if (!allowed || !spawner || !spawner->Server_TrySpawnEnemy(request, result->Value)) {
                if (allowed)
                    Logger::LogError(
                        "EnemyGenerator: a standalone wave enemy did not spawn; counting it out");
                runtime->OnStandaloneWaveEnemyRefused();
            }
            co_await loom::WaitForSeconds(wait);
        }
    }
}

}  // namespace Quillmoor::Missions
