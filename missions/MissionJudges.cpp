/*
 * Decides when a mission round is won or has failed for now, and puts the round back together
 * after a revive or a restart. Hub events and the generator's all-enemies-killed signal set flags
 * in the shared judge; once they add up, a delayed routine publishes the finish. The general and
 * tower-defence variants differ in what a revive and a restart rebuild, and the latter also keeps
 * a table of towers by id, their highlights and a target list for enemies. Spawned must run first,
 * since it makes the subscriptions, and StopJudging undoes them. The game-end flag lets one
 * outcome through until a revive or restart clears it.
 */
#include "missions/MissionJudges.h"

#include <algorithm>

#include "agents/Agent.h"
#include "agents/AgentFSM.h"
#include "agents/AgentSpawnData.h"
#include "agents/CharacterAgent.h"
#include "agents/CharacterSpawner.h"
#include "agents/IHealth.h"
#include "agents/NetworkGlobal.h"
#include "agents/player/PlayerManager.h"
#include "core/hub/events/BossEvents.h"
#include "core/hub/events/CombatEvents.h"
#include "core/hub/events/MissionEvents.h"
#include "core/services/ObjectPool.h"
#include "maps/definitions/WaveSO.h"
#include "maps/model/Map.h"
#include "missions/DialogueBridges.h"
#include "missions/EnemyGenerator.h"
#include "net/context/GameContext.h"
#include "platform/engine/Format.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/Scene.h"
#include "platform/engine/Wait.h"
#include "platform/net/NetworkObject.h"
#include "platform/net/NetworkRunner.h"
#include "platform/net/NetworkTransform.h"

