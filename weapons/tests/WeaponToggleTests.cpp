// The weapon toggles on one peer: the rules over the source sets, the store
// limit, and the display refresh on every change.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/net/NetworkObject.h"
#include "platform/net/tests/NetTestKit.h"
#include "weapons/services/WeaponToggleService.h"

namespace Quillmoor::Weapons::Service {
namespace {

using loom::net::GameMode;

// Records each refresh in order, weapon flag first and gun flag second, so a test can check both
// how many arrived and what they said.
struct Display final : ILocalWeaponDisplay {
    std::vector<std::pair<bool, bool>> updates;
    void Local_UpdateActiveWeaponDisplay(bool weapon, bool gun) override {
        updates.emplace_back(weapon, gun);
    }
};

// Spawns the toggle service in a single-player session, with a recording display and a skill shot
// that each test can change.
struct Toggles : loom::net::testing::NetFixture {
    Toggles() {
        Template("Toggles", [](loom::GameObject& root) {
            root.AddComponent<loom::net::NetworkObject>();
            WeaponToggleSources* pairs[4];
            // The loop variable is a reference to the pointer, so assigning it fills the array
            // that is passed on below. Every pair gets its own enable store and disable store.
            for (auto*& pair : pairs) {
                auto* enable = root.AddComponent<WeaponToggleSourceStore>();
                auto* disable = root.AddComponent<WeaponToggleSourceStore>();
                pair = root.AddComponent<WeaponToggleSources>();
                pair->SetStores(enable, disable);
            }
            // The pairs are told apart by their position in this call alone, and they must already
            // have their stores when the service receives them.
            root.AddComponent<WeaponToggleService>()->SetSources(pairs[0], pairs[1], pairs[2], pairs[3]);
        });
    }
    void SetUp() override {
        loom::Log::SetStderrEnabled(false);
        // A fatal failure here ends the setup and skips the test body, so the runner is not used
        // after a failed start.
        ASSERT_TRUE(Start(solo, GameMode::Single).ok);
        service = solo.runner->Spawn("Toggles")->GetComponent<WeaponToggleService>();
        service->Network_ResetNetworkState();
        WeaponToggleServiceDependencies dependencies;
        dependencies.LocalControllerGetter = [this] { return static_cast<ILocalWeaponDisplay*>(&display); };
        // The getter reads the member each time it is called, so a test can change the skill shot
        // without injecting the dependencies again.
        dependencies.ActiveSkillShotGetter = [this] { return skillShot; };
        service->InjectDependencies(dependencies);
        Frames(2);
    }
    loom::net::testing::Peer& solo = MakePeer("Solo");
    WeaponToggleService* service = nullptr;
    Display display;
    std::optional<ESkillType> skillShot;
};

// Each row starts from a reset, applies its changes in order and checks both answers. The rows
// show that a disable on all weapons beats collecting, that visual only overrides a stun, and that
// an augment or character skill shot lifts the unarmed rule while a main skill shot does not.
TEST_F(Toggles, TheRulesDecideTheWeaponAndTheCollectionGunFromTheSources) {
    using T = EWeaponToggleTarget;
    struct Change {
        bool add;
        T target;
        uint8_t id;
    };
    // Collecting is two removals of id 0, which swap weapon on and gun off for weapon off and gun
    // on. Adding both ids back undoes it.
    const Change collect[] = {{false, T::ActiveWeaponEnable, 0}, {false, T::CollectionGunDisable, 0}};
    const struct {
        const char* name;
        std::vector<Change> changes;
        std::optional<ESkillType> skillShot;
        bool visualOnly;
        bool weapon;
        bool gun;
    } cases[] = {
        {"after a reset", {}, std::nullopt, false, true, false},
        {"collect pressed", {collect[0], collect[1]}, std::nullopt, false, false, true},
        {"collect released",
         {collect[0], collect[1], {true, T::ActiveWeaponEnable, 0}, {true, T::CollectionGunDisable, 0}},
         std::nullopt,
         false,
         true,
         false},
        {"stunned while collecting",
         {collect[0], collect[1], {true, T::AllWeaponsDisable, 0}},
         std::nullopt,
         false,
         false,
         false},
        {"unarmed", {{true, T::PrimaryWeaponDisable, 0}}, std::nullopt, false, false, false},
        {"unarmed, main skill shot",
         {{true, T::PrimaryWeaponDisable, 0}},
         ESkillType::MainSkill,
         false,
         false,
         false},
        {"unarmed, augment skill shot",
         {{true, T::PrimaryWeaponDisable, 0}},
         ESkillType::AugmentSkill,
         false,
         true,
         false},
        {"unarmed, character skill shot",
         {{true, T::PrimaryWeaponDisable, 0}},
         ESkillType::PrimaryCharacterSkill,
         false,
         true,
         false},
        {"a screen hides the active weapon",
         {{true, T::ActiveWeaponDisable, 0}},
         std::nullopt,
         false,
         false,
         false},
        {"visual only and stunned", {{true, T::AllWeaponsDisable, 0}}, std::nullopt, true, true, false},
        {"two users of one id, one removal",
         {{true, T::AllWeaponsDisable, 2}, {true, T::AllWeaponsDisable, 2}, {false, T::AllWeaponsDisable, 2}},
         std::nullopt,
         false,
         true,
         false},
        {"removing an absent id", {{false, T::AllWeaponsDisable, 3}}, std::nullopt, false, true, false},
    };
    for (const auto& c : cases) {
        service->Network_ResetNetworkState();
        // Set on every row, as is the skill shot, so that no row inherits the value of the one
        // before.
        service->SetIsVisualOnly(c.visualOnly);
        skillShot = c.skillShot;
        for (const Change& change : c.changes) {
            if (change.add)
                service->Network_AddToggleSource(change.target, change.id);
            else
                service->Network_RemoveToggleSource(change.target, change.id);
        }
        // Both answers are read right after the changes without running a frame; only the display
        // refresh waits for frames.
        EXPECT_EQ(service->Network_IsActiveWeaponEnabled(), c.weapon) << c.name;
        EXPECT_EQ(service->Network_IsCollectionGunEnabled(), c.gun) << c.name;
    }
}

TEST_F(Toggles, AStoreHoldsFourIdsRefusesAFifthWithAnErrorAndEveryChangeRefreshesTheDisplay) {
    // The test changes the store directly instead of going through the service, which shows that
    // the refresh follows the store's own changes.
    WeaponToggleSourceStore& store = service->AllWeapons().DisableSources();
    EXPECT_EQ(store.wordCount(), 15);
    // Drops what the setup recorded, so the counts below start from zero.
    display.updates.clear();
    loom::ScopedLogCapture log;
    for (uint8_t id : {0, 1, 2, 3}) store.TryAdd(id);
    store.TryAdd(4);
    EXPECT_TRUE(log->Contains(loom::LogLevel::Error, "already holds 4 sources! Source 4 is not added."));
    // Removing 3 frees one place, so 4 now fits and the store holds 0, 1, 2 and 4.
    store.TryRemove(3);
    store.TryAdd(4);  // room again
    for (uint8_t id : {0, 1, 2}) store.TryRemove(id);
    // Only 4 is left, and one disabling source is enough to keep the weapon off. Had the second
    // add of 4 been refused, the store would be empty and the weapon on.
    EXPECT_FALSE(service->Network_IsActiveWeaponEnabled());
    Frames(2);
    // All the changes made since the last frame arrive as one refresh with the final state. The
    // size is asserted first because back() needs a non-empty vector.
    ASSERT_EQ(display.updates.size(), 1u);
    EXPECT_EQ(display.updates.back(), std::make_pair(false, false));
    // Removing the last source turns the weapon on again, and the gun stays off because the reset
    // state disables it separately.
    store.TryRemove(4);
    EXPECT_TRUE(store.HasNone());
    Frames(2);
    ASSERT_EQ(display.updates.size(), 2u);
    EXPECT_EQ(display.updates.back(), std::make_pair(true, false));
}

}  // namespace
}  // namespace Quillmoor::Weapons::Service
