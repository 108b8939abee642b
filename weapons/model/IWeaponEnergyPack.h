#pragma once
// The energy a weapon spends; normally the agent's pack, shared by all of its
// weapons and gear skills.

#include <cstdint>

namespace Quillmoor::Core::Weapons {

class IWeaponEnergyPack {
public:
    virtual ~IWeaponEnergyPack() = default;
    virtual bool HasEnoughEnergy() = 0;
    virtual void ConsumeEnergy(int32_t energyToConsume) = 0;
    // Once per tick, in the weapon's late update.
    virtual void TryRegenerateOnTick() = 0;
    virtual void ResetRegenerationDelay() = 0;
};

}  // namespace Quillmoor::Core::Weapons
