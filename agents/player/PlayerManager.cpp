/*
 * Keeps two networked lists of agent references, one for player agents and one for AI cats, and
 * resolves them into live agents each time someone asks. SpawnPlayersCoroutine fills the player
 * list through the spawner, and Server_PlacePlayers then looks the agents up in that list, so
 * spawning has to come first. Spawned publishes the instance and, on the state authority,
 * subscribes to leave events; OnPlayerLeft takes a leaving player's entries out again. Despawned
 * withdraws the instance, empties the lists while their state still exists and drops the
 * subscription.
 */
#include "agents/player/PlayerManager.h"

#include "agents/AgentFSM.h"
#include "agents/CharacterAgent.h"
#include "agents/player/PlayerAgent.h"
#include "agents/player/PlayerSpawnRules.h"
#include "agents/player/PlayerSpawner.h"
#include "core/data/DataManager.h"
#include "core/hub/MessageHubSingleton.h"
#include "core/hub/events/MissionEvents.h"
#include "core/hub/events/SessionEvents.h"
#include "core/services/Logger.h"
#include "core/util/RNG.h"
#include "net/RoomPlayer.h"
#include "platform/engine/Format.h"
#include "platform/engine/Log.h"
#include "platform/engine/Random.h"
#include "platform/engine/Templates.h"
#include "platform/engine/Transform.h"
#include "platform/engine/Wait.h"
#include "platform/net/NetworkObject.h"
#include "platform/net/NetworkRunner.h"
#include "platform/net/NetworkTransform.h"

