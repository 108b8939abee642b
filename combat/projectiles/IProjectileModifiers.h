#pragma once
// What a damage action reads of the firing agent when it builds its data at
// spawn. The agent's weapon services implement it on the agent's object; the
// projectile code finds it there and never needs the weapons layer.

#include <cstdint>

namespace Quillmoor::Core::Projectiles {

class IProjectileModifiers {
public:
    virtual ~IProjectileModifiers() = default;
    // Added to the potency of the agent's damage actions.
    virtual int32_t PotencyOffset() const = 0;
    // The product of the agent's damage multipliers.
    virtual float DamageMultiplier() const = 0;
};

}  // namespace Quillmoor::Core::Projectiles
