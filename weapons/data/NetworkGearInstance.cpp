/*
 * Packs a weapon's ids and level into the networked value, and turns such a value back into
 * run-time properties through the definition its base weapon id finds.
 */
#include "weapons/data/NetworkGearInstance.h"

#include "core/data/GearDefinitions.h"
#include "weapons/data/BaseWeaponSO.h"

namespace Quillmoor::Core::Weapons {

NetworkGearInstance NetworkGearInstance::Create(uint16_t baseWeaponID, uint8_t level, uint16_t instanceID) {
    NetworkGearInstance gear;
    gear._networkGear = NetworkGear::Create(baseWeaponID, level);
    // Widened from 16 bits, so the upper half of the word stays zero.
    gear._instanceID = instanceID;
    return gear;
}

std::shared_ptr<WeaponProperties> GetWeaponProperties(const NetworkGear& gear) {
    const Quillmoor::Weapons::BaseWeaponSO* definition =
        Quillmoor::Weapons::BaseWeaponSO::Find(gear.BaseWeaponID());
    return definition ? definition->GenerateWeaponProperties() : nullptr;
}

std::shared_ptr<WeaponProperties> GetWeaponProperties(const NetworkGearInstance& gear) {
    return GetWeaponProperties(gear.Gear());
}

}  // namespace Quillmoor::Core::Weapons
