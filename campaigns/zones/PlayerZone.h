#pragma once
// A networked trigger area that knows which agents stand in it and which of
// its target agents are inside, and tells the listener objects of
// `_callbacks` on every peer. Only the state authority writes the lists; the
// change callback diffs each new value against the one before.

#include <string>
#include <vector>

#include "agents/Agent.h"
#include "campaigns/zones/ZoneCallbacks.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Handle.h"
#include "platform/engine/Reflection.h"
#include "platform/net/NetworkBehaviour.h"
#include "platform/net/Networked.h"

namespace Quillmoor::Campaigns {

// The agent a foot collider belongs to: the collider must carry "PlayerFeet"
// or "NPCFeet" and an agent must sit on its object or a parent.
Agents::Agent* AgentOfFeetCollider(loom::physics::Collider2D* col);
bool IsAgentDead(Agents::Agent* agent);
bool IsPlayerCharacter(const Agents::Agent* agent);

class PlayerZone : public loom::net::NetworkBehaviour, public IOnTrigger2DCallbacks {
public:
    LOOM_COMPONENT(PlayerZone)
    static constexpr int MaxAgents = 16;
    using AgentRef = loom::net::NetworkBehaviourRef<Agents::Agent>;

    PlayerZone();

    // The listener objects, in call order (editor-set).
    std::vector<loom::Handle<loom::GameObject>> _callbacks;

    // A zone placed from a document names its listener objects.
    static void Reflect(loom::Fields<PlayerZone>& f) { f.Add("_callbacks", &PlayerZone::_callbacks); }

    std::vector<Agents::Agent*> AgentsInZone() const;
    std::vector<Agents::Agent*> TargetAgents() const;
    const AgentList& TargetAgentsInZone() const { return _targetAgentsInZone; }

    // State authority, before spawning (from a spawn hook) or after.
    void SetupZoneTargetAgents(const std::vector<Agents::Agent*>& targetAgents);
    std::vector<Agents::Agent*> GetPlayerInZone() const;
    bool CheckIfAnyTargetAgentIsInTheZone() const;
    bool CheckIfAllTargetAgentsAreInTheZone() const;
    bool CheckIfAllTargetAgentsAreOutsideZone() const;

    void TriggerEnter(loom::physics::Collider2D* col) override;
    void TriggerStay(loom::physics::Collider2D* col) override;
    void TriggerExit(loom::physics::Collider2D* col) override;

    // Calls `call` on the first component of each listener object that
    // implements `Interface`, in list order.
    template <class Interface, class Call>
    void ForEachListener(Call call) const {
        auto objects = _callbacks;
        for (auto& handle : objects) {
            loom::GameObject* object = handle.Get();
            if (!object) continue;
            if (auto* listener = object->GetComponent<Interface>()) call(*listener);
        }
    }

protected:
    void Spawned() override;
    virtual void OnAgentsInZoneChanged(const AgentList& enteredAgents, const AgentList& exitedAgents,
                                       bool& areAllTargetAgentsInZone);

    void UpdateTargetAgentsInZone();
    void TriggerOnAgentEnterZone(Agents::Agent* enteredAgent, const AgentList& agentsCurrentlyInTheZone,
                                 const AgentList& targetAgentsInZone, bool allPlayersAreInTheZone);
    void TriggerOnAgentExitZone(Agents::Agent* exitedAgent, const AgentList& agentsCurrentlyInTheZone,
                                const AgentList& targetAgentsInZone);
    void TriggerOnAllTargetAgentsExitedZone();
    // The parent's name and the zone's own, for log lines.
    std::string ZoneLogName() const;

private:
    std::vector<Agents::Agent*> Resolve(const std::vector<AgentRef>& refs) const;
    void Server_Enter(Agents::Agent* agent);
    void Server_Exit(Agents::Agent* agent);

    loom::net::NetworkLinkedList<AgentRef, MaxAgents> _agentsInZone{this, "_agentsInZone"};
    loom::net::NetworkLinkedList<AgentRef, MaxAgents> _targetAgents{this, "_targetAgents"};
    AgentList _targetAgentsInZone;
};

}  // namespace Quillmoor::Campaigns
