#pragma once
// The curse room: endless enemy waves around the players, a shared level,
// and at each level-up a choice of curse buffs for every player. The server
// runs the wave clock, places and spawns the enemies, pools the experience
// and opens the choices (the round paused by its wave-event source); each
// player's state offers up to three buffs on that player's peer alone and
// the state authority records the choices, resuming the round once every
// player in the session has chosen.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/hub/EventType.h"
#include "core/hub/SubscriptionToken.h"
#include "platform/engine/AssetRef.h"
#include "platform/engine/EngineLocal.h"
#include "platform/engine/Reflection.h"
#include "platform/engine/Routine.h"
#include "platform/engine/Vector3.h"
#include "platform/net/NetworkBehaviour.h"
#include "platform/net/Networked.h"
#include "platform/net/Rpc.h"

namespace Quillmoor {
class BuffData;
}
namespace Quillmoor::Maps {
class Map;
}

namespace Quillmoor::Campaigns {

class CurseRoomPlayerState;

// One wave of the cycle: enemy templates and their amounts.
struct CurseRoomEnemy {
    std::string CharacterAgent;  // the enemy's template
    int32_t Amount = 1;
    static void Reflect(loom::Fields<CurseRoomEnemy>& f) {
        f.Add("CharacterAgent", &CurseRoomEnemy::CharacterAgent).Add("Amount", &CurseRoomEnemy::Amount);
    }
};
struct CurseRoomEnemyWave {
    std::vector<CurseRoomEnemy> EnemyWaves;
    static void Reflect(loom::Fields<CurseRoomEnemyWave>& f) {
        f.Add("EnemyWaves", &CurseRoomEnemyWave::EnemyWaves);
    }
};

struct UpdateCurseRoomExpUIEvent {
    QM_EVENT(UpdateCurseRoomExpUIEvent);
    UpdateCurseRoomExpUIEvent() = default;
    UpdateCurseRoomExpUIEvent(int32_t currentExp, int32_t nextLevelExp, int32_t level)
        : NextLevelExp(nextLevelExp), CurrentExp(currentExp), Level(level) {}
    int32_t NextLevelExp = 0;
    int32_t CurrentExp = 0;
    int32_t Level = 0;
};

class CurseRoomManager final : public loom::net::NetworkBehaviour {
public:
    LOOM_COMPONENT(CurseRoomManager)
    static constexpr int MAX_BUFF_OPTIONS = 3;
    static constexpr int MAX_BUFF_LEVEL = 5;
    static constexpr int MaxBuffs = 16;
    // What every peer tells its quest machine when an enemy of the room
    // falls, so that the room's quest can count them.
    static constexpr const char* DEAD_MESSAGE = "Dead";
    static constexpr const char* QUEST_PARAMETER = "CurseRoomEnemy";

    // Scene set-up.
    std::vector<CurseRoomEnemyWave> _curseRoomEnemyWaves;
    float _nextWaveTime = 10.0f;
    float _startWaveTime = 2.0f;
    std::string _curseRoomPlayerState;  // template key
    std::string _expShard;              // template key
    std::vector<const BuffData*> _buffs;
    // The buffs as the scene's document names them; resolved into `_buffs`
    // when spawned, unless `_buffs` was filled in code.
    std::vector<loom::AssetRef<BuffData>> _buffReferences;

    static void Reflect(loom::Fields<CurseRoomManager>& f) {
        f.Add("_curseRoomEnemyWaves", &CurseRoomManager::_curseRoomEnemyWaves)
            .Add("_nextWaveTime", &CurseRoomManager::_nextWaveTime)
            .Add("_startWaveTime", &CurseRoomManager::_startWaveTime)
            .Add("_curseRoomPlayerState", &CurseRoomManager::_curseRoomPlayerState)
            .Add("_expShard", &CurseRoomManager::_expShard)
            .Add("_buffs", &CurseRoomManager::_buffReferences);
    }

    const std::vector<const BuffData*>& Buffs() const { return _buffs; }
    int32_t GetNextLevelExp() const { return _teamLevel.Get() * 100; }
    int32_t TeamLevel() const { return _teamLevel.Get(); }
    int32_t Exp() const { return _exp.Get(); }
    int32_t TotalExp() const { return _totalExp.Get(); }
    int32_t CurrentWaveIndex() const { return _currentWaveIndex; }
    int32_t CurrentCycle() const { return _currentCycle; }
    const std::vector<CurseRoomPlayerState*>& PlayerStates() const { return _curseRoomPlayerStates; }

    void LevelUp();
    void Init() {}
    // Before a creature of the room becomes active (server): it hunts the
    // players' side, as every wave enemy does.
    void SetupCurseRoomEnemyState(loom::GameObject* enemy);
    // Server: whether every player in the session has chosen; then the
    // round resumes and every peer hides the choice.
    void Server_TryEndBuffSelection();

