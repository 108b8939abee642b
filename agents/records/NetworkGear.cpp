/*
 * Builds and reads gears held as plain words. Reads keep just the low 16 bits of the id word and
 * the low 8 of the level word, and an id of 0 makes the accessors fall back to 0.
 */
#include "agents/records/NetworkGear.h"

#include "core/services/Logger.h"

namespace Quillmoor::Core::Weapons {

NetworkGear NetworkGear::Create(uint16_t baseWeaponID, uint8_t level) {
    if (baseWeaponID == 0) {
        Logger::LogError(
            "NetworkGear with EMPTY ID created! Are you sure this is intended? Ensure proper checking is "
            "done before "
            "creating. Consider using NetworkGear.Empty() instead.");
    }
    NetworkGear gear;
    gear._baseWeaponID = baseWeaponID;
    gear._level = level;
    return gear;
}

uint16_t NetworkGear::BaseWeaponID() const {
    if (IsEmpty()) {
        Logger::LogError(
            "Gear Empty! No Weapon ID Set! Make sure to check if is empty first! Returning empty id as "
            "fallback...");
        return 0;
    }
    return static_cast<uint16_t>(_baseWeaponID);
}

uint8_t NetworkGear::Level() const {
    if (IsEmpty()) {
        Logger::LogError(
            "Gear Empty! No Weapon Level Set! Make sure to check if is empty first! Returning lowest level "
            "as "
            "fallback...");
        // Level 0 can also be a real gear's level, so the result alone does not tell an empty gear
        // from a filled one.
        return 0;
    }
    return static_cast<uint8_t>(_level);
}

bool NetworkGear::TryGetBaseWeaponID(uint16_t& baseWeaponID, bool skipWarning) const {
    if (IsEmpty()) {
        if (!skipWarning) Logger::LogWarning("Gear Empty! No Weapon ID Set!");
        // The output is written on failure too, so callers never read a leftover id.
        baseWeaponID = 0;
        return false;
    }
    baseWeaponID = static_cast<uint16_t>(_baseWeaponID);
    return true;
}

}  // namespace Quillmoor::Core::Weapons
