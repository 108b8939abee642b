/*
 * Connects networked and local state changes to the behaviours a player may use. Machines receive
 * the agent through a context on each call, so neither they nor the states keep a pointer to it. A
 * machine over several states reads and writes an enum through functions given at construction and
 * looks up the matching object in the factory; a boolean machine does the same with a bool and
 * describes its own true state. Networked transitions do not run the local side, which has its own
 * entry points and must be called separately.
 */
#pragma once
// The pieces of the agent state machines: the states (each switches humanoid
// behaviours off on enter and on again on exit, under its own disable
// source), the factory holding one instance of each, the conversion of a
// state to its disable source, the boolean machines (dash, collect, loading,
// teleporting, reviving others) and the dead machine.

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "agents/AgentStateTypes.h"
#include "platform/engine/EngineLocal.h"

namespace Quillmoor::Agents {

// Forward declarations are enough here, as the declarations below use these types only through
// pointers. The dynamic_cast in AsPlayerAgent needs the full types.
class Agent;
class IPlayerAgent;

// What one state switches off: a networked list and a local one, each
// followed by its mobile-only list on a phone.
struct AgentStateProperties {
    // The states fill these fields by position, so their order is part of the contract. The four
    // lists share one type, and swapping two of them would still compile while moving behaviours
    // to the wrong side or device.
    EAgentState State = EAgentState::NULL_;
    std::vector<EHumanoidBehaviorType> NetworkDisabledBehaviors;
    std::vector<EHumanoidBehaviorType> NetworkMobileDisabledBehaviors;
    std::vector<EHumanoidBehaviorType> LocalDisabledBehaviors;
    std::vector<EHumanoidBehaviorType> LocalMobileDisabledBehaviors;

    std::vector<EHumanoidBehaviorType> NetworkList() const;
    std::vector<EHumanoidBehaviorType> LocalList() const;
    EDisableHumanoidBehaviorSource DisableSource() const;
    ELocalDisableHumanoidBehaviorSource LocalDisableSource() const;

    // The build's phone flag, unless a test chose for this device.
    static bool IsMobile();
    // Choose before a state is entered. The exit rebuilds its lists, so a change in between makes
    // it enable a different set from the one disabled. Passing std::nullopt brings back the
    // build's flag.
    static void SetIsMobileForTesting(std::optional<bool> isMobile) { _isMobileOverride = isMobile; }

private:
    // Static, so a choice applies to the properties of all states and not to a single object.
    static inline loom::DeviceValue<std::optional<bool>> _isMobileOverride;
};

// The two functions accept separate sets of states: the UI views have only a local source, and the
// states accepted by the other function have only a networked one.
class AgentStateConverter {
public:
    // Throw std::logic_error for a state without a source.
    static EDisableHumanoidBehaviorSource GetDisableSource(EAgentState state);
    static ELocalDisableHumanoidBehaviorSource GetLocalDisableSource(EAgentState state);
};

// GetAgent may give null; the states and machines take that as nothing to do.
class IAgentStateContext {
public:
    virtual ~IAgentStateContext() = default;
    virtual Agent* GetAgent() const = 0;
};

// The two enter methods apply a state that is already held, while Network_HandleEvent reacts to
// something new. Exits are absent because only states are left, and AgentState adds them.
class IAgentStateMachine {
public:
    virtual ~IAgentStateMachine() = default;
    virtual void Network_Enter(IAgentStateContext& context) = 0;
    virtual void Network_HandleEvent(EAgentFSMEvent event, IAgentStateContext& context) = 0;
    virtual void Local_Enter(IAgentStateContext& context) = 0;
};

// The agent as a player agent, or null.
IPlayerAgent* AsPlayerAgent(Agent* agent);

// A state; one instance serves every machine of one agent. A single state
// standing as a machine ignores every event.
class AgentState : public IAgentStateMachine {
public:
    virtual AgentStateProperties GetStateProperties() const = 0;
    void Network_Enter(IAgentStateContext& context) override { Network_DisableBehavior(context); }
    // An override that adds work must also call this version, as AliveState does, or the state's
    // networked behaviours stay disabled after it is left.
    virtual void Network_Exit(IAgentStateContext& context) { Network_ReEnableBehavior(context); }
    void Network_HandleEvent(EAgentFSMEvent, IAgentStateContext&) override {}
    void Local_Enter(IAgentStateContext& context) override { Local_DisableBehavior(context); }
    virtual void Local_Exit(IAgentStateContext& context) { Local_ReEnableBehavior(context); }

