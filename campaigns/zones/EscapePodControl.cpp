/*
 * Runs a lever that a quest message unlocks, a player pulls and the pod's progress lowers again.
 * OnMessage sets the networked interactable flag, Network_OnInteract checks it and calls Trigger,
 * and Trigger raises the lever and clears the flag. When the rise ends, the state authority sends
 * the RPC and starts the zone's progress. The progress callbacks then sink the lever in step with
 * the progress and drive the animator through _state.
 */
#include "campaigns/zones/EscapePodControl.h"

#include "agents/player/InteractPrompts.h"
#include "campaigns/zones/CampaignServices.h"
#include "campaigns/zones/ZoneProgress.h"
#include "core/hub/MessageHubSingleton.h"
#include "core/hub/events/HudEvents.h"
#include "core/util/CommonUtilities.h"
#include "platform/animation/Animator.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Transform.h"

namespace Quillmoor::Campaigns {

loom::Transform* EscapePodControl::Local_GetTransform() {
    return transform();
}

float EscapePodControl::LocalY(const loom::Transform* part) {
    return part ? part->localPosition().y : 0.0f;
}

// Writes back the whole position with only y replaced, so x and z stay as placed.
void EscapePodControl::SetLocalY(loom::Transform* part, float y) {
    if (!part) return;
    loom::Vector3 p = part->localPosition();
    p.y = y;
    part->SetLocalPosition(p);
}

// The tween holds a handle, not the raw pointer, so it does nothing more if the part is destroyed
// while it runs. A missing part gives an empty tween.
loom::tween::Tween EscapePodControl::MoveY(loom::Transform* part, float to, float duration) {
    if (!part) return {};
    const loom::Handle<loom::Transform> handle(part);
    return loom::tween::To([handle] { return handle ? LocalY(handle.Get()) : 0.0f; },
                           [handle](float y) {
                               if (handle) SetLocalY(handle.Get(), y);
                           },
                           to, duration);
}

void EscapePodControl::StopTweens() {
    _podControlTopTween.Kill();
    _podControlMidTween.Kill();
}

void EscapePodControl::Spawned() {
    // The prompt comes with the template, set after the component exists.
    Quillmoor::CommonUtilities::AssertIsNotNull(gameObject(), _pressToInteractUI, "_pressToInteractUI");
    // Each spawn starts locked and lowered; only the "Activate" message opens the lever for use.
    _network_isInteractable = false;
    _state = EscapePodControlState::Closed;
    SetLocalY(_podControlTop, _podControlTopDefaultY);
    SetLocalY(_podControlMid, _podControlMidDefaultY);
    if (loom::dialogue::MessageSystem* messages = QuestMessages()) {
        messages->AddListener(this, "Activate", EscapePodControlText);
        _registeredWith = messages;
    }
}

void EscapePodControl::Despawned(loom::net::NetworkRunner& runner, bool hasState) {
    NetworkBehaviour::Despawned(runner, hasState);
    // Only from the message system this device still has: one that went
    // first has forgotten its listeners with it.
    if (_registeredWith && QuestMessages() == _registeredWith) _registeredWith->RemoveListener(this);
    _registeredWith = nullptr;
    // The rise's completion captures this, so the tweens must not outlive the spawned object.
    StopTweens();
}

void EscapePodControl::OnMessage(const loom::dialogue::MessageArgs& args) {
    // The parameter must match as well as the message, and the networked flag is written only
    // while the object is spawned.
    if (args.message == "Activate" && args.parameter == EscapePodControlText && IsSpawned())
        _network_isInteractable = true;
}

void EscapePodControl::Local_ShowInteractableUI(bool) {
    if (_network_isInteractable.Get() && _pressToInteractUI) _pressToInteractUI->ShowInteractableUI();
}

// Hiding does not ask for the flag, so a prompt shown earlier can still go away after the lever is
// locked.
void EscapePodControl::Local_HideInteractableUI() {
    if (_pressToInteractUI) _pressToInteractUI->HideInteractableUI();
}

// Touches nothing but the prompt; the lever itself moves in Network_OnInteract.
void EscapePodControl::Local_OnInteract(loom::net::PlayerRef) {
    if (!_network_isInteractable.Get()) return;
    if (_pressToInteractUI) _pressToInteractUI->TryHideHintOnSuccessfulInteract();
}

void EscapePodControl::Network_OnInteract(loom::net::NetworkRunner*, loom::net::PlayerRef) {
    if (!_network_isInteractable.Get()) return;
    Trigger();
    if (_pressToInteractUI) _pressToInteractUI->TryHideHintOnSuccessfulInteract();
}

void EscapePodControl::Trigger() {
    _podControlTopTween = MoveY(_podControlTop, _podControlTopActiveY, kRiseSeconds);
    _podControlMidTween = MoveY(_podControlMid, _podControlMidActiveY, kRiseSeconds);
    // Once the lever is up, the state authority tells everybody and starts
    // the pod's progress; the predicting player's peer only shows the rise.
    auto raised = [this] {
        if (!IsSpawned() || !HasStateAuthority()) return;
        RPC_TriggerEscapePodControl();
        if (_zoneProgress) _zoneProgress->Server_StartProgress();
    };
    // Only the top part's tween carries the completion. Without a top part there is no rise to
    // wait for, so the follow-up runs at once.
    if (_podControlTop)
        _podControlTopTween.OnComplete(raised);
    else
        raised();
    // Cleared as soon as the rise begins, so a second interaction fails the check in
    // Network_OnInteract.
    _network_isInteractable = false;
}

void EscapePodControl::OnTriggerEscapePodControl() {
    if (loom::dialogue::MessageSystem* messages = QuestMessages())
        messages->Send(loom::dialogue::MessageSender(this), "Interact", EscapePodControlText);
    if (auto* hub = MessageHubSingleton::Instance()) hub->Publish(SetPortalIndicatorEvent{});
}

void EscapePodControl::OnZoneProgressStarted() {
    if (_animator) _animator->SetTrigger("Active");
    // Returning to Active lets the AlmostFinish trigger fire again in a later run.
    _state = EscapePodControlState::Active;
}

void EscapePodControl::OnZoneProgressUpdated(loom::net::NetworkRunner*, float maxProgress,
                                             float currentProgress) {
    // A maximum of zero counts as no progress, which avoids the division.
    const float r = maxProgress != 0.0f ? currentProgress / maxProgress : 0.0f;
    // The state check makes the trigger fire once, not on every update above the threshold.
    if (r > kAlmostFinished && _state != EscapePodControlState::AlmostFinish) {
        if (_animator) _animator->SetTrigger("AlmostFinish");
        _state = EscapePodControlState::AlmostFinish;
    }
    // The old tweens are stopped first, or two would write the same height. The new ones start
    // from the current height and aim at what is left of the rise: r = 0.25 leaves three quarters
    // of it.
    StopTweens();
    _podControlTopTween = MoveY(
        _podControlTop,
        _podControlTopDefaultY + (1.0f - r) * (_podControlTopActiveY - _podControlTopDefaultY), kSinkSeconds);
    _podControlMidTween = MoveY(
        _podControlMid,
        _podControlMidDefaultY + (1.0f - r) * (_podControlMidActiveY - _podControlMidDefaultY), kSinkSeconds);
}

void EscapePodControl::OnZoneProgressCompleted() {
    if (_animator) _animator->SetTrigger("Finish");
    _state = EscapePodControlState::Finish;
    SetLocalY(_podControlTop, _podControlTopDefaultY);
    SetLocalY(_podControlMid, _podControlMidDefaultY);
}

}  // namespace Quillmoor::Campaigns
