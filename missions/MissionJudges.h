#pragma once
// The judges of wave missions. A general mission is won 3 s of real time
// after the wave generator reports every enemy dead (and the boss, when the
// wave definition has one, in either order), once; a dying player is a
// temporary failure. A continue after the advert clears only the game-end
// flag; a restart pauses spawning, clears the field, puts the local player
// back at the first player spawn position on its feet and starts the waves
// again. The tower-defence judge adds towers at "TowerSpawnPositions": the
// first fallen tower is a temporary failure; a continue rebuilds the fallen
// towers and heals the others, a restart rebuilds all.
//
// A round has one judge. The round object carries the general judge; a map
// whose mission is judged otherwise spawns its own judge once the map is
// built (its towers stand on the built map), and the general judge stands
// aside on every peer, so a win or a failure is declared once.
//
// They speak through hub events only. Main thread only.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "agents/AgentManager.h"
#include "core/hub/SubscriptionToken.h"
#include "core/services/ObjectPool.h"
#include "core/wiring/RequiredLink.h"
#include "platform/engine/Handle.h"
#include "platform/engine/Reflection.h"
#include "platform/engine/Routine.h"
#include "platform/engine/Signal.h"
#include "platform/engine/Vector3.h"
#include "platform/net/NetworkBehaviour.h"

namespace Quillmoor::Agents {
class CharacterAgent;
}
namespace Quillmoor::Maps {
class WaveSO;
}

namespace Quillmoor::Missions {

class EnemyGenerator;
class WaveRuntimeData;

class MissionJudge : public loom::net::NetworkBehaviour {
public:
    static constexpr float kWinDelaySeconds = 3.0f;
    static constexpr const char* kPlayerSpawnPositions = "PlayerSpawnPositions";

    bool AreAllEnemiesKilled() const { return _areAllEnemiesKilled; }
    bool IsBossKilled() const { return _isBossKilled; }
    bool IsGameEnd() const { return _isGameEnd; }

    void OnAllEnemiesKilled();
    void OnBossDeadEvent();
    void CheckWinMission();
    void WinMission();
    // Stops judging for good: another judge of the round took over.
    void StandAside();
    bool IsStandingAside() const { return _standingAside; }

protected:
    void Spawned() override;
    void Despawned(loom::net::NetworkRunner& runner, bool hasState) override;
    virtual void OnRestartQuestEvent() = 0;
    // `player` goes on after the advert; none for this peer's own player.
    virtual void OnRevivePanelContinueMissionEvent(loom::net::PlayerRef player) = 0;
    virtual void SubscribeMore() {}

    void OnServerEnemyGeneratorStartedEvent();
    void StopJudgeRoutines();
    // The local player at the first player spawn position, revived, at full health.
    static void ResetLocalPlayer();
    static Agents::Agent* LocalPlayer();
    // The agent of `player`, or the local player's for none.
    static Agents::Agent* RevivedPlayer(loom::net::PlayerRef player);
    static void SetToRuntimeMaxHealth(Agents::Agent& agent);
    static void PublishTemporaryFailure(loom::net::PlayerRef player, bool towerFallen);

    TokenList _tokens;
    EnemyGenerator* _enemyGenerator = nullptr;
    bool _areAllEnemiesKilled = false;
    bool _isBossKilled = false;
    bool _isGameEnd = false;
    Maps::WaveSO* _currentWaveSO = nullptr;

private:
    loom::Routine WinGame();
    void DisconnectRuntimeData();
    // Its subscriptions, the waves' end and its routines let go.
    void StopJudging();

    loom::RoutineHandle _winRoutine;
    bool _standingAside = false;
    SubscriptionToken _bossToken{};
    bool _bossSubscribed = false;
    std::weak_ptr<WaveRuntimeData> _runtimeData;
    loom::SignalConnection _allKilledConnection = 0;
};

class GeneralMissionManager final : public MissionJudge {
public:
    LOOM_COMPONENT(GeneralMissionManager)

protected:
    void OnRestartQuestEvent() override;
    void OnRevivePanelContinueMissionEvent(loom::net::PlayerRef player) override;
};

class TowerDefenceManager final : public MissionJudge {
public:
    LOOM_COMPONENT(TowerDefenceManager)
    static constexpr const char* TOWER_SPAWN_POSITION = "TowerSpawnPositions";

    struct TowerRuntimeData {
        Agents::CharacterAgent* CharacterAgent = nullptr;
        loom::GameObject* HighlightVFX = nullptr;
        loom::Vector3 SpawnPosition;
    };

    // Editor data: the tower template, the enemy kinds that attack the
    // towers (template names) and the highlight pool.
    std::string _towerPrefab;
    std::vector<std::string> _enemiesTargettingTowers;
    loom::Handle<Common::ObjectPool> _highlightObjectPool;
    static void Reflect(loom::Fields<TowerDefenceManager>& f) {
        f.Add("_towerPrefab", &TowerDefenceManager::_towerPrefab)
            .Add("_enemiesTargettingTowers", &TowerDefenceManager::_enemiesTargettingTowers)
            .Add("_highlightObjectPool", &TowerDefenceManager::_highlightObjectPool);
    }
    // The enemy template of a name, to point its kind at the towers.
    static inline Wiring::RequiredLink<Agents::CharacterAgent*(const std::string&)> resolveEnemyTemplate{
        "TowerDefenceManager::resolveEnemyTemplate",
        Wiring::Road::Device | Wiring::Road::Server | Wiring::Road::Mission};

    static std::string TowerId(int32_t index);
    void SpawnTowers();
    void SpawnTower(const std::string& towerID, loom::Vector3 spawnPosition);
    const std::map<std::string, TowerRuntimeData>& Towers() const { return _towerRuntimeDataByTowerID; }
    const Agents::AgentList& TowerAgents() const { return _towers; }

protected:
    void SubscribeMore() override;
    void Despawned(loom::net::NetworkRunner& runner, bool hasState) override;
    void OnRestartQuestEvent() override;
    void OnRevivePanelContinueMissionEvent(loom::net::PlayerRef player) override;

private:
    void OnTowerDead(const std::string& towerID, Agents::Agent* agent);
    void SpawnTowerHighlightVFX(const std::string& towerID, loom::Vector3 position);
    void DisableHighlightVFX(const std::string& towerID);
    std::vector<Agents::Agent*> LivingTowers() const;

    // The generator keeps a copy of the target list: it is handed the new
    // list whenever the towers change.
    void PointEnemiesAtTowers();
    void ReleaseHighlights();

    std::map<std::string, TowerRuntimeData> _towerRuntimeDataByTowerID;
    Agents::AgentList _towers;
    std::shared_ptr<int> _aliveToken = std::make_shared<int>(0);
};

}  // namespace Quillmoor::Missions
