/*
 * Finds the stored level of the primary weapon: the overload without arguments takes the local
 * player's state and profile and passes them to the other, which does the look-up.
 */
#include "weapons/data/GearUtilities.h"

#include "backend/player/UserRuntimeData.h"
#include "core/services/Logger.h"

namespace Quillmoor::Weapons {

int32_t GearUtilities::GetPrimaryWeaponLevelFrom0(APIInventorySchemaV2::PlayerState& playerState,
                                                  const APIInventorySchemaV2::GearDictionary& gears) {
    const auto& id = playerState.GetCurrentWeaponSet().primaryWeaponInstanceID;
    // An unset id ends up at the same end iterator as an id the gears lack, so one check covers
    // both.
    const auto gear = id ? gears.find(*id) : gears.end();
    if (gear == gears.end()) {
        Logger::LogError(
            "GearUtilities.GetPrimaryWeaponLevel: gears does not contain primaryWeaponInstanceID! Using "
            "fallback level "
            "0 instead...");
        // Level 0 is also a real stored level, so only the log tells the fallback apart.
        return 0;
    }
    return gear->second.gearLevelFrom0();
}

int32_t GearUtilities::GetPrimaryWeaponLevelFrom0() {
    UserRuntimeData* data = UserRuntimeData::Instance;
    if (!data) {
        Logger::LogError(
            "GearUtilities.GetPrimaryWeaponLevel: no player data! Using fallback level 0 instead...");
        return 0;
    }
    return GetPrimaryWeaponLevelFrom0(data->playerStateData.PlayerState(), data->playerProfile.Gears());
}

}  // namespace Quillmoor::Weapons
