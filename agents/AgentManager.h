#pragma once
// The registry of the agents on the players' side, kept by object identity:
// the cats (player agents and AI cats), every agent on the players' side
// (those and the characters friendly to the players) and the player agents
// among them. Each device keeps its own lists; other subsystems read them
// directly, only the operations below change them.

#include <vector>

#include "platform/engine/EngineLocal.h"
#include "platform/engine/Handle.h"

namespace Quillmoor::Agents {

class Agent;

// Entries read null once their agent is destroyed.
using AgentList = std::vector<loom::Handle<Agent>>;

class AgentManager {
public:
    static AgentList& PlayerSideCats() { return _playerSideCats; }
    static AgentList& PlayerSideAgentList() { return _playerSideAgentList; }
    static AgentList& PlayerAgentList() { return _playerAgentList; }

    static void Reset();
    static void TryAddAgentToPlayerSideAgents(Agent* agent);
    static void TryAddPlayerSideCat(Agent* agent);
    static void TryRemoveAgentFromPlayerSideAgents(Agent* agent);
    static void TryRemovePlayerSideCat(Agent* agent);

    static std::vector<Agent*> GetAlivePlayerAgents();
    static std::vector<Agent*> GetAlivePlayerSideAgents();
    static bool AreAllAgentsDead(const AgentList& agents);
    static bool AreAllPlayerSideAgentsDead() { return AreAllAgentsDead(_playerSideAgentList); }
    static bool AreAllPlayerSideCatsDead() { return AreAllAgentsDead(_playerSideCats); }

    // Whether the agent counts as alive: a player agent whose machine is in
    // Alive, a character agent with at least 1 hit point.
    static bool IsPlayerAgent(const Agent* agent);
    static bool IsCharacterAgent(const Agent* agent);

private:
    static inline loom::DeviceValue<AgentList> _playerSideCats;
    static inline loom::DeviceValue<AgentList> _playerSideAgentList;
    static inline loom::DeviceValue<AgentList> _playerAgentList;
};

}  // namespace Quillmoor::Agents
