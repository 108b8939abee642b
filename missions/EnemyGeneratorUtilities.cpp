#include "missions/EnemyGeneratorUtilities.h"

#include <cmath>

#include "agents/AgentManager.h"
#include "core/services/Logger.h"
#include "maps/definitions/MapProfileSO.h"
#include "maps/definitions/WaveSO.h"
#include "maps/model/Map.h"
#include "maps/model/RegionalPlaceObjectAlgorithm.h"
#include "missions/MissionJudges.h"
#include "net/context/GameContext.h"
#include "platform/engine/Format.h"
#include "platform/engine/Log.h"
#include "platform/engine/Random.h"
#include "platform/engine/Wait.h"
#include "platform/tilemap/Grid.h"

namespace Quillmoor::Missions {

using Agents::SpawnEnemyData;

namespace {

constexpr int32_t kMinZ = 2;
constexpr int32_t kMaxRetries = 10;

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

bool EnemyGeneratorUtilities::TryRandomPointAround(const Maps::Map& map, loom::Vector3 center,
                                                   float minRadius, float maxRadius, loom::Vector2& point) {
    const loom::Vector3 sphere = loom::Random::insideUnitSphere();
    const loom::Vector2 direction{sphere.x, sphere.y};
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
    if (!tile) return false;
    const loom::Vector3Int coord = tile->WorldCoord;
    if (coord.z < kMinZ) return false;
    const Maps::TileGrid* grid = map.MainArea().TileData.get();
    if (!grid || !grid->Contains(coord.x, coord.y, coord.z - 2)) return false;
    if (static_cast<uint8_t>(tile->CellValidSize) == 0) return false;
    const auto valid =
        map.MapProfile ? map.MapProfile->GetValidTilesToSpawnEnemy() : std::vector<Maps::CoreTileInfo>{};
    if (!Maps::RegionalPlaceObjectAlgorithm::IsCoreTileInfoEqualToTileInfo(
            valid, (*grid)(coord.x, coord.y, coord.z - 2)))
        return false;
    const loom::Vector3 at = tile->WorldPosition;
    point = {at.x, at.y};
    return true;
}

loom::Vector2 EnemyGeneratorUtilities::FallbackPoint(Maps::Map* map, loom::Vector3 center) {
    Logger::LogWarning(
        loom::Format("GetRandomPointAroundARandomPlayer: Reached max retries {0}!", kMaxRetries));
    Maps::Map* current = Maps::Models::GameContext::CurrentMap();
    if (!current) current = map;
    loom::Vector3Int cell;
    if (current && current->MapProfile &&
        current->TryFindValidArea(1, 1, 2, current->MapProfile->GetValidTilesToSpawnEnemy(), cell)) {
        if (auto* grid = current->GetGrid()) {
            const loom::Vector3 world = grid->CellToWorld(cell);
            return {world.x, world.y};
        }
        return {static_cast<float>(cell.x), static_cast<float>(cell.y)};
    }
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
    result->Value = FallbackPoint(map, center);
}

loom::Routine EnemyGeneratorUtilities::GetSpawnPositionCoroutine(
    Maps::Map* map, loom::Vector3 spawnAroundPosition, float defaultMinRadius, float defaultMaxRadius,
    std::shared_ptr<SpawnEnemyData> data, std::shared_ptr<Vector2Result> result) {
    loom::Vector3 fixed;
    if (data->TryGetSpawnPosition(fixed)) {
        result->Value = {fixed.x, fixed.y};
        co_return;
    }
    float minRadius = defaultMinRadius, maxRadius = defaultMaxRadius;
    data->TryGetSpawnRange(minRadius, maxRadius);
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
            auto result = std::make_shared<Vector2Result>();
            co_await GetSpawnPositionCoroutine(map, around, wave.SpawnMethodInfo.GetMinSpawnRadius(),
                                               wave.SpawnMethodInfo.GetMaxSpawnRadius(), request, result);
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
            auto result = std::make_shared<Vector2Result>();
            co_await GetSpawnPositionCoroutine(map, around, wave.SpawnMethodInfo.GetMinSpawnRadius(),
                                               wave.SpawnMethodInfo.GetMaxSpawnRadius(), request, result);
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