    // These four are not virtual: a state decides what is switched through GetStateProperties, not
    // how it is done.
    void Network_DisableBehavior(IAgentStateContext& context);
    void Network_ReEnableBehavior(IAgentStateContext& context);
    void Local_DisableBehavior(IAgentStateContext& context);
    void Local_ReEnableBehavior(IAgentStateContext& context);
};

// The UI views fill only local lists, so they act on the device with input authority and leave the
// networked disables alone.
class NotViewingUIState final : public AgentState {
public:
    AgentStateProperties GetStateProperties() const override;
};
class ViewFullScreenUIState final : public AgentState {
public:
    AgentStateProperties GetStateProperties() const override;
};
class ViewWindowUIState final : public AgentState {
public:
    AgentStateProperties GetStateProperties() const override;
};
class ViewMiniMapState final : public AgentState {
public:
    AgentStateProperties GetStateProperties() const override;
};
// The hub and the home space restrict behaviours through the networked list. GameSceneState leaves
// all its lists empty, so a game scene adds no limits of its own.
class SocialHubState final : public AgentState {
public:
    AgentStateProperties GetStateProperties() const override;
};
class HomeSpaceState final : public AgentState {
public:
    AgentStateProperties GetStateProperties() const override;
};
class GameSceneState final : public AgentState {
public:
    AgentStateProperties GetStateProperties() const override;
};
class AliveState final : public AgentState {
public:
    AgentStateProperties GetStateProperties() const override;
    // Leaving Alive is the death clean-up.
    void Network_Exit(IAgentStateContext& context) override;
};
class DeadState final : public AgentState {
public:
    AgentStateProperties GetStateProperties() const override;
};
class BeingRevivedState final : public AgentState {
public:
    AgentStateProperties GetStateProperties() const override;
};
// Made by the factory, but no machine enters it: holding an item is the
// pickup controller's.
class PlayerHoldingPickableItemState final : public AgentState {
public:
    AgentStateProperties GetStateProperties() const override;
    void Network_Enter(IAgentStateContext& context) override;
    void Network_Exit(IAgentStateContext& context) override;
};

// Owns the state objects and lends them out as raw pointers, which callers must not delete. One
// object can be current in several machines at once, so the states hold no data about a machine or
// an agent, and a new state must keep to that.
class AgentStateFactory {
public:
    // Default properties carry NULL_ and four empty lists, so its enter and exit methods return
    // before asking the converter for a source, which would throw for NULL_.
    class NullState final : public AgentState {
    public:
        AgentStateProperties GetStateProperties() const override { return {}; }
    };

    AgentStateFactory();
    ~AgentStateFactory();
    // The instance of NULL, the states 1 to 10 and 15; the null state, after
    // an error, for any other.
    AgentState* GetStateInstance(EAgentState state);

private:
    // Some entries are null, so reads go through GetStateInstance and not directly to the vector.
    std::vector<std::unique_ptr<AgentState>> _states;  // by state value
};

// A flag with its true state.
class AgentBooleanStateMachine : public IAgentStateMachine {
public:
    using Getter = std::function<bool()>;
    using Setter = std::function<void(bool)>;
    // The machine keeps no flag of its own, so both functions must reach the same stored value. An
    // empty std::function would throw std::bad_function_call at its first use.
    AgentBooleanStateMachine(Getter getter, Setter setter)
        : _stateGetter(std::move(getter)), _stateSetter(std::move(setter)) {}

    void Network_Enter(IAgentStateContext& context) override;
    void Local_Enter(IAgentStateContext& context) override;
    virtual AgentStateProperties GetStateProperties() const = 0;
    void Network_HandleEvent(EAgentFSMEvent event, IAgentStateContext& context) override;
    virtual void Local_OnEnterTrueState(IAgentStateContext&) {}
    virtual void Local_OnExitTrueState(IAgentStateContext&) {}
    // An override of this or of the exit has to call the base version, because the setter is
    // private and Network_HandleEvent decides by the flag it writes.
    virtual void Network_EnterTrueState(IAgentStateContext& context);
    virtual void Network_ExitTrueState(IAgentStateContext& context);