    // The number of enemies of an entry in a cycle:
    // trunc(((cycle − 1) × 0.2 + 1.2) × amount), in double precision.
    static int32_t WaveAmount(int32_t cycle, int32_t amount);

protected:
    void Spawned() override;
    void Despawned(loom::net::NetworkRunner& runner, bool hasState) override;
    void Render() override;

private:
    bool IsServer() const;
    void OnServerGainExp(int32_t exp);
    void SpawnShard(loom::Vector3 position);
    loom::Routine SpawnWave(int32_t waveIndex);
    loom::Routine SpawnEnemies(std::string characterTemplate, int32_t amount);
    loom::Routine FindSpawnPosition(std::optional<loom::Vector3>& found);

    void Local_SendDeadMessage();

    loom::net::Rpc<> RPC_SendDeadMessageToQuestMachine{
        this, "RPC_SendDeadMessageToQuestMachine", loom::net::RpcSources::StateAuthority,
        loom::net::RpcTargets::All, [this](const loom::net::RpcInfo&) { Local_SendDeadMessage(); }};
    loom::net::Networked<int32_t> _totalExp{this, "_totalExp"};
    loom::net::Networked<int32_t> _exp{this, "_exp"};
    loom::net::Networked<int32_t> _teamLevel{this, "_teamLevel"};

    std::vector<CurseRoomPlayerState*> _curseRoomPlayerStates;
    Maps::Map* _map = nullptr;
    float _elapsedTime = 0.0f;
    int32_t _currentWaveIndex = 0;
    int32_t _currentCycle = 0;
    bool _isGenerating = false;
    bool _canSpawn = true;
    TokenList _tokenList;
};

// What a player is offered: the buff and the player's level of it. Travels
// as 8 bytes: the id in byte 0, the level in bytes 4 to 7.
struct BuffOptions {
    uint8_t BuffId = 0;
    uint8_t Padding[3] = {0, 0, 0};
    int32_t Level = 0;
};
static_assert(sizeof(BuffOptions) == 8);

struct CurseRoomPlayerStateSpawnedEvent {
    QM_EVENT(CurseRoomPlayerStateSpawnedEvent);
    Campaigns::CurseRoomPlayerState* CurseRoomPlayerState = nullptr;
};

class CurseRoomPlayerState final : public loom::net::NetworkBehaviour {
public:
    LOOM_COMPONENT(CurseRoomPlayerState)

    // The players that chose in the current selection, each once; one list
    // per device.
    static inline loom::DeviceValue<std::vector<loom::net::PlayerRef>> SelectedOptionPlayers;

    int32_t LevelOf(uint8_t buffId) const { return LevelByBuffId.Get(buffId); }
    const std::vector<const BuffData*>& CurrentBuffOptions() const { return _currentBuffOptions; }
    bool IsSelectionOpen() const { return _server_selectionOpen; }

    void Server_EnterBuffSelection();
    // The panel's click on this player's peer.
    void SelectBuffOption(uint8_t option);

    loom::net::Rpc<loom::net::PlayerRef, std::vector<BuffOptions>> RPC_EnterBuffSelection{
        this, "RPC_EnterBuffSelection", loom::net::RpcSources::StateAuthority, loom::net::RpcTargets::All,
        [this](const loom::net::RpcInfo&, loom::net::PlayerRef player,
               const std::vector<BuffOptions>& options) { OnEnterBuffSelection(player, options); }};
    loom::net::Rpc<loom::net::PlayerRef, int32_t> RPC_PlayerSelectBuffOption{
        this, "RPC_PlayerSelectBuffOption", loom::net::RpcSources::All, loom::net::RpcTargets::StateAuthority,
        [this](const loom::net::RpcInfo& info, loom::net::PlayerRef player, int32_t buffId) {
            OnPlayerSelectBuffOption(info, player, buffId);
        }};
    loom::net::Rpc<> RPC_ExitBuffsSelection{this, "RPC_ExitBuffsSelection",
                                            loom::net::RpcSources::StateAuthority, loom::net::RpcTargets::All,
                                            [this](const loom::net::RpcInfo&) { OnExitBuffsSelection(); }};

protected:
    void Spawned() override;

private:
    void OnEnterBuffSelection(loom::net::PlayerRef player, const std::vector<BuffOptions>& options);
    void OnPlayerSelectBuffOption(const loom::net::RpcInfo& info, loom::net::PlayerRef player,
                                  int32_t buffId);
    void OnExitBuffsSelection();
    void RecordChoice(loom::net::PlayerRef player);
    const BuffData* FindBuff(int32_t buffId) const;

    loom::net::NetworkDictionary<uint8_t, int32_t, CurseRoomManager::MaxBuffs> LevelByBuffId{this,
                                                                                             "LevelByBuffId"};
    CurseRoomManager* _curseRoomManager = nullptr;
    std::vector<const BuffData*> _currentBuffOptions;
    bool _server_selectionOpen = false;
};

// The curse room's and the pick-ups' components, once per process, so that
// content templates can build them.
void RegisterCurseRoomTypes();

}  // namespace Quillmoor::Campaigns
