/*
 * Separates deciding the animation state from showing it. AnimationStateMachine reads and writes
 * the state through two callbacks and forwards changes to state objects owned by its factory,
 * while a derived class supplies just the transition rules. The state objects hold no data of
 * their own, so all they know about a change arrives in the context passed to each hook.
 */
#pragma once
// The generic animation machine, the eighth machine of AgentFSM: one
// networked animation state per agent (normal, dead, being revived, reviving
// others, mummified) moved by the same events as the other machines, whose
// presentation every peer plays when the state changes. It serves player
// agents and AI cats; for other agents its states do nothing.

#include <functional>
#include <memory>
#include <vector>

#include "agents/AgentStateTypes.h"
#include "agents/AgentStates.h"

namespace Quillmoor::Agents {

// Describes one change to the hooks. Exit and enter receive the same context, so an exit hook can
// also see which state comes next.
class IAnimationStateContext {
public:
    virtual ~IAnimationStateContext() = default;
    virtual EAnimationState PreviousState() const = 0;
    virtual EAnimationState CurrentState() const = 0;
    virtual Agent* GetAgent() const = 0;
};

// Both hooks default to doing nothing, so a state overrides only the side it needs. The virtual
// destructor is required because the factory deletes states through this base type.
class AnimationState {
public:
    virtual ~AnimationState() = default;
    virtual void Local_Enter(const IAnimationStateContext&) {}
    virtual void Local_Exit(const IAnimationStateContext&) {}
};

class BaseAnimationState final : public AnimationState {
public:
    void Local_Enter(const IAnimationStateContext& context) override;
};
// Has no exit hook, so leaving Dead undoes nothing by itself.
class DeadAnimationState final : public AnimationState {
public:
    void Local_Enter(const IAnimationStateContext& context) override;
};
class BeingRevivedAnimationState final : public AnimationState {
public:
    void Local_Enter(const IAnimationStateContext& context) override;
    void Local_Exit(const IAnimationStateContext& context) override;
};
class RevivingOthersAnimationState final : public AnimationState {
public:
    void Local_Enter(const IAnimationStateContext& context) override;
    void Local_Exit(const IAnimationStateContext& context) override;
};
class MummifyAnimationState final : public AnimationState {
public:
    void Local_Enter(const IAnimationStateContext& context) override;
};

class AnimationStateFactory {
public:
    // Inherits both empty hooks, which makes entering or leaving it silent.
    class NullAnimationState final : public AnimationState {};
    AnimationStateFactory();
    ~AnimationStateFactory();
    // The pointer stays owned by the factory and is valid only as long as the factory lives.
    AnimationState* GetStateInstance(EAnimationState state);

private:
    std::vector<std::unique_ptr<AnimationState>> _states;  // by state value
};

class AnimationStateMachine : public IAgentStateMachine {
public:
    using Getter = std::function<EAnimationState()>;
    using Setter = std::function<void(EAnimationState)>;

    // Built on the stack for a single call and does not own the agent, so a hook must not keep a
    // reference to it.
    struct AnimationStateContext final : IAnimationStateContext {
        AnimationStateContext(EAnimationState previous, EAnimationState current, Agent* agent)
            : _previous(previous), _current(current), _agent(agent) {}
        EAnimationState PreviousState() const override { return _previous; }
        EAnimationState CurrentState() const override { return _current; }
        Agent* GetAgent() const override { return _agent; }

    private:
        EAnimationState _previous;
        EAnimationState _current;
        Agent* _agent;
    };

    AnimationStateMachine(Getter getter, Setter setter);
    ~AnimationStateMachine() override;

    // Empty on purpose of the interface: entering writes no state, and the stored value stays as
    // it was.
    void Network_Enter(IAgentStateContext&) override {}
    void Network_HandleEvent(EAgentFSMEvent event, IAgentStateContext& context) override;
    void Local_Enter(IAgentStateContext& context) override;
    // The one method a derived machine must supply; a pair of state and event it does not handle
    // should leave the setter uncalled.
    virtual void Network_HandleEvent(EAnimationState current, EAgentFSMEvent event) = 0;
    virtual void Local_OnAnimationStateChanged(EAnimationState previous, EAnimationState current,
                                               const IAnimationStateContext& context);

    void Local_OnStateChanged(EAnimationState previous, EAnimationState current, IAgentStateContext& context);
    // Asks the getter on every call, as the machine keeps no copy that could drift from the stored
    // value. An empty getter or setter would throw when called.
    EAnimationState Network_GetCurrentState() const { return _stateGetter(); }
    void Network_SetCurrentState(EAnimationState state) { _stateSetter(state); }

private:
    Getter _stateGetter;
    Setter _stateSetter;
    std::unique_ptr<AnimationStateFactory> _stateFactory;
};

class GenericAnimationStateMachine final : public AnimationStateMachine {
public:
    using AnimationStateMachine::AnimationStateMachine;
    using AnimationStateMachine::Network_HandleEvent;
    // This override would hide the base overload that takes a context, which is why the
    // using-declaration above brings that name back into scope.
    void Network_HandleEvent(EAnimationState current, EAgentFSMEvent event) override;
};

}  // namespace Quillmoor::Agents
