/*
 * Routes seven trigger values through replaceable function pairs. The storage side binds each pair
 * with a With call, and these return the view so that they can be chained; after that the
 * accessors call whatever is bound. Pressed, windup and charge count are written through
 * SetAndNotify and raise a signal on change, while the other four are written silently.
 */
#pragma once
// A view of the trigger's networked state: getter and setter functions, never
// values, so every read goes to the storage at that moment.

#include <cstdint>

#include "platform/engine/Signal.h"
#include "weapons/model/ViewFunctions.h"

namespace Quillmoor::Core::Weapons {

class WeaponTriggerNetworkState {
public:
    // Raised by a set that changes the value, with the new value; the storage
    // service adds its handlers.
    loom::Signal<bool> OnIsPressedChanged;
    loom::Signal<bool> OnIsInWindupStateChanged;
    loom::Signal<int32_t> OnChargeCountChanged;

    bool IsPressed() const { return _getIsTriggerPressed(); }
    // A repeated value is written but raises nothing: setting true over true is silent, and the
    // next false raises once.
    void SetIsPressed(bool value) {
        SetAndNotify(_getIsTriggerPressed, _setIsTriggerPressed, value, OnIsPressedChanged);
    }
    // A press happened since the last shot.
    bool WasPressedBeforeFire() const { return _getWasTriggerPressedBeforeFire(); }
    // Written without a signal, so code that depends on this flag has to read it.
    void SetWasPressedBeforeFire(bool value) { _setWasTriggerPressedBeforeFire(value); }
    // The tick of the press that the next fire answers.
    int32_t TickPressedBeforeFire() const { return _getTickTriggerWasPressedBeforeFire(); }
    void SetTickPressedBeforeFire(int32_t value) { _setTickTriggerWasPressedBeforeFire(value); }
    int32_t TickReleased() const { return _getTickTriggerWasReleased(); }
    void SetTickReleased(int32_t value) { _setTickTriggerWasReleased(value); }
    int32_t ComboCount() const { return _getComboCount(); }
    void SetComboCount(int32_t value) { _setComboCount(value); }
    int32_t ChargeCount() const { return _getChargeCount(); }
    // Going from 1 to 2 raises 2, writing 2 again raises nothing, and a reset to 0 raises 0.
    // Handlers therefore see resets as well as steps up.
    void SetChargeCount(int32_t value) {
        SetAndNotify(_getChargeCount, _setChargeCount, value, OnChargeCountChanged);
    }
    bool IsInWindupState() const { return _getIsInWindupState(); }
    void SetIsInWindupState(bool value) {
        SetAndNotify(_getIsInWindupState, _setIsInWindupState, value, OnIsInWindupStateChanged);
    }

    // Replaces both functions without calling either, so binding raises no signal. The getter and
    // setter must reach the same storage, because SetAndNotify compares the getter's answer with
    // the value it is about to set.
    WeaponTriggerNetworkState& WithIsTriggerPressed(Getter<bool> getter, Setter<bool> setter) {
        _getIsTriggerPressed = std::move(getter);
        _setIsTriggerPressed = std::move(setter);
        return *this;
    }
    WeaponTriggerNetworkState& WithWasTriggerPressedBeforeFire(Getter<bool> getter, Setter<bool> setter) {
        _getWasTriggerPressedBeforeFire = std::move(getter);
        _setWasTriggerPressedBeforeFire = std::move(setter);
        return *this;
    }
    WeaponTriggerNetworkState& WithTickTriggerWasPressedBeforeFire(Getter<int32_t> getter,
                                                                   Setter<int32_t> setter) {
        _getTickTriggerWasPressedBeforeFire = std::move(getter);
        _setTickTriggerWasPressedBeforeFire = std::move(setter);
        return *this;
    }
    WeaponTriggerNetworkState& WithTickTriggerWasReleased(Getter<int32_t> getter, Setter<int32_t> setter) {
        _getTickTriggerWasReleased = std::move(getter);
        _setTickTriggerWasReleased = std::move(setter);
        return *this;
    }
    WeaponTriggerNetworkState& WithComboCount(Getter<int32_t> getter, Setter<int32_t> setter) {
        _getComboCount = std::move(getter);
        _setComboCount = std::move(setter);
        return *this;
    }
    WeaponTriggerNetworkState& WithChargeCount(Getter<int32_t> getter, Setter<int32_t> setter) {
        _getChargeCount = std::move(getter);
        _setChargeCount = std::move(setter);
        return *this;
    }
    WeaponTriggerNetworkState& WithIsInWindupState(Getter<bool> getter, Setter<bool> setter) {
        _getIsInWindupState = std::move(getter);
        _setIsInWindupState = std::move(setter);
        return *this;
    }

private:
    // T is deduced from all of the arguments, so getter, setter, value and signal must agree on
    // one type.
    template <class T>
    static void SetAndNotify(const Getter<T>& get, const Setter<T>& set, T value,
                             const loom::Signal<T>& changed) {
        // Has to be read before the set; afterwards the getter would already answer the new value
        // and no change would be seen.
        const T before = get();
        set(value);
        // Raised after the write, so a handler that reads the view finds the new value in storage.
        // The signal carries the value that was asked for; it is not read back from the getter.
        if (before != value) changed.Raise(value);
    }

    // The functions from UnboundGetter and UnboundSetter stay in use for each pair that no With
    // call has bound.
    Getter<bool> _getIsTriggerPressed = UnboundGetter<bool>();
    Setter<bool> _setIsTriggerPressed = UnboundSetter<bool>();
    Getter<bool> _getWasTriggerPressedBeforeFire = UnboundGetter<bool>();
    Setter<bool> _setWasTriggerPressedBeforeFire = UnboundSetter<bool>();
    Getter<int32_t> _getTickTriggerWasPressedBeforeFire = UnboundGetter<int32_t>();
    Setter<int32_t> _setTickTriggerWasPressedBeforeFire = UnboundSetter<int32_t>();
    Getter<int32_t> _getTickTriggerWasReleased = UnboundGetter<int32_t>();
    Setter<int32_t> _setTickTriggerWasReleased = UnboundSetter<int32_t>();
    Getter<int32_t> _getComboCount = UnboundGetter<int32_t>();
    Setter<int32_t> _setComboCount = UnboundSetter<int32_t>();
    Getter<bool> _getIsInWindupState = UnboundGetter<bool>();
    Setter<bool> _setIsInWindupState = UnboundSetter<bool>();
    Getter<int32_t> _getChargeCount = UnboundGetter<int32_t>();
    Setter<int32_t> _setChargeCount = UnboundSetter<int32_t>();
};

}  // namespace Quillmoor::Core::Weapons
