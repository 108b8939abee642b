/*
 * Switches a player's behaviours off and on as the agent changes state. A state describes itself
 * through GetStateProperties, and shared disable and enable methods turn that description into a
 * list and a source for the player agent. DeadStateMachine moves between Alive, Dead and
 * BeingRevived through the factory's instances, while each boolean machine wraps one flag and is
 * described in the same way. Networked methods write the state and use the networked lists; local
 * ones use the local lists and handle colliders and sound. On the networked side an exit runs
 * before the new value is written, so that it releases what the matching enter claimed.
 */
#include "agents/AgentStates.h"

#include <stdexcept>

#include "agents/Agent.h"
#include "agents/AgentServices.h"
#include "agents/CharacterAgent.h"
#include "agents/IPlayerAgent.h"
#include "core/hub/MessageHubSingleton.h"
#include "core/hub/events/CombatEvents.h"
#include "core/services/Logger.h"
#include "core/settings/Const.h"
#include "platform/engine/Format.h"

namespace Quillmoor::Agents {

using B = EHumanoidBehaviorType;
using S = EAgentState;

// The switch has no default label, so a compiler that warns about unhandled enumerators can point
// out a state added later without a name. A value outside the enum, such as one cast from an
// integer, ends in "Unknown".
const char* ToString(EAgentState state) {
    switch (state) {
        case S::NULL_:
            return "NULL";
        case S::NotViewingUI:
            return "NotViewingUI";
        case S::ViewFullScreenUI:
            return "ViewFullScreenUI";
        case S::ViewWindowUI:
            return "ViewWindowUI";
        case S::ViewMiniMapState:
            return "ViewMiniMapState";
        case S::SocialHubDefault:
            return "SocialHubDefault";
        case S::HomeSpaceDefault:
            return "HomeSpaceDefault";
        case S::GameSceneDefault:
            return "GameSceneDefault";
        case S::Alive:
            return "Alive";
        case S::Dead:
            return "Dead";
        case S::BeingRevived:
            return "BeingRevived";
        case S::IsLoading:
            return "IsLoading";
        case S::IsRevivingOthers:
            return "IsRevivingOthers";
        case S::IsCollecting:
            return "IsCollecting";
        case S::IsDashing:
            return "IsDashing";
        case S::IsHoldingPickableItem:
            return "IsHoldingPickableItem";
        case S::IsTeleporting:
            return "IsTeleporting";
    }
    return "Unknown";
}

// The literals have static storage, so a caller may keep the pointer and must not free it. An
// event without a case gives "Unknown" rather than null, so the result can go straight into string
// formatting.
const char* ToString(EAgentFSMEvent event) {
    using E = EAgentFSMEvent;
    switch (event) {
        case E::Killed:
            return "Killed";
        case E::StartBeingRevived:
            return "StartBeingRevived";
        case E::FinishedBeingRevived:
            return "FinishedBeingRevived";
        case E::CancelBeingRevived:
            return "CancelBeingRevived";
        case E::StartRevivingOthers:
            return "StartRevivingOthers";
        case E::StopRevivingOthers:
            return "StopRevivingOthers";
        case E::StartLoading:
            return "StartLoading";
        case E::FinishedLoading:
            return "FinishedLoading";
        case E::StartDashing:
            return "StartDashing";
        case E::StopDashing:
            return "StopDashing";
        case E::StartCollecting:
            return "StartCollecting";
        case E::StopCollecting:
            return "StopCollecting";
        case E::StartMummify:
            return "StartMummify";
        case E::StopMummify:
            return "StopMummify";
        case E::StartTeleporting:
            return "StartTeleporting";
        case E::FinishedTeleporting:
            return "FinishedTeleporting";
    }
    return "Unknown";
}

const char* ToString(EHumanoidBehaviorType type) {
    switch (type) {
        case B::Move:
            return "Move";
        case B::Dash:
            return "Dash";
        case B::Shoot:
            return "Shoot";
        case B::CollectResource:
            return "CollectResource";
        case B::Interact:
            return "Interact";
        case B::UseItem:
            return "UseItem";
        case B::Revive:
            return "Revive";
        case B::Emote:
            return "Emote";
        case B::SwitchGun:
            return "SwitchGun";
    }
    return "Unknown";
}

// The optional is tested for holding a value, not for being true, so an override of false still
// wins over a build whose IsMobile is true.
bool AgentStateProperties::IsMobile() {
    const std::optional<bool>& chosen = _isMobileOverride.Get();
    return chosen ? *chosen : Settings::Const::IsMobile;
}

// Builds a fresh list on each call and does not remove duplicates. None of the states here fills
// the networked mobile list, so the result is the same on a phone as elsewhere.
std::vector<EHumanoidBehaviorType> AgentStateProperties::NetworkList() const {
    std::vector<EHumanoidBehaviorType> list = NetworkDisabledBehaviors;
    if (IsMobile())
        list.insert(list.end(), NetworkMobileDisabledBehaviors.begin(), NetworkMobileDisabledBehaviors.end());
    return list;
}

// For ViewWindowUI this gives two entries off mobile, Shoot and CollectResource, and seven on
// mobile, once Move, Dash, Interact, Revive and UseItem are appended.
std::vector<EHumanoidBehaviorType> AgentStateProperties::LocalList() const {
    std::vector<EHumanoidBehaviorType> list = LocalDisabledBehaviors;
    if (IsMobile())
        list.insert(list.end(), LocalMobileDisabledBehaviors.begin(), LocalMobileDisabledBehaviors.end());
    return list;
}

// Throws, through the converter, for a state without a networked source. Callers therefore look at
// NetworkList first and ask for the source only when there is something to switch.
EDisableHumanoidBehaviorSource AgentStateProperties::DisableSource() const {
    return AgentStateConverter::GetDisableSource(State);
}
ELocalDisableHumanoidBehaviorSource AgentStateProperties::LocalDisableSource() const {
    return AgentStateConverter::GetLocalDisableSource(State);
}

// The UI views have no case here and end in the throw, because their behaviours sit in the local
// lists and GetLocalDisableSource serves them. A new state with networked disabled behaviours
// needs a case here, or its first enter on a player throws.
EDisableHumanoidBehaviorSource AgentStateConverter::GetDisableSource(EAgentState state) {
    using D = EDisableHumanoidBehaviorSource;
    switch (state) {
        case S::SocialHubDefault:
            return D::SocialHubDefault;
        case S::HomeSpaceDefault:
            return D::HomeSpaceDefault;
        case S::GameSceneDefault:
            return D::GameSceneDefault;
        case S::Alive:
            return D::Alive;
        case S::Dead:
            return D::Dead;
        case S::BeingRevived:
            return D::BeingRevived;
        case S::IsLoading:
            return D::IsLoading;
        case S::IsRevivingOthers:
            return D::IsRevivingOthers;
        case S::IsCollecting:
            return D::IsCollecting;
        case S::IsDashing:
            return D::IsDashing;
        case S::IsTeleporting:
            return D::IsTeleporting;
        default:
            break;
    }
    throw std::logic_error(loom::Format(
        "AgentStateConverter.GetDisableSource: Did not implement conversion of state {0}!", state));
}

// Asking for Dead throws, but Local_DisableBehavior does not get that far with it, since Dead has
// empty local lists.
ELocalDisableHumanoidBehaviorSource AgentStateConverter::GetLocalDisableSource(EAgentState state) {
    using L = ELocalDisableHumanoidBehaviorSource;
    switch (state) {
        case S::NotViewingUI:
            return L::NotViewingUI;
        case S::ViewFullScreenUI:
            return L::ViewFullScreenUI;
        case S::ViewWindowUI:
            return L::ViewWindowUI;
        case S::ViewMiniMapState:
            return L::ViewMiniMapState;
        default:
            break;
    }
    throw std::logic_error(loom::Format(
        "AgentStateConverter.GetLocalDisableSource: Did not implement conversion of state {0}!", state));
}

// A dynamic_cast of a null pointer gives null, so one test of the result covers both a context
// without an agent and an agent that is not a player.
IPlayerAgent* AsPlayerAgent(Agent* agent) {
    return dynamic_cast<IPlayerAgent*>(agent);
}

void AgentState::Network_DisableBehavior(IAgentStateContext& context) {
    IPlayerAgent* player = AsPlayerAgent(context.GetAgent());
    if (!player) return;
    const AgentStateProperties properties = GetStateProperties();
    const auto list = properties.NetworkList();
    // The source is worked out only after the list is known to hold something. ViewFullScreenUI
    // has an empty networked list and no networked source, so asking earlier would make its
    // ordinary Network_Enter throw.
    if (!list.empty()) player->Network_DisableHumanoidBehaviors(properties.DisableSource(), list);
}

// Rebuilds the properties instead of remembering what was disabled. GetStateProperties must
// therefore give the same source and behaviours on exit as on enter, or the exit asks to enable a
// different set from the one that was disabled.
void AgentState::Network_ReEnableBehavior(IAgentStateContext& context) {
    IPlayerAgent* player = AsPlayerAgent(context.GetAgent());
    if (!player) return;
    const AgentStateProperties properties = GetStateProperties();
    const auto list = properties.NetworkList();
    if (!list.empty()) player->Network_EnableHumanoidBehaviors(properties.DisableSource(), list);
}

void AgentState::Local_DisableBehavior(IAgentStateContext& context) {
    Agent* agent = context.GetAgent();
    IPlayerAgent* player = AsPlayerAgent(agent);
    // The player test has to come first: a non-null player implies a non-null agent, which makes
    // the HasInputAuthority call valid. Devices without input authority over the agent leave here
    // with nothing changed.
    if (!player || !agent->HasInputAuthority()) return;
    const AgentStateProperties properties = GetStateProperties();
    const auto list = properties.LocalList();
    if (!list.empty()) player->Local_DisableHumanoidBehaviors(properties.LocalDisableSource(), list);
}

// Enter and exit each test input authority for themselves, so the two calls match only while the
// authority stays with the same device.
void AgentState::Local_ReEnableBehavior(IAgentStateContext& context) {
    Agent* agent = context.GetAgent();
    IPlayerAgent* player = AsPlayerAgent(agent);
    if (!player || !agent->HasInputAuthority()) return;
    const AgentStateProperties properties = GetStateProperties();
    const auto list = properties.LocalList();
    if (!list.empty()) player->Local_EnableHumanoidBehaviors(properties.LocalDisableSource(), list);
}

// The resting view. Its lists are empty, so entering it disables nothing; the behaviours come back
// through the Local_Exit of the view that was open before.
AgentStateProperties NotViewingUIState::GetStateProperties() const {
    return {S::NotViewingUI, {}, {}, {}, {}};
}
// The braces stand for networked, networked mobile, local and local mobile. A full screen blocks
// the same seven behaviours on every device, so its mobile list stays empty; Revive and SwitchGun
// are not among them.
AgentStateProperties ViewFullScreenUIState::GetStateProperties() const {
    return {S::ViewFullScreenUI,
            {},
            {},
            {B::Move, B::Shoot, B::Interact, B::CollectResource, B::UseItem, B::Emote, B::Dash},
            {}};
}
AgentStateProperties ViewWindowUIState::GetStateProperties() const {
    return {S::ViewWindowUI,
            {},
            {},
            {B::Shoot, B::CollectResource},
            {B::Move, B::Dash, B::Interact, B::Revive, B::UseItem}};
}
// Holds the same lists as ViewWindowUI but converts to its own local source, so the two views
// claim behaviours under different names.
AgentStateProperties ViewMiniMapState::GetStateProperties() const {
    return {S::ViewMiniMapState,
            {},
            {},
            {B::Shoot, B::CollectResource},
            {B::Move, B::Dash, B::Interact, B::Revive, B::UseItem}};
}
AgentStateProperties SocialHubState::GetStateProperties() const {
    return {S::SocialHubDefault, {B::Shoot, B::CollectResource, B::UseItem, B::Revive}, {}, {}, {}};
}
AgentStateProperties HomeSpaceState::GetStateProperties() const {
    return {S::HomeSpaceDefault, {B::Shoot}, {}, {}, {}};
}
AgentStateProperties GameSceneState::GetStateProperties() const {
    return {S::GameSceneDefault, {}, {}, {}, {}};
}
// Alive blocks nothing, so returning to it leaves the player with whatever Dead or BeingRevived
// released on their exit. The state's real work is in its Network_Exit.
AgentStateProperties AliveState::GetStateProperties() const {
    return {S::Alive, {}, {}, {}, {}};
}
// Of the nine behaviours named in ToString, only Emote and SwitchGun are left out, so the Dead
// source does not touch them.
AgentStateProperties DeadState::GetStateProperties() const {
    return {S::Dead,
            {B::Move, B::Dash, B::Shoot, B::Interact, B::CollectResource, B::UseItem, B::Revive},
            {},
            {},
            {}};
}
// Blocks the same seven behaviours as Dead under another source. On the change from Dead, the Dead
// source is released first and this one claimed afterwards, so the seven are disabled again once
// the change is complete.
AgentStateProperties BeingRevivedState::GetStateProperties() const {
    return {S::BeingRevived,
            {B::Move, B::Dash, B::Shoot, B::Interact, B::CollectResource, B::UseItem, B::Revive},
            {},
            {},
            {}};
}
AgentStateProperties PlayerHoldingPickableItemState::GetStateProperties() const {
    return {
        S::IsHoldingPickableItem, {B::Shoot, B::Dash, B::Revive, B::CollectResource, B::UseItem}, {}, {}, {}};
}

// Runs when Killed takes DeadStateMachine out of Alive, before the networked value becomes Dead.
// Buffs are removed from any agent that has a buff controller; the message and the dropped item
// concern players only. The work hangs on leaving Alive, not on the Killed event, so a new
// transition out of Alive would trigger it too.
void AliveState::Network_Exit(IAgentStateContext& context) {
    AgentState::Network_Exit(context);
    Agent* agent = context.GetAgent();
    if (!agent) return;
    if (auto* buffs = agent->CharacterBuffController()) buffs->Network_TryRemoveBuffsOnDeath();
    IPlayerAgent* player = AsPlayerAgent(agent);
    if (!player) return;
    // With no hub the message is skipped and the rest still runs. Network_ReviveAgent publishes
    // the counterpart with IsDead set to false.
    if (agent->HasInputAuthority()) {
        if (auto* hub = MessageHubSingleton::Instance()) {
            OnIsPlayerDeadLocalEvent e;
            e.IsDead = true;
            hub->Publish(e);
        }
    }
    // The two authority tests are independent, so a peer holding both publishes the message and
    // also drops the item.
    if (agent->HasStateAuthority() && player->Pickup_IsHoldingItem()) player->Pickup_Server_DropHeldItem();
}

// The weapons' disable source of carrying an item.
constexpr uint8_t kCarryWeaponSource = 2;

void PlayerHoldingPickableItemState::Network_Enter(IAgentStateContext& context) {
    AgentState::Network_Enter(context);
    Agent* agent = context.GetAgent();
    IPlayerAgent* player = AsPlayerAgent(agent);
    if (!player) return;
    agent->GetCharacterStateManager().ApplyMultiplicativeEffect(
        EMultiplicativeCharacterState::MovementSpeedMultiplier, player->Pickup_HeldItemSlowFactor());
    player->Weapons_AddDisableSource(kCarryWeaponSource);
}

void PlayerHoldingPickableItemState::Network_Exit(IAgentStateContext& context) {
    AgentState::Network_Exit(context);
    Agent* agent = context.GetAgent();
    IPlayerAgent* player = AsPlayerAgent(agent);
    if (!player) return;
    agent->GetCharacterStateManager().RemoveMultiplicativeEffect(
        EMultiplicativeCharacterState::MovementSpeedMultiplier, player->Pickup_HeldItemSlowFactor());
    player->Weapons_RemoveDisableSource(kCarryWeaponSource);
}

// Slots are indexed by enum value, so a state's value must stay below 17; operator[] does not
// check bounds, and a higher value means raising the size. Twelve slots are filled. IsLoading,
// IsRevivingOthers, IsCollecting, IsDashing and IsTeleporting get no object, because the boolean
// machines describe those states themselves.
AgentStateFactory::AgentStateFactory() {
    _states.resize(17);
    _states[static_cast<size_t>(S::NULL_)] = std::make_unique<NullState>();
    _states[static_cast<size_t>(S::NotViewingUI)] = std::make_unique<NotViewingUIState>();
    _states[static_cast<size_t>(S::ViewFullScreenUI)] = std::make_unique<ViewFullScreenUIState>();
    _states[static_cast<size_t>(S::ViewWindowUI)] = std::make_unique<ViewWindowUIState>();
    _states[static_cast<size_t>(S::ViewMiniMapState)] = std::make_unique<ViewMiniMapState>();
    _states[static_cast<size_t>(S::SocialHubDefault)] = std::make_unique<SocialHubState>();
    _states[static_cast<size_t>(S::HomeSpaceDefault)] = std::make_unique<HomeSpaceState>();
    _states[static_cast<size_t>(S::GameSceneDefault)] = std::make_unique<GameSceneState>();
    _states[static_cast<size_t>(S::Alive)] = std::make_unique<AliveState>();
    _states[static_cast<size_t>(S::Dead)] = std::make_unique<DeadState>();
    _states[static_cast<size_t>(S::BeingRevived)] = std::make_unique<BeingRevivedState>();
    _states[static_cast<size_t>(S::IsHoldingPickableItem)] =
        std::make_unique<PlayerHoldingPickableItemState>();
}
// Destroying the vector deletes the states through the virtual destructor of IAgentStateMachine,
// so pointers obtained from GetStateInstance end with the factory.
AgentStateFactory::~AgentStateFactory() = default;

// A value past the end and a slot left empty take the same path. IsDashing, for example, has no
// instance, so an error is logged and the caller gets a state with empty lists, whose enter and
// exit do nothing. Callers can use the result without a null test.
AgentState* AgentStateFactory::GetStateInstance(EAgentState state) {
    const auto index = static_cast<size_t>(state);
    if (index < _states.size() && _states[index]) return _states[index].get();
    Logger::LogError(loom::Format(
        "AgentStateFactory.GetStateInstance: Did not handle {0}! Returning null state...", state));
    // Relies on NULL_ having the value 0.
    return _states[0].get();
}

// Applies again whatever the flag already says. When it is true, true is written once more and the
// behaviours are disabled; when it is false, the exit path runs, so a release is requested even if
// nothing was claimed before.
void AgentBooleanStateMachine::Network_Enter(IAgentStateContext& context) {
    if (GetState()) {
        Network_EnterTrueState(context);
    } else {
        Network_ExitTrueState(context);
    }
}

// Runs the local hooks and writes nothing. The hooks are empty by default, and teleporting is the
// one machine here that overrides them.
void AgentBooleanStateMachine::Local_Enter(IAgentStateContext& context) {
    if (GetState()) {
        Local_OnEnterTrueState(context);
    } else {
        Local_OnExitTrueState(context);
    }
}

// A start counts only from false and a stop only from true, so a second StartDashing does not
// disable twice and a stray StopDashing releases nothing. Killed ends dashing, collecting and
// reviving others, while loading and teleporting wait for their own finishing event.
void AgentBooleanStateMachine::Network_HandleEvent(EAgentFSMEvent event, IAgentStateContext& context) {
    const bool state = GetState();
    if (event == StartEvent() && !state) {
        Network_EnterTrueState(context);
    } else if (state && (event == StopEvent() || (EndsOnKilled() && event == EAgentFSMEvent::Killed))) {
        Network_ExitTrueState(context);
    }
}

void AgentBooleanStateMachine::Network_EnterTrueState(IAgentStateContext& context) {
    // The flag is set first here and cleared last in Network_ExitTrueState, so it is already true,
    // and still true, whenever the player agent is called for a change.
    _stateSetter(true);
    Network_DisableBehaviorOnEnter(context);
}

void AgentBooleanStateMachine::Network_ExitTrueState(IAgentStateContext& context) {
    Network_ReEnableBehaviorOnExit(context);
    _stateSetter(false);
}

// Reads the networked list only. Local lists in a boolean machine's properties would have no
// effect, since this class does not call LocalList.
void AgentBooleanStateMachine::Network_DisableBehaviorOnEnter(IAgentStateContext& context) {
    IPlayerAgent* player = AsPlayerAgent(context.GetAgent());
    if (!player) return;
    const AgentStateProperties properties = GetStateProperties();
    const auto list = properties.NetworkList();
    if (!list.empty()) player->Network_DisableHumanoidBehaviors(properties.DisableSource(), list);
}

void AgentBooleanStateMachine::Network_ReEnableBehaviorOnExit(IAgentStateContext& context) {
    IPlayerAgent* player = AsPlayerAgent(context.GetAgent());
    if (!player) return;
    const AgentStateProperties properties = GetStateProperties();
    const auto list = properties.NetworkList();
    if (!list.empty()) player->Network_EnableHumanoidBehaviors(properties.DisableSource(), list);
}

// Dash itself is not listed. In the same way collecting leaves out CollectResource and reviving
// others leaves out Revive, so a state does not switch off the behaviour it stands for.
AgentStateProperties DashStateMachine::GetStateProperties() const {
    return {S::IsDashing, {B::Shoot}, {}, {}, {}};
}
AgentStateProperties CollectStateMachine::GetStateProperties() const {
    return {S::IsCollecting, {B::Interact, B::UseItem}, {}, {}, {}};
}
// Loading blocks Emote but leaves Interact and Revive alone, and teleporting does the reverse.
// What both block, such as Move, is claimed under two separate sources when they overlap.
AgentStateProperties LoadingStateMachine::GetStateProperties() const {
    return {S::IsLoading, {B::Move, B::Shoot, B::CollectResource, B::Dash, B::UseItem, B::Emote}, {}, {}, {}};
}
AgentStateProperties TeleportingStateMachine::GetStateProperties() const {
    return {S::IsTeleporting,
            {B::Move, B::Shoot, B::CollectResource, B::Dash, B::UseItem, B::Interact, B::Revive},
            {},
            {},
            {}};
}
AgentStateProperties RevivingOthersStateMachine::GetStateProperties() const {
    return {S::IsRevivingOthers,
            {B::Shoot, B::Dash, B::CollectResource, B::Interact, B::UseItem, B::Move},
            {},
            {},
            {}};
}

// There is no authority test, so any peer that runs this applies it to its own copy of the agent.
// Network_EnterTrueState does not call it; the local side is driven separately.
void TeleportingStateMachine::Local_OnEnterTrueState(IAgentStateContext& context) {
    Agent* agent = context.GetAgent();
    IPlayerAgent* player = AsPlayerAgent(agent);
    if (!player) return;
    agent->Local_DisableColliders(EDisableCollidersSource::IsTeleporting);
    player->Move_StopAndSetKinematic(EDisableDynamicRigidbodySource::IsTeleporting);
}

// Also reached from Local_Enter when the flag is false, so it can run without an enter before it.
// It names the same sources as the enter, which must stay paired.
void TeleportingStateMachine::Local_OnExitTrueState(IAgentStateContext& context) {
    Agent* agent = context.GetAgent();
    IPlayerAgent* player = AsPlayerAgent(agent);
    if (!player) return;
    agent->Local_EnableColliders(EDisableCollidersSource::IsTeleporting);
    player->Move_SetDynamic(EDisableDynamicRigidbodySource::IsTeleporting);
}

// The state the event arrived in sees it before any transition. AgentState's handler is empty and
// no state here overrides it, so for now the effect comes from Network_TryChangeState.
void AgentStateMachine::Network_HandleEvent(EAgentFSMEvent event, IAgentStateContext& context) {
    GetCurrentStateInstance()->Network_HandleEvent(event, context);
    Network_TryChangeState(event, context);
}

// Works from the two values passed in and does not read the getter. Going from ViewFullScreenUI to
// ViewMiniMapState first enables seven behaviours, then disables two, or seven on mobile.
void AgentStateMachine::Local_OnStateChanged(EAgentState previous, EAgentState current,
                                             IAgentStateContext& context) {
    _stateFactory->GetStateInstance(previous)->Local_Exit(context);
    _stateFactory->GetStateInstance(current)->Local_Enter(context);
}

// GetCurrentStateInstance reads the getter on each call, so the exit reaches the old state and the
// enter the new one only because the setter stands between them. The getter must return the value
// just set. Passing the current state is not filtered out: it would be left and entered again.
void AgentStateMachine::Network_ChangeToState(EAgentState next, IAgentStateContext& context) {
    GetCurrentStateInstance()->Network_Exit(context);
    Network_SetCurrentState(next);
    GetCurrentStateInstance()->Network_Enter(context);
}

// Pairs of state and event outside these branches are ignored, so Killed during BeingRevived
// changes nothing. From Alive, Killed runs the clean-up of AliveState, writes Dead and disables
// seven behaviours; StartBeingRevived followed by CancelBeingRevived then leads to BeingRevived
// and back to Dead.
void DeadStateMachine::Network_TryChangeState(EAgentFSMEvent event, IAgentStateContext& context) {
    using E = EAgentFSMEvent;
    const EAgentState current = Network_GetCurrentState();
    if (current == S::Alive && event == E::Killed) {
        Network_ChangeToState(S::Dead, context);
    } else if (current == S::Dead && event == E::StartBeingRevived) {
        Network_ChangeToState(S::BeingRevived, context);
    } else if ((current == S::Dead || current == S::BeingRevived) && event == E::FinishedBeingRevived) {
        // Dead is accepted as well as BeingRevived, so an agent can be revived without a
        // StartBeingRevived. The state becomes Alive before health is restored, so anything in the
        // revive calls that reads it finds Alive.
        Network_ChangeToState(S::Alive, context);
        Network_ReviveAgent(context);
    } else if (current == S::BeingRevived && event == E::CancelBeingRevived) {
        Network_ChangeToState(S::Dead, context);
    }
}

// Players and other characters restore health through different interfaces. A null agent fails
// both casts and nothing happens.
void DeadStateMachine::Network_ReviveAgent(IAgentStateContext& context) {
    Agent* agent = context.GetAgent();
    if (IPlayerAgent* player = AsPlayerAgent(agent)) {
        player->PlayerHealth_Network_Revive();
        player->SkillController_Network_ResetAllSkillCooldownAndStack();
        if (agent->HasInputAuthority()) {
            if (auto* hub = MessageHubSingleton::Instance()) {
                OnIsPlayerDeadLocalEvent e;
                e.IsDead = false;
                hub->Publish(e);
            }
        }
        // Without this return, a player class that also derives from CharacterAgent would have its
        // health revived a second time below.
        return;
    }
    if (auto* character = dynamic_cast<CharacterAgent*>(agent)) {
        ICharacterHealth* health = nullptr;
        if (character->TryGetCharacterHealth(health)) health->Network_Revive();
    }
}

// After the ordinary exit and enter, the rest is only for a return to life. Dead to BeingRevived,
// for instance, stops at the first test.
void DeadStateMachine::Local_OnStateChanged(EAgentState previous, EAgentState current,
                                            IAgentStateContext& context) {
    AgentStateMachine::Local_OnStateChanged(previous, current, context);
    if (current != S::Alive || (previous != S::Dead && previous != S::BeingRevived)) return;
    Agent* agent = context.GetAgent();
    if (!agent) return;
    if (IPlayerAgent* player = AsPlayerAgent(agent)) {
        agent->Local_EnableColliders(EDisableCollidersSource::IsDead);
        player->Move_SetDynamic(EDisableDynamicRigidbodySource::IsDead);
    } else if (auto* character = dynamic_cast<CharacterAgent*>(agent)) {
        ICharacterAttack* attack = nullptr;
        // Among characters that are not players, only one whose attack is an ICatCharacterAttack
        // goes on to the sound. The order of the two tests keeps the cast from running when no
        // attack was found.
        if (!character->TryGetCharacterAttack(attack) || !dynamic_cast<ICatCharacterAttack*>(attack)) return;
    } else {
        return;
    }
    agent->Local_PostSoundEvent("Play_RevivedSuccess");
}

}  // namespace Quillmoor::Agents
