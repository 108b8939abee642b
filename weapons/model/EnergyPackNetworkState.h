/*
 * Stores no energy values itself: each read or write calls a bound function, and the With methods
 * bind those functions property by property, returning the view so calls can be chained.
 * EnergyPack applies the rules on top; the view neither limits values nor keeps them consistent
 * with each other.
 */
#pragma once
// A view of an energy pack's networked state (no change events).

#include <cstdint>

#include "weapons/model/ViewFunctions.h"

namespace Quillmoor::Core::Weapons {

// Setters are const because they change the storage behind the functions, not the view. A copy of
// the view calls copies of the same functions and so reaches whatever storage they refer to.
class EnergyPackNetworkState {
public:
    int32_t CurrentTick() const { return _getCurrentTick(); }
    // The active weapon's trigger is held.
    bool IsTriggerPressed() const { return _getIsTriggerPressed(); }
    // The tick from which the regeneration delay counts.
    int32_t StartRegenerationDelayTick() const { return _getStartRegenerationDelayTick(); }
    void SetStartRegenerationDelayTick(int32_t value) const { _setStartRegenerationDelayTick(value); }
    // The storage may refuse a write, leaving the value unchanged.
    int32_t CurrentEnergy() const { return _getCurrentEnergy(); }
    // Updates no flags: EnergyPack::SetCurrentEnergy does that after this call, so a direct write
    // of 0 would leave the depleted flag unset.
    void SetCurrentEnergy(int32_t value) const { _setCurrentEnergy(value); }
    int32_t MaxEnergy() const { return _getMaxEnergy(); }
    // Leaves the current energy as it is. With energy 100 and the maximum lowered to 80, it stays
    // 100 until, for example, the next regeneration step limits it to 80.
    void SetMaxEnergy(int32_t value) const { _setMaxEnergy(value); }
    // The energy reached 0 and has not refilled to the maximum.
    bool IsEnergyInDepletedState() const { return _getIsEnergyInDepletedState(); }
    void SetIsEnergyInDepletedState(bool value) const { _setIsEnergyInDepletedState(value); }
    // Refilling after a depletion has begun.
    bool IsRegeneratingFromZero() const { return _getIsRegeneratingFromZero(); }
    void SetIsRegeneratingFromZero(bool value) const { _setIsRegeneratingFromZero(value); }

    EnergyPackNetworkState& WithCurrentTick(Getter<int32_t> getter) {
        _getCurrentTick = std::move(getter);
        return *this;
    }
    EnergyPackNetworkState& WithIsTriggerPressed(Getter<bool> getter) {
        _getIsTriggerPressed = std::move(getter);
        return *this;
    }
    EnergyPackNetworkState& WithStartRegenerationDelayTick(Getter<int32_t> getter, Setter<int32_t> setter) {
        _getStartRegenerationDelayTick = std::move(getter);
        _setStartRegenerationDelayTick = std::move(setter);
        return *this;
    }
    // Both functions must reach the same storage: the pack reads the energy back after writing and
    // sets its flags from that.
    EnergyPackNetworkState& WithCurrentEnergy(Getter<int32_t> getter, Setter<int32_t> setter) {
        _getCurrentEnergy = std::move(getter);
        _setCurrentEnergy = std::move(setter);
        return *this;
    }
    EnergyPackNetworkState& WithMaxEnergy(Getter<int32_t> getter, Setter<int32_t> setter) {
        _getMaxEnergy = std::move(getter);
        _setMaxEnergy = std::move(setter);
        return *this;
    }
    EnergyPackNetworkState& WithIsEnergyInDepletedState(Getter<bool> getter, Setter<bool> setter) {
        _getIsEnergyInDepletedState = std::move(getter);
        _setIsEnergyInDepletedState = std::move(setter);
        return *this;
    }
    EnergyPackNetworkState& WithIsRegeneratingFromZero(Getter<bool> getter, Setter<bool> setter) {
        _getIsRegeneratingFromZero = std::move(getter);
        _setIsRegeneratingFromZero = std::move(setter);
        return *this;
    }

private:
    // The defaults keep each function callable, since calling an empty std::function throws.
    // Binding an empty one would replace the default and bring that back.
    Getter<int32_t> _getCurrentTick = UnboundGetter<int32_t>();
    Getter<bool> _getIsTriggerPressed = UnboundGetter<bool>();
    Getter<int32_t> _getStartRegenerationDelayTick = UnboundGetter<int32_t>();
    Setter<int32_t> _setStartRegenerationDelayTick = UnboundSetter<int32_t>();
    Getter<int32_t> _getCurrentEnergy = UnboundGetter<int32_t>();
    Setter<int32_t> _setCurrentEnergy = UnboundSetter<int32_t>();
    Getter<int32_t> _getMaxEnergy = UnboundGetter<int32_t>();
    Setter<int32_t> _setMaxEnergy = UnboundSetter<int32_t>();
    Getter<bool> _getIsEnergyInDepletedState = UnboundGetter<bool>();
    Setter<bool> _setIsEnergyInDepletedState = UnboundSetter<bool>();
    Getter<bool> _getIsRegeneratingFromZero = UnboundGetter<bool>();
    Setter<bool> _setIsRegeneratingFromZero = UnboundSetter<bool>();
};

}  // namespace Quillmoor::Core::Weapons
