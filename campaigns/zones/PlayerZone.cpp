/*
 * Tracks which agents stand in a zone and tells listeners when that changes. Feet contacts lead to
 * Server_Enter or Server_Exit, which edit the networked list on the state authority. The list's
 * change handler, set up in the constructor, works out who entered and left, refreshes the cached
 * targets inside and then calls the listeners. Contacts therefore never call listeners directly;
 * anything that should notify them has to go through the list.
 */
#include "campaigns/zones/PlayerZone.h"

#include <algorithm>

#include "agents/IPlayerAgent.h"
#include "agents/player/PlayerManager.h"
#include "core/services/Logger.h"
#include "platform/net/NetworkObject.h"
#include "platform/net/NetworkRunner.h"
#include "platform/physics/Collider2D.h"

namespace Quillmoor::Campaigns {

namespace {
bool Contains(const AgentList& list, const Agents::Agent* agent) {
    return std::find(list.begin(), list.end(), agent) != list.end();
}
}  // namespace

Agents::Agent* AgentOfFeetCollider(loom::physics::Collider2D* col) {
    if (!col || !col->gameObject()) return nullptr;
    loom::GameObject* object = col->gameObject();
    // Only feet count, so an agent whose body overlaps the zone while its feet are outside is not
    // in it.
    if (!object->CompareTag("PlayerFeet") && !object->CompareTag("NPCFeet")) return nullptr;
    return object->GetComponentInParent<Agents::Agent>();
}

// A null agent, or one without health, counts as not dead.
bool IsAgentDead(Agents::Agent* agent) {
    Agents::IHealth* health = agent ? agent->GetHealth() : nullptr;
    return health && health->IsDead();
}

bool IsPlayerCharacter(const Agents::Agent* agent) {
    return dynamic_cast<const Agents::IPlayerAgent*>(agent) != nullptr;
}

PlayerZone::PlayerZone() {
    // Compares the two snapshots by reference. If the list goes from A, B to B, C, then C has
    // entered, A has exited and B is in neither list.
    _agentsInZone.OnChanged(
        [this](const std::vector<AgentRef>& previous, const std::vector<AgentRef>& current) {
            AgentList entered;
            AgentList exited;
            for (const AgentRef& ref : current) {
                if (std::find(previous.begin(), previous.end(), ref) == previous.end()) {
                    for (auto* agent : Resolve({ref})) entered.push_back(agent);
                }
            }
            for (const AgentRef& ref : previous) {
                if (std::find(current.begin(), current.end(), ref) == current.end()) {
                    for (auto* agent : Resolve({ref})) exited.push_back(agent);
                }
            }
            // Required by the signature as an output; the answer is not used here.
            bool allIn = false;
            OnAgentsInZoneChanged(entered, exited, allIn);
        });
}

// Keeps the order of the references but leaves out those the runner cannot find, so the result can
// be shorter than the input. Without a runner it is empty.
std::vector<Agents::Agent*> PlayerZone::Resolve(const std::vector<AgentRef>& refs) const {
    std::vector<Agents::Agent*> agents;
    if (!runner()) return agents;
    for (const AgentRef& ref : refs) {
        Agents::Agent* agent = nullptr;
        if (runner()->TryFindBehaviour(ref, agent) && agent) agents.push_back(agent);
    }
    return agents;
}

std::vector<Agents::Agent*> PlayerZone::AgentsInZone() const {
    return Resolve(_agentsInZone.ToVector());
}
std::vector<Agents::Agent*> PlayerZone::TargetAgents() const {
    return Resolve(_targetAgents.ToVector());
}

void PlayerZone::Spawned() {
    // Only the authority empties the shared list; other peers must leave it alone.
    if (HasStateAuthority()) _agentsInZone.Clear();
}

void PlayerZone::SetupZoneTargetAgents(const std::vector<Agents::Agent*>& targetAgents) {
    _targetAgents.Clear();
    for (Agents::Agent* agent : targetAgents) {
        // Skipping null entries keeps Count() equal to the number of real targets, which
        // CheckIfAllTargetAgentsAreInTheZone compares against.
        if (agent) _targetAgents.Add(AgentRef(agent));
    }
}

std::vector<Agents::Agent*> PlayerZone::GetPlayerInZone() const {
    std::vector<Agents::Agent*> players;
    for (Agents::Agent* agent : AgentsInZone()) {
        if (IsPlayerCharacter(agent)) players.push_back(agent);
    }
    return players;
}

bool PlayerZone::CheckIfAnyTargetAgentIsInTheZone() const {
    // Reads the networked lists directly, while the two checks below use the cached
    // `_targetAgentsInZone` and are only as fresh as the last UpdateTargetAgentsInZone.
    for (const AgentRef& ref : _targetAgents.ToVector()) {
        if (_agentsInZone.Contains(ref)) return true;
    }
    return false;
}

bool PlayerZone::CheckIfAllTargetAgentsAreInTheZone() const {
    // Comparing sizes is enough because the cache holds only targets, each once: with two of three
    // targets inside, 2 is not 3. With no targets set and an empty cache, both this check and the
    // next one are true.
    return static_cast<int>(_targetAgentsInZone.size()) == _targetAgents.Count();
}

bool PlayerZone::CheckIfAllTargetAgentsAreOutsideZone() const {
    return _targetAgentsInZone.empty();
}

void PlayerZone::Server_Enter(Agents::Agent* agent) {
    // Dead agents are refused here, so enter and stay contacts obey the same rule.
    if (!object() || !HasStateAuthority() || IsAgentDead(agent)) return;
    AgentRef ref(agent);
    // Stay contacts repeat for an agent already listed; adding it again would leave an entry
    // behind after a single Remove.
    if (!_agentsInZone.Contains(ref)) _agentsInZone.Add(ref);
}

void PlayerZone::Server_Exit(Agents::Agent* agent) {
    if (!object() || !HasStateAuthority()) return;
    // There is no test for death, because TriggerStay calls this to take out an agent that died
    // inside.
    _agentsInZone.Remove(AgentRef(agent));
}

void PlayerZone::TriggerEnter(loom::physics::Collider2D* col) {
    if (Agents::Agent* agent = AgentOfFeetCollider(col)) Server_Enter(agent);
}

void PlayerZone::TriggerStay(loom::physics::Collider2D* col) {
    Agents::Agent* agent = AgentOfFeetCollider(col);
    if (!agent) return;
    // Dying in the zone need not cause an exit contact, so the state is checked on each stay. An
    // agent revived on the spot is added again the same way.
    if (IsAgentDead(agent))
        Server_Exit(agent);
    else
        Server_Enter(agent);
}

void PlayerZone::TriggerExit(loom::physics::Collider2D* col) {
    if (Agents::Agent* agent = AgentOfFeetCollider(col)) Server_Exit(agent);
}

std::string PlayerZone::ZoneLogName() const {
    loom::GameObject* parent = gameObject() ? gameObject()->parent() : nullptr;
    return (parent ? parent->name() : std::string()) + "." +
           (gameObject() ? gameObject()->name() : std::string());
}

void PlayerZone::OnAgentsInZoneChanged(const AgentList& enteredAgents, const AgentList& exitedAgents,
                                       bool& areAllTargetAgentsInZone) {
    // This count serves the log line only; no decision below depends on it. It stays 0 when there
    // is no player manager.
    int alive = 0;
    if (Agents::PlayerManager::HasInstance()) {
        auto* players = Agents::PlayerManager::Instance();
        alive = players->GetPlayerCount() - players->GetDeadPlayerCount();
    }
    // One snapshot is handed to all the listeners of this change.
    const AgentList agentsCurrentlyInTheZone = AgentsInZone();
    Logger::Log(ZoneLogName() + ".PlayerZone.OnPlayersInZoneChanged(): Players in zone: " +
                std::to_string(agentsCurrentlyInTheZone.size()) +
                ". Total non-dead players: " + std::to_string(alive));
    // Must come before the two checks, which read the cache it updates.
    UpdateTargetAgentsInZone();
    // Both before any listener runs, so every listener of this change sees
    // the same answers.
    const bool allIn = CheckIfAllTargetAgentsAreInTheZone();
    const bool allOut = CheckIfAllTargetAgentsAreOutsideZone();
    // The output is set before any listener is called.
    areAllTargetAgentsInZone = allIn;
    // Entries are reported before exits when one change holds both, and exit listeners already see
    // the cache without the targets that left.
    for (Agents::Agent* agent : enteredAgents) {
        TriggerOnAgentEnterZone(agent, agentsCurrentlyInTheZone, _targetAgentsInZone, allIn);
    }
    for (Agents::Agent* agent : exitedAgents) {
        TriggerOnAgentExitZone(agent, agentsCurrentlyInTheZone, _targetAgentsInZone);
    }
    // This depends on the state after the change, not on a target having just left: another agent
    // stepping into a zone with no target inside triggers it too. Listeners must accept repeated
    // calls.
    if (allOut && object() && IsSpawned()) TriggerOnAllTargetAgentsExitedZone();
}

// Edits the cache in place instead of rebuilding it, so targets keep the order in which they were
// added.
void PlayerZone::UpdateTargetAgentsInZone() {
    for (const AgentRef& ref : _targetAgents.ToVector()) {
        auto resolved = Resolve({ref});
        Agents::Agent* agent = resolved.empty() ? nullptr : resolved.front();
        if (_agentsInZone.Contains(ref)) {
            // The membership test prevents duplicates, which would make the size comparison in
            // CheckIfAllTargetAgentsAreInTheZone wrong.
            if (agent && !Contains(_targetAgentsInZone, agent)) _targetAgentsInZone.push_back(agent);
        } else if (agent) {
            std::erase(_targetAgentsInZone, agent);
        }
    }
}

void PlayerZone::TriggerOnAgentEnterZone(Agents::Agent* enteredAgent,
                                         const AgentList& agentsCurrentlyInTheZone,
                                         const AgentList& targetAgentsInZone, bool allPlayersAreInTheZone) {
    ForEachListener<IPlayerZoneCallbacks>([&](IPlayerZoneCallbacks& listener) {
        listener.OnAgentEnterZone(enteredAgent, agentsCurrentlyInTheZone, targetAgentsInZone,
                                  allPlayersAreInTheZone);
    });
}

void PlayerZone::TriggerOnAgentExitZone(Agents::Agent* exitedAgent, const AgentList& agentsCurrentlyInTheZone,
                                        const AgentList& targetAgentsInZone) {
    ForEachListener<IPlayerZoneCallbacks>([&](IPlayerZoneCallbacks& listener) {
        listener.OnAgentExitZone(exitedAgent, agentsCurrentlyInTheZone, targetAgentsInZone);
    });
}

void PlayerZone::TriggerOnAllTargetAgentsExitedZone() {
    ForEachListener<IPlayerZoneCallbacks>(
        [](IPlayerZoneCallbacks& listener) { listener.OnAllTargetAgentsExitedZone(); });
}

}  // namespace Quillmoor::Campaigns
