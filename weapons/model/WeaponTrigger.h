/*
 * Declares a class that keeps no trigger state in fields of its own: it holds references to the
 * context and the settings, a shared pointer to the network state and two injected conditions.
 * Requests leave through three signals, so the trigger itself starts no fire; a subscriber has to
 * act on them. The member duration queries forward to static versions fed with the same three
 * inputs, so a caller with a trigger and a caller with only the state get the same answer.
 */
#pragma once
// The trigger of the weapon model: turns the press, hold and release of a
// tick and the passing of ticks into requests to begin a fire, and runs the
// combo on press and the charge attack. All of its state is behind the
// trigger view.

#include <cstdint>
#include <functional>
#include <memory>

#include "platform/engine/Signal.h"
#include "weapons/model/WeaponNetworkState.h"
#include "weapons/model/WeaponRuntimeContext.h"
#include "weapons/model/WeaponTriggerProperties.h"

namespace Quillmoor::Core::Weapons {

class WeaponTrigger {
public:
    using Condition = std::function<bool()>;

    // Ask the weapon to begin a fire; the release carries the normalized hold
    // duration (0 to 1).
    loom::Signal<> TryBeginFireOnPressEvent;
    loom::Signal<> TryBeginFireOnHoldEvent;
    loom::Signal<float> TryBeginFireOnReleaseEvent;

    // Writes WasPressedBeforeFire = false and TickPressedBeforeFire = 0.
    WeaponTrigger(const WeaponRuntimeContext& runtimeContext,
                  std::shared_ptr<const WeaponNetworkState> networkState,
                  const WeaponTriggerProperties& properties);

    void OnPressTrigger();
    void OnHoldTrigger();
    void OnReleaseTrigger();

    void TryEnterWindupStateOnTick();
    void TryIncrementChargeCountOnTick();
    void TryAutoReleaseChargeAttackAfterMaxHoldDurationOnTick();

    void ResetNetworkStateAfterBeginFire();
    void ResetNetworkStateAfterFire();

    // Replaces the earlier condition instead of adding to it, so a caller with two tests has to
    // combine them in one function.
    void SetPressTriggerCondition(Condition condition) {
        _externalCanPressTriggerCondition = std::move(condition);
    }
    void SetHoldTriggerCondition(Condition condition) {
        _externalCanHoldTriggerCondition = std::move(condition);
    }

    bool CanPressTrigger() const;
    bool CanHoldTrigger() const;
    bool IsInBeforeComboCancelWindowDuration() const;
    bool IsOnHoldFullyCharged() const;
    // The argument count picks the static three-argument overload, so this call does not recurse.
    bool IsInComboAttackDuration() const {
        return IsInComboAttackDuration(_properties, *_networkState, _runtimeContext);
    }
    bool IsInComboRecoveryDuration() const {
        return IsInComboRecoveryDuration(_properties, *_networkState, _runtimeContext);
    }
    bool IsInComboStartupDuration() const {
        return IsInComboStartupDuration(_properties, *_networkState, _runtimeContext);
    }
    bool IsInChargeAttackDuration() const {
        return IsInChargeAttackDuration(_properties, *_networkState, _runtimeContext);
    }
    // Asks the state view on each call; two calls in one tick can differ if a press or release is
    // written between them.
    bool IsPressed() const { return _networkState->Trigger().IsPressed(); }
    bool IsInWindupState() const { return _networkState->Trigger().IsInWindupState(); }
    int32_t ComboCount() const { return _networkState->Trigger().ComboCount(); }
    int32_t ChargeCount() const { return _networkState->Trigger().ChargeCount(); }

    // For presentation code that has no trigger object.
    static bool IsInComboAttackDuration(const WeaponTriggerProperties& properties,
                                        const WeaponNetworkState& networkState,
                                        const WeaponRuntimeContext& runtimeContext);
    static bool IsInComboStartupDuration(const WeaponTriggerProperties& properties,
                                         const WeaponNetworkState& networkState,
                                         const WeaponRuntimeContext& runtimeContext);
    static bool IsInComboRecoveryDuration(const WeaponTriggerProperties& properties,
                                          const WeaponNetworkState& networkState,
                                          const WeaponRuntimeContext& runtimeContext);
    static bool IsInChargeAttackDuration(const WeaponTriggerProperties& properties,
                                         const WeaponNetworkState& networkState,
                                         const WeaponRuntimeContext& runtimeContext);

private:
    // The parameter type admits only members without arguments, such as BeginFireOnPress and
    // BeginFireOnHold. BeginFireOnRelease takes the maximum hold duration and cannot be passed
    // here.
    void TryPressTriggerToFire(void (WeaponTrigger::*onFire)());
    void TryHoldTriggerToFire(void (WeaponTrigger::*onFire)());
    void BeginFireOnPress();
    void BeginFireOnHold();
    void BeginFireOnRelease(float maxHoldDuration);
    void TrySetComboCount();
    float CalculateNormalizedHoldDuration(float maxHoldDuration) const;
    bool IsRefusedByComboWindows() const;
    int32_t HeldTicks() const;

    // Held by reference, so the context must outlive the trigger. The reference members also rule
    // out assigning one trigger to another.
    const WeaponRuntimeContext& _runtimeContext;
    // Shared ownership keeps the state object alive as long as the trigger, unlike the two
    // references beside it.
    std::shared_ptr<const WeaponNetworkState> _networkState;
    // Also a reference: properties built as a temporary in the constructor call would dangle once
    // that statement ends.
    const WeaponTriggerProperties& _properties;
    // Empty until its setter runs. Calling an empty std::function throws, so it has to be tested
    // before use.
    Condition _externalCanPressTriggerCondition;
    Condition _externalCanHoldTriggerCondition;
};

}  // namespace Quillmoor::Core::Weapons
