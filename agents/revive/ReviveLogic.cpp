/*
 * Runs a timed revive on the dead agent's side and keeps the reviver's side in step with it. A
 * start writes the finish tick, a reviver who joins or leaves rescales the time left, and the dead
 * agent's tick step completes the revive when the current tick meets that finish. The reviver
 * holds only a flag and the dead agent's id; it looks the id up on each step while reviving and
 * learns of the end from the dead agent's being-revived flag. The dead agent's state is written
 * before its events are raised, so handlers read the new values.
 */
#include "agents/revive/ReviveLogic.h"

#include <cmath>

namespace Quillmoor::Core::Revive {

void BeingRevivedController::StartOrStackBeingRevived(uint32_t reviverNetworkID) {
    if (_state.GetTotalAgentsReviving() == 0)
        TryStartBeingRevived(reviverNetworkID);
    else
        TryStackBeingRevived(reviverNetworkID);
}

void BeingRevivedController::TryStartBeingRevived(uint32_t reviverNetworkID) {
    if (!_state.IsDead()) return;
    const float duration = _properties.BaseReviveDuration();
    // With no duration there is no timer to wait for: the agent is revived within this call, no
    // reviver is listed and OnStartBeingRevived is not raised.
    if (duration <= 0.0f) {
        ResetNetworkState();
        OnSuccessfullyRevived.Raise();
        return;
    }
    if (_state.GetTotalAgentsReviving() > 0) return;
    const int32_t now = _state.CurrentTick();
    _state.SetIsBeingRevived(true);
    _state.ClearAgentsRevivingList();
    _state.AddToAgentsRevivingList(reviverNetworkID);
    _state.SetStartBeingRevivedTick(now);
    // At 60 ticks a second, 5 s started on tick 1000 finishes on tick 1300. Rounding up gives even
    // 0.01 s (0.6 ticks) one whole tick.
    _state.SetFinishBeingRevivedTick(
        now + static_cast<int32_t>(std::ceil(duration * static_cast<float>(_context.TickRate))));
    OnStartBeingRevived.Raise();
}

void BeingRevivedController::TryStackBeingRevived(uint32_t reviverNetworkID) {
    // A reviver already listed must not shorten the timer a second time.
    if (_state.CheckIfAgentsRevivingListContains(reviverNetworkID)) return;
    const int32_t before = _state.GetTotalAgentsReviving();
    _state.AddToAgentsRevivingList(reviverNetworkID);
    const int32_t after = _state.GetTotalAgentsReviving();
    // A full list refuses the reviver: it is not stacked and the finish
    // tick stays.
    if (after == before) return;
    _state.SetFinishBeingRevivedTick(CalculateNewFinishedBeingRevivedTick(before, after));
}

int32_t BeingRevivedController::CalculateNewFinishedBeingRevivedTick(
    int32_t originalNumberOfAgentsReviving, int32_t newNumberOfAgentsReviving) const {
    const int32_t now = _state.CurrentTick();
    const int32_t remaining = _state.FinishBeingRevivedTick() - now;
    // Nobody left to share the time with: nothing to scale.
    if (newNumberOfAgentsReviving <= 0) return _state.FinishBeingRevivedTick();
    // The work left is counted in reviver-ticks and shared among the new number. With 200 ticks
    // left, a second reviver makes it 200 * 1 / 2 = 100; if one leaves with 50 left, it becomes 50
    // * 2 / 1 = 100.
    const float scaled = static_cast<float>(remaining * originalNumberOfAgentsReviving) /
                         static_cast<float>(newNumberOfAgentsReviving);
    // Rounding up keeps a running timer ahead of the current tick: 1 tick shared by two is 0.5,
    // which would truncate to a finish on this very tick.
    return now + static_cast<int32_t>(std::ceil(scaled));
}

void BeingRevivedController::CancelOrUnstackBeingRevived(uint32_t reviverNetworkID) {
    const int32_t count = _state.GetTotalAgentsReviving();
    if (count == 0) return;
    if (count > 1) {
        TryUnstackBeingRevived(reviverNetworkID);
        return;
    }
    // The last reviver's leaving ends the revive instead of rescaling it, so the progress made is
    // lost and the next start gets the full duration.
    ResetNetworkState();
    OnCancelBeingRevived.Raise();
}

void BeingRevivedController::TryUnstackBeingRevived(uint32_t reviverNetworkID) {
    if (!_state.CheckIfAgentsRevivingListContains(reviverNetworkID)) return;
    const int32_t before = _state.GetTotalAgentsReviving();
    _state.RemoveFromAgentsRevivingList(reviverNetworkID);
    const int32_t after = _state.GetTotalAgentsReviving();
    _state.SetFinishBeingRevivedTick(CalculateNewFinishedBeingRevivedTick(before, after));
}

void BeingRevivedController::CancelBeingRevived() {
    ResetNetworkState();
    OnCancelBeingRevived.Raise();
}

void BeingRevivedController::Revive() {
    ResetNetworkState();
    OnSuccessfullyRevived.Raise();
}

void BeingRevivedController::ResetNetworkState() {
    _state.SetIsBeingRevived(false);
    _state.SetStartBeingRevivedTick(0);
    _state.SetFinishBeingRevivedTick(0);
    _state.ClearAgentsRevivingList();
}

void BeingRevivedController::OnFixedUpdate() {
    if (!IsOnFinishReviveTick()) return;
    ResetNetworkState();
    OnSuccessfullyRevived.Raise();
}

bool BeingRevivedController::IsOnFinishReviveTick() const {
    if (_properties.BaseReviveDuration() <= 0.0f) return false;
    // Equality, not "at or past": an idle agent's finish tick is 0, which every later tick is
    // past. The step therefore has to run on the finish tick itself.
    return _state.CurrentTick() == _state.FinishBeingRevivedTick();
}

BeingRevivedController* RevivingOthersController::Local_FindNearestDeadAgent() {
    BeingRevivedController* nearest = nullptr;
    if (_detector && _detector->TryGetNearestDeadAgentController(nearest)) return nearest;
    return nullptr;
}

BeingRevivedController* RevivingOthersController::FindStoredDeadAgent() {
    BeingRevivedController* controller = nullptr;
    if (_detector && _detector->TryGetBeingRevivedController(_state.DeadAgentID(), controller))
        return controller;
    return nullptr;
}

void RevivingOthersController::TryStartRevivingOthers(BeingRevivedController* controller) {
    if (!controller || !_detector) return;
    controller->StartOrStackBeingRevived(_state.NetworkID());
    _state.SetIsReviving(true);
    _state.SetDeadAgentID(controller->NetworkID());
    OnStartReviving.Raise();
    // Needs the flag and id written above. A revive without duration is already over here, so the
    // reviver finishes in the same call, after its start event.
    TryFinishReviving();
}

void RevivingOthersController::TryFinishReviving() {
    if (!_state.IsReviving()) return;
    if (BeingRevivedController* controller = FindStoredDeadAgent()) {
        if (controller->IsBeingRevived()) return;
        _state.SetIsReviving(false);
        OnFinishedReviving.Raise();
        return;
    }
    // The dead agent can no longer be found, so the reviver stops instead of waiting on it.
    StopRevivingOthers();
}

void RevivingOthersController::StopRevivingOthers() {
    // Read before the flag is cleared, since it decides below whether the dead agent is told.
    const bool wasReviving = _state.IsReviving();
    _state.SetIsReviving(false);
    OnStopReviving.Raise();
    // Only a reviver still registered on its dead agent may take itself off;
    // an idle one must not cancel a revive it has no part in.
    if (wasReviving)
        if (BeingRevivedController* controller = FindStoredDeadAgent())
            controller->CancelOrUnstackBeingRevived(_state.NetworkID());
    // Cleared last because FindStoredDeadAgent looks the dead agent up by this id.
    _state.SetDeadAgentID(0);
}

}  // namespace Quillmoor::Core::Revive
