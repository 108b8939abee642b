#pragma once
// Whether enough ticks have passed since the last volley.

#include <cstdint>
#include <memory>

#include "weapons/model/WeaponAspectProperties.h"
#include "weapons/model/WeaponNetworkState.h"
#include "weapons/model/WeaponRuntimeContext.h"

namespace Quillmoor::Core::Weapons {

class WeaponCooldown {
public:
    WeaponCooldown(const WeaponRuntimeContext& context,
                   std::shared_ptr<const WeaponNetworkState> networkState,
                   const WeaponCooldownProperties& properties)
        : _runtimeContext(context), _networkState(std::move(networkState)), _properties(properties) {}

    // A cooldown of 0 ticks is finished on the tick of the last volley itself.
    bool HasFinishedCooldown() const;
    // ceil((base duration × runtime multiplier) × tick rate).
    int32_t GetRuntimeCooldownTicks() const;

private:
    const WeaponRuntimeContext& _runtimeContext;
    std::shared_ptr<const WeaponNetworkState> _networkState;
    const WeaponCooldownProperties& _properties;
};

}  // namespace Quillmoor::Core::Weapons
