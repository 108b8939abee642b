#pragma once
// The networked registry of one scene's players: the player agents and the
// AI companion cats the state authority spawned, the local player, and the
// spawn positions handed out. One per networked scene and device, reached
// through `Instance()`; while it is spawned it also answers the connection
// managers' count of player agents.
//
// Main thread only. The lists are written on the state authority; clients
// read them from the snapshots.

#include <optional>
#include <vector>

#include "agents/Agent.h"
#include "core/hub/SubscriptionToken.h"
#include "core/net/PlayerManager.h"
#include "platform/engine/EngineLocal.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Routine.h"
#include "platform/engine/Vector3.h"
#include "platform/net/NetworkBehaviour.h"
#include "platform/net/Networked.h"

namespace Quillmoor::Networking {
class RoomPlayer;
}

namespace Quillmoor::Agents {

class PlayerSpawner;

class PlayerManager final : public loom::net::NetworkBehaviour, public IPlayerManager {
public:
    LOOM_COMPONENT(PlayerManager)
    using AgentRef = loom::net::NetworkBehaviourRef<Agent>;

    // Null, with an error line, while no manager is spawned on this device.
    static PlayerManager* Instance();
    static bool HasInstance() { return _instance.get() != nullptr; }

    std::vector<Agent*> GetPlayers() const;
    std::vector<Agent*> GetCatAIs() const;
    // A listed player drawn with the engine's own random generator (each
    // peer its own draw), or with the shared seeded source (every peer that
    // draws in the same order gets the same player; it advances the source).
    // Null when no player is listed.
    Agent* GetRandomPlayer_EngineRandom() const;
    Agent* GetRandomPlayer_RNG() const;
    int GetPlayerCount() const;
    int GetDeadPlayerCount() const;
    // The first listed agent whose input authority is `player`.
    bool TryGetPlayer(loom::net::PlayerRef player, Agent*& agent) const;
    void AssignLocalPlayer(loom::net::PlayerRef localPlayerRef, Agent* localPlayer);

    // State authority: lists a spawned player agent or AI cat.
    void Server_AddPlayer(Agent* agent);
    void Server_AddCatAI(Agent* agent);
    // The player agent of every active player, in the runner's order, on a
    // single-player, server or host runner (a client spawns nothing); a
    // dedicated server first makes its own local stand-in of the player.
    // Ends one rendered frame later.
    loom::Routine SpawnPlayersCoroutine();
    // State authority: one AI companion cat at the first position, listed.
    void Server_SpawnAndPlaceCatAIs(const std::vector<loom::Vector3>& spawnPositions);
    // The companion creature beside the room player's agent, when the room
    // player has one and its agent is listed.
    void TrySpawnSableBean(const Networking::RoomPlayer& roomPlayer);
    // The spawner of this scene; the one on the runner's object when unset.
    PlayerSpawner* playerSpawner = nullptr;
    // A dedicated server's local stand-in for "the player" of scene scripts.
    loom::Handle<loom::GameObject> DedicatedServerPlayer;

    // State authority: each active player, in the runner's order, moves to
    // its position (see AssignSpawnPositions for too few positions).
    void Server_PlacePlayers(const std::vector<loom::Vector3>& spawnPositions);

    int PlayerAgentCount() const override { return GetPlayerCount(); }
    std::optional<uint16_t> LocalPlayerPrimaryWeaponID() const override;

    loom::net::PlayerRef LocalPlayerRef = loom::net::PlayerRef::None();
    loom::Handle<Agent> LocalPlayer;
    std::vector<loom::Vector3> PlayerSpawnPositions;

    ~PlayerManager() override { ReleaseSubscriptions(); }

protected:
    void Spawned() override;
    void Despawned(loom::net::NetworkRunner& runner, bool hasState) override;

private:
    PlayerSpawner* Spawner() const;
    std::vector<Agent*> Resolve(const std::vector<AgentRef>& refs) const;
    void PlacePlayer(loom::net::PlayerRef player, const loom::Vector3& position);
    // State authority: drops the leaving player's agent and AI cats, despawns
    // its object and rescales the map for the players left.
    void OnPlayerLeft(loom::net::NetworkRunner* eventRunner, loom::net::PlayerRef player);
    void ReleaseSubscriptions();

    loom::net::NetworkLinkedList<AgentRef, 4> _network_players{this, "_network_players"};
    loom::net::NetworkLinkedList<AgentRef, 4> _network_catAIs{this, "_network_catAIs"};

    TokenList _tokenList;
    static inline loom::DeviceSlot<PlayerManager> _instance;
};

}  // namespace Quillmoor::Agents
