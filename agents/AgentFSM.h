#pragma once
// The state machine of an agent: an ordered list of small machines that run
// side by side (the scene the agent is in, five boolean activities, the life
// state and the generic animation state), plus a purely local state of which
// kind of screen the local player is looking at. Gameplay raises events;
// every machine decides for itself whether an event moves it. The states
// travel as eight networked words; every peer turns a change of them into
// its local presentation at the next rendered frame, one pending action per
// machine, the last change winning.

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "agents/AgentStateTypes.h"
#include "agents/AgentStates.h"
#include "core/hub/SubscriptionToken.h"
#include "platform/engine/Handle.h"
#include "platform/net/NetworkBehaviour.h"
#include "platform/net/Networked.h"

namespace Quillmoor::Agents {

class Agent;
class AgentDirection;
class AnimationStateMachine;

class AgentFSM : public loom::net::NetworkBehaviour {
public:
    LOOM_COMPONENT(AgentFSM)

    class AgentStateContext final : public IAgentStateContext {
    public:
        explicit AgentStateContext(Agent* agent) : _agent(agent) {}
        Agent* GetAgent() const override { return _agent; }

    private:
        Agent* _agent;
    };

    // A machine with its pending presentation.
    class StateMachineContainer {
    public:
        explicit StateMachineContainer(std::unique_ptr<IAgentStateMachine> machine);
        IAgentStateMachine* StateMachine() const { return _stateMachine.get(); }
        void ClearRenderAction();
        void SetRenderAction(std::function<void()> action) {
            _renderAction = std::move(action);
            _pending = true;
        }
        void RunAndClearRenderAction();
        bool HasPendingRenderAction() const { return _pending; }

    private:
        std::unique_ptr<IAgentStateMachine> _stateMachine;
        std::function<void()> _renderAction;
        bool _pending = false;
    };

    AgentFSM();
    ~AgentFSM() override;

    // Scene set-up (the editor's references).
    void SetAgent(Agent* agent) { _agent = agent; }
    void SetAgentDirection(AgentDirection* direction);

    // Called by the owning agent when its object has spawned, on every peer.
    void OnSpawned();
    // Called by the owning agent once per rendered frame.
    void OnRender();

    void Network_TriggerEvent(EAgentFSMEvent event);
    bool Network_IsInState(EAgentState state, bool logUnhandled = true) const;
    bool Network_IsInAnimationState(EAnimationState state) const;
    bool Network_RequiresFreezeDirection() const;
    void Local_EnterUIState(EAgentState state);
    void Local_ExitUIState();
    EAgentState Local_UIState() const { return _local_uiState; }

    // The machines in visiting order, by name; empty until spawned.
    std::vector<std::string> MachineNames() const;
    const StateMachineContainer* FindContainer(const std::string& key) const;

protected:
    void Despawned(loom::net::NetworkRunner& runner, bool hasState) override;

private:
    StateMachineContainer* Find(const std::string& key);
    void Network_InitializeStateMachines();
    void Add(const std::string& key, std::unique_ptr<IAgentStateMachine> machine);
    void OnBooleanStateChanged(const std::string& key, bool current);
    void OnStateMachineStateChanged(const std::string& key, EAgentState previous, EAgentState current);
    void OnAnimationStateChanged(const std::string& key, EAnimationState previous, EAnimationState current);
    void OnResponseUIToggle(int32_t toggle, bool canToggleOn);
    void OnTeleportPlayerInServer(const std::vector<loom::net::PlayerRef>& players, bool isFinished);

    loom::net::Networked<NetworkAgentState> _network_sceneState{
        this, "_network_sceneState", NetworkAgentState(EAgentState::GameSceneDefault)};
    loom::net::Networked<NetworkAnimationState> _network_genericAnimationState{
        this, "_network_genericAnimationState", NetworkAnimationState(EAnimationState::Base)};
    loom::net::Networked<NetworkAgentState> _network_deadState{this, "_network_deadState",
                                                               NetworkAgentState(EAgentState::Alive)};
    loom::net::Networked<bool> _network_isDashing{this, "_network_isDashing"};
    loom::net::Networked<bool> _network_isLoading{this, "_network_isLoading"};
    loom::net::Networked<bool> _network_isTeleporting{this, "_network_isTeleporting"};
    loom::net::Networked<bool> _network_isRevivingOthers{this, "_network_isRevivingOthers"};
    loom::net::Networked<bool> _network_isCollecting{this, "_network_isCollecting"};

    Agent* _agent = nullptr;
    loom::Handle<AgentDirection> _agentDirection;
    EAgentState _local_uiState = EAgentState::NotViewingUI;
    std::unique_ptr<AgentStateFactory> _local_stateFactory;
    std::unique_ptr<AgentStateContext> _local_context;
    std::vector<std::pair<std::string, StateMachineContainer>> _localNetwork_stateMachines;
    bool _freezeSourceAdded = false;
    TokenList _tokenList;
};

}  // namespace Quillmoor::Agents