namespace Quillmoor::Agents {

// Logs an error on each miss, so code that merely wants to know whether a manager exists should
// ask HasInstance() instead.
PlayerManager* PlayerManager::Instance() {
    PlayerManager* manager = _instance.get();
    if (!manager) Logger::LogError("PlayerManager Instance is null!");
    return manager;
}

// Keeps the list order but skips references that find no agent on this peer, so the result can be
// shorter than the networked list and never holds null.
std::vector<Agent*> PlayerManager::Resolve(const std::vector<AgentRef>& refs) const {
    std::vector<Agent*> agents;
    if (!runner()) return agents;
    for (const AgentRef& ref : refs) {
        Agent* agent = nullptr;
        if (runner()->TryFindBehaviour(ref, agent) && agent) agents.push_back(agent);
    }
    return agents;
}

// The spawned check has to come before the networked list is read. The result is a separate
// vector, which lets OnPlayerLeft remove entries from the networked list while walking it.
std::vector<Agent*> PlayerManager::GetPlayers() const {
    if (!IsSpawned()) {
        Logger::LogError(
            "PlayerManager.GetPlayers: Object == null || !Object.IsValid! Returning empty array...");
        return {};
    }
    return Resolve(_network_players.ToVector());
}

Agent* PlayerManager::GetRandomPlayer_EngineRandom() const {
    const std::vector<Agent*> players = GetPlayers();
    if (players.empty()) return nullptr;
    // With three players the index must be 0, 1 or 2, so this relies on the upper bound being
    // exclusive.
    return players[static_cast<size_t>(loom::Random::Range(0, static_cast<int>(players.size())))];
}

Agent* PlayerManager::GetRandomPlayer_RNG() const {
    const std::vector<Agent*> players = GetPlayers();
    // Returning before the draw means an empty list does not advance the shared random source.
    // Peers must hold the same list in the same order here, or equal draws pick different players.
    if (players.empty()) return nullptr;
    return players[static_cast<size_t>(Common::Services::RNG::Next(0, static_cast<int32_t>(players.size())))];
}

std::vector<Agent*> PlayerManager::GetCatAIs() const {
    if (!IsSpawned()) {
        Logger::LogError(
            "PlayerManager.GetCatAIs: Object == null || !Object.IsValid! Returning empty array...");
        return {};
    }
    return Resolve(_network_catAIs.ToVector());
}

// Counts list entries, including references that GetPlayers() would skip as unresolved, so it can
// be larger than GetPlayers().size(). Before spawning it gives 0 without an error line.
int PlayerManager::GetPlayerCount() const {
    return IsSpawned() ? _network_players.Count() : 0;
}

// An agent without a state machine counts as not dead, and an unresolved reference is not counted
// at all.
int PlayerManager::GetDeadPlayerCount() const {
    int dead = 0;
    for (Agent* agent : GetPlayers()) {
        AgentFSM* fsm = agent->GetAgentFSM();
        if (fsm && fsm->Network_IsInState(EAgentState::Dead, /*logUnhandled*/ false)) ++dead;
    }
    return dead;
}

bool PlayerManager::TryGetPlayer(loom::net::PlayerRef player, Agent*& agent) const {
    // Cleared first, so a failed lookup leaves the caller with null rather than an old pointer.
    agent = nullptr;
    for (Agent* listed : GetPlayers()) {
        if (listed->inputAuthority() == player) {
            agent = listed;
            return true;
        }
    }
    return false;
}

void PlayerManager::AssignLocalPlayer(loom::net::PlayerRef localPlayerRef, Agent* localPlayer) {
    Logger::Log("PlayerManager: Local Player assigned");
    LocalPlayerRef = localPlayerRef;
    LocalPlayer = localPlayer;
}

std::optional<uint16_t> PlayerManager::LocalPlayerPrimaryWeaponID() const {
    // The cast gives null both for an unset local player and for an agent that is not a
    // PlayerAgent, so either case reports no weapon.
    auto* player = dynamic_cast<PlayerAgent*>(LocalPlayer.Get());
    if (!player || !player->WeaponController()) return std::nullopt;
    return GearChoiceOf(player->WeaponController()->Network_PrimaryWeapon()).weaponID;
}

PlayerSpawner* PlayerManager::Spawner() const {
    if (playerSpawner) return playerSpawner;
    return runner() ? PlayerSpawner::Of(*runner()) : nullptr;
}

loom::Routine PlayerManager::SpawnPlayersCoroutine() {
    loom::net::NetworkRunner* net = runner();
    // This exit finishes at once, without the one-frame wait at the end.
    if (!net) co_return;
    const loom::net::GameMode mode = net->gameMode();
    Logger::Log(loom::Format("PlayerManager.SpawnPlayers(): start spawning, is player {0}, mode {1}",
                             net->isPlayer(), loom::net::ToString(mode)));
    PlayerSpawner* spawner = Spawner();
    if (!net->isPlayer() && spawner) {
        if (DedicatedServerPlayer) loom::Object::Destroy(DedicatedServerPlayer.Get());
        DedicatedServerPlayer = loom::Instantiate(spawner->DedicatedServerPlayer);
    }
    if (mode == loom::net::GameMode::Single || mode == loom::net::GameMode::Server ||
        mode == loom::net::GameMode::Host) {
        Logger::Log("PlayerManager.SpawnPlayers(): Server spawning players...");
        if (!spawner) Logger::LogError("PlayerManager.SpawnPlayers(): no player spawner on the runner");
        for (loom::net::PlayerRef player : net->activePlayers()) {
            // The missing spawner was already logged once above the loop; stopping here avoids
            // going through the players for nothing.
            if (!spawner) break;
            Logger::Log("PlayerManager.SpawnPlayers: Spawning " + player.ToString() + "...");
            // A failed spawn leaves that player unlisted and the loop goes on with the others.
            // PlacePlayer later logs an error for the unlisted player.
            if (loom::net::NetworkObject* object = spawner->SpawnPlayer(*net, player))
                Server_AddPlayer(object->gameObject()->GetComponent<Agent>());
        }
    }
    co_await loom::NextFrame();
}

void PlayerManager::Server_SpawnAndPlaceCatAIs(const std::vector<loom::Vector3>& spawnPositions) {
    if (!HasStateAuthority() || spawnPositions.empty()) return;
    PlayerSpawner* spawner = Spawner();
    if (!spawner) return;
    if (CharacterAgent* cat = spawner->SpawnAndPlaceCatAI(spawnPositions.front())) Server_AddCatAI(cat);
}

// The creature appears where the agent stands at this moment, so the agent should have been placed
// before this is called.
void PlayerManager::TrySpawnSableBean(const Networking::RoomPlayer& roomPlayer) {
    if (!roomPlayer.GetPlayerSableBeanDisplayData()) return;
    Agent* agent = nullptr;
    PlayerSpawner* spawner = Spawner();
    if (!spawner || !runner() || !TryGetPlayer(roomPlayer.InputAuthority(), agent)) return;
    spawner->SpawnSableBean(*runner(), roomPlayer.InputAuthority(), agent->transform()->position());
}

void PlayerManager::Server_AddPlayer(Agent* agent) {
    if (HasStateAuthority() && agent) _network_players.Add(AgentRef(agent));
}

void PlayerManager::Server_AddCatAI(Agent* agent) {
    if (HasStateAuthority() && agent) _network_catAIs.Add(AgentRef(agent));
}

void PlayerManager::Server_PlacePlayers(const std::vector<loom::Vector3>& spawnPositions) {
    if (!HasStateAuthority()) return;
    // Appended, not replaced: positions from repeated calls pile up here until Despawned clears
    // them. The assignment below uses just the positions of this call.
    PlayerSpawnPositions.insert(PlayerSpawnPositions.end(), spawnPositions.begin(), spawnPositions.end());
    const std::vector<loom::net::PlayerRef> players = runner()->activePlayers();
    // The result has exactly one entry per active player, which keeps positions[i] in range. With
    // four players and two positions, the third and fourth player both get the first position.
    const std::vector<loom::Vector3> positions =
        AssignSpawnPositions(spawnPositions, static_cast<int>(players.size()));
    for (std::size_t i = 0; i < players.size(); ++i) PlacePlayer(players[i], positions[i]);
}

void PlayerManager::PlacePlayer(loom::net::PlayerRef player, const loom::Vector3& position) {
    Agent* agent = nullptr;
    if (!TryGetPlayer(player, agent)) {
        Logger::LogError("PlayerSpawner.PlacePlayer: Cannot find player with player ref " +
                         player.ToString());
        return;
    }
    // Sets all three coordinates; the teleport below carries x and y alone, so z comes from here.
    agent->transform()->SetPosition(position);
    // A networked body would pull its old position back on the next tick:
    // it moves with the transform, as a teleport every peer sees.
    if (auto* networked = agent->GetComponent<loom::net::NetworkTransform>())
        networked->Teleport({position.x, position.y});
    Logger::Log("PlayerSpawner.PlacePlayer(): Player ID " + std::to_string(player.raw) +
                " placed at position (" + std::to_string(position.x) + ", " + std::to_string(position.y) +
                ", " + std::to_string(position.z) + ")!");
}

void PlayerManager::Spawned() {
    Logger::Log("PlayerManager.Spawned: Instance set");
    _instance = this;
    // The same object is also registered with the core-level holder, which knows it by its
    // IPlayerManager interface. Despawned has to clear both places.
    Quillmoor::PlayerManager::Set(this);
    // Clients do not subscribe, as the lists and the despawn belong to the state authority. The
    // callback captures this, so the token must be released before the manager goes away.
    if (HasStateAuthority()) {
        if (auto* hub = MessageHubSingleton::Instance())
            _tokenList.push_back(hub->Subscribe<MessageHubEvents::PlayerLeftEvent>(
                [this](const MessageHubEvents::PlayerLeftEvent& e) { OnPlayerLeft(e.Runner, e.PlayerRef); }));
    }
}

void PlayerManager::OnPlayerLeft(loom::net::NetworkRunner* eventRunner, loom::net::PlayerRef player) {
    // The event names its runner, and a departure on another runner must not touch these lists.
    // With no player listed, the whole cleanup is skipped, cats and map scaling included.
    if (!HasStateAuthority() || _network_players.Count() == 0 || eventRunner != runner()) return;
    // Walk copies: removing from the networked lists during the walk is safe.
    if (loom::net::NetworkObject* playerObject = runner()->GetPlayerObject(player)) {
        // Where the agent stood is the server's last word on it; a dedicated
        // server's log shows it at every level.
        const loom::Vector3 at = playerObject->transform()->position();
        loom::Log::Info(loom::Format("PlayerManager: {0} left, its agent at ({1:F4}, {2:F4})",
                                     player.ToString(), at.x, at.y));
        // Unlisting comes before the despawn because GetPlayers() returns just the agents that
        // still resolve; an entry whose agent is gone would not be found here and would keep
        // counting.
        for (Agent* agent : GetPlayers())
            if (agent->inputAuthority() == player) _network_players.Remove(AgentRef(agent));
        runner()->Despawn(playerObject);
    }
    runner()->SetPlayerObject(player, nullptr);
    for (Agent* cat : GetCatAIs())
        if (cat->inputAuthority() == player) _network_catAIs.Remove(AgentRef(cat));
    // Read after the removal, so the map is scaled for those who remain: three players with one
    // leaving gives 2.
    if (auto* scaling = MapScaling::Instance()) scaling->UpdateMapScaling(_network_players.Count());
    // Published last, so subscribers that query the manager see the lists without the departed
    // player.
    if (auto* hub = MessageHubSingleton::Instance()) {
        MessageHubEvents::PlayerManager_PlayerLeftEvent left;
        hub->Publish(left);
    }
}

// Can run twice, from Despawned and again from the destructor; the second call finds an empty list
// and returns. The tokens are dropped even when the hub is already gone.
void PlayerManager::ReleaseSubscriptions() {
    if (_tokenList.empty()) return;
    if (auto* hub = MessageHubSingleton::Instance()) hub->Unsubscribe(_tokenList);
    _tokenList.clear();
}

void PlayerManager::Despawned(loom::net::NetworkRunner&, bool hasState) {
    // Cleared only if the slot still points here, so a manager that has since taken over the slot
    // stays registered.
    if (_instance.get() == this) _instance = nullptr;
    if (Quillmoor::PlayerManager::Instance() == this) Quillmoor::PlayerManager::Set(nullptr);
    LocalPlayer = nullptr;
    // The networked lists may be written only while their state still exists; the plain members
    // below are reset either way.
    if (hasState) {
        _network_players.Clear();
        _network_catAIs.Clear();
    }
    PlayerSpawnPositions.clear();
    ReleaseSubscriptions();
}

}  // namespace Quillmoor::Agents
