/*
 * Drives a wave asset's schedule from the network tick and starts coroutines that do the spawning.
 * Initialize has to come before Server_StartGenerator, which needs both the map and the wave
 * asset. On each forward tick the state authority compares the tick with the stored due ticks,
 * starts what is due and asks the asset for the next one. Changes to the networked indexes and end
 * tick then run local events and callbacks. The runtime data is shared with the spawning
 * coroutines, which keep the enemy counts in it.
 */
#include "missions/EnemyGenerator.h"

#include <algorithm>

#include "agents/NetworkGlobal.h"
#include "agents/player/PlayerManager.h"
#include "core/hub/MessageHubSingleton.h"
#include "core/hub/events/MissionEvents.h"
#include "core/hub/events/MissionTelemetryEvents.h"
#include "core/services/Logger.h"
#include "enemies/components/EnemySpawnRequest.h"
#include "maps/definitions/EnemyWaveCallbacks.h"
#include "missions/EnemyGeneratorUtilities.h"
#include "net/context/GameContext.h"
#include "platform/engine/Format.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/Random.h"
#include "platform/engine/Transform.h"
#include "platform/engine/Wait.h"
#include "platform/net/NetworkRunner.h"

namespace Quillmoor::Missions {

using Maps::EnemyWaveCallbacks;
using Maps::Models::GameContext;
using namespace MessageHubEvents;

namespace {
int32_t TickOf(const loom::net::NetworkRunner* runner) {
    return runner ? runner->tick() : 0;
}
}  // namespace

EnemyGenerator::EnemyGenerator() {
    // A restart sets the index back to -1: listeners are told of it, but no start events run,
    // since Local_ExecuteWaveStartEvents ignores a negative index.
    _waveIndex.OnChanged([this](int32_t, int32_t now) {
        EnemyWaveCallbacks::OnWaveIndexChangedCallback.Get().Raise(now);
        Local_ExecuteWaveStartEvents();
    });
    // This index counts the standalone waves already started, so a change to 1 means that wave 0
    // has just begun. The reset to 0 runs no events.
    _standaloneWaveIndex.OnChanged([this](int32_t, int32_t now) {
        if (now - 1 >= 0) Local_ExecuteStandaloneWaveStartEvents();
    });
    _isNormalWaveFinished.OnChanged([](bool, bool now) {
        if (now) EnemyWaveCallbacks::OnNormalWaveFinishedCallback.Get().Raise();
    });
    // Listeners get the ticks left, not the end tick: an end tick of 900 seen at tick 600 is
    // raised as 300.
    _network_waveEndTick.OnChanged([this](int32_t, int32_t now) {
        EnemyWaveCallbacks::OnNextNormalWaveStartCallback.Get().Raise(now - TickOf(runner()));
    });
}

// The header only declares IEnemySpawner, so the member that owns the default spawner has to be
// destroyed here, where the type is complete.
EnemyGenerator::~EnemyGenerator() = default;

void EnemyGenerator::Awake() {
    _instance = this;
    _spawnEnemyQueue.clear();
}

// A generator that woke later has taken over the slot, and an older one must not clear it.
void EnemyGenerator::OnDestroy() {
    if (_instance.get() == this) _instance = nullptr;
}

Maps::WaveSO* EnemyGenerator::WaveSO() {
    return Instance() ? Instance()->_waveSO : nullptr;
}

// Without a generator the answer is -1, the same as before the first wave.
int32_t EnemyGenerator::WaveIndex() {
    return Instance() ? Instance()->_waveIndex.Get() : -1;
}

// An assigned spawner wins. The default one is made on first need, and while there is no character
// spawner to wrap, the result is null and the next call tries again.
Enemies::IEnemySpawner* EnemyGenerator::Spawner() {
    if (enemySpawner) return enemySpawner;
    if (!_defaultSpawner) {
        if (Agents::CharacterSpawner* spawner = Networking::NetworkGlobal::CharacterSpawner())
            _defaultSpawner = std::make_unique<Enemies::CharacterSpawnerEnemySpawner>(*spawner);
    }
    return _defaultSpawner.get();
}

// Every peer listens for the end of the game, but only the state authority takes the requests that
// change spawning. The handlers hold this object, so Despawned has to drop their tokens.
void EnemyGenerator::Spawned() {
    IMessageHub* hub = Hub();
    if (!hub) return;
    _tokenList.push_back(hub->Subscribe<GameCompleteEvent>([this] { OnGameCompleteEvent(); }));
    if (!HasStateAuthority()) return;
    // A pause or resume can arrive before Server_StartGenerator has made the runtime data, and
    // then does nothing.
    _tokenList.push_back(hub->Subscribe<ServerPauseEnemySpawnEvent>([this] {
        if (server_waveRuntimeData) server_waveRuntimeData->DisableSpawning();
    }));
    _tokenList.push_back(hub->Subscribe<ServerResumeEnemySpawnEvent>([this] {
        if (server_waveRuntimeData) server_waveRuntimeData->EnableSpawning();
    }));
    _tokenList.push_back(hub->Subscribe<Agents::ServerAddSpawnEnemyToQueueEvent>(
        [this](Agents::ServerAddSpawnEnemyToQueueEvent& e) {
            Server_AddSpawnEnemyToQueue(e.SpawnEnemyData);
        }));
    _tokenList.push_back(
        hub->Subscribe<ServerRestartEnemySpawnEvent>([this] { OnServerRestartEnemySpawnEvent(); }));
}

void EnemyGenerator::Despawned(loom::net::NetworkRunner&, bool) {
    if (IMessageHub* hub = Hub()) hub->Unsubscribe(_tokenList);
    _tokenList.clear();
    overrideEnemyTargetAgents.clear();
    // Wave requests ask the runtime data whether they may spawn, so switching it off also refuses
    // those under way.
    if (server_waveRuntimeData) server_waveRuntimeData->DisableSpawning();
    // This drops all listeners of these three callbacks, whoever connected them, so they must
    // connect again for a later generator.
    EnemyWaveCallbacks::OnNextNormalWaveStartCallback.Get().DisconnectAll();
    EnemyWaveCallbacks::OnTickRemainsUntilNextNormalWaveCallback.Get().DisconnectAll();
    EnemyWaveCallbacks::OnNormalWaveSetupCallback.Get().DisconnectAll();
    _waveSO = nullptr;
    StopAllCoroutines();
}

void EnemyGenerator::Initialize(Maps::WaveSO* waveSO) {
    _map = GameContext::CurrentMap();
    _waveSO = waveSO;
    EnemyWaveCallbacks::OnNormalWaveSetupCallback.Get().Raise(waveSO);
}

void EnemyGenerator::Server_StartGenerator() {
    if (!_waveSO || !_map) {
        // The words answer the question "is null": a missing wave asset prints True.
        Logger::LogWarning(loom::Format(
            "EnemyGenerator.Generate(): _waveSO ({0}) or _map ({1}) is null. Not generating enemies waves...",
            _waveSO ? "False" : "True", _map ? "False" : "True"));
        return;
    }
    Logger::Log("EnemyGenerator: Generator Starting");
    server_waveRuntimeData = std::make_shared<WaveRuntimeData>(_waveSO, TickOf(runner()), _debug_showLogs);
    // A due tick of 0 means at once, and a sub-wave index of -1 makes the first step land on
    // sub-wave 0.
    server_waveRuntimeData->TickToStartNextStandaloneWave = 0;
    server_waveRuntimeData->SubWaveIndex = -1;
    server_waveRuntimeData->TickToStartNextSubWave = 0;
    // If the schedule names no tick for the first standalone wave, the 0 set above stands.
    int32_t tick = -1;
    if (_waveSO->TryStartNextStandaloneWave(runner(), *this, _standaloneWaveIndex.Get(), tick))
        server_waveRuntimeData->TickToStartNextStandaloneWave = tick;
    server_waveRuntimeData->EnableSpawning();
    if (IMessageHub* hub = Hub()) hub->Publish<ServerEnemyGeneratorStartedEvent>();
}

void EnemyGenerator::OnServerRestartEnemySpawnEvent() {
    // Coroutines still running hold the earlier object, so their counts don't reach the new run.
    server_waveRuntimeData = std::make_shared<WaveRuntimeData>(_waveSO, TickOf(runner()), _debug_showLogs);
    _waveIndex = -1;
    server_waveRuntimeData->SubWaveIndex = -1;
    _standaloneWaveIndex = 0;
    _isNormalWaveFinished = false;
    // An end tick of 0 lies in the past, so the next forward tick can ask for wave 0 straight
    // away.
    _network_waveEndTick = 0;
    _currentWaveStartTick.reset();
    int32_t tick = -1;
    if (_waveSO && _waveSO->TryStartNextStandaloneWave(runner(), *this, 0, tick))
        server_waveRuntimeData->TickToStartNextStandaloneWave = tick;
    server_waveRuntimeData->EnableSpawning();
    if (IMessageHub* hub = Hub()) hub->Publish<ServerEnemyGeneratorStartedEvent>();
}

void EnemyGenerator::OnGameCompleteEvent() {
    // The event reaches every peer, but only the state authority has spawning to stop.
    if (!HasStateAuthority()) return;
    if (server_waveRuntimeData) server_waveRuntimeData->DisableSpawning();
    // The drain flag stays set: queued requests are no longer drained.
    StopAllCoroutines();
}

// Replaces an earlier list for the same template. An empty list gives the wave enemies no target
// list at all, rather than the default side. Wave coroutines take a copy of the overrides when
// they start, so a change reaches only waves started later.
void EnemyGenerator::OverrideEnemyTargetAgents(Agents::CharacterAgent* characterTemplate,
                                               Agents::AgentList targetAgents) {
    overrideEnemyTargetAgents[characterTemplate] = std::move(targetAgents);
}

void EnemyGenerator::Server_AddSpawnEnemyToQueue(std::shared_ptr<Agents::SpawnEnemyData> data) {
    if (HasStateAuthority() && data) _spawnEnemyQueue.push_back(std::move(data));
}

int32_t EnemyGenerator::WaveStartTick() const {
    return server_waveRuntimeData ? server_waveRuntimeData->WaveStartTick : 0;
}

int32_t EnemyGenerator::CurrentTotalNormalWaveEnemyCount() const {
    return server_waveRuntimeData ? server_waveRuntimeData->CurrentTotalNormalWaveEnemyCount : 0;
}

// Called by Server_TryStartNewWaveOnTick once the new end tick is stored. The published wave
// number counts from one, so index 0 is announced as wave 1. Setting the sub-wave index to -1 lets
// the new wave begin with its first sub-wave.
void EnemyGenerator::StartNewWave() {
    _waveIndex = _waveIndex.Get() + 1;
    _currentWaveStartTick = TickOf(runner());
    if (GameContext::IsMissionMap()) {
        if (IMessageHub* hub = Hub())
            hub->Publish(MissionStartWaveEvent(GameContext::CurrentMissionId(), _waveIndex.Get() + 1));
    }
    if (server_waveRuntimeData) server_waveRuntimeData->SubWaveIndex = -1;
}

void EnemyGenerator::Local_ExecuteWaveStartEvents() {
    const int32_t index = _waveIndex.Get();
    if (!_waveSO || index < 0 || static_cast<size_t>(index) >= _waveSO->WaveDataList().size()) return;
    _waveSO->WaveDataList()[static_cast<size_t>(index)].Local_ExecuteOnWaveStartEvents(runner(), this);
}

void EnemyGenerator::Local_ExecuteWaveEndEvents() {
    const int32_t index = _waveIndex.Get();
    if (!_waveSO || index < 0 || static_cast<size_t>(index) >= _waveSO->WaveDataList().size()) return;
    _waveSO->WaveDataList()[static_cast<size_t>(index)].Local_ExecuteOnWaveEndEvents(runner(), this);
}

// The index has already moved past the wave that started, so the entry to run is one behind it.
void EnemyGenerator::Local_ExecuteStandaloneWaveStartEvents() {
    const int32_t index = _standaloneWaveIndex.Get() - 1;
    if (!_waveSO || index < 0) return;
    auto& list = const_cast<std::vector<Maps::StandaloneWaveData>&>(_waveSO->StandaloneWaveDataList());
    if (static_cast<size_t>(index) >= list.size()) return;
    list[static_cast<size_t>(index)].Local_ExecuteWaveEvents(runner(), this);
}

void EnemyGenerator::FixedUpdateNetwork() {
    loom::net::NetworkRunner* net = runner();
    if (!net) return;
    const int32_t tick = net->tick();
    const int32_t endTick = _network_waveEndTick.Get();
    // With an end tick of 900, tick 840 raises 60 and tick 900 raises 0; from tick 901 on nothing
    // is raised until a new end tick is set.
    if (std::max(endTick, 0) >= tick)
        EnemyWaveCallbacks::OnTickRemainsUntilNextNormalWaveCallback.Get().Raise(endTick - tick);
    // This must come before the wave steps below: at the end tick the index still names the ending
    // wave, while Server_TryStartNewWaveOnTick may move it on within the same tick.
    if (std::max(endTick, 0) == tick) Local_ExecuteWaveEndEvents();
    if (!HasStateAuthority() || !net->isForward() || !_debug_allowEnemiesToSpawn) return;
    if (!_spawnEnemyQueue.empty() && !_spawnQueuedEnemyCoroutine) {
        // Only one drain runs at a time. The flag is set before the start because the coroutine
        // clears it; in the other order a drain that ended quickly could leave it set, and the
        // queue would stall.
        _spawnQueuedEnemyCoroutine = true;
        StartCoroutine(SpawnQueuedEnemiesCoroutine(), "EnemyGenerator.SpawnQueuedEnemies");
    }
    // The pause applies to the waves only: the queue above doesn't look at it. The new wave step
    // comes first so that a wave begun on this tick can also start its first sub-wave on it.
    if (server_waveRuntimeData && server_waveRuntimeData->IsSpawningEnabled && _waveSO) {
        Server_TryStartNewWaveOnTick(tick);
        Server_TryStartSubWaveOnTick(tick);
        Server_TryStartStandaloneWaveOnTick(tick);
    }
}

void EnemyGenerator::Server_TryStartNewWaveOnTick(int32_t tick) {
    const auto count = static_cast<int32_t>(_waveSO->WaveDataList().size());
    // The end tick of the running wave is the earliest start of the next one; the initial 0 lets
    // the first wave start at once.
    if (_waveIndex.Get() > count - 1 || tick < std::max(_network_waveEndTick.Get(), 0)) return;
    int32_t endTick = -1;
    // Past the last wave there is no next one to ask for: asking every tick
    // would only log that there is none.
    if (_waveIndex.Get() + 1 < count &&
        _waveSO->TryGetWaveEndTick(runner(), *this, _waveIndex.Get() + 1, endTick)) {
        _network_waveEndTick = endTick;
        StartNewWave();
        const int32_t index = _waveIndex.Get();
        // A boss wave in last place reports the normal waves as finished when it starts; another
        // last wave does so only once its end tick is reached.
        if (index == count - 1 &&
            Maps::WaveSO::IsBossWave(_waveSO->WaveDataList()[static_cast<size_t>(index)]))
            _isNormalWaveFinished = true;
        return;
    }
    // Between waves a refused end tick leads past this test without effect, and the next tick asks
    // again. A list without waves matches here at once, as index -1 equals count - 1.
    if (_waveIndex.Get() == count - 1) {
        if (!_waveSO->IsLoop()) {
            _isNormalWaveFinished = true;
        } else {
            // Looping: back to the first wave, its sub-waves from the start;
            // neither the end tick nor the schedule's start tick is renewed.
            _waveIndex = 0;
            server_waveRuntimeData->SubWaveIndex = -1;
        }
    }
}

void EnemyGenerator::Server_TryStartSubWaveOnTick(int32_t tick) {
    const int32_t index = _waveIndex.Get();
    // No normal wave has started yet.
    if (index < 0) return;
    const auto count = static_cast<int32_t>(_waveSO->WaveDataList().size());
    if (index >= count) {
        Logger::LogError(loom::Format(
            "Server_TryStartSubWaveOnTick: _waveIndex ({0}) >= _waveSO.WaveDataList.Count ({1})!", index,
            count));
        return;
    }
    const auto& wave = _waveSO->WaveDataList()[static_cast<size_t>(index)];
    WaveRuntimeData& data = *server_waveRuntimeData;
    // The index runs from -1 to the list's size, which marks the wave as used up. With two
    // sub-waves it goes -1, 0, 1, 2: the steps to 0 and 1 spawn, the step to 2 returns below, and
    // from then on this test stops it.
    if (data.SubWaveIndex > static_cast<int32_t>(wave.SubWaveList.size()) - 1 ||
        tick < std::max(data.TickToStartNextSubWave, 0))
        return;
    data.SubWaveIndex += 1;
    if (data.SubWaveIndex >= static_cast<int32_t>(wave.SubWaveList.size())) return;
    StartCoroutine(
        EnemyGeneratorUtilities::Server_SpawnSubWaveCoroutine(
            _map, server_waveRuntimeData, index, data.SubWaveIndex, overrideEnemyTargetAgents, Spawner()),
        "EnemyGenerator.SubWave");
    int32_t next = -1;
    // Without a next tick the old one stays, which is already reached, so the next call steps the
    // index on.
    if (_waveSO->TryGetTickToStartNextSubWave(runner(), *this, index, data.SubWaveIndex, next))
        data.TickToStartNextSubWave = next;
}

void EnemyGenerator::Server_TryStartStandaloneWaveOnTick(int32_t tick) {
    const auto count = static_cast<int32_t>(_waveSO->StandaloneWaveDataList().size());
    WaveRuntimeData& data = *server_waveRuntimeData;
    // With two standalone waves the index ends at 2, which is above count - 1, and nothing more
    // starts.
    if (_standaloneWaveIndex.Get() > count - 1 || tick < std::max(data.TickToStartNextStandaloneWave, 0))
        return;
    if (_debug_showLogs) Logger::Log("Spawning standalone wave...");
    StartCoroutine(
        EnemyGeneratorUtilities::Server_SpawnStandaloneWaveCoroutine(
            _map, server_waveRuntimeData, _standaloneWaveIndex.Get(), overrideEnemyTargetAgents, Spawner()),
        "EnemyGenerator.StandaloneWave");
    // The coroutine was given the old index; raising it afterwards tells the peers which wave
    // began.
    _standaloneWaveIndex = _standaloneWaveIndex.Get() + 1;
    int32_t next = -1;
    _waveSO->TryStartNextStandaloneWave(runner(), *this, _standaloneWaveIndex.Get(), next);
    // With no further wave this may store -1, which the check above treats as 0; the index is then
    // what prevents another start.
    data.TickToStartNextStandaloneWave = next;
}

loom::Routine EnemyGenerator::SpawnQueuedEnemiesCoroutine() {
    while (!_spawnEnemyQueue.empty()) {
        // The request leaves the queue before the first wait, so requests added meanwhile can't
        // disturb it and are picked up by the same loop.
        std::shared_ptr<Agents::SpawnEnemyData> request = std::move(_spawnEnemyQueue.front());
        _spawnEnemyQueue.pop_front();
        Agents::CharacterAgent* characterTemplate = request->GetCharacterAgent();
        Logger::LogWarning("Spawning Preset Enemy: " +
                           (characterTemplate ? characterTemplate->gameObject()->name() : std::string()));
        loom::Vector3 around;
        // One random player is picked per request, and the position is read once: all enemies of
        // the request gather around where that player stood then.
        if (Agents::PlayerManager::HasInstance()) {
            if (Agents::Agent* player = Agents::PlayerManager::Instance()->GetRandomPlayer_EngineRandom())
                around = player->transform()->position();
        }
        co_await Server_SpawnEnemiesAroundPositionCoroutine(around, request);
    }
    // Nothing waits between finding the queue empty and clearing the flag, so a request added
    // later finds it clear and starts a new drain.
    _spawnQueuedEnemyCoroutine = false;
    co_await loom::NextFrame();
}

loom::Routine EnemyGenerator::Server_SpawnEnemiesAroundPositionCoroutine(
    loom::Vector3 around, std::shared_ptr<Agents::SpawnEnemyData> data) {
    const float wait = data->TiemBetweenEnemy();
    for (int i = 0; i < data->SpawnAmount(); ++i) {
        // A routine gives no value back, so the position arrives through this shared holder. The
        // radii passed are only defaults: a fixed position or a range in the request takes their
        // place.
        auto result = std::make_shared<Vector2Result>();
        co_await EnemyGeneratorUtilities::GetSpawnPositionCoroutine(_map, around, spawnRadiusMin,
                                                                    spawnRadiusMax, data, result);
        // The spawner is looked up for each enemy after the wait. Without one the enemy is
        // skipped, but the pause before the next still passes.
        if (Enemies::IEnemySpawner* spawner = Spawner()) spawner->Server_TrySpawnEnemy(data, result->Value);
        co_await loom::WaitForSeconds(wait);
    }
}

}  // namespace Quillmoor::Missions
