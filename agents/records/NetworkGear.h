#pragma once
// A gear as networked state and remote-call argument: the base weapon id
// (16 bits in a word; 0 is the empty gear), the level (8 bits in a word) and
// two zero words, 16 bytes wherever it is stored.

#include <cstdint>

namespace Quillmoor::Core::Weapons {

struct NetworkGear {
    uint32_t _baseWeaponID = 0;
    uint32_t _level = 0;
    uint32_t _reserved[2] = {0, 0};

    // An id of 0 is logged (the empty gear should come from Empty()) and
    // still builds the gear, which then reads as empty.
    static NetworkGear Create(uint16_t baseWeaponID, uint8_t level);
    static NetworkGear Empty() { return NetworkGear{}; }

    bool IsEmpty() const { return static_cast<uint16_t>(_baseWeaponID) == 0; }
    // Both log and give 0 on an empty gear; test IsEmpty first.
    uint16_t BaseWeaponID() const;
    uint8_t Level() const;
    // The id and true; false with 0 on an empty gear (logged unless skipped).
    bool TryGetBaseWeaponID(uint16_t& baseWeaponID, bool skipWarning = false) const;

    bool operator==(const NetworkGear& o) const {
        return static_cast<uint16_t>(_baseWeaponID) == static_cast<uint16_t>(o._baseWeaponID) &&
               static_cast<uint8_t>(_level) == static_cast<uint8_t>(o._level);
    }
};
static_assert(sizeof(NetworkGear) == 16);

}  // namespace Quillmoor::Core::Weapons
