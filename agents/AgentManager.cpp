/*
 * Keeps the lists of agents on the players' side and answers who in them still lives. Adds and
 * removes share helpers that compare object pointers, and the cat calls pass through the
 * side-agent calls before touching their own list. The queries skip entries whose agent is gone,
 * then judge player agents by state machine and character agents by hit points.
 */
#include "agents/AgentManager.h"

#include <algorithm>

#include "agents/AgentFSM.h"
#include "agents/CharacterAgent.h"
#include "agents/IPlayerAgent.h"

namespace Quillmoor::Agents {

namespace {

bool Contains(const AgentList& list, const Agent* agent) {
    return std::any_of(list.begin(), list.end(),
                       [agent](const loom::Handle<Agent>& h) { return h.Get() == agent; });
}
void AddOnce(AgentList& list, Agent* agent) {
    if (!Contains(list, agent)) list.emplace_back(agent);
}
// A destroyed agent's entry reads null and no longer matches, so it stays until Reset. Erasing one
// match is enough because AddOnce admits no duplicates.
void Remove(AgentList& list, const Agent* agent) {
    auto it = std::find_if(list.begin(), list.end(),
                           [agent](const loom::Handle<Agent>& h) { return h.Get() == agent; });
    if (it != list.end()) list.erase(it);
}

bool IsAlivePlayer(Agent* agent) {
    // Without a state machine a player agent counts as not alive.
    AgentFSM* fsm = agent->GetAgentFSM();
    return fsm && fsm->Network_IsInState(EAgentState::Alive, /*logUnhandled*/ false);
}

bool IsAliveCharacter(Agent* agent) {
    // Without a health component a character counts as dead; 1 hit point is alive, 0 is not.
    IHealth* health = agent->GetHealth();
    return health && health->CurrentHP() >= 1;
}

}  // namespace

bool AgentManager::IsPlayerAgent(const Agent* agent) {
    return dynamic_cast<const IPlayerAgent*>(agent) != nullptr;
}
bool AgentManager::IsCharacterAgent(const Agent* agent) {
    return dynamic_cast<const CharacterAgent*>(agent) != nullptr;
}

void AgentManager::Reset() {
    _playerSideCats->clear();
    _playerSideAgentList->clear();
    _playerAgentList->clear();
}

void AgentManager::TryAddAgentToPlayerSideAgents(Agent* agent) {
    if (!agent) return;
    AddOnce(_playerSideAgentList, agent);
    if (IsPlayerAgent(agent)) AddOnce(_playerAgentList, agent);
}

void AgentManager::TryAddPlayerSideCat(Agent* agent) {
    if (!agent) return;
    // A player agent thus ends up in three lists, an AI cat in two.
    TryAddAgentToPlayerSideAgents(agent);
    AddOnce(_playerSideCats, agent);
}

// Leaves the cat list alone, so a cat has to go out through TryRemovePlayerSideCat.
void AgentManager::TryRemoveAgentFromPlayerSideAgents(Agent* agent) {
    if (!agent) return;
    Remove(_playerSideAgentList, agent);
    if (IsPlayerAgent(agent)) Remove(_playerAgentList, agent);
}

void AgentManager::TryRemovePlayerSideCat(Agent* agent) {
    if (!agent) return;
    TryRemoveAgentFromPlayerSideAgents(agent);
    Remove(_playerSideCats, agent);
}

std::vector<Agent*> AgentManager::GetAlivePlayerAgents() {
    std::vector<Agent*> out;
    for (const auto& h : _playerAgentList.Get()) {
        Agent* agent = h.Get();
        if (agent && IsPlayerAgent(agent) && IsAlivePlayer(agent)) out.push_back(agent);
    }
    return out;
}

std::vector<Agent*> AgentManager::GetAlivePlayerSideAgents() {
    std::vector<Agent*> out;
    for (const auto& h : _playerSideAgentList.Get()) {
        Agent* agent = h.Get();
        if (!agent) continue;
        // The player test comes first, so hit points never decide for a player agent; an agent of
        // neither kind is left out.
        if (IsPlayerAgent(agent) ? IsAlivePlayer(agent)
                                 : IsCharacterAgent(agent) && IsAliveCharacter(agent)) {
            out.push_back(agent);
        }
    }
    return out;
}

// One living agent settles the answer as false. An empty list, or one with just null entries or
// agents of neither kind, gives true.
bool AgentManager::AreAllAgentsDead(const AgentList& agents) {
    for (const auto& h : agents) {
        Agent* agent = h.Get();
        if (!agent) continue;
        if (IsPlayerAgent(agent)) {
            if (IsAlivePlayer(agent)) return false;
        } else if (IsCharacterAgent(agent)) {
            if (IsAliveCharacter(agent)) return false;
        }
    }
    return true;
}

}  // namespace Quillmoor::Agents
