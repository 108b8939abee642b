/*
 * Ties the revive rules in Core::Revive to networked fields, state machine events and on-screen
 * feedback. The reviver's component looks for a downed agent while rendering, remembers its
 * network id and hands that agent's logic to its own when a revive starts. The downed agent's
 * component keeps the revive ticks and the list of revivers in networked fields and turns the
 * logic's events into state machine triggers. Both logic objects exist only between OnSpawned and
 * OnDespawned, so the entry points check for them first.
 */
#include "agents/revive/AgentReviveControllers.h"

#include "agents/player/PlayerManager.h"

#include <algorithm>
#include <vector>

#include "agents/AgentFSM.h"
#include "agents/player/InteractPrompts.h"
#include "agents/player/PlayerInputAction.h"
#include "platform/animation/Animator.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Transform.h"
#include "platform/net/LagCompensation.h"
#include "platform/net/NetworkObject.h"
#include "platform/net/NetworkRunner.h"

namespace Quillmoor::Agents {

using Core::Revive::BeingRevivedController;

// Presentation.

float ReviveUI::Fill() const {
    // Gives the share of the revive that is still left, so the bar runs down: with start 100,
    // finish 400 and the current tick at 250 it is 150 / 300 = 0.5. Equal ticks, as after a reset
    // to 0 and 0, return 0 and avoid a division by zero.
    const int32_t start = _startTickGetter ? _startTickGetter() : 0;
    const int32_t finish = _finishTickGetter ? _finishTickGetter() : 0;
    if (start == finish) return 0.0f;
    const float now = _floatTickGetter ? _floatTickGetter() : 0.0f;
    return (static_cast<float>(finish) - now) / static_cast<float>(finish - start);
}

void ReviveUI::Show() {
    // The fill is refreshed before the bar turns visible, so it does not appear with the value of
    // an earlier revive.
    UpdateFill();
    _shown = true;
    if (_reviveBar) _reviveBar->SetActive(true);
}

void ReviveUI::Hide() {
    _shown = false;
    if (_reviveBar) _reviveBar->SetActive(false);
}

// Clears the three triggers before setting one, so that a start still pending cannot play after a
// cancel. The name is recorded even when there is no animator.
void ReviveAura::Trigger(const char* name) {
    if (_animator) {
        _animator->ResetTrigger(START);
        _animator->ResetTrigger(CANCEL);
        _animator->ResetTrigger(CONFIRM);
        _animator->SetTrigger(name);
    }
    _lastTrigger = name;
}

void ReviveAura::TriggerStartReviveAnimation() {
    // An inactive aura starts by being shown; its clip begins with the start.
    if (!gameObject()->activeSelf()) {
        // Returns without setting the start trigger, so the recorded last trigger stays as it was.
        gameObject()->SetActive(true);
        return;
    }
    Trigger(START);
}
void ReviveAura::TriggerCancelReviveAnimation() {
    Trigger(CANCEL);
}
void ReviveAura::TriggerConfirmReviveAnimation() {
    Trigger(CONFIRM);
}

// Dead agent's side.

AgentFSM* AgentBeingRevivedController::FSM() const {
    // An assigned state machine takes precedence; otherwise the component is looked up on each
    // call and may be null, which callers have to check.
    if (_agentFSM) return _agentFSM;
    return gameObject() ? gameObject()->GetComponent<AgentFSM>() : nullptr;
}

bool AgentBeingRevivedController::IsDead() const {
    AgentFSM* fsm = FSM();
    return fsm && fsm->Network_IsInState(EAgentState::Dead, false);
}

// Counts an agent that is already being revived as downed, so that a second reviver can still find
// it and join in. IsDead covers the Dead state alone.
bool AgentBeingRevivedController::IsDowned() const {
    AgentFSM* fsm = FSM();
    return fsm && (fsm->Network_IsInState(EAgentState::Dead, false) ||
                   fsm->Network_IsInState(EAgentState::BeingRevived, false));
}

// Builds the logic around accessors to the networked fields, connects its events, then puts the
// interface into its hidden starting state. The lambdas capture this component, so the logic must
// not outlive it; OnDespawned destroys it.
void AgentBeingRevivedController::OnSpawned(bool) {
    Core::Revive::BeingRevivedNetworkState state;
    // The logic gets getters and setters instead of values, so each read sees the current
    // networked state and there is no second copy to keep in step.
    state.WithCurrentTick([this] { return runner() ? runner()->tick() : 0; })
        .WithNetworkID([this] { return object() ? object()->id() : 0u; })
        .WithIsDead([this] { return IsDead(); })
        .WithIsBeingRevived([this] { return _network_isBeingRevived.Get(); },
                            [this](bool v) { _network_isBeingRevived = v; })
        .WithStartBeingRevivedTick([this] { return _network_startBeingRevivedTick.Get(); },
                                   [this](int32_t v) { _network_startBeingRevivedTick = v; })
        .WithFinishBeingRevivedTick([this] { return _network_finishBeingRevivedTick.Get(); },
                                    [this](int32_t v) { _network_finishBeingRevivedTick = v; })
        .WithAgentsRevivingList([this] { return static_cast<int32_t>(_network_agentsRevivingList.Count()); },
                                [this] { _network_agentsRevivingList.Clear(); },
                                [this](uint32_t id) { _network_agentsRevivingList.Add(id); },
                                [this](uint32_t id) { _network_agentsRevivingList.Remove(id); },
                                [this](uint32_t id) { return _network_agentsRevivingList.Contains(id); });
    // The logic is given the runner's tick rate; 60 stands in when there is no runner.
    _logic = std::make_unique<BeingRevivedController>(
        Core::NetworkRuntimeContext(runner() ? runner()->tickRate() : 60), std::move(state),
        Core::Revive::BeingRevivedProperties().WithBaseReviveDuration(BASE_REVIVE_DURATION));
    // The state machine is looked up when an event fires, not when it is connected, and a missing
    // one makes the event do nothing.
    auto trigger = [this](EAgentFSMEvent event) {
        if (AgentFSM* fsm = FSM()) fsm->Network_TriggerEvent(event);
    };
    _logic->OnStartBeingRevived.Connect([trigger] { trigger(EAgentFSMEvent::StartBeingRevived); });
    _logic->OnSuccessfullyRevived.Connect([trigger] { trigger(EAgentFSMEvent::FinishedBeingRevived); });
    _logic->OnCancelBeingRevived.Connect([trigger] { trigger(EAgentFSMEvent::CancelBeingRevived); });
    // The reviver's component calls this directly, on the device of the player in range, and
    // repeats it each rendered frame while the agent stays nearest. Whatever is added here must
    // therefore tolerate being run many times in a row.
    _logic->OnEnterReviveRange = [this] {
        _local_showingPrompt = true;
        if (_reviveInteractUI) _reviveInteractUI->ShowInteractableUI();
    };
    _logic->OnExitReviveRange = [this] {
        _local_showingPrompt = false;
        if (_reviveInteractUI) _reviveInteractUI->HideInteractableUI();
    };
    // A respawned component may still hold the flags of its previous life, so both are cleared
    // before the interface is hidden.
    _local_showingRevive = false;
    _local_showingPrompt = false;
    if (_reviveInteractUI) {
        // Holding the button is holding the revive input.
        _reviveInteractUI->OnPressed = [] {
            if (PlayerInputAction* input = PlayerInputAction::Instance()) input->SetRevivePressed(true);
        };
        // Release has to clear the input that the press set, or the player would go on holding
        // revive after letting go.
        _reviveInteractUI->OnReleased = [] {
            if (PlayerInputAction* input = PlayerInputAction::Instance()) input->SetRevivePressed(false);
        };
        _reviveInteractUI->HideInteractableUI();
    }
    if (_reviveAura && _reviveAura->gameObject()) _reviveAura->gameObject()->SetActive(false);
    // The bar reads its ticks through these getters whenever it refreshes. It can be asked while
    // the object is not spawned, so each getter falls back to 0, which Fill turns into an empty
    // bar.
    if (_reviveUI) {
        _reviveUI
            ->SetFloatTick([this] {
                return runner() && object() ? static_cast<float>(runner()->GetFloatTick(*object())) : 0.0f;
            })
            .SetStartTick([this] { return IsSpawned() ? _network_startBeingRevivedTick.Get() : 0; })
            .SetFinishTick([this] { return IsSpawned() ? _network_finishBeingRevivedTick.Get() : 0; });
        _reviveUI->Hide();
    }
}

// Wipes the networked revive data so that old ticks and reviver ids do not carry over. The fields
// are written directly, so no revive event fires, and nothing happens while the object is not
// spawned.
void AgentBeingRevivedController::OnBeforeSpawned() {
    if (!IsSpawned()) return;
    _network_isBeingRevived = false;
    _network_startBeingRevivedTick = 0;
    _network_finishBeingRevivedTick = 0;
    _network_agentsRevivingList.Clear();
}

void AgentBeingRevivedController::OnRender() {
    if (_reviveUI && _reviveUI->IsShown()) _reviveUI->UpdateFill();
}

// Changes only what this device shows; the networked fields and the logic are untouched. The
// cancel counterpart below undoes the flag and hides the bar.
void AgentBeingRevivedController::Local_StartBeingRevivedAnimation() {
    _local_showingRevive = true;
    if (_reviveAura) _reviveAura->TriggerStartReviveAnimation();
    if (_reviveUI) _reviveUI->Show();
}

void AgentBeingRevivedController::Local_CancelBeingRevivedAnimation() {
    _local_showingRevive = false;
    if (_reviveAura) _reviveAura->TriggerCancelReviveAnimation();
    if (_reviveUI) _reviveUI->Hide();
}

void AgentBeingRevivedController::OnFixedUpdate() {
    if (_logic) _logic->OnFixedUpdate();
}

// Detaches the button and drops the logic. From then on FindDownedAgent turns this agent away,
// because it requires a component that still has its logic.
void AgentBeingRevivedController::OnDespawned() {
    if (_reviveInteractUI) {
        _reviveInteractUI->OnPressed = nullptr;
        _reviveInteractUI->OnReleased = nullptr;
    }
    _logic.reset();
    _local_showingRevive = false;
    _local_showingPrompt = false;
}

// The id names the reviver, not this agent. Passing the same id to Network_TryUnstackBeingRevived
// takes that one reviver off again, while Network_CancelBeingRevived takes no id and concerns the
// revive as a whole.
void AgentBeingRevivedController::Network_StartOrStackBeingRevived(uint32_t reviverNetworkID) {
    if (_logic) _logic->StartOrStackBeingRevived(reviverNetworkID);
}
void AgentBeingRevivedController::Network_TryUnstackBeingRevived(uint32_t reviverNetworkID) {
    if (_logic) _logic->CancelOrUnstackBeingRevived(reviverNetworkID);
}
void AgentBeingRevivedController::Network_CancelBeingRevived() {
    if (_logic) _logic->CancelBeingRevived();
}

// Finds the local player's own controller and starts the revive there. A missing player manager,
// player or component makes the call do nothing.
void AgentBeingRevivedController::Network_StartOrStackLocalPlayerBeingRevived(uint32_t reviverNetworkID) {
    if (!PlayerManager::HasInstance()) return;
    Agent* local = PlayerManager::Instance()->LocalPlayer.Get();
    auto* controller = local ? local->gameObject()->GetComponent<AgentBeingRevivedController>() : nullptr;
    if (controller) controller->Network_StartOrStackBeingRevived(reviverNetworkID);
}

// Reviver's side.

AgentFSM* AgentRevivingOthersController::FSM() const {
    if (_agentFSM) return _agentFSM;
    return gameObject() ? gameObject()->GetComponent<AgentFSM>() : nullptr;
}

// Mirrors the downed side: accessors first, then the logic, then its events. The setters check
// IsSpawned, so a late write from the logic does not touch networked fields that are no longer
// available.
void AgentRevivingOthersController::OnSpawned(bool) {
    Core::Revive::RevivingOthersNetworkState state;
    state.WithNetworkID([this] { return object() ? object()->id() : 0u; })
        .WithIsReviving([this] { return IsReviving(); },
                        [this](bool v) {
                            if (IsSpawned()) _network_isReviving = v;
                        })
        .WithDeadAgentID([this] { return DeadAgentID(); },
                         [this](uint32_t v) {
                             if (IsSpawned()) _network_deadAgentID = v;
                         });
    _logic = std::make_unique<Core::Revive::RevivingOthersController>(std::move(state));
    // The logic calls back into this component to search for agents, so the two refer to each
    // other; the component owns the logic and outlives it.
    _logic->SetDeadAgentDetector(this);
    auto trigger = [this](EAgentFSMEvent event) {
        if (AgentFSM* fsm = FSM()) fsm->Network_TriggerEvent(event);
    };
    _logic->OnStartReviving.Connect([trigger] { trigger(EAgentFSMEvent::StartRevivingOthers); });
    _logic->OnStopReviving.Connect([trigger] { trigger(EAgentFSMEvent::StopRevivingOthers); });
    // Finishing and stopping use the same trigger, because for the reviver both simply end the
    // reviving state.
    _logic->OnFinishedReviving.Connect([trigger] { trigger(EAgentFSMEvent::StopRevivingOthers); });
    _local_nearestID.reset();
}

void AgentRevivingOthersController::OnFixedUpdate() {
    if (_logic) _logic->OnFixedUpdate();
}

void AgentRevivingOthersController::OnDespawned() {
    // The remembered id is still needed here to find the agent whose prompt is showing, so it is
    // cleared only at the end. Without this step the prompt would stay on screen after the reviver
    // is gone.
    if (BeingRevivedController* nearest = Nearest())
        if (nearest->OnExitReviveRange && HasInputAuthority()) nearest->OnExitReviveRange();
    _logic.reset();
    _local_nearestID.reset();
}

// Resolves a network id to another agent's revive component. It rejects id 0, this agent itself
// and components without logic, but does not look at the agent's state; callers that need a downed
// agent check IsDowned themselves.
AgentBeingRevivedController* AgentRevivingOthersController::FindDownedAgent(uint32_t networkID) const {
    if (!runner() || networkID == 0) return nullptr;
    loom::net::NetworkObject* found = runner()->FindObject(networkID);
    if (!found || found == object()) return nullptr;
    auto* component = found->GetComponent<AgentBeingRevivedController>();
    return component && component->Logic() ? component : nullptr;
}

// On failure the output is set to null, so it does not keep an older pointer.
bool AgentRevivingOthersController::TryGetBeingRevivedController(uint32_t networkID,
                                                                 BeingRevivedController*& controller) {
    AgentBeingRevivedController* component = FindDownedAgent(networkID);
    controller = component ? component->Logic() : nullptr;
    return controller != nullptr;
}

// Collects network objects inside a sphere around the agent and takes the first downed one in id
// order. Distance plays no part within the radius: with ids 42, 17 and 30 found and 17 still
// standing, the result is 30.
bool AgentRevivingOthersController::TryGetNearestDeadAgentController(BeingRevivedController*& controller) {
    controller = nullptr;
    if (!runner() || !IsSpawned()) return false;
    const loom::Vector3 p = transform()->position();
    // The hit list and the id list are members that are reused, so the search does not need new
    // buffers each frame.
    std::vector<loom::net::LagCompensatedHit>& hits = _nearHits;
    runner()->lagCompensation().OverlapSphere({p.x + _reviveOffset.x, p.y + _reviveOffset.y, p.z},
                                              _reviveRadius, inputAuthority(), hits, _reviveLayerMask);
    // Each world reports overlaps in its own order: choose by network id so
    // the state authority and the predicting player agree.
    std::vector<uint32_t>& candidates = _nearIDs;
    candidates.clear();
    for (const loom::net::LagCompensatedHit& hit : hits) {
        // A hit may come with a root or with a plain object; from there the search goes up the
        // parents to the network object. One agent can be listed twice, which does no harm because
        // the first match ends the loop.
        loom::GameObject* go = hit.root ? hit.root->gameObject() : hit.gameObject;
        auto* networkObject = go ? go->GetComponentInParent<loom::net::NetworkObject>() : nullptr;
        if (networkObject) candidates.push_back(networkObject->id());
    }
    std::sort(candidates.begin(), candidates.end());
    for (uint32_t id : candidates) {
        AgentBeingRevivedController* component = FindDownedAgent(id);
        if (!component || !component->IsDowned()) continue;
        controller = component->Logic();
        return true;
    }
    return false;
}

// Looks the agent up again from its id on each call. A stored pointer would dangle once that agent
// despawns, whereas the id then simply resolves to null.
BeingRevivedController* AgentRevivingOthersController::Nearest() {
    BeingRevivedController* controller = nullptr;
    if (_local_nearestID && TryGetBeingRevivedController(*_local_nearestID, controller)) return controller;
    return nullptr;
}

bool AgentRevivingOthersController::HasNearbyBeingRevivedControllerPosition() {
    return Nearest() != nullptr;
}

void AgentRevivingOthersController::OnRender() {
    if (!_logic) return;
    // Must be read before the id is overwritten below, or the agent that just went out of range
    // could not be told to hide its prompt.
    BeingRevivedController* previous = Nearest();
    BeingRevivedController* nearest = _logic->Local_FindNearestDeadAgent();
    // The id is updated on each peer that renders, before the authority check, since starting a
    // revive reads it too.
    _local_nearestID = nearest ? std::optional<uint32_t>(nearest->NetworkID()) : std::nullopt;
    // Only this device's player sees the prompts.
    if (!HasInputAuthority()) return;
    // The old prompt is hidden only when the nearest agent changed. The new one is requested each
    // frame, except while this agent is already reviving.
    if (previous && previous != nearest && previous->OnExitReviveRange) previous->OnExitReviveRange();
    if (nearest && !IsReviving() && nearest->OnEnterReviveRange) nearest->OnEnterReviveRange();
}

void AgentRevivingOthersController::Network_TryStartRevivingOthers() {
    if (!_logic) return;
    BeingRevivedController* target = Nearest();
    // A peer that has not rendered since the downed agent came into range
    // (a dedicated server) searches now.
    if (!target) target = _logic->Local_FindNearestDeadAgent();
    // The target is still null when the search found nobody, and it is passed on as it is.
    _logic->TryStartRevivingOthers(target);
}

void AgentRevivingOthersController::Network_StopRevivingOthers() {
    if (_logic) _logic->StopRevivingOthers();
}

}  // namespace Quillmoor::Agents
