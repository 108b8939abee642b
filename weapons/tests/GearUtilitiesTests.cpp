// Stored and shown levels of gear, and the primary weapon's stored level.

#include <gtest/gtest.h>

#include "core/services/Logger.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "weapons/data/GearUtilities.h"

namespace Quillmoor::Weapons {
namespace {

// Shown levels start at 1 and stored ones at 0, so the conversion is a shift by one either way.
TEST(GearUtilities, LevelsAreStoredFrom0AndThePrimaryLevelComesFromTheCurrentSet) {
    loom::Log::SetStderrEnabled(false);
    loom::Engine engine;
    loom::GameObject::Create("Logger")->AddComponent<Logger>();
    EXPECT_EQ(GearUtilities::ConvertToVisualLevelFrom1(0), 1);
    EXPECT_EQ(GearUtilities::ConvertToLevelFrom0(1), 0);
    APIInventorySchemaV2::GearDictionary gears;
    gears["g-7"].gearLevel = 7;
    APIInventorySchemaV2::PlayerState state;
    state.weaponSets = std::vector<APIInventorySchemaV2::PlayerState::WeaponSet>(2);
    (*state.weaponSets)[1].primaryWeaponInstanceID = "g-7";
    (*state.weaponSets)[0].primaryWeaponInstanceID = "g-missing";
    // Index 1 finds the gear and returns its stored 7 unshifted. Index 0 finds no gear, which
    // gives level 0 and one error. Index 5 logs the bad index, falls back to set 0 and logs the
    // absent gear as well, hence two errors.
    const struct {
        int32_t setIndex;
        int32_t level;
        size_t errors;
    } cases[] = {{1, 7, 0}, {0, 0, 1}, {5, 0, 2}};  // 5: the first set, with the index error too
    for (const auto& c : cases) {
        state.currentWeaponSetIndex = c.setIndex;
        loom::ScopedLogCapture capture;
        EXPECT_EQ(GearUtilities::GetPrimaryWeaponLevelFrom0(state, gears), c.level) << c.setIndex;
        EXPECT_EQ(capture->Count(loom::LogLevel::Error), c.errors) << c.setIndex;
    }
}

}  // namespace
}  // namespace Quillmoor::Weapons
