/*
 * Turns agent events into one stored animation state and plays what a change of that state looks
 * like on an agent. Events go through Network_HandleEvent, which reads the current state from the
 * getter, picks a transition and writes the result through the setter without calling any
 * presentation hook itself. The Local_ methods are the other half: they fetch state objects from
 * the factory and run their exit and enter hooks. Those hooks reach a player or an AI cat through
 * the helper lookups, and skip the display or revive step when the lookup gives null.
 */
#include "agents/AnimationStateMachine.h"

#include "agents/Agent.h"
#include "agents/AgentServices.h"
#include "agents/CharacterAgent.h"
#include "agents/IPlayerAgent.h"
#include "core/services/Logger.h"
#include "platform/engine/Format.h"

namespace Quillmoor::Agents {

using A = EAnimationState;

const char* ToString(EAnimationState state) {
    switch (state) {
        case A::NULL_:
            return "NULL";
        case A::Base:
            return "Base";
        case A::Dead:
            return "Dead";
        case A::BeingRevived:
            return "BeingRevived";
        case A::RevivingOthers:
            return "RevivingOthers";
        case A::Mummified:
            return "Mummified";
    }
    // Reached by a value that matches no case, so a caller gets a printable string and never a
    // null pointer.
    return "Unknown";
}

namespace {

// The AI cat's attack component, or null.
ICatCharacterAttack* CatAttackOf(Agent* agent) {
    auto* character = dynamic_cast<CharacterAgent*>(agent);
    ICharacterAttack* attack = nullptr;
    // Null comes back at each failed step: the agent is no CharacterAgent, it has no attack, or
    // its attack is not the cat kind, where the last cast gives null.
    if (!character || !character->TryGetCharacterAttack(attack)) return nullptr;
    return dynamic_cast<ICatCharacterAttack*>(attack);
}

// A player's answer is final, even when it is null; the attack lookup is tried only for agents
// that are not players.
ICatDisplay* CatDisplayOf(Agent* agent) {
    if (IPlayerAgent* player = AsPlayerAgent(agent)) return player->CatDisplay();
    if (ICatCharacterAttack* cat = CatAttackOf(agent)) return cat->CatDisplay();
    return nullptr;
}

IAgentBeingRevivedController* BeingRevivedOf(Agent* agent) {
    if (IPlayerAgent* player = AsPlayerAgent(agent)) return player->BeingRevivedController();
    if (ICatCharacterAttack* cat = CatAttackOf(agent)) return cat->BeingRevivedController();
    return nullptr;
}

}  // namespace

void BaseAnimationState::Local_Enter(const IAnimationStateContext& context) {
    if (ICatDisplay* display = CatDisplayOf(context.GetAgent()))
        display->Local_ResetAnimationAndReturnToCatDisplay();
}

// Dead can be entered twice for one death: Dead, BeingRevived, then Dead again on a cancel. The
// first entry stops the body and fires the trigger, and the second returns early so that the death
// animation does not start over.
void DeadAnimationState::Local_Enter(const IAnimationStateContext& context) {
    // A cancelled revive leaves the death pose as it is.
    if (context.PreviousState() == A::BeingRevived) return;
    Agent* agent = context.GetAgent();
    if (!agent) return;
    if (IPlayerAgent* player = AsPlayerAgent(agent)) {
        // Only players lose their colliders and movement here; an AI cat goes straight on to the
        // display trigger.
        agent->Local_DisableColliders(EDisableCollidersSource::IsDead);
        player->Move_StopAndSetKinematic(EDisableDynamicRigidbodySource::IsDead);
    }
    if (ICatDisplay* display = CatDisplayOf(agent))
        display->Local_TriggerFrontLeftGenericAnimationEvent("DeadTrigger");
}

void BeingRevivedAnimationState::Local_Enter(const IAnimationStateContext& context) {
    if (auto* controller = BeingRevivedOf(context.GetAgent())) controller->Local_StartBeingRevivedAnimation();
}

// Runs on every way out of the state, so the cancel call is also made after a finished revive and
// when the agent is killed during one.
void BeingRevivedAnimationState::Local_Exit(const IAnimationStateContext& context) {
    if (auto* controller = BeingRevivedOf(context.GetAgent()))
        controller->Local_CancelBeingRevivedAnimation();
}

void RevivingOthersAnimationState::Local_Enter(const IAnimationStateContext& context) {
    Agent* agent = context.GetAgent();
    if (AsPlayerAgent(agent)) agent->Local_PostSoundEvent("Play_Reviving");
    if (ICatDisplay* display = CatDisplayOf(agent))
        display->Local_TriggerFrontLeftGenericAnimationEvent("Chanting1Trigger");
}

void RevivingOthersAnimationState::Local_Exit(const IAnimationStateContext& context) {
    Agent* agent = context.GetAgent();
    // Pairs with the Play_Reviving event of Local_Enter under the same player check, so a change
    // to one condition needs the same change in the other.
    if (AsPlayerAgent(agent)) agent->Local_PostSoundEvent("Stop_Reviving");
}

void MummifyAnimationState::Local_Enter(const IAnimationStateContext& context) {
    if (ICatDisplay* display = CatDisplayOf(context.GetAgent())) {
        display->Local_TriggerFrontLeftGenericAnimationEvent("MummyTrigger");
    }
}

AnimationStateFactory::AnimationStateFactory() {
    // The slots are indexed by enum value without a bounds check, so each value must stay below 6.
    // A new state needs a larger size and its own entry, because callers use the looked-up pointer
    // without testing it for null.
    _states.resize(6);
    _states[static_cast<size_t>(A::NULL_)] = std::make_unique<NullAnimationState>();
    _states[static_cast<size_t>(A::Base)] = std::make_unique<BaseAnimationState>();
    _states[static_cast<size_t>(A::Dead)] = std::make_unique<DeadAnimationState>();
    _states[static_cast<size_t>(A::BeingRevived)] = std::make_unique<BeingRevivedAnimationState>();
    _states[static_cast<size_t>(A::RevivingOthers)] = std::make_unique<RevivingOthersAnimationState>();
    _states[static_cast<size_t>(A::Mummified)] = std::make_unique<MummifyAnimationState>();
}
AnimationStateFactory::~AnimationStateFactory() = default;

AnimationState* AnimationStateFactory::GetStateInstance(EAnimationState state) {
    const auto index = static_cast<size_t>(state);
    // With six slots, index 5 is the last one served; 6 or more is logged and gets the first
    // slot's object, so callers can still call its hooks.
    if (index < _states.size()) return _states[index].get();
    Logger::LogError(loom::Format(
        "AnimationStateFactory.GetStateInstance: Did not handle {0}! Returning null state...", state));
    return _states[0].get();
}

AnimationStateMachine::AnimationStateMachine(Getter getter, Setter setter)
    : _stateGetter(std::move(getter)),
      _stateSetter(std::move(setter)),
      _stateFactory(std::make_unique<AnimationStateFactory>()) {}
AnimationStateMachine::~AnimationStateMachine() = default;

void AnimationStateMachine::Network_HandleEvent(EAgentFSMEvent event, IAgentStateContext&) {
    Network_HandleEvent(Network_GetCurrentState(), event);
}

void AnimationStateMachine::Local_Enter(IAgentStateContext& context) {
    // There is no earlier state to leave, so NULL_ stands as the previous one and no exit hook
    // runs. An agent that is already dead at this point therefore gets the full Dead entry, not
    // the shortened one that follows a cancelled revive.
    const AnimationStateContext animationContext(A::NULL_, Network_GetCurrentState(), context.GetAgent());
    _stateFactory->GetStateInstance(animationContext.CurrentState())->Local_Enter(animationContext);
}

void AnimationStateMachine::Local_OnStateChanged(EAnimationState previous, EAnimationState current,
                                                 IAgentStateContext& context) {
    const AnimationStateContext animationContext(previous, current, context.GetAgent());
    Local_OnAnimationStateChanged(previous, current, animationContext);
}

void AnimationStateMachine::Local_OnAnimationStateChanged(EAnimationState previous, EAnimationState current,
                                                          const IAnimationStateContext& context) {
    // The old state must be left before the new one is entered: from RevivingOthers to Dead, the
    // reviving sound stops first and then the death trigger fires. Equal states are not filtered
    // out, so such a call runs both hooks of the same state.
    _stateFactory->GetStateInstance(previous)->Local_Exit(context);
    _stateFactory->GetStateInstance(current)->Local_Enter(context);
}

void GenericAnimationStateMachine::Network_HandleEvent(EAnimationState current, EAgentFSMEvent event) {
    using E = EAgentFSMEvent;
    // The states from which an agent may start reviving others or be mummified; Dead and
    // BeingRevived are left out, so a downed agent ignores both events.
    const bool free =
        current == A::NULL_ || current == A::Base || current == A::RevivingOthers || current == A::Mummified;
    // Tested before anything else, so a kill wins from whatever state the agent is in, including
    // halfway through a revive.
    if (event == E::Killed) {
        Network_SetCurrentState(A::Dead);
    } else if (current == A::BeingRevived && event == E::FinishedBeingRevived) {
        Network_SetCurrentState(A::Base);
    } else if (current == A::BeingRevived && event == E::CancelBeingRevived) {
        Network_SetCurrentState(A::Dead);
    } else if (current == A::Dead && event == E::FinishedBeingRevived) {
        // A revive may finish straight from Dead, without StartBeingRevived having been handled
        // first.
        Network_SetCurrentState(A::Base);
    } else if (current == A::Dead && event == E::StartBeingRevived) {
        Network_SetCurrentState(A::BeingRevived);
    } else if (free && event == E::StartRevivingOthers) {
        Network_SetCurrentState(A::RevivingOthers);
    } else if (current == A::RevivingOthers && event == E::StopRevivingOthers) {
        Network_SetCurrentState(A::Base);
    } else if (free && event == E::StartMummify) {
        Network_SetCurrentState(A::Mummified);
    } else if (current == A::Mummified && event == E::StopMummify) {
        // Stop events count only in their own state. If StartRevivingOthers replaces Mummified, a
        // later StopMummify matches no branch and the agent stays in RevivingOthers until
        // StopRevivingOthers.
        Network_SetCurrentState(A::Base);
    }
}

}  // namespace Quillmoor::Agents
