#pragma once
// Levels of weapons and gear are stored from 0 and shown from 1.

#include <cstdint>

#include "backend/records/APIInventorySchemaV2.h"

namespace Quillmoor::Weapons {

class GearUtilities {
public:
    static int32_t ConvertToVisualLevelFrom1(int32_t levelFrom0) { return levelFrom0 + 1; }
    static int32_t ConvertToLevelFrom0(int32_t visualLevelFrom1) { return visualLevelFrom1 - 1; }
    // The stored level of the current weapon set's primary weapon in `gears`
    // (keyed by instance id); 0, logged, when the gear does not hold it.
    static int32_t GetPrimaryWeaponLevelFrom0(APIInventorySchemaV2::PlayerState& playerState,
                                              const APIInventorySchemaV2::GearDictionary& gears);
    // The same for the local player's state and profile; 0 (logged) without them.
    static int32_t GetPrimaryWeaponLevelFrom0();
};

}  // namespace Quillmoor::Weapons