namespace Quillmoor::Missions {

using loom::Log;
using Maps::Models::GameContext;
using namespace MessageHubEvents;

// ---- the shared rules

void MissionJudge::Spawned() {
    IMessageHub* hub = RoundHub();
    if (hub) {
        _tokens.push_back(hub->Subscribe<RestartQuestEvent>([this] { OnRestartQuestEvent(); }));
        _tokens.push_back(
            hub->Subscribe<RevivePanelContinueMissionEvent>([this](RevivePanelContinueMissionEvent& e) {
                // The state authority revives; a device's own panel only
                // tells it (the answer reaches the state authority).
                if (!IsProxy()) OnRevivePanelContinueMissionEvent(e.Player);
            }));
        _tokens.push_back(hub->Subscribe<ServerEnemyGeneratorStartedEvent>(
            [this] { OnServerEnemyGeneratorStartedEvent(); }));
        // A dying player is only announced: the game-end flag stays clear, so the wave can still
        // be won while that player is down.
        _tokens.push_back(hub->Subscribe<PlayerDyingServerEvent>(
            [](PlayerDyingServerEvent& e) { PublishTemporaryFailure(e.Player, false); }));
    }
    // The subclass hook runs before the catch-up below, so in tower defence the towers are already
    // set up when running waves are judged.
    SubscribeMore();
    _enemyGenerator = EnemyGenerator::Instance();
    // A judge that comes after the waves started judges the running waves.
    if (_enemyGenerator && _enemyGenerator->server_waveRuntimeData) OnServerEnemyGeneratorStartedEvent();
}

void MissionJudge::StandAside() {
    // Repeated calls stop here, so several tower-defence judges may ask the same general judge to
    // step back.
    if (_standingAside) return;
    _standingAside = true;
    StopJudging();
}

// Listening ends before the flags are cleared, so no late kill can set them again on a judge that
// has left the network.
void MissionJudge::Despawned(loom::net::NetworkRunner&, bool) {
    StopJudging();
    _areAllEnemiesKilled = _isBossKilled = _isGameEnd = false;
}

void MissionJudge::StopJudging() {
    if (IMessageHub* hub = RoundHub()) {
        hub->Unsubscribe(_tokens);
        // The boss token lives outside the token list because it is taken only for waves with a
        // boss, and later than the others. Clearing its flag lets a later generator start
        // subscribe again.
        if (_bossSubscribed) hub->Unsubscribe(_bossToken);
    }
    _tokens.clear();
    _bossSubscribed = false;
    DisconnectRuntimeData();
    StopJudgeRoutines();
}

void MissionJudge::DisconnectRuntimeData() {
    // The run-time data is held weakly. If the generator already dropped it, there is nothing to
    // disconnect from, and only the stored id is reset; an id of 0 means not connected.
    if (auto data = _runtimeData.lock(); data && _allKilledConnection)
        data->OnAllEnemiesKilled.Disconnect(_allKilledConnection);
    _allKilledConnection = 0;
    _runtimeData.reset();
}

void MissionJudge::OnServerEnemyGeneratorStartedEvent() {
    if (!_enemyGenerator) _enemyGenerator = EnemyGenerator::Instance();
    std::shared_ptr<WaveRuntimeData> data =
        _enemyGenerator ? _enemyGenerator->server_waveRuntimeData : nullptr;
    // Without run-time data the judge keeps its current wave and connection unchanged.
    if (!data) return;
    _currentWaveSO = data->WaveSO;
    // The flag keeps a restarted generator from adding a second boss subscription, because this
    // handler runs on every generator start.
    if (_currentWaveSO && _currentWaveSO->HasBoss && !_bossSubscribed)
        if (IMessageHub* hub = RoundHub()) {
            _bossToken = hub->Subscribe<BossDeadEvent>([this] { OnBossDeadEvent(); });
            _bossSubscribed = true;
        }
    // A restarted generator brings new run-time data; the old one is let go.
    DisconnectRuntimeData();
    _runtimeData = data;
    _allKilledConnection = data->OnAllEnemiesKilled.Connect([this] { OnAllEnemiesKilled(); });
}

void MissionJudge::OnAllEnemiesKilled() {
    _areAllEnemiesKilled = true;
    CheckWinMission();
}

void MissionJudge::OnBossDeadEvent() {
    _isBossKilled = true;
    CheckWinMission();
}

// Kills and the boss's death may come in either order, as both handlers end here. If the boss dies
// first, the all-killed flag is still false and nothing happens; the later signal then wins the
// round. A missing wave definition counts as a wave without a boss.
void MissionJudge::CheckWinMission() {
    const bool hasBoss = _currentWaveSO && _currentWaveSO->HasBoss;
    if (_areAllEnemiesKilled && (!hasBoss || _isBossKilled)) WinMission();
}

void MissionJudge::WinMission() {
    // In tower defence a fallen tower sets the same flag, so a wave cleared afterwards does not
    // win while that failure is pending.
    if (_isGameEnd) return;
    _isGameEnd = true;
    _winRoutine = StartCoroutine(WinGame(), "MissionJudge.WinGame");
}

loom::Routine MissionJudge::WinGame() {
    // The finish is published only after this delay. Until then StopJudgeRoutines can still cancel
    // it, which a restart relies on.
    co_await loom::WaitForSecondsRealtime(kWinDelaySeconds);
    if (IMessageHub* hub = RoundHub()) hub->Publish<MissionFinishedEvent>();
}

void MissionJudge::StopJudgeRoutines() {
    if (_winRoutine) StopCoroutine(_winRoutine);
    _winRoutine = {};
}

Agents::Agent* MissionJudge::LocalPlayer() {
    return Agents::PlayerManager::HasInstance() ? Agents::PlayerManager::Instance()->LocalPlayer.Get()
                                                : nullptr;
}

// An event without a player means this device's own player, as with a failure caused by a fallen
// tower. The result can be null, so callers must check it.
Agents::Agent* MissionJudge::RevivedPlayer(loom::net::PlayerRef player) {
    if (player.IsNone()) return LocalPlayer();
    Agents::Agent* agent = nullptr;
    if (Agents::PlayerManager::HasInstance()) Agents::PlayerManager::Instance()->TryGetPlayer(player, agent);
    return agent;
}

void MissionJudge::SetToRuntimeMaxHealth(Agents::Agent& agent) {
    if (Agents::IHealth* health = agent.GetHealth()) health->Network_SetCurrentHP(health->RuntimeMaxHP());
}

void MissionJudge::PublishTemporaryFailure(loom::net::PlayerRef player, bool towerFallen) {
    if (IMessageHub* hub = RoundHub()) hub->Publish(TemporarilyFailMissionEvent(player, towerFallen));
}

void MissionJudge::ResetLocalPlayer() {
    Agents::Agent* local = LocalPlayer();
    if (!local) return;
    Maps::Map* map = GameContext::CurrentMap();
    // Without a map the iterator is only a placeholder; the test below checks the map first, so it
    // is never compared.
    auto it = map ? map->PositionListsInfo.find(kPlayerSpawnPositions)
                  : decltype(map->PositionListsInfo)::iterator{};
    if (map && it != map->PositionListsInfo.end() && it->second && !it->second->Positions.empty()) {
        // Only the first spawn position is used. A networked transform is teleported in x and y,
        // while a plain one also takes the position's z.
        const loom::Vector3 at = it->second->Positions.front();
        if (auto* moved = local->GetComponent<loom::net::NetworkTransform>())
            moved->Teleport(loom::Vector2{at.x, at.y});
        else
            local->transform()->SetPosition(at);
    } else {
        Log::Error(std::string("MissionJudge: the map has no ") + kPlayerSpawnPositions +
                   "; the player stays where it is.");
    }
    if (Agents::AgentFSM* fsm = local->GetAgentFSM())
        fsm->Network_TriggerEvent(Agents::EAgentFSMEvent::FinishedBeingRevived);
    SetToRuntimeMaxHealth(*local);
}

// ---- general missions

void GeneralMissionManager::OnRevivePanelContinueMissionEvent(loom::net::PlayerRef player) {
    // The flag below is cleared even when no player was found, so the round can be decided again.
    if (Agents::Agent* local = RevivedPlayer(player)) {
        if (Agents::AgentFSM* fsm = local->GetAgentFSM())
            fsm->Network_TriggerEvent(Agents::EAgentFSMEvent::FinishedBeingRevived);
        SetToRuntimeMaxHealth(*local);
    }
    _isGameEnd = false;
}

void GeneralMissionManager::OnRestartQuestEvent() {
    IMessageHub* hub = RoundHub();
    // The order matters: spawning pauses before the enemies are removed, so no new ones slip in
    // between, and resumes only once the flags and the player are reset. Stopping the win routine
    // and clearing the flags after the despawn also wipes any win the removal itself might have
    // set off.
    if (hub) hub->Publish<ServerPauseEnemySpawnEvent>();
    if (Agents::CharacterSpawner* spawner = Networking::NetworkGlobal::CharacterSpawner())
        spawner->Network_DespawnAllEnemies();
    StopJudgeRoutines();
    _areAllEnemiesKilled = _isBossKilled = _isGameEnd = false;
    ResetLocalPlayer();
    if (hub) hub->Publish<ServerRestartEnemySpawnEvent>();
}

// ---- tower defence

std::string TowerDefenceManager::TowerId(int32_t index) {
    // The id is the key of the tower table and is built from the position's index, so index 0
    // gives Tower0.
    return loom::Format("Tower{0}", index);
}

void TowerDefenceManager::SubscribeMore() {
    // The round's general judge would declare the same win and failures.
    if (scene())
        for (GeneralMissionManager* general : scene()->FindObjectsOfType<GeneralMissionManager>())
            general->StandAside();
    if (IMessageHub* hub = RoundHub()) {
        // Ids come from the table, so a fallen tower is still listed, unlike in the health answer
        // below.
        _tokens.push_back(hub->Subscribe<RequestTowerIDEvent>([this](RequestTowerIDEvent& e) {
            if (!e.Response) return;
            std::vector<std::string> ids;
            for (const auto& [id, data] : _towerRuntimeDataByTowerID) ids.push_back(id);
            e.Response(ids);
        }));
        _tokens.push_back(
            hub->Subscribe<GetTowerHealthPercentageEvent>([this](GetTowerHealthPercentageEvent& e) {
                // Each value is a fraction of the maximum: 150 of 600 gives 0.25. Towers that are
                // gone or have no maximum are skipped without a gap, so a value's place in the
                // list does not tell which tower it belongs to.
                for (Agents::Agent* tower : LivingTowers()) {
                    Agents::IHealth* health = tower->GetHealth();
                    if (health && health->RuntimeMaxHP() > 0)
                        e.TowerHealthPercentages.push_back(static_cast<float>(health->CurrentHP()) /
                                                           static_cast<float>(health->RuntimeMaxHP()));
                }
            }));
        // The amount is a share of the maximum, not of the current health, and the cast drops the
        // fraction: 0.25 of 250 is 62.5 and heals 62.
        _tokens.push_back(hub->Subscribe<HealTowerEvent>([this](HealTowerEvent& e) {
            for (Agents::Agent* tower : LivingTowers())
                if (Agents::IHealth* health = tower->GetHealth())
                    health->Network_Heal(
                        static_cast<int32_t>(e.HealPercentage * static_cast<float>(health->RuntimeMaxHP())));
        }));
    }
    SpawnTowers();
    // Spawned looks the generator up only after this hook, but pointing the enemies needs it now
    // and would otherwise return early.
    _enemyGenerator = EnemyGenerator::Instance();
    PointEnemiesAtTowers();
}

void TowerDefenceManager::PointEnemiesAtTowers() {
    // The override hands over the current tower list, so this is called again whenever towers
    // fall, return or are rebuilt. Names that resolve to no template are skipped.
    if (!_enemyGenerator || !resolveEnemyTemplate) return;
    for (const std::string& name : _enemiesTargettingTowers)
        if (Agents::CharacterAgent* kind = resolveEnemyTemplate(name))
            _enemyGenerator->OverrideEnemyTargetAgents(kind, _towers);
}

void TowerDefenceManager::ReleaseHighlights() {
    for (auto& [id, data] : _towerRuntimeDataByTowerID) {
        if (!data.HighlightVFX) continue;
        if (auto* pooled = data.HighlightVFX->GetComponent<Common::PooledObject>())
            pooled->ReturnToPool();
        else
            data.HighlightVFX->SetActive(false);
        // Forgetting the object matters: a pooled one may be handed out again, and the next
        // highlight must fetch its own.
        data.HighlightVFX = nullptr;
    }
}

// Living here means that the networked object is still valid; health is not looked at. The result
// is a separate list, so callers can despawn towers while walking it.
std::vector<Agents::Agent*> TowerDefenceManager::LivingTowers() const {
    std::vector<Agents::Agent*> towers;
    for (const auto& [id, data] : _towerRuntimeDataByTowerID) {
        Agents::Agent* agent = data.CharacterAgent;
        if (agent && agent->object() && agent->object()->IsValid()) towers.push_back(agent);
    }
    return towers;
}

void TowerDefenceManager::SpawnTowers() {
    Maps::Map* map = GameContext::CurrentMap();
    if (!map) return;
    auto it = map->PositionListsInfo.find(TOWER_SPAWN_POSITION);
    if (it == map->PositionListsInfo.end() || !it->second) return;
    const std::vector<loom::Vector3>& positions = it->second->Positions;
    Log::Info(loom::Format("TowerSpawnPosition count is: {0}, spawning {1} towers", positions.size(),
                           positions.size()));
    for (size_t i = 0; i < positions.size(); ++i) {
        const std::string id = TowerId(static_cast<int32_t>(i));
        // The entry is made on every peer, even where SpawnTower then declines for lack of
        // authority. It keeps the position, from which a revive can raise the tower again.
        _towerRuntimeDataByTowerID[id].SpawnPosition = positions[i];
        SpawnTower(id, positions[i]);
        SpawnTowerHighlightVFX(id, positions[i]);
    }
}

void TowerDefenceManager::SpawnTower(const std::string& towerID, loom::Vector3 spawnPosition) {
    Agents::CharacterSpawner* spawner = Networking::NetworkGlobal::CharacterSpawner();
    const loom::net::NetworkRunner* r = runner();
    // Towers are networked objects: only the state authority makes them.
    if (!spawner || !r || !r->isServer()) return;
    auto request = std::make_shared<Agents::AgentSpawnData>();
    request->SpawnPosition = loom::Vector3{spawnPosition.x, spawnPosition.y, 2.0f};
    // The health listener is attached before the spawn completes, so that early changes are
    // reported too.
    request->OnBeforeSpawnedDelegate = [towerID](loom::net::NetworkRunner&,
                                                 loom::net::NetworkObject& object) {
        auto* agent = object.GetComponent<Agents::CharacterAgent>();
        Agents::IHealth* health = agent ? agent->GetHealth() : nullptr;
        if (!health) return;
        // Every change, healing too, reaches the tower HUD.
        health->SetLocal_OnAgentHPChanged([towerID, health](OnChanged<int32_t> change) {
            if (IMessageHub* hub = RoundHub())
                hub->Publish(TowerDamagedEvent(towerID, health->RuntimeMaxHP(), change.NewValue));
        });
    };
    // The callback can outlive this manager, so it holds a weak reference to the alive token and
    // checks it before touching the captured pointer.
    request->Server_OnAgentDeadCallback = [this, towerID,
                                           alive = std::weak_ptr<int>(_aliveToken)](Agents::Agent* agent) {
        if (!alive.expired()) OnTowerDead(towerID, agent);
    };
    Agents::CharacterAgent* tower = spawner->SpawnCharacter(_towerPrefab, request);
    // A failed spawn leaves the entry without an agent, so the next revive tries that tower again.
    if (!tower) return;
    _towerRuntimeDataByTowerID[towerID].CharacterAgent = tower;
    _towers.push_back(tower);
}

void TowerDefenceManager::OnTowerDead(const std::string& towerID, Agents::Agent* agent) {
    // The clean-up comes before the game-end check, so a second tower falling is still taken off
    // the target list although only the first one announces a failure.
    DisableHighlightVFX(towerID);
    _towers.erase(std::remove_if(_towers.begin(), _towers.end(),
                                 [agent](const loom::Handle<Agents::Agent>& h) { return h.Get() == agent; }),
                  _towers.end());
    if (auto it = _towerRuntimeDataByTowerID.find(towerID); it != _towerRuntimeDataByTowerID.end())
        it->second.CharacterAgent = nullptr;
    PointEnemiesAtTowers();
    if (_isGameEnd) return;
    _isGameEnd = true;
    PublishTemporaryFailure(loom::net::PlayerRef::None(), true);
}

void TowerDefenceManager::SpawnTowerHighlightVFX(const std::string& towerID, loom::Vector3 position) {
    TowerRuntimeData& data = _towerRuntimeDataByTowerID[towerID];
    // A highlight that was merely switched off is used again where it stands; only a missing one
    // is taken from the pool and placed. Without a pool the tower has no highlight.
    if (!data.HighlightVFX)
        if (Common::ObjectPool* pool = _highlightObjectPool.Get()) {
            data.HighlightVFX = pool->GetObjectFromPool(nullptr);
            if (data.HighlightVFX) data.HighlightVFX->transform()->SetPosition(position);
        }
    if (data.HighlightVFX) data.HighlightVFX->SetActive(true);
}

void TowerDefenceManager::DisableHighlightVFX(const std::string& towerID) {
    auto it = _towerRuntimeDataByTowerID.find(towerID);
    if (it != _towerRuntimeDataByTowerID.end() && it->second.HighlightVFX)
        it->second.HighlightVFX->SetActive(false);
}

void TowerDefenceManager::OnRevivePanelContinueMissionEvent(loom::net::PlayerRef player) {
    if (Agents::Agent* local = RevivedPlayer(player)) {
        Agents::IHealth* health = local->GetHealth();
        // The panel can follow a tower's fall while the player is still alive, so the revive event
        // goes only to a dead player; the health is refilled either way.
        if (health && health->IsDead())
            if (Agents::AgentFSM* fsm = local->GetAgentFSM())
                fsm->Network_TriggerEvent(Agents::EAgentFSMEvent::FinishedBeingRevived);
        SetToRuntimeMaxHealth(*local);
    }
    for (auto& [id, data] : _towerRuntimeDataByTowerID) {
        // Fallen towers are spawned anew and standing ones are healed fully. Both helpers look up
        // ids already in the table, so nothing is inserted while the loop walks it.
        if (!data.CharacterAgent)
            SpawnTower(id, data.SpawnPosition);
        else
            SetToRuntimeMaxHealth(*data.CharacterAgent);
        SpawnTowerHighlightVFX(id, data.SpawnPosition);
    }
    PointEnemiesAtTowers();
    _isGameEnd = false;
}

void TowerDefenceManager::OnRestartQuestEvent() {
    loom::net::NetworkRunner* r = runner();
    // The towers are despawned while the table still knows them; after it is cleared below they
    // could no longer be found.
    for (Agents::Agent* tower : LivingTowers())
        if (r) r->Despawn(tower->object());
    IMessageHub* hub = RoundHub();
    if (hub) hub->Publish<ServerPauseEnemySpawnEvent>();
    if (Agents::CharacterSpawner* spawner = Networking::NetworkGlobal::CharacterSpawner())
        spawner->Network_DespawnAllEnemies();
    StopJudgeRoutines();
    // The highlights also have to go back before the clearing, as the table holds the pointers to
    // them.
    ReleaseHighlights();
    _towers.clear();
    _towerRuntimeDataByTowerID.clear();
    // A boss killed before the restart still counts.
    _areAllEnemiesKilled = _isGameEnd = false;
    SpawnTowers();
    PointEnemiesAtTowers();
    ResetLocalPlayer();
    if (hub) hub->Publish<ServerRestartEnemySpawnEvent>();
}

void TowerDefenceManager::Despawned(loom::net::NetworkRunner& runner, bool hasState) {
    // The shared part ends the subscriptions first, so no hub event reaches the tower table while
    // it is being emptied.
    MissionJudge::Despawned(runner, hasState);
    ReleaseHighlights();
    _towers.clear();
    _towerRuntimeDataByTowerID.clear();
}

}  // namespace Quillmoor::Missions
