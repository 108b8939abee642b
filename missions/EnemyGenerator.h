#pragma once
// Runs a map's enemy wave schedule during a round. The state authority drives
// it tick by tick: normal waves one after the other (by their end ticks or,
// for a wave that waits for the field to be cleared, by the death of the
// previous waves' enemies), the sub-waves of the current wave at their times,
// the standalone waves beside them on their own timetable, and a queue of
// one-off spawn requests. Four networked values let every peer run the
// waves' start and end events and the wave bar's callbacks.
//
// Main thread only; the wave logic runs in forward network ticks.

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "agents/AgentManager.h"
#include "agents/CharacterEvents.h"
#include "core/hub/IMessageHub.h"
#include "maps/definitions/WaveSO.h"
#include "missions/IRoundEnemyGenerator.h"
#include "missions/WaveRuntimeData.h"
#include "platform/engine/EngineLocal.h"
#include "platform/engine/Reflection.h"
#include "platform/engine/Routine.h"
#include "platform/engine/Vector3.h"
#include "platform/net/NetworkBehaviour.h"
#include "platform/net/Networked.h"

namespace Quillmoor::Enemies {
class IEnemySpawner;
}

namespace Quillmoor::Maps {
class Map;
}

namespace Quillmoor::Missions {

class EnemyGenerator final : public loom::net::NetworkBehaviour,
                             public Maps::IWaveGenerator,
                             public IRoundEnemyGenerator {
public:
    LOOM_COMPONENT(EnemyGenerator)
    using OverrideTargets = std::map<Agents::CharacterAgent*, Agents::AgentList>;

    EnemyGenerator();
    ~EnemyGenerator() override;

    static EnemyGenerator* Instance() { return _instance.get(); }
    static Maps::WaveSO* WaveSO();
    static int32_t WaveIndex();

    std::shared_ptr<WaveRuntimeData> server_waveRuntimeData;
    OverrideTargets overrideEnemyTargetAgents;
    float spawnRadiusMin = 4.0f;
    float spawnRadiusMax = 8.0f;
    bool _debug_allowEnemiesToSpawn = true;
    bool _debug_showLogs = false;
    static void Reflect(loom::Fields<EnemyGenerator>& f) {
        f.Add("spawnRadiusMin", &EnemyGenerator::spawnRadiusMin)
            .Add("spawnRadiusMax", &EnemyGenerator::spawnRadiusMax)
            .Add("_debug_allowEnemiesToSpawn", &EnemyGenerator::_debug_allowEnemiesToSpawn)
            .Add("_debug_showLogs", &EnemyGenerator::_debug_showLogs);
    }
    // Who puts one enemy on the map; the mission's character spawner when unset.
    Enemies::IEnemySpawner* enemySpawner = nullptr;

    // IRoundEnemyGenerator.
    void Initialize(Maps::WaveSO* waveSO) override;
    void Server_StartGenerator() override;

    void OverrideEnemyTargetAgents(Agents::CharacterAgent* characterTemplate, Agents::AgentList targetAgents);
    void Server_AddSpawnEnemyToQueue(std::shared_ptr<Agents::SpawnEnemyData> data);

    // IWaveGenerator.
    int32_t WaveStartTick() const override;
    std::optional<int32_t> CurrentWaveStartTick() const override { return _currentWaveStartTick; }
    int32_t CurrentTotalNormalWaveEnemyCount() const override;
    void StartNewWave() override;

    void Local_ExecuteWaveStartEvents();
    void Local_ExecuteWaveEndEvents();
    void Local_ExecuteStandaloneWaveStartEvents();

    bool IsNormalWaveFinished() const { return _isNormalWaveFinished.Get(); }
    int32_t StandaloneWaveIndex() const { return _standaloneWaveIndex.Get(); }
    int32_t WaveEndTick() const { return _network_waveEndTick.Get(); }
    Enemies::IEnemySpawner* Spawner();
    // Every peer ticks the generator: clients run the end events at the end tick.
    bool SimulateOnProxies() const override { return true; }

protected:
    void Awake() override;
    void OnDestroy() override;
    void Spawned() override;
    void Despawned(loom::net::NetworkRunner& runner, bool hasState) override;
    void FixedUpdateNetwork() override;

private:
    void Server_TryStartNewWaveOnTick(int32_t tick);
    void Server_TryStartSubWaveOnTick(int32_t tick);
    void Server_TryStartStandaloneWaveOnTick(int32_t tick);
    void OnServerRestartEnemySpawnEvent();
    void OnGameCompleteEvent();
    loom::Routine SpawnQueuedEnemiesCoroutine();
    loom::Routine Server_SpawnEnemiesAroundPositionCoroutine(loom::Vector3 around,
                                                             std::shared_ptr<Agents::SpawnEnemyData> data);

    static inline loom::DeviceSlot<EnemyGenerator> _instance;
    Maps::Map* _map = nullptr;
    Maps::WaveSO* _waveSO = nullptr;
    std::deque<std::shared_ptr<Agents::SpawnEnemyData>> _spawnEnemyQueue;
    loom::net::Networked<int32_t> _waveIndex{this, "_waveIndex", -1};
    loom::net::Networked<int32_t> _standaloneWaveIndex{this, "_standaloneWaveIndex", 0};
    loom::net::Networked<bool> _isNormalWaveFinished{this, "_isNormalWaveFinished", false};
    loom::net::Networked<int32_t> _network_waveEndTick{this, "_network_waveEndTick", 0};
    std::vector<SubscriptionToken> _tokenList;
    bool _spawnQueuedEnemyCoroutine = false;
    // The tick the current normal wave started at (state authority), which
    // the schedule times the wave's sub-waves from.
    std::optional<int32_t> _currentWaveStartTick;
    std::unique_ptr<Enemies::IEnemySpawner> _defaultSpawner;
};

}  // namespace Quillmoor::Missions
