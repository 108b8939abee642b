// A dedicated server plays each verified player with its account's
// inventory: the record it builds, which of a client's record requests it
// takes, and the items the player may use.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "backend/records/Json.h"
#include "net/PlayerVerification.h"

namespace Quillmoor::Networking {
namespace {

using NetworkGear = PlayerStateNetworkData::NetworkGear;

// Cat 1003 with strength 12 and valor level 7; set 0 holds weapon 11036 at
// level 3, set 1 weapon 11037 at level 5 and weapon 11036 in the first
// mission place; set 0 is the current one.
VerifiedAccount Account() {
    // Weapon sets name their main weapons by instance id, and the level is found under that id in
    // gear: gear-2 leads to weapon 11037 at level 5. Mission places hold bare weapon numbers, with
    // 0 for an empty place. The fruit and toolbar lists mix usable stacks with ones that must be
    // dropped: no quantity, no item id, a negative count.
    const char* text = R"({
      "player_state": {"currentCharacterInstanceID": "cat-1", "currentWeaponSetIndex": 0,
        "weaponSets": [
          {"primaryWeaponInstanceID": "gear-1", "secondaryWeaponInstanceID": "",
           "missionWeaponIDs": [0,0,0,0,0,0,0,0,0,0]},
          {"primaryWeaponInstanceID": "gear-2", "secondaryWeaponInstanceID": "",
           "missionWeaponIDs": [11036,0,0,0,0,0,0,0,0,0]}]},
      "character": {"cat-1": {"itemID": "C_1003",
        "stats": {"strength": 12, "tech": 4, "occult": 5, "agility": 6, "vitality": 10, "resilience": 8},
        "valorStats": {"valorLevel": 7}}},
      "gear": {"gear-1": {"itemID": "G_11036", "gearLevel": 3}, "gear-2": {"itemID": "G_11037", "gearLevel": 5},
               "G_11036": {"itemID": "G_11036", "gearLevel": 3}},
      "resource_inventories": {"Fruit": {"FRUIT_001": {"itemID": "FRUIT_001", "quantity": 3},
                                         "FRUIT_002": {"itemID": "FRUIT_002", "quantity": 0}}},
      "inventories": {"Toolbar": [{"itemID": "FRUIT_001", "count": 2}, {"itemID": "", "count": 5},
                                  {"itemID": "BOMB_001", "count": -1}, {"itemID": "BOMB_001", "count": 1}]}
    })";
    VerifiedAccount account;
    account.address = "0xANN";
    account.inventory = std::make_shared<const APIInventorySchemaV2>(FromJson<APIInventorySchemaV2>(text));
    return account;
}

TEST(AccountRecord, TheRecordIsTheInventorysCurrentCatAndWeaponSet) {
    const PlayerStateNetworkData record = RecordOf(Account());
    // The number is taken from the item id, C_1003 giving 1003.
    EXPECT_EQ(record.CatCharacterID, 1003);
    EXPECT_EQ(record.ValorLevel, 7);
    EXPECT_EQ(record.Strength, 12);
    EXPECT_EQ(record.Resilience, 8);
    // Set 0 is current, so its gear-1 is followed to G_11036 at level 3.
    EXPECT_EQ(record.PrimaryWeapon, NetworkGear::Create(11036, 3));
    EXPECT_TRUE(record.AugmentSkillWeapon.IsEmpty());
    // An account without an inventory has no cat to play.
    EXPECT_EQ(RecordOf(VerifiedAccount{}).CatCharacterID, -1);
}

TEST(AccountRecord, ARequestIsTakenOnlyAsASwitchAmongTheAccountsWeaponSetsAtItsOwnLevels) {
    const VerifiedAccount account = Account();
    const PlayerStateNetworkData current = RecordOf(account);
    // Asks for the weapons of the current set but with other levels, stats and cat. Weapons are
    // matched by their id alone, so the request is taken, and all those values come from the
    // account instead.
    PlayerStateNetworkData inflated = current;
    inflated.PrimaryWeapon = NetworkGear::Create(11036, 255);
    inflated.Strength = 9999;
    inflated.ValorLevel = 0;
    inflated.CatCharacterID = 1001;
    PlayerStateNetworkData secondSet = current;
    secondSet.PrimaryWeapon = NetworkGear::Create(11037, 1);
    // The second set needs this mission weapon as well as its primary one; the levels asked for, 1
    // and 200, are replaced by the account's 5 and 3.
    secondSet.MissionWeapons[0] = NetworkGear::Create(11036, 200);
    // The primary weapon alone fits the second set, but a set must match as a whole, so this
    // request is refused.
    PlayerStateNetworkData secondWithoutItsMissionWeapon = secondSet;
    secondWithoutItsMissionWeapon.MissionWeapons[0] = NetworkGear::Empty();
    PlayerStateNetworkData notHeld = current;
    notHeld.PrimaryWeapon = NetworkGear::Create(4242, 1);

    struct Case {
        const char* what;
        PlayerStateNetworkData asked;
        // The primary weapon taken; none: refused.
        std::optional<NetworkGear> primary;
    };
    const std::vector<Case> cases = {
        {"its own record", current, NetworkGear::Create(11036, 3)},
        {"its own weapons at forged levels, stats and cat", inflated, NetworkGear::Create(11036, 3)},
        {"the other set's weapons", secondSet, NetworkGear::Create(11037, 5)},
        {"part of the other set", secondWithoutItsMissionWeapon, std::nullopt},
        {"a weapon it does not hold", notHeld, std::nullopt},
        {"a client's empty record", PlayerStateNetworkData{}, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::optional<PlayerStateNetworkData> taken = RecordForRequest(account, c.asked);
        // Stops the test when a request is wrongly taken or refused, since both optionals are
        // dereferenced further down.
        ASSERT_EQ(taken.has_value(), c.primary.has_value());
        if (!taken) continue;
        EXPECT_EQ(taken->PrimaryWeapon, *c.primary);
        // Whatever the set, the cat and its stats are the account's.
        EXPECT_EQ(taken->CatCharacterID, 1003);
        EXPECT_EQ(taken->Strength, 12);
        EXPECT_EQ(taken->ValorLevel, 7);
        // The account's only mission weapon is 11036, in the second set. For the first set all
        // places are empty and the loop checks nothing.
        for (const auto& gear : taken->MissionWeapons) {
            if (!gear.IsEmpty()) {
                EXPECT_EQ(gear, NetworkGear::Create(11036, 3));
            }
        }
    }
    // An account without an inventory has no set to match, so even a record that is valid for
    // another account is refused.
    EXPECT_FALSE(RecordForRequest(VerifiedAccount{}, current));
}

TEST(AccountRecord, TheUsableItemsAreTheAccountsFruitAndToolbarStacks) {
    // Stacks of one item add up across both lists: 3 fruit in the inventory and 2 in the toolbar
    // give 5. BOMB_001 comes to 1 because the stack of -1 is skipped rather than subtracted, which
    // would give 0. FRUIT_002 with quantity 0 and the stack without an item id do not appear.
    const std::map<std::string, int32_t> expected = {{"BOMB_001", 1}, {"FRUIT_001", 5}};
    EXPECT_EQ(UsableItemsOf(Account()), expected);
    EXPECT_TRUE(UsableItemsOf(VerifiedAccount{}).empty());
}

}  // namespace
}  // namespace Quillmoor::Networking
