#pragma once
// A view of the cooldown's runtime multiplier (the agent's weapon-cooldown
// reduction); the storage binds the getter.

#include "weapons/model/ViewFunctions.h"

namespace Quillmoor::Core::Weapons {

class WeaponCooldownNetworkState {
public:
    float RuntimeMultiplier() const { return _getRuntimeMultiplier(); }
    WeaponCooldownNetworkState& WithRuntimeMultiplier(Getter<float> getter) {
        _getRuntimeMultiplier = std::move(getter);
        return *this;
    }

private:
    Getter<float> _getRuntimeMultiplier = [] { return 1.0f; };
};

}  // namespace Quillmoor::Core::Weapons
