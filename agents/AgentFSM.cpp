/*
 * Runs several small state machines side by side for one agent and separates changing a state from
 * showing it. OnSpawned builds the factory, the context and the machines; Network_TriggerEvent
 * then offers each event to all of them. Apart from the scene machine, they reach their networked
 * fields through lambdas, and a changed field comes back through the callbacks bound in the
 * constructor, which find the machine by name and park an action for OnRender. The viewed-screen
 * state skips that path and switches at once. Despawned withdraws the freeze source and the hub
 * subscriptions, whose callbacks point at this object.
 */
#include "agents/AgentFSM.h"

#include <algorithm>

#include "agents/Agent.h"
#include "agents/AgentDirection.h"
#include "agents/AnimationStateMachine.h"
#include "core/hub/MessageHubSingleton.h"
#include "core/hub/events/MissionEvents.h"
#include "core/services/Logger.h"
#include "core/ui/UIToggleMediator.h"
#include "net/context/GameContext.h"
#include "platform/engine/Format.h"

namespace Quillmoor::Agents {

using S = EAgentState;

namespace {

// One shared no-op that containers copy as their idle action, so a container with nothing pending
// can be run like any other.
const std::function<void()>& NoRenderAction() {
    static const std::function<void()> action = [] {};
    return action;
}

// The in-room variants share the state of their plain counterpart. A value the switch does not
// list is logged and treated as the main game, so the caller gets a usable scene state in either
// case.
EAgentState SceneStateOf(Attribute::EGameState state) {
    using G = Attribute::EGameState;
    switch (state) {
        case G::HomeSpace:
        case G::HomeSpaceInRoom:
            return S::HomeSpaceDefault;
        case G::MainGame:
            return S::GameSceneDefault;
        case G::SocialHub:
        case G::SocialHubInRoom:
            return S::SocialHubDefault;
    }
    Logger::LogError(loom::Format("Unknown game session {0}! Returning game scene default...",
                                  static_cast<int32_t>(state)));
    return S::GameSceneDefault;
}

}  // namespace

AgentFSM::StateMachineContainer::StateMachineContainer(std::unique_ptr<IAgentStateMachine> machine)
    : _stateMachine(std::move(machine)), _renderAction(NoRenderAction()) {}

void AgentFSM::StateMachineContainer::ClearRenderAction() {
    _renderAction = NoRenderAction();
    _pending = false;
}

// The action is moved out and the slot reset before the call. If the action queues a new one on
// the same container, that one survives for the next frame; clearing afterwards would wipe it. The
// test before the call covers an empty function handed to SetRenderAction.
void AgentFSM::StateMachineContainer::RunAndClearRenderAction() {
    auto action = std::move(_renderAction);
    ClearRenderAction();
    if (action) action();
}

// Bound once per component, while the machines are rebuilt on each spawn. That is why the
// callbacks carry a name and look the machine up when the change arrives instead of holding a
// pointer. The names must match the keys given to Add, or the change is logged as an error and not
// presented. The scene state has no callback here.
AgentFSM::AgentFSM() {
    _network_deadState.OnChanged([this](const NetworkAgentState& previous, const NetworkAgentState& current) {
        OnStateMachineStateChanged("DeadStateMachine", previous, current);
    });
    _network_genericAnimationState.OnChanged(
        [this](const NetworkAnimationState& previous, const NetworkAnimationState& current) {
            OnAnimationStateChanged("GenericAnimationStateMachine", previous, current);
        });
    _network_isDashing.OnChanged(
        [this](bool, bool current) { OnBooleanStateChanged("DashStateMachine", current); });
    _network_isLoading.OnChanged(
        [this](bool, bool current) { OnBooleanStateChanged("LoadingStateMachine", current); });
    _network_isTeleporting.OnChanged(
        [this](bool, bool current) { OnBooleanStateChanged("TeleportingStateMachine", current); });
    _network_isRevivingOthers.OnChanged(
        [this](bool, bool current) { OnBooleanStateChanged("RevivingOthersStateMachine", current); });
    _network_isCollecting.OnChanged(
        [this](bool, bool current) { OnBooleanStateChanged("CollectStateMachine", current); });
}

AgentFSM::~AgentFSM() = default;

void AgentFSM::SetAgentDirection(AgentDirection* direction) {
    _agentDirection = direction;
}

// Returns a pointer into the vector, good only until the next Add or clear, since growth can move
// the containers. The machines themselves sit behind unique_ptr and keep their address, which is
// why queued actions capture the machine and not the container.
AgentFSM::StateMachineContainer* AgentFSM::Find(const std::string& key) {
    for (auto& [name, container] : _localNetwork_stateMachines) {
        if (name == key) return &container;
    }
    return nullptr;
}

const AgentFSM::StateMachineContainer* AgentFSM::FindContainer(const std::string& key) const {
    // Casting away const is only for sharing the lookup; Find itself modifies nothing.
    return const_cast<AgentFSM*>(this)->Find(key);
}

std::vector<std::string> AgentFSM::MachineNames() const {
    std::vector<std::string> names;
    for (const auto& entry : _localNetwork_stateMachines) names.push_back(entry.first);
    return names;
}

// Enters the machine as soon as it is stored, so _local_context must already exist, and machines
// added later are not yet in the list at that moment.
void AgentFSM::Add(const std::string& key, std::unique_ptr<IAgentStateMachine> machine) {
    _localNetwork_stateMachines.emplace_back(key, StateMachineContainer(std::move(machine)));
    _localNetwork_stateMachines.back().second.StateMachine()->Network_Enter(*_local_context);
}

// The order matters: the factory and context come first because building the machines uses both.
// All machines have run Network_Enter before the first Local_Enter, so local presentation starts
// from a complete set.
void AgentFSM::OnSpawned() {
    _local_stateFactory = std::make_unique<AgentStateFactory>();
    _local_context = std::make_unique<AgentStateContext>(_agent);
    Network_InitializeStateMachines();

    _local_uiState = S::NotViewingUI;
    for (auto& [name, container] : _localNetwork_stateMachines)
        container.StateMachine()->Local_Enter(*_local_context);
    _local_stateFactory->GetStateInstance(_local_uiState)->Local_Enter(*_local_context);

    // The flag keeps a repeated call from registering the source twice, which AgentDirection would
    // log as an error.
    if (_agentDirection && !_freezeSourceAdded) {
        _agentDirection->Network_TryAddFreezeDirectionSource(
            EFreezeDirectionSource::AgentFSM, [this] { return Network_RequiresFreezeDirection(); });
        _freezeSourceAdded = true;
    }
    if (auto* hub = MessageHubSingleton::Instance()) {
        // Screen toggles matter only to the peer whose player controls this agent, while teleports
        // raise events that write networked state and so belong to the state authority. A peer
        // holding both roles gets both subscriptions.
        if (HasInputAuthority()) {
            _tokenList.push_back(
                hub->Subscribe<ResponseUIToggleEvent>([this](const ResponseUIToggleEvent& e) {
                    OnResponseUIToggle(static_cast<int32_t>(e.UIToggle), e.CanToggleOn);
                }));
        }
        if (HasStateAuthority()) {
            _tokenList.push_back(
                hub->Subscribe<TeleportPlayerInServerEvent>([this](const TeleportPlayerInServerEvent& e) {
                    OnTeleportPlayerInServer(e.PlayerRefs, e.IsFinished);
                }));
        }
    }
}

void AgentFSM::Network_InitializeStateMachines() {
    // Destroys the previous life's machines together with any action still queued in their
    // containers, so no old action can run against a deleted machine.
    _localNetwork_stateMachines.clear();
    // Only the state authority's writes last: a peer that joins late keeps
    // the states it received and presents them as they are.
    const bool authority = HasStateAuthority();

    _network_sceneState = NetworkAgentState(SceneStateOf(Maps::Models::GameContext::CurrentGameState()));
    AgentState* sceneState = _local_stateFactory->GetStateInstance(_network_sceneState.Get());
    // The scene state's instance is shared by the factory: a non-owning wrapper.
    struct SceneStateMachine final : IAgentStateMachine {
        explicit SceneStateMachine(AgentState* state) : state(state) {}
        void Network_Enter(IAgentStateContext& context) override { state->Network_Enter(context); }
        void Network_HandleEvent(EAgentFSMEvent event, IAgentStateContext& context) override {
            state->Network_HandleEvent(event, context);
        }
        void Local_Enter(IAgentStateContext& context) override { state->Local_Enter(context); }
        AgentState* state;
    };
    Add("_network_sceneState", std::make_unique<SceneStateMachine>(sceneState));

    // Resets one networked flag where allowed and wraps it in a machine. The inner lambdas capture
    // property by reference, which binds to the member field and not to the parameter, so they
    // stay valid after this helper returns. The order of the calls below is the order in which
    // machines receive events and run their render actions.
    auto flag = [this, authority](loom::net::Networked<bool>& property, auto make, const char* key) {
        if (authority) property = false;
        Add(key, make([&property] { return property.Get(); }, [&property](bool value) { property = value; }));
    };
    flag(
        _network_isDashing, [](auto g, auto s) { return std::make_unique<DashStateMachine>(g, s); },
        "DashStateMachine");
    flag(
        _network_isCollecting, [](auto g, auto s) { return std::make_unique<CollectStateMachine>(g, s); },
        "CollectStateMachine");
    flag(
        _network_isLoading, [](auto g, auto s) { return std::make_unique<LoadingStateMachine>(g, s); },
        "LoadingStateMachine");
    flag(
        _network_isTeleporting,
        [](auto g, auto s) { return std::make_unique<TeleportingStateMachine>(g, s); },
        "TeleportingStateMachine");
    flag(
        _network_isRevivingOthers,
        [](auto g, auto s) { return std::make_unique<RevivingOthersStateMachine>(g, s); },
        "RevivingOthersStateMachine");

    if (authority) _network_deadState = NetworkAgentState(S::Alive);
    // Unlike the boolean machines, this one also receives the factory as a raw pointer, so the
    // factory has to stay alive as long as the machine is used.
    Add("DeadStateMachine", std::make_unique<DeadStateMachine>(
                                [this] { return static_cast<EAgentState>(_network_deadState.Get()); },
                                [this](EAgentState state) { _network_deadState = NetworkAgentState(state); },
                                _local_stateFactory.get()));

    if (authority) _network_genericAnimationState = NetworkAnimationState(EAnimationState::Base);
    Add("GenericAnimationStateMachine",
        std::make_unique<GenericAnimationStateMachine>(
            [this] { return static_cast<EAnimationState>(_network_genericAnimationState.Get()); },
            [this](EAnimationState state) {
                _network_genericAnimationState = NetworkAnimationState(state);
            }));
}

// The freeze getter and the hub callbacks capture this object, so both are withdrawn here.
// Resetting the flag lets the next OnSpawned register the freeze source again.
void AgentFSM::Despawned(loom::net::NetworkRunner&, bool) {
    if (_freezeSourceAdded && _agentDirection) {
        _agentDirection->Network_TryRemoveFreezeDirectionSource(EFreezeDirectionSource::AgentFSM);
    }
    _freezeSourceAdded = false;
    if (auto* hub = MessageHubSingleton::Instance()) hub->Unsubscribe(_tokenList);
    _tokenList.clear();
}

// An action that queues work for a machine later in the list has it run in this same frame; work
// queued for itself or an earlier machine waits for the next one.
void AgentFSM::OnRender() {
    for (auto& [name, container] : _localNetwork_stateMachines) container.RunAndClearRenderAction();
}

// Does nothing before the machines are built. An event is not consumed: each machine sees it, in
// the order added, even if an earlier one has reacted.
void AgentFSM::Network_TriggerEvent(EAgentFSMEvent event) {
    if (_localNetwork_stateMachines.empty() || !_local_context) return;
    for (auto& [name, container] : _localNetwork_stateMachines) {
        container.StateMachine()->Network_HandleEvent(event, *_local_context);
    }
}

// Answers from the networked fields only, each group of states from the field that holds it.
// Screen states such as ViewWindowUI are local and land in the default branch, so false there
// means the question is not handled, not that the state is inactive; Local_UIState answers for
// those.
bool AgentFSM::Network_IsInState(EAgentState state, bool logUnhandled) const {
    switch (state) {
        case S::SocialHubDefault:
        case S::HomeSpaceDefault:
        case S::GameSceneDefault:
            return static_cast<EAgentState>(_network_sceneState.Get()) == state;
        case S::Alive:
        case S::Dead:
        case S::BeingRevived:
            return static_cast<EAgentState>(_network_deadState.Get()) == state;
        case S::IsLoading:
            return _network_isLoading.Get();
        case S::IsRevivingOthers:
            return _network_isRevivingOthers.Get();
        case S::IsCollecting:
            return _network_isCollecting.Get();
        case S::IsDashing:
            return _network_isDashing.Get();
        case S::IsTeleporting:
            return _network_isTeleporting.Get();
        default:
            break;
    }
    if (logUnhandled)
        Logger::LogError(loom::Format("Did not handle checking for state {0}! Returning false...", state));
    return false;
}

bool AgentFSM::Network_IsInAnimationState(EAnimationState state) const {
    return static_cast<EAnimationState>(_network_genericAnimationState.Get()) == state;
}

// The getter that AgentDirection calls whenever it checks for a freeze. The spawn test comes first
// so that no networked field is read outside a spawned life; until then the answer is not frozen.
bool AgentFSM::Network_RequiresFreezeDirection() const {
    if (!IsSpawned()) return false;
    return Network_IsInState(S::IsRevivingOthers) || Network_IsInState(S::Dead) ||
           Network_IsInState(S::BeingRevived) || Network_IsInAnimationState(EAnimationState::Mummified);
}

// The old state exits before the field changes and the new one enters after it, so Local_UIState
// matches the state whose hook is running. Entering the current state again still runs its exit
// and enter. Before OnSpawned has built the factory and context, the request is dropped.
void AgentFSM::Local_EnterUIState(EAgentState state) {
    if (!_local_stateFactory || !_local_context) return;
    _local_stateFactory->GetStateInstance(_local_uiState)->Local_Exit(*_local_context);
    _local_uiState = state;
    _local_stateFactory->GetStateInstance(_local_uiState)->Local_Enter(*_local_context);
}

// Screens are not stacked: leaving one goes to NotViewingUI whatever was open before it.
void AgentFSM::Local_ExitUIState() {
    Local_EnterUIState(S::NotViewingUI);
}

// Queues the presentation instead of running it, replacing any action still waiting. If a dash
// starts and ends between two frames and both changes are reported, only the exit action runs,
// with no enter before it.
void AgentFSM::OnBooleanStateChanged(const std::string& key, bool current) {
    StateMachineContainer* container = Find(key);
    if (!container) {
        Logger::LogError("Cannot find state machine " + key + "!");
        return;
    }
    auto* machine = dynamic_cast<AgentBooleanStateMachine*>(container->StateMachine());
    if (!machine) {
        Logger::LogError(key + " is not a AgentBooleanStateMachine!");
        return;
    }
    container->SetRenderAction([this, machine, current] {
        if (current) {
            machine->Local_OnEnterTrueState(*_local_context);
        } else {
            machine->Local_OnExitTrueState(*_local_context);
        }
    });
}

void AgentFSM::OnStateMachineStateChanged(const std::string& key, EAgentState previous, EAgentState current) {
    StateMachineContainer* container = Find(key);
    if (!container) {
        Logger::LogError("Cannot find state machine " + key + "!");
        return;
    }
    auto* machine = dynamic_cast<AgentStateMachine*>(container->StateMachine());
    if (!machine) {
        Logger::LogError(key + " is not a AgentStateMachine!");
        return;
    }
    // Both ends of the change are captured by value. If Alive to Dead and then Dead to
    // BeingRevived are reported before a frame, the machine is shown only the second pair, so the
    // previous state it receives may be one it has not presented.
    container->SetRenderAction([this, machine, previous, current] {
        machine->Local_OnStateChanged(previous, current, *_local_context);
    });
}

void AgentFSM::OnAnimationStateChanged(const std::string& key, EAnimationState previous,
                                       EAnimationState current) {
    StateMachineContainer* container = Find(key);
    if (!container) {
        Logger::LogError("Cannot find state machine " + key + "!");
        return;
    }
    auto* machine = dynamic_cast<AnimationStateMachine*>(container->StateMachine());
    if (!machine) {
        Logger::LogError(key + " is not a AgentStateMachine!");
        return;
    }
    // Follows the same queueing as the life state, but on a machine type with its own state enum,
    // hence the separate cast and handler.
    container->SetRenderAction([this, machine, previous, current] {
        machine->Local_OnStateChanged(previous, current, *_local_context);
    });
}

// Maps a toggle number to the kind of screen it opens. Toggle 1 with canToggleOn set enters
// ViewWindowUI, and with it unset returns to NotViewingUI. Numbers without a case, such as 2, 5 or
// 14, leave the screen state untouched in both directions.
void AgentFSM::OnResponseUIToggle(int32_t toggle, bool canToggleOn) {
    if (toggle > 17) return;
    EAgentState state = S::NULL_;
    switch (toggle) {
        case 0:
        case 6:
        case 7:
        case 11:
        case 12:
        case 13:
        case 15:
        case 16:
        case 17:
            state = S::ViewFullScreenUI;
            break;
        case 1:
        case 4:
            state = S::ViewWindowUI;
            break;
        case 3:
            state = S::ViewMiniMapState;
            break;
        default:
            return;
    }
    // For a mapped toggle, closing ignores which kind of screen it stands for: the current screen
    // state is left even if another toggle opened it.
    if (canToggleOn) {
        Local_EnterUIState(state);
    } else {
        Local_ExitUIState();
    }
}

// The list is checked against the player who controls this agent, not the player of the peer
// running the code, because the state authority handles this for agents of other players too. The
// outcome is logged even when the player is not listed.
void AgentFSM::OnTeleportPlayerInServer(const std::vector<loom::net::PlayerRef>& players, bool isFinished) {
    const loom::net::PlayerRef me = inputAuthority();
    const bool contains = std::find(players.begin(), players.end(), me) != players.end();
    Logger::Log(
        loom::Format("PlayerFSM.OnTeleportPlayerInServerEvent: inputAuth: {0}, isFinished: {1}, list "
                     "contains playerRef: {2}",
                     me.raw, isFinished, contains));
    // A teleport is announced twice, at its start and its end: isFinished false raises
    // StartLoading and true raises FinishedLoading, offered to all machines like any other event.
    if (contains)
        Network_TriggerEvent(isFinished ? EAgentFSMEvent::FinishedLoading : EAgentFSMEvent::StartLoading);
}

}  // namespace Quillmoor::Agents
