/*
 * Drives a round through one manager and one state object per player. Render counts time and
 * starts SpawnWave, which places enemies one by one through SpawnEnemies and FindSpawnPosition.
 * Kills drop shards, gained experience leads to LevelUp, and that pauses the round and opens a
 * choice on each player state. The states record answers in SelectedOptionPlayers, a list they
 * share on a device, and call back into Server_TryEndBuffSelection, which resumes the round. The
 * manager must subscribe before it spawns the states, because they announce themselves by event.
 */
#include "campaigns/curse/CurseRoom.h"

#include <algorithm>
#include <cmath>

#include "agents/AgentManager.h"
#include "agents/CharacterAgent.h"
#include "agents/CharacterSpawner.h"
#include "agents/NetworkGlobal.h"
#include "agents/player/PlayerAgent.h"
#include "agents/player/PlayerManager.h"
#include "campaigns/zones/PlayerTriggerAreas.h"
#include "combat/buffs/CharacterBuffController.h"
#include "combat/buffs/Effects.h"
#include "core/data/BuffDefinitions.h"
#include "core/hub/MessageHubSingleton.h"
#include "core/hub/events/CombatEvents.h"
#include "core/hub/events/HudEvents.h"
#include "core/hub/events/MissionEvents.h"
#include "core/hub/events/ScreenEvents.h"
#include "core/services/Logger.h"
#include "maps/model/Map.h"
#include "net/context/GameContext.h"
#include "platform/dialogue/MessageSystem.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Format.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Random.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/Time.h"
#include "platform/engine/Transform.h"
#include "platform/engine/Wait.h"
#include "platform/net/NetworkObject.h"
#include "platform/net/NetworkRunner.h"