    bool GetState() const { return _stateGetter(); }
    void Network_DisableBehaviorOnEnter(IAgentStateContext& context);
    void Network_ReEnableBehaviorOnExit(IAgentStateContext& context);

protected:
    virtual EAgentFSMEvent StartEvent() const = 0;
    virtual EAgentFSMEvent StopEvent() const = 0;
    virtual bool EndsOnKilled() const = 0;

private:
    Getter _stateGetter;
    Setter _stateSetter;
};

class DashStateMachine final : public AgentBooleanStateMachine {
public:
    using AgentBooleanStateMachine::AgentBooleanStateMachine;
    AgentStateProperties GetStateProperties() const override;

protected:
    EAgentFSMEvent StartEvent() const override { return EAgentFSMEvent::StartDashing; }
    EAgentFSMEvent StopEvent() const override { return EAgentFSMEvent::StopDashing; }
    // Death ends the dash at once, so Shoot is released from the IsDashing source even if
    // StopDashing does not follow.
    bool EndsOnKilled() const override { return true; }
};
class CollectStateMachine final : public AgentBooleanStateMachine {
public:
    using AgentBooleanStateMachine::AgentBooleanStateMachine;
    AgentStateProperties GetStateProperties() const override;

protected:
    EAgentFSMEvent StartEvent() const override { return EAgentFSMEvent::StartCollecting; }
    EAgentFSMEvent StopEvent() const override { return EAgentFSMEvent::StopCollecting; }
    bool EndsOnKilled() const override { return true; }
};
class LoadingStateMachine final : public AgentBooleanStateMachine {
public:
    using AgentBooleanStateMachine::AgentBooleanStateMachine;
    AgentStateProperties GetStateProperties() const override;

protected:
    EAgentFSMEvent StartEvent() const override { return EAgentFSMEvent::StartLoading; }
    EAgentFSMEvent StopEvent() const override { return EAgentFSMEvent::FinishedLoading; }
    // Killed leaves the flag set, so an agent that dies while loading keeps the loading
    // restrictions until FinishedLoading.
    bool EndsOnKilled() const override { return false; }
};
class TeleportingStateMachine final : public AgentBooleanStateMachine {
public:
    using AgentBooleanStateMachine::AgentBooleanStateMachine;
    AgentStateProperties GetStateProperties() const override;
    void Local_OnEnterTrueState(IAgentStateContext& context) override;
    void Local_OnExitTrueState(IAgentStateContext& context) override;

protected:
    EAgentFSMEvent StartEvent() const override { return EAgentFSMEvent::StartTeleporting; }
    EAgentFSMEvent StopEvent() const override { return EAgentFSMEvent::FinishedTeleporting; }
    // A teleport in progress outlasts a death; only FinishedTeleporting clears the flag through an
    // event.
    bool EndsOnKilled() const override { return false; }
};
class RevivingOthersStateMachine final : public AgentBooleanStateMachine {
public:
    using AgentBooleanStateMachine::AgentBooleanStateMachine;
    AgentStateProperties GetStateProperties() const override;

protected:
    EAgentFSMEvent StartEvent() const override { return EAgentFSMEvent::StartRevivingOthers; }
    EAgentFSMEvent StopEvent() const override { return EAgentFSMEvent::StopRevivingOthers; }
    // A reviver who is killed stops reviving through that same event, with no StopRevivingOthers
    // needed.
    bool EndsOnKilled() const override { return true; }
};

// A machine over one networked state value.
class AgentStateMachine : public IAgentStateMachine {
public:
    using Getter = std::function<EAgentState()>;
    using Setter = std::function<void(EAgentState)>;
    // The factory is borrowed and not checked. It must be non-null and outlive the machine, since
    // each state lookup goes through it.
    AgentStateMachine(Getter getter, Setter setter, AgentStateFactory* factory)
        : _stateFactory(factory), _stateGetter(std::move(getter)), _stateSetter(std::move(setter)) {}

    // Enters the current state with no exit before it, unlike Local_OnStateChanged.
    void Local_Enter(IAgentStateContext& context) override {
        GetCurrentStateInstance()->Local_Enter(context);
    }
    void Network_HandleEvent(EAgentFSMEvent event, IAgentStateContext& context) override;
    virtual void Local_OnStateChanged(EAgentState previous, EAgentState current, IAgentStateContext& context);
    void Network_Enter(IAgentStateContext& context) override {
        GetCurrentStateInstance()->Network_Enter(context);
    }
    virtual void Network_TryChangeState(EAgentFSMEvent event, IAgentStateContext& context) = 0;

    // Does the networked half only; Local_OnStateChanged has to be called for the local half.
    void Network_ChangeToState(EAgentState next, IAgentStateContext& context);
    AgentState* GetCurrentStateInstance() const {
        return _stateFactory->GetStateInstance(Network_GetCurrentState());
    }
    EAgentState Network_GetCurrentState() const { return _stateGetter(); }
    // Writes the bare value with no exit or enter. Used alone for a transition, it would leave the
    // old state's behaviours disabled, so go through Network_ChangeToState.
    void Network_SetCurrentState(EAgentState state) { _stateSetter(state); }

protected:
    AgentStateFactory* _stateFactory;

private:
    Getter _stateGetter;
    Setter _stateSetter;
};

// Moves only among Alive, Dead and BeingRevived. If the getter yields another value, such as
// NULL_, no event leads out of it, so the stored state must start as one of the three.
class DeadStateMachine final : public AgentStateMachine {
public:
    using AgentStateMachine::AgentStateMachine;
    void Network_TryChangeState(EAgentFSMEvent event, IAgentStateContext& context) override;
    void Local_OnStateChanged(EAgentState previous, EAgentState current,
                              IAgentStateContext& context) override;

private:
    // Restores health, and for a player the skills, but does not touch the state; the caller has
    // already changed it to Alive.
    void Network_ReviveAgent(IAgentStateContext& context);
};

}  // namespace Quillmoor::Agents
