#pragma once
// The root view onto a weapon's networked state: a current-tick getter and
// the component views. It holds no values, so the model never caches
// networked state and a corrected or re-simulated tick runs on the stored
// words.

#include <cstdint>
#include <memory>

#include "weapons/model/WeaponCooldownNetworkState.h"
#include "weapons/model/WeaponDispersionNetworkState.h"
#include "weapons/model/WeaponFireNetworkState.h"
#include "weapons/model/WeaponTriggerNetworkState.h"

namespace Quillmoor::Core::Weapons {

class WeaponNetworkState {
public:
    int32_t CurrentTick() const { return _getCurrentTick(); }
    WeaponTriggerNetworkState& Trigger() const { return *_triggerNetworkState; }
    const WeaponCooldownNetworkState& Cooldown() const { return *_cooldownNetworkState; }
    const WeaponDispersionNetworkState& Dispersion() const { return *_dispersionNetworkState; }
    const WeaponFireNetworkState& Fire() const { return *_fireNetworkState; }

    WeaponNetworkState& WithCurrentTick(Getter<int32_t> getter) {
        _getCurrentTick = std::move(getter);
        return *this;
    }
    WeaponNetworkState& WithTriggerNetworkState(std::shared_ptr<WeaponTriggerNetworkState> networkState) {
        _triggerNetworkState = std::move(networkState);
        return *this;
    }
    WeaponNetworkState& WithCooldownNetworkState(std::shared_ptr<WeaponCooldownNetworkState> networkState) {
        _cooldownNetworkState = std::move(networkState);
        return *this;
    }
    WeaponNetworkState& WithDispersionNetworkState(
        std::shared_ptr<WeaponDispersionNetworkState> networkState) {
        _dispersionNetworkState = std::move(networkState);
        return *this;
    }
    WeaponNetworkState& WithFireNetworkState(std::shared_ptr<WeaponFireNetworkState> networkState) {
        _fireNetworkState = std::move(networkState);
        return *this;
    }

private:
    Getter<int32_t> _getCurrentTick = UnboundGetter<int32_t>();
    // Views not given read as unbound storage.
    std::shared_ptr<WeaponTriggerNetworkState> _triggerNetworkState =
        std::make_shared<WeaponTriggerNetworkState>();
    std::shared_ptr<WeaponCooldownNetworkState> _cooldownNetworkState =
        std::make_shared<WeaponCooldownNetworkState>();
    std::shared_ptr<WeaponDispersionNetworkState> _dispersionNetworkState =
        std::make_shared<WeaponDispersionNetworkState>();
    std::shared_ptr<WeaponFireNetworkState> _fireNetworkState = std::make_shared<WeaponFireNetworkState>();
};

}  // namespace Quillmoor::Core::Weapons