namespace Quillmoor::Campaigns {

using loom::net::PlayerRef;

// ---- CurseRoomManager

int32_t CurseRoomManager::WaveAmount(int32_t cycle, int32_t amount) {
    // Cycle 0 gives factor 1.0, and each further cycle adds 0.2. An amount of 4 stays 4 in cycle
    // 0, is still 4 in cycle 1 (4.8 truncated) and becomes 5 in cycle 2 (5.6). An amount of 1
    // first doubles in cycle 5, where the factor reaches 2.0.
    const double factor = (static_cast<double>(cycle) - 1.0) * 0.2 + 1.2;
    return static_cast<int32_t>(std::trunc(factor * static_cast<double>(amount)));
}

bool CurseRoomManager::IsServer() const {
    return IsSpawned() && HasStateAuthority();
}

void CurseRoomManager::Spawned() {
    // Must come before the player states are spawned below, since each of them reads Buffs() in
    // its own Spawned to set up its levels. References that give no buff are skipped, so the list
    // filled here holds no null.
    if (_buffs.empty())
        for (const loom::AssetRef<BuffData>& ref : _buffReferences)
            if (const BuffData* buff = ref.Get()) _buffs.push_back(buff);
    Logger::Log("Generate enemy");
    _currentWaveIndex = 0;
    _isGenerating = true;
    // Starts the clock part-way, so that the first wave comes after _startWaveTime instead of a
    // full interval: with 10 and 2 it starts at 8 and needs 2 more seconds.
    _elapsedTime = _nextWaveTime - _startWaveTime;
    _map = Maps::Models::GameContext::CurrentMap();
    _exp.OnChanged([this](const int32_t&, const int32_t&) {
        if (auto* hub = MessageHubSingleton::Instance())
            hub->Publish(UpdateCurseRoomExpUIEvent(_exp.Get(), GetNextLevelExp(), _teamLevel.Get()));
    });
    auto* hub = MessageHubSingleton::Instance();
    if (hub) {
        // Registered on every peer and ahead of the Spawn calls below. A state publishes this
        // event from its own Spawned, so a later subscription would miss it and LevelUp would
        // never open a choice for that player.
        _tokenList.push_back(hub->Subscribe<CurseRoomPlayerStateSpawnedEvent>(
            [this](const CurseRoomPlayerStateSpawnedEvent& e) {
                _curseRoomPlayerStates.push_back(e.CurseRoomPlayerState);
            }));
        _tokenList.push_back(hub->Subscribe<GameViewCreatedEvent>([](const GameViewCreatedEvent&) {
            if (auto* h = MessageHubSingleton::Instance()) h->Publish(ShowBuffPanelEvent{});
        }));
        if (IsServer()) {
            _tokenList.push_back(hub->Subscribe<ServerGainExpEvent>(
                [this](const ServerGainExpEvent& e) { OnServerGainExp(e.Exp); }));
            // One kill has two separate results: a shard spawned where the enemy died, and a
            // message that each peer passes to its own quest machine.
            _tokenList.push_back(
                hub->Subscribe<KilledEnemyServerEvent>([this](const KilledEnemyServerEvent& e) {
                    SpawnShard(e.DeadPosition);
                    RPC_SendDeadMessageToQuestMachine();
                }));
            // Stops both the wave clock in Render and the enemies still due in running
            // SpawnEnemies coroutines, which poll this flag.
            _tokenList.push_back(hub->Subscribe<LocalGamePausedEvent>(
                [this](const LocalGamePausedEvent& e) { _canSpawn = !e.isPause; }));
            // A player who leaves is no longer waited for.
            _tokenList.push_back(hub->Subscribe<MessageHubEvents::PlayerManager_PlayerLeftEvent>(
                [this](const MessageHubEvents::PlayerManager_PlayerLeftEvent&) {
                    Server_TryEndBuffSelection();
                }));
        }
    }
    if (!IsServer()) return;
    Agents::PlayerManager* players = Agents::PlayerManager::Instance();
    if (!players || _curseRoomPlayerState.empty()) return;
    // Each state gets its player's input authority. That is how the state later knows whom to send
    // an offer to and whose answer to accept.
    for (Agents::Agent* agent : players->GetPlayers())
        runner()->Spawn(_curseRoomPlayerState, loom::Vector3{}, loom::Quaternion::identity(),
                        agent->inputAuthority());
}

void CurseRoomManager::Despawned(loom::net::NetworkRunner& runner, bool hasState) {
    NetworkBehaviour::Despawned(runner, hasState);
    _curseRoomPlayerStates.clear();
    // This list belongs to the device and not to this object, so answers left in it would carry
    // over into the next room.
    CurseRoomPlayerState::SelectedOptionPlayers->clear();
    _currentCycle = 0;
    if (hasState && IsSpawned()) _teamLevel = 1;
    // The handlers capture this manager, so they must be gone from the hub before the object is.
    if (auto* hub = MessageHubSingleton::Instance()) hub->Unsubscribe(_tokenList);
    _tokenList.clear();
}

void CurseRoomManager::Render() {
    if (!runner() || !IsServer() || !_isGenerating || !_canSpawn || _curseRoomEnemyWaves.empty()) return;
    _elapsedTime += loom::Time::deltaTime();
    // Time passes only in frames that get past the checks above, so a pause freezes the countdown
    // where it stands. Setting it to zero afterwards drops any overshoot, so intervals can run
    // slightly long but never add up to a double wave.
    if (_elapsedTime < _nextWaveTime) return;
    _elapsedTime = 0.0f;
    // The index moves on before the wave is started. With three waves the order is 1, 2, 0, 1 and
    // so on, and the cycle rises just as index 0 comes up, so that wave already uses the larger
    // amounts.
    _currentWaveIndex = (_currentWaveIndex + 1) % static_cast<int32_t>(_curseRoomEnemyWaves.size());
    if (_currentWaveIndex == 0) ++_currentCycle;
    // A wave still spawning keeps going beside the new one.
    StartCoroutine(SpawnWave(_currentWaveIndex));
}

loom::Routine CurseRoomManager::SpawnWave(int32_t waveIndex) {
    // A copy, because the coroutine is suspended across many frames while it walks the list, and a
    // change to the configured waves must not pull the entries away.
    const std::vector<CurseRoomEnemy> enemies =
        _curseRoomEnemyWaves[static_cast<size_t>(waveIndex)].EnemyWaves;
    for (const CurseRoomEnemy& entry : enemies) {
        // The amount is worked out when the entry's turn comes. If the cycle rises while this wave
        // is still spawning, its remaining entries use the higher factor.
        co_await SpawnEnemies(entry.CharacterAgent, WaveAmount(_currentCycle, entry.Amount));
        co_await loom::NextFrame();
    }
}

// Takes the template name by value so that the coroutine owns it for as long as it is suspended.
// At most one enemy is made per frame, which spreads a large wave out.
loom::Routine CurseRoomManager::SpawnEnemies(std::string characterTemplate, int32_t amount) {
    for (int32_t i = 0; i < amount; ++i) {
        while (!_canSpawn) co_await loom::NextFrame();
        // Filled by reference, which works because this coroutine's frame outlives the search it
        // awaits. The search returns only after setting it, so it is read below without a check.
        std::optional<loom::Vector3> position;
        co_await FindSpawnPosition(position);
        // Looked up anew for each enemy. Without a spawner this enemy is passed over and still
        // counts towards the amount.
        if (Agents::CharacterSpawner* spawner = Networking::NetworkGlobal::CharacterSpawner()) {
            auto request = std::make_shared<Agents::AgentSpawnData>();
            // Its shard comes with the kill, as every enemy's does
            // (KilledEnemyServerEvent): a death callback of its own would drop
            // a second one and pay its experience twice.
            request->WithSpawnPosition({position->x, position->y, 2.0f})
                .WithOnBeforeSpawned([this](loom::net::NetworkRunner&, loom::net::NetworkObject& object) {
                    SetupCurseRoomEnemyState(object.gameObject());
                });
            spawner->SpawnCharacter(characterTemplate, request);
        }
        co_await loom::NextFrame();
    }
}

// Free ground 10 or 11 units from a random player: nine attempts in the
// first frame, ten in each later one, never giving up.
loom::Routine CurseRoomManager::FindSpawnPosition(std::optional<loom::Vector3>& found) {
    Agents::PlayerManager* players = Agents::PlayerManager::Instance();
    const std::vector<Agents::Agent*> agents =
        players ? players->GetPlayers() : std::vector<Agents::Agent*>{};
    // Chosen once per search, so a search that lasts several frames stays around the place where
    // the player stood at its start.
    const loom::Vector3 centre =
        agents.empty() ? loom::Vector3{}
                       : agents[static_cast<size_t>(loom::Random::Range(0, static_cast<int>(agents.size())))]
                             ->transform()
                             ->position();
    int budget = 10;
    while (true) {
        // The count is lowered before it is tested, so the tenth pass is the first to wait.
        // Without this pause, a search that finds no fitting tile would never give the frame back.
        if (--budget == 0) {
            co_await loom::NextFrame();
            budget = 10;
        }
        loom::Vector2 direction = loom::Random::insideUnitCircle();
        const float length = std::sqrt(direction.x * direction.x + direction.y * direction.y);
        // Only the direction of the random point matters, so it is scaled to length 1. A point
        // almost at the centre has no usable direction and becomes zero, which avoids dividing by
        // zero and makes the candidate the centre itself.
        direction =
            length > 0.00001f ? loom::Vector2{direction.x / length, direction.y / length} : loom::Vector2{};
        const float distance = static_cast<float>(loom::Random::Range(10, 12));
        const loom::Vector3 candidate{centre.x + direction.x * distance, centre.y + direction.y * distance,
                                      centre.z};
        if (candidate.z < 2.0f) {
            Logger::LogError(
                loom::Format("CurseRoomManager: candidate z {0} below 2 (centre {1}, direction {2})",
                             candidate.z, centre, direction));
            continue;
        }
        if (!_map) continue;
        Maps::TilePtr tile = _map->GetTileByWorldPosition(candidate, Maps::MainMapAreaId);
        if (!tile) continue;
        const loom::Vector3Int coord = tile->WorldCoord;
        // Keeps the lookup below from asking for a negative z, as it goes two cells down.
        if (coord.z < 2) {
            Logger::LogError(
                loom::Format("CurseRoomManager: tile z {0} below 2 (tile {1}, candidate {2}, centre {3}, "
                             "direction {4})",
                             coord.z, coord, candidate, centre, direction));
            continue;
        }
        // The enemy stands in the tile found, while the ground that carries it is the cell two
        // below: for a tile at z 2 that is z 0. The upper tile must be free and the lower one must
        // be normal ground in a general area.
        Maps::TilePtr support = _map->MainArea().PtrOfCell({coord.x, coord.y, coord.z - 2});
        if (support && !tile->IsOccupied() && support->TileType == Maps::TileType::Ground &&
            support->TileAreaType == Maps::TileAreaType::Normal &&
            support->AreaType == Maps::AreaType::General) {
            found = tile->WorldPosition;
            co_return;
        }
    }
}

void CurseRoomManager::SpawnShard(loom::Vector3 position) {
    if (!IsServer() || _expShard.empty()) return;
    runner()->Spawn(_expShard, position, loom::Quaternion::identity(), PlayerRef::None());
}

// Runs through the spawn request's callback before the enemy is spawned. An object without an
// agent or a behaviour is left unchanged, and a tree without a "TargetAgents" list still gets the
// hostile flag.
void CurseRoomManager::SetupCurseRoomEnemyState(loom::GameObject* enemy) {
    auto* agent = enemy ? enemy->GetComponent<Agents::CharacterAgent>() : nullptr;
    Agents::ICharacterBehavior* behavior = nullptr;
    if (!agent || !agent->TryGetCharacterBehavior(behavior) || !behavior) return;
    behavior->Server_TrySetBoolVariable("IsHostile", true);
    if (Agents::AgentList* targets = behavior->Server_TryGetAgentListVariable("TargetAgents"))
        *targets = Agents::AgentManager::PlayerSideCats();
}

void CurseRoomManager::Local_SendDeadMessage() {
    if (loom::dialogue::MessageSystem* messages = Agents::PlayerAgent::ZoneMessages())
        messages->Send(loom::dialogue::MessageSender(this), DEAD_MESSAGE, QUEST_PARAMETER);
}

void CurseRoomManager::OnServerGainExp(int32_t exp) {
    _exp = _exp.Get() + exp;
    _totalExp = _totalExp.Get() + exp;
    // One gain raises the level by one at most, however large it is. At level 2 the threshold is
    // 200: with 190 held, a gain of 30 makes 220, so the level becomes 3 and _exp 0, while
    // _totalExp keeps the full 30.
    if (_exp.Get() >= _teamLevel.Get() * 100) LevelUp();
}

void CurseRoomManager::LevelUp() {
    _teamLevel = _teamLevel.Get() + 1;
    _exp = 0;  // what lies beyond the threshold is dropped
    if (auto* hub = MessageHubSingleton::Instance())
        hub->Publish(ServerPauseGameEvent{true, EPauseSource::WaveEvent});
    // The pause and this clearing must come before the loop. A state with nothing left to offer
    // records its choice inside the call below, so the whole selection can end there. Clearing
    // later would lose that choice, and pausing later would undo the resume.
    CurseRoomPlayerState::SelectedOptionPlayers->clear();
    for (CurseRoomPlayerState* state : _curseRoomPlayerStates)
        if (state) state->Server_EnterBuffSelection();
}

void CurseRoomManager::Server_TryEndBuffSelection() {
    if (!IsServer()) return;
    Agents::PlayerManager* players = Agents::PlayerManager::Instance();
    const std::vector<PlayerRef>& chosen = CurseRoomPlayerState::SelectedOptionPlayers.Get();
    // An empty list means that no selection is running or that nobody has answered yet. A player
    // leaving between selections ends here, so no stray resume is published.
    if (chosen.empty() || !players) return;
    // Every player still in the session must have chosen.
    for (Agents::Agent* agent : players->GetPlayers())
        if (std::find(chosen.begin(), chosen.end(), agent->inputAuthority()) == chosen.end()) return;
    // Emptied as the selection ends, so that a player leaving afterwards meets the empty check
    // above and the round is not resumed twice.
    CurseRoomPlayerState::SelectedOptionPlayers->clear();
    if (auto* hub = MessageHubSingleton::Instance())
        hub->Publish(ServerPauseGameEvent{false, EPauseSource::WaveEvent});
    // One state is enough: the call goes to all peers, and its handler only publishes the hide
    // event without using the state it arrived on.
    for (CurseRoomPlayerState* state : _curseRoomPlayerStates)
        if (state) {
            state->RPC_ExitBuffsSelection();
            break;
        }
}

// ---- CurseRoomPlayerState

void CurseRoomPlayerState::Spawned() {
    _curseRoomManager = loom::Engine::Current().scenes().FindFirstObjectOfType<CurseRoomManager>();
    // Every buff gets an entry at level 0, written by the state authority alone. The dictionary
    // has room for MaxBuffs entries, so the room's buff list must not grow beyond that.
    if (HasStateAuthority() && _curseRoomManager)
        for (const BuffData* buff : _curseRoomManager->Buffs())
            if (buff) LevelByBuffId.Add(buff->BuffID(), 0);
    if (auto* hub = MessageHubSingleton::Instance()) hub->Publish(CurseRoomPlayerStateSpawnedEvent{this});
}

const BuffData* CurseRoomPlayerState::FindBuff(int32_t buffId) const {
    if (!_curseRoomManager) return nullptr;
    for (const BuffData* buff : _curseRoomManager->Buffs())
        if (buff && buff->BuffID() == buffId) return buff;
    return nullptr;
}

void CurseRoomPlayerState::Server_EnterBuffSelection() {
    if (!_curseRoomManager || !HasStateAuthority()) return;
    std::vector<const BuffData*> available;
    // Levels rise one at a time and a buff at the top is never offered again, so testing for
    // inequality is enough to keep levels within the maximum.
    for (const BuffData* buff : _curseRoomManager->Buffs())
        if (buff && LevelByBuffId.Get(buff->BuffID()) != CurseRoomManager::MAX_BUFF_LEVEL)
            available.push_back(buff);
    _currentBuffOptions.clear();
    std::vector<BuffOptions> offer;
    for (int draw = 0; draw < CurseRoomManager::MAX_BUFF_OPTIONS && !available.empty(); ++draw) {
        const int at = loom::Random::Range(0, static_cast<int>(available.size()));
        const BuffData* buff = available[static_cast<size_t>(at)];
        // Taken out once drawn, so an offer never shows the same buff twice. With only two buffs
        // below the top level, the offer holds two.
        available.erase(available.begin() + at);
        _currentBuffOptions.push_back(buff);
        BuffOptions option;
        // The id travels in one byte, so buff ids must lie between 0 and 255 for FindBuff to match
        // them on the receiving peer. The level sent is the one held before the choice.
        option.BuffId = buff->BuffID();
        option.Level = LevelByBuffId.Get(buff->BuffID());
        offer.push_back(option);
    }
    _server_selectionOpen = true;
    const PlayerRef player = object()->inputAuthority();
    if (offer.empty()) {
        // Every buff at its top level: nothing to choose, so the player
        // does not hold the round.
        RecordChoice(player);
        return;
    }
    // The first argument picks the peer that receives the call, and the second is the player value
    // handed to its handler.
    RPC_EnterBuffSelection.InvokeOn(player, player, offer);
}

void CurseRoomPlayerState::OnEnterBuffSelection(PlayerRef player, const std::vector<BuffOptions>& options) {
    Logger::Log(
        loom::Format("CurseRoomPlayerState.RPC_EnterBuffSelection: Player {0} is selectecting random buffs.",
                     player.ToString()));
    Logger::Log(loom::Format("CurseRoomPlayerState.RPC_EnterBuffSelection: Current player is {0}",
                             object()->inputAuthority().ToString()));
    std::vector<const BuffData*> resolved;
    // Unknown ids stay in the list as null, so that resolved[i] and options[i] keep describing the
    // same buff when the levels are read below.
    for (const BuffOptions& option : options) resolved.push_back(FindBuff(option.BuffId));
    // The state authority already holds the list it drew and checks the answer against it, so only
    // other peers fill theirs from the message.
    if (!HasStateAuthority()) _currentBuffOptions = resolved;
    Agents::Agent* agent = nullptr;
    Agents::PlayerManager* players = Agents::PlayerManager::Instance();
    if (!players || !players->TryGetPlayer(player, agent)) {
        Logger::LogError(loom::Format("CurseRoomPlayerState.RPC_EnterBuffSelection: {0} does not exist!",
                                      player.ToString()));
        return;
    }
    ShowBuffOptionsEvent show;
    for (size_t i = 0; i < options.size(); ++i) {
        const BuffData* buff = resolved[i];
        if (!buff) continue;
        show.BuffOptionPropsList.emplace_back(
            buff->BigIcon(), buff->Name(),
            EffectUtility::ParseBuffDescription(*buff, buff->Description(), options[i].Level),
            buff->BuffID());
    }
    if (!runner() || runner()->localPlayer() != player) return;
    // The panel may keep the callback longer than this state exists. The handle then tests false
    // and a late click does nothing.
    const loom::Handle<CurseRoomPlayerState> self(this);
    show.OnClickCallback = [self](uint8_t option) {
        if (self) self->SelectBuffOption(option);
    };
    if (auto* hub = MessageHubSingleton::Instance()) hub->Publish(show);
}

// The value is the id of the clicked buff, not its position in the panel: the state authority
// compares it with BuffID().
void CurseRoomPlayerState::SelectBuffOption(uint8_t option) {
    if (runner()) RPC_PlayerSelectBuffOption(runner()->localPlayer(), option);
}

void CurseRoomPlayerState::OnPlayerSelectBuffOption(const loom::net::RpcInfo& info, PlayerRef player,
                                                    int32_t buffId) {
    Logger::Log(
        loom::Format("CurseRoomPlayerState.RPC_PlayerSelectBuffOption: Player {0} selected option {1}",
                     player.ToString(), buffId));
    Logger::Log(loom::Format("CurseRoomPlayerState.RPC_PlayerSelectBuffOption: Current player is {0}",
                             object()->inputAuthority().ToString()));
    // Only this state's own player chooses, and only for its open offer.
    const PlayerRef owner = object()->inputAuthority();
    // Any peer can send this call, so the sender is checked as well as the player it names. A call
    // made on this same peer also counts when the local player is the owner, whatever source it
    // carries.
    const bool fromOwner =
        info.isInvokeLocal ? runner()->localPlayer() == owner || info.source == owner : info.source == owner;
    if (player != owner || !fromOwner) {
        Logger::LogError(
            loom::Format("CurseRoomPlayerState.RPC_PlayerSelectBuffOption: {0} may not choose for {1}",
                         info.source.ToString(), owner.ToString()));
        return;
    }
    // All checks come before the first change, so a refused answer leaves the offer open and the
    // player can still choose.
    Agents::Agent* agent = nullptr;
    Agents::PlayerManager* players = Agents::PlayerManager::Instance();
    if (!players || !players->TryGetPlayer(player, agent)) {
        Logger::LogError(loom::Format("CurseRoomPlayerState.RPC_PlayerSelectBuffOption: {0} does not exist!",
                                      player.ToString()));
        return;
    }
    // The first accepted answer closes the offer, so a second click is refused here and cannot
    // raise another level.
    if (!_server_selectionOpen) {
        Logger::LogError("CurseRoomPlayerState.RPC_PlayerSelectBuffOption: no choice is open for " +
                         player.ToString());
        return;
    }
    const BuffData* buff = nullptr;
    for (const BuffData* offered : _currentBuffOptions)
        if (offered && offered->BuffID() == buffId) buff = offered;
    if (!buff) {
        Logger::LogError(
            loom::Format("CurseRoomPlayerState.RPC_PlayerSelectBuffOption: {0} was not offered to {1}",
                         buffId, player.ToString()));
        return;
    }
    // A buff at level 2 becomes 3 and is applied at 3. The result cannot exceed MAX_BUFF_LEVEL,
    // because buffs already there are left out of the offer.
    const int32_t level = LevelByBuffId.Get(buff->BuffID()) + 1;
    LevelByBuffId.Set(buff->BuffID(), level);
    // Without a buff controller nothing is applied, yet the level and the choice still count, so
    // the round does not stay paused for this player.
    if (auto* buffs = agent->gameObject()->GetComponent<CharacterBuffController>()) {
        loom::Guid instance;
        buffs->Network_TryAddBuff(buff, level, instance);
    }
    // Comes last because it may resume the round at once, and by then the new level and the buff
    // must be in place.
    RecordChoice(player);
}

void CurseRoomPlayerState::RecordChoice(PlayerRef player) {
    // The offer is closed before the manager is asked. The manager compares the shared list with
    // the players in the session, so each call but the last one needed simply returns.
    _server_selectionOpen = false;
    _currentBuffOptions.clear();
    auto& chosen = SelectedOptionPlayers.Get();
    if (std::find(chosen.begin(), chosen.end(), player) == chosen.end()) chosen.push_back(player);
    if (_curseRoomManager) _curseRoomManager->Server_TryEndBuffSelection();
}

void CurseRoomPlayerState::OnExitBuffsSelection() {
    if (auto* hub = MessageHubSingleton::Instance()) hub->Publish(HideBuffOptionsEvent{});
}

void RegisterCurseRoomTypes() {
    // The static is initialised on the first call only, so further calls register nothing again.
    static const bool registered = [] {
        auto& components = loom::ComponentRegistry::Instance();
        components.Register<CurseRoomManager>();
        components.Register<CurseRoomPlayerState>();
        components.Register<AutoCollectByPlayer>();
        components.Register<AutoCollectItem>();
        return true;
    }();
    (void)registered;
}

}  // namespace Quillmoor::Campaigns
