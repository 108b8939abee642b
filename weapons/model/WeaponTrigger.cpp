/*
 * Turns press, hold and release of the trigger into fire events, with combo steps and charge
 * levels on top. Its progress lives in the network state: OnPressTrigger marks the press and its
 * tick, the OnTick methods compare the time held since then with the charge durations, and
 * OnReleaseTrigger ends the hold. Firing itself is left to the handlers of the raised events.
 * Combo and charge timing is measured from ticks in the fire state, which the trigger reads but
 * does not write. The two reset methods clear the windup and press marks once a shot has begun or
 * gone off.
 */
#include "weapons/model/WeaponTrigger.h"

#include "platform/engine/Mathf.h"
#include "weapons/model/TickMath.h"

namespace Quillmoor::Core::Weapons {

namespace {
// Stands in for both external conditions until others are set, so they can be called without a
// check.
bool AlwaysTrue() {
    return true;
}
}  // namespace

WeaponTrigger::WeaponTrigger(const WeaponRuntimeContext& runtimeContext,
                             std::shared_ptr<const WeaponNetworkState> networkState,
                             const WeaponTriggerProperties& properties)
    : _runtimeContext(runtimeContext),
      _networkState(std::move(networkState)),
      _properties(properties),
      _externalCanPressTriggerCondition(AlwaysTrue),
      _externalCanHoldTriggerCondition(AlwaysTrue) {
    _properties.Validate();
    // Clears press marks that the shared state may still carry, so a release cannot fire for a
    // press this trigger never saw.
    auto& trigger = _networkState->Trigger();
    trigger.SetWasPressedBeforeFire(false);
    trigger.SetTickPressedBeforeFire(0);
}

namespace {
// The current combo step's marks: its begin, the end of its delay and its end.
struct ComboStepTicks {
    bool hasCombo;
    int32_t now, begin, delayEnd, end;
};
// Both marks count from the begin of the step: with begin 100, a delay of 6 ticks and an attack of
// 20, delayEnd is 106 and end is 120. The examples below use these numbers.
ComboStepTicks StepTicks(const WeaponTriggerProperties& properties, const WeaponNetworkState& networkState,
                         const WeaponRuntimeContext& runtimeContext) {
    const auto& combo = properties.Combo();
    const int32_t comboCount = networkState.Trigger().ComboCount();
    const int32_t begin = networkState.Fire().LastBeginFireOnPressTick();
    return {combo.HasComboOnPress(), networkState.CurrentTick(), begin,
            begin + combo.GetOnPressComboAttackDelayTicks(comboCount, runtimeContext.TickRate()),
            begin + combo.GetOnPressComboAttackTicks(comboCount, runtimeContext.TickRate())};
}
}  // namespace

bool WeaponTrigger::IsInComboAttackDuration(const WeaponTriggerProperties& properties,
                                            const WeaponNetworkState& networkState,
                                            const WeaponRuntimeContext& runtimeContext) {
    const ComboStepTicks t = StepTicks(properties, networkState, runtimeContext);
    // The end is exclusive: true at tick 119, false at 120.
    return t.hasCombo && t.now < t.end;
}

bool WeaponTrigger::IsInComboStartupDuration(const WeaponTriggerProperties& properties,
                                             const WeaponNetworkState& networkState,
                                             const WeaponRuntimeContext& runtimeContext) {
    const ComboStepTicks t = StepTicks(properties, networkState, runtimeContext);
    // Both bounds are exclusive: startup covers ticks 101 to 105, so the begin tick itself does
    // not count.
    return t.hasCombo && t.begin < t.now && t.now < t.delayEnd;
}

bool WeaponTrigger::IsInComboRecoveryDuration(const WeaponTriggerProperties& properties,
                                              const WeaponNetworkState& networkState,
                                              const WeaponRuntimeContext& runtimeContext) {
    const ComboStepTicks t = StepTicks(properties, networkState, runtimeContext);
    // Recovery covers ticks 107 to 119; tick 106 belongs to neither startup nor recovery.
    return t.hasCombo && t.delayEnd < t.now && t.now < t.end;
}

bool WeaponTrigger::IsInChargeAttackDuration(const WeaponTriggerProperties& properties,
                                             const WeaponNetworkState& networkState,
                                             const WeaponRuntimeContext& runtimeContext) {
    const auto& combo = properties.Combo();
    if (!combo.HasComboAndChargeAttack()) return false;
    // The length depends on the current charge count, which an accepted press sets back to 0, so
    // the answer can change as soon as the next press lands.
    const int32_t attack =
        combo.ChargeAttack().GetAttackTicks(networkState.Trigger().ChargeCount(), runtimeContext.TickRate());
    return networkState.CurrentTick() < networkState.Fire().LastBeginFireOnReleaseTick() + attack;
}

bool WeaponTrigger::IsInBeforeComboCancelWindowDuration() const {
    const auto& combo = _properties.Combo();
    if (!combo.HasComboOnPress()) return false;
    const int32_t comboCount = ComboCount();
    // The last step has no next one to cancel into; IsRefusedByComboWindows handles it by the full
    // attack duration.
    if (comboCount >= combo.MaxComboOnPress()) return false;
    const int32_t rate = _runtimeContext.TickRate();
    const int32_t begin = _networkState->Fire().LastBeginFireOnPressTick();
    // With begin 100, an attack of 20 ticks and a cancel window of 5, this holds through tick 114,
    // and a press is accepted from 115.
    return _networkState->CurrentTick() < begin + combo.GetOnPressComboAttackTicks(comboCount, rate) -
                                              combo.GetOnPressComboCancelWindowTicks(comboCount, rate);
}

bool WeaponTrigger::IsRefusedByComboWindows() const {
    const auto& combo = _properties.Combo();
    if (!combo.HasComboOnPress()) return false;
    // The last step plays out completely; an earlier one may be cancelled
    // into the next only inside its cancel window.
    if (ComboCount() >= combo.MaxComboOnPress()) return IsInComboAttackDuration();
    return IsInBeforeComboCancelWindowDuration();
}

bool WeaponTrigger::CanPressTrigger() const {
    if (IsRefusedByComboWindows()) return false;
    return _externalCanPressTriggerCondition();
}

bool WeaponTrigger::CanHoldTrigger() const {
    if (IsRefusedByComboWindows()) return false;
    return _externalCanHoldTriggerCondition();
}

// Counts from the last accepted press and keeps growing after release, so callers check IsPressed
// where that matters.
int32_t WeaponTrigger::HeldTicks() const {
    return _networkState->CurrentTick() - _networkState->Trigger().TickPressedBeforeFire();
}

bool WeaponTrigger::IsOnHoldFullyCharged() const {
    // Strictly more than the maximum: with 30 ticks this turns true at 31, one tick after the
    // automatic release is due.
    return _properties.Combo().ChargeAttack().GetMaxHoldTicks(_runtimeContext.TickRate()) < HeldTicks();
}

void WeaponTrigger::OnPressTrigger() {
    // A refused press leaves no marks at all. An accepted one sets them even for a weapon that
    // does not fire on press, since the release needs them.
    if (!CanPressTrigger()) return;
    auto& trigger = _networkState->Trigger();
    trigger.SetIsPressed(true);
    trigger.SetWasPressedBeforeFire(true);
    trigger.SetTickPressedBeforeFire(_networkState->CurrentTick());
    if (_properties.Combo().HasComboAndChargeAttack()) trigger.SetChargeCount(0);
    TryPressTriggerToFire(&WeaponTrigger::BeginFireOnPress);
}

void WeaponTrigger::TryPressTriggerToFire(void (WeaponTrigger::*onFire)()) {
    // The press conditions are asked a second time here, now with the press marks already set.
    if (CanPressTrigger() && _properties.IsFireOnPress()) (this->*onFire)();
}

void WeaponTrigger::TryHoldTriggerToFire(void (WeaponTrigger::*onFire)()) {
    if (CanHoldTrigger() && _properties.IsFireOnPress()) (this->*onFire)();
}

void WeaponTrigger::BeginFireOnPress() {
    // The count moves on before the event is raised, so handlers read the step that is starting.
    TrySetComboCount();
    TryBeginFireOnPressEvent.Raise();
}

void WeaponTrigger::BeginFireOnHold() {
    TryBeginFireOnHoldEvent.Raise();
}

void WeaponTrigger::BeginFireOnRelease(float maxHoldDuration) {
    TryBeginFireOnReleaseEvent.Raise(CalculateNormalizedHoldDuration(maxHoldDuration));
}

void WeaponTrigger::TrySetComboCount() {
    const auto& combo = _properties.Combo();
    if (!combo.HasComboOnPress()) return;
    auto& trigger = _networkState->Trigger();
    const int32_t comboCount = trigger.ComboCount();
    int32_t next = comboCount + 1;
    const int32_t stepEnd = _networkState->Fire().LastBeginFireOnPressTick() +
                            combo.GetOnPressComboAttackTicks(comboCount, _runtimeContext.TickRate());
    // A press after the step has ended starts over: at step 2 with stepEnd 120, tick 120 still
    // leads to step 3, tick 121 to step 1. A count of 0 means no step yet and skips this test.
    if (comboCount > 0 && _networkState->CurrentTick() > stepEnd) next = 1;
    if (next > combo.MaxComboOnPress()) next = 1;
    trigger.SetComboCount(next);
}

float WeaponTrigger::CalculateNormalizedHoldDuration(float maxHoldDuration) const {
    // Halves go to the even neighbour here, unlike the other conversions.
    const int32_t m =
        loom::Mathf::RoundToInt(static_cast<float>(_runtimeContext.TickRate()) * maxHoldDuration);
    // Avoids dividing by zero when the maximum hold is unset or shorter than a tick. Otherwise,
    // with m at 15, 6 held ticks give 0.4 and 20 give 1.
    if (m < 1) return 0.0f;
    return loom::Mathf::Clamp01(static_cast<float>(HeldTicks()) / static_cast<float>(m));
}

void WeaponTrigger::OnHoldTrigger() {
    // A volley already went off in this tick.
    if (_networkState->CurrentTick() == _networkState->Fire().LastFiredTick()) return;
    const auto& combo = _properties.Combo();
    // The hold event comes first, then a full press attempt; if accepted, that press restarts the
    // hold clock.
    if (_properties.IsSemiAuto()) {
        TryHoldTriggerToFire(&WeaponTrigger::BeginFireOnHold);
        OnPressTrigger();
    }
    if (combo.IsAutoCombo()) {
        // OnPressTrigger sets the flag again only if the press is accepted. While the combo
        // windows refuse it the flag stays false, and OnReleaseTrigger does nothing.
        _networkState->Trigger().SetIsPressed(false);
        OnPressTrigger();
    }
    if (combo.IsAutoChargeLoop()) OnPressTrigger();
}

void WeaponTrigger::OnReleaseTrigger() {
    auto& trigger = _networkState->Trigger();
    // Makes a second release harmless, such as the player letting go after an automatic release.
    if (!trigger.IsPressed()) return;
    trigger.SetIsPressed(false);
    trigger.SetTickReleased(_networkState->CurrentTick());
    const auto& combo = _properties.Combo();
    // A charge weapon never reaches the plain fire on release below.
    if (combo.HasComboAndChargeAttack()) {
        // A tap without windup fires nothing on release.
        if (trigger.IsInWindupState()) BeginFireOnRelease(combo.ChargeAttack().MaxHoldDuration());
        return;
    }
    // ResetNetworkStateAfterFire clears the mark, so a press that has already been used up by a
    // shot does not fire again on release.
    if (trigger.WasPressedBeforeFire() && _properties.IsFireOnRelease()) {
        BeginFireOnRelease(_properties.MaxHoldDuration());
    }
}

void WeaponTrigger::TryEnterWindupStateOnTick() {
    const auto& combo = _properties.Combo();
    if (!combo.HasComboAndChargeAttack()) return;
    auto& trigger = _networkState->Trigger();
    if (!trigger.IsPressed() || trigger.IsInWindupState()) return;
    // An exact match, so this must run on every tick of the hold: with a window of 8 ticks, a
    // check at 7 and then at 9 would miss the windup for the whole hold.
    if (HeldTicks() != CeilToTicks(combo.ChargeAttack().ActivateWindowDuration(), _runtimeContext.TickRate()))
        return;
    trigger.SetIsInWindupState(true);
    trigger.SetChargeCount(1);
}

void WeaponTrigger::TryIncrementChargeCountOnTick() {
    const auto& combo = _properties.Combo();
    if (!combo.HasComboAndChargeAttack()) return;
    auto& trigger = _networkState->Trigger();
    if (!trigger.IsPressed() || !trigger.IsInWindupState()) return;
    const int32_t next = trigger.ChargeCount() + 1;
    const auto& charge = combo.ChargeAttack();
    // Also an exact match, against the hold time of the next level. Charging starts from the 1 set
    // on entering windup, so one level is gained at a time.
    if (HeldTicks() != charge.GetHoldDurationTicks(next, _runtimeContext.TickRate())) return;
    trigger.SetChargeCount(loom::Mathf::Clamp(next, 0, charge.MaxChargeCount()));
}

void WeaponTrigger::TryAutoReleaseChargeAttackAfterMaxHoldDurationOnTick() {
    const auto& combo = _properties.Combo();
    if (!combo.HasComboAndAutoReleaseChargeAttack()) return;
    const auto& trigger = _networkState->Trigger();
    if (!trigger.IsPressed() || !trigger.IsInWindupState()) return;
    // Takes the same path as a release by the player. On a tick that also raises the charge,
    // TryIncrementChargeCountOnTick has to run first, because the release clears IsPressed and the
    // increment would then be skipped.
    if (HeldTicks() == combo.ChargeAttack().GetMaxHoldTicks(_runtimeContext.TickRate())) OnReleaseTrigger();
}

void WeaponTrigger::ResetNetworkStateAfterBeginFire() {
    // OnReleaseTrigger reads the windup flag but leaves it set; it must be cleared here or the
    // next hold could not enter windup again.
    _networkState->Trigger().SetIsInWindupState(false);
}

void WeaponTrigger::ResetNetworkStateAfterFire() {
    _networkState->Trigger().SetWasPressedBeforeFire(false);
}

}  // namespace Quillmoor::Core::Weapons
