/*
 * Checks the player state sent over the network: its exact memory layout, its round trip through
 * the RPC codec, and how it is built from plain numbers or from backend inventory data. The gear
 * tests look at the ids and levels read back out of that state. Building from the backend also
 * depends on the static GameContext, which tells mission maps from others and is reset after each
 * such test. Two shorter suites cover equality and copying of appearance records and the
 * conversion of loot page counters.
 */
#include <gtest/gtest.h>

#include "agents/records/tests/LoggedTest.h"

#include <cstring>

#include "agents/records/PlayerStateNetworkData.h"
#include "core/data/CharacterDefinitions.h"
#include "net/context/GameContext.h"
#include "platform/engine/Log.h"
#include "platform/net/RpcArgs.h"
#include "platform/net/StateCodec.h"

namespace Quillmoor {
namespace {

class PlayerLootPageDataTest : public Quillmoor::testing::LoggedTest {};
class PlayerMirelDisplayDataTest : public Quillmoor::testing::LoggedTest {};
class PlayerStateNetworkDataTest : public Quillmoor::testing::LoggedTest {};

using Core::Weapons::NetworkGear;
using Schema = APIInventorySchemaV2;

// Reads four bytes at a byte offset into the struct. Copying them with memcpy avoids reading the
// object through a pointer of an unrelated type.
uint32_t Word(const PlayerStateNetworkData& d, size_t offset) {
    uint32_t w;
    std::memcpy(&w, reinterpret_cast<const char*>(&d) + offset, 4);
    return w;
}

// Pins every word peers exchange, so moving or resizing a field fails here. A gear takes 16 bytes
// with its id and level in the first two words; two gears fill bytes 0 to 31 and ten mission
// weapons run from 32 to 191. The nine integers after them end at byte 228, which is 57 words.
TEST_F(PlayerStateNetworkDataTest, LayoutIsTheWireFormat) {
    auto d =
        PlayerStateNetworkData::Create(300, 0, 4, 9, 1002, 3, /*strength*/ 11, /*tech*/ 22, /*occult*/ 33,
                                       /*agility*/ 44, /*vitality*/ 5, /*resilience*/ 66);
    // The last mission slot with the largest values of a 16-bit id and an 8-bit level shows that
    // neither is cut; it sits at 32 + 9 × 16 = 176.
    d.MissionWeapons[9] = NetworkGear::Create(65535, 255);
    EXPECT_EQ(loom::net::StateCodec<PlayerStateNetworkData>::Words, 57);
    EXPECT_EQ(Word(d, 0), 300u);
    EXPECT_EQ(Word(d, 4), 4u);
    EXPECT_EQ(Word(d, 8), 0u);
    EXPECT_EQ(Word(d, 12), 0u);
    EXPECT_EQ(Word(d, 16), 0u);  // augment 0: the empty gear, the level dropped
    EXPECT_EQ(Word(d, 20), 0u);
    EXPECT_EQ(Word(d, 32 + 9 * 16), 65535u);
    EXPECT_EQ(Word(d, 32 + 9 * 16 + 4), 255u);
    // HP is derived and not passed in: vitality 5 gives 500 + 10 × 5 = 550. Occult is stored
    // before tech, although Create takes tech first.
    const std::pair<size_t, int32_t> words[] = {{192, 1002}, {196, 550}, {200, 3}, {204, 11}, {208, 33},
                                                {212, 22},   {216, 44},  {220, 5}, {224, 66}};
    for (auto [offset, value] : words) EXPECT_EQ(static_cast<int32_t>(Word(d, offset)), value) << offset;

    loom::net::WireWriter w;
    loom::net::RpcArg<PlayerStateNetworkData>::Write(w, d);
    auto bytes = w.Take();
    ASSERT_EQ(bytes.size(), 228u);
    loom::net::WireReader r(bytes);
    PlayerStateNetworkData back;
    ASSERT_TRUE(loom::net::RpcArg<PlayerStateNetworkData>::Read(r, back));
    EXPECT_EQ(back, d);
}

// The backend list has twelve fixed places: the primary weapon, the augment weapon, then the ten
// mission slots. Empty gear is written as "0" so that later entries keep their place.
TEST_F(PlayerStateNetworkDataTest, GearIdsForTheBackendAndMissionLevels) {
    PlayerStateNetworkData zero;
    EXPECT_EQ(zero.GetAllGearIDsForBackend(), std::vector<std::string>(12, "0"));

    // Primary id 0 comes with level 2, which logs an error and leaves the slot empty; the augment
    // is gear 17 at level 1.
    auto d = PlayerStateNetworkData::Create(0, 17, 2, 1, -1, 1, 0, 0, 0, 0, 0, 0);
    EXPECT_TRUE(log->Contains(loom::LogLevel::Error, "NetworkGear with EMPTY ID created!"));
    d.MissionWeapons[2] = NetworkGear::Create(40, 3);
    d.MissionWeapons[5] = NetworkGear::Create(40, 8);
    d.MissionWeapons[6] = NetworkGear::Create(41, 1);
    auto ids = d.GetAllGearIDsForBackend();
    ASSERT_EQ(ids.size(), 12u);
    EXPECT_EQ(ids[0], "0");
    EXPECT_EQ(ids[1], "G_17");
    EXPECT_EQ(ids[4], "G_40");
    // Mission slot 6 lands at index 2 + 6 = 8.
    EXPECT_EQ(ids[8], "G_41");
    uint8_t level = 99;
    // Gear 40 sits in slot 2 at level 3 and in slot 5 at level 8; the first slot wins.
    EXPECT_TRUE(d.Network_TryGetMissionWeaponLevel(40, level));
    EXPECT_EQ(level, 3);
    // Id 0 means no gear, so it must not match the empty slots, and the output is set to 0 instead
    // of keeping the old 3.
    EXPECT_FALSE(d.Network_TryGetMissionWeaponLevel(0, level));
    EXPECT_EQ(level, 0);
    // Earlier steps logged errors, so the log is emptied before checking that an ordinary miss
    // stays silent.
    log->Clear();
    EXPECT_FALSE(d.Network_TryGetMissionWeaponLevel(77, level));
    EXPECT_EQ(log->Count(loom::LogLevel::Error) + log->Count(loom::LogLevel::Warning), 0u);

    EXPECT_EQ(NetworkGear::Empty().Level(), 0);
    EXPECT_TRUE(log->Contains(loom::LogLevel::Error, "Gear Empty! No Weapon Level Set!"));
}

// Sets up an inventory, one weapon set and a cat. Primary and secondary weapons are named by
// instance id, which is the dictionary key, while mission weapons are numbers: 51 is found under
// "G_51".
class PlayerStateCreateTest : public Quillmoor::testing::LoggedTest {
protected:
    void SetUp() override {
        gears["g1"] = Gear("G_12", 4);
        gears["g2"] = Gear("G_30", 2);
        gears["g3"] = Gear("G_7", 0);
        gears["G_51"] = Gear("G_51", 6);
        gears["G_52"] = Gear("G_52", 1);
        Schema::PlayerState::WeaponSet set;
        set.primaryWeaponInstanceID = "g1";
        set.secondaryWeaponInstanceID = "g2";
        set.missionWeaponIDs = std::vector<int32_t>{51, 0, 52};
        state.weaponSets = std::vector<Schema::PlayerState::WeaponSet>{set};
        cat.itemID = "C_1002";
        cat.stats = Schema::InvCharacterStats{1, 2, 3, 4, 6, 5};
        cat.valorStats = Schema::ValorStats{0, 7, 0, 0};
    }
    void TearDown() override { Maps::Models::GameContext::ResetForTesting(); }
    static Schema::InvGear Gear(std::string itemId, int level) {
        Schema::InvGear g;
        g.itemID = std::move(itemId);
        g.gearLevel = level;
        return g;
    }
    Schema::GearDictionary gears;
    Schema::PlayerState state;
    Schema::InvCharacter cat;
};

// Builds the state at home, on a mission and without a cat. On a mission map the primary and
// augment slots stay empty while the mission weapons are still filled.
TEST_F(PlayerStateCreateTest, FromTheBackendState) {
    struct Case {
        const char* name;
        bool missionMap;
        bool withCat;
        NetworkGear primary, augment;
        int32_t catId, hp, valor, strength, tech, occult, vitality;
    };
    // With a cat, vitality 6 gives 500 + 10 × 6 = 560 HP. Without one, the id is -1, HP is 1000,
    // the valor level is 1 and the attributes are 0.
    const Case cases[] = {
        {"home with cat", false, true, NetworkGear::Create(12, 4), NetworkGear::Create(30, 2), 1002, 560, 7,
         1, 2, 3, 6},
        {"mission with cat", true, true, NetworkGear::Empty(), NetworkGear::Empty(), 1002, 560, 7, 1, 2, 3,
         6},
        {"no cat", false, false, NetworkGear::Create(12, 4), NetworkGear::Create(30, 2), -1, 1000, 1, 0, 0, 0,
         0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto props = std::make_shared<Networking::Models::SessionProps>();
        if (c.missionMap) props->MissionId = "1-2";
        Maps::Models::GameContext::SetSessionProps(props);
        auto d = PlayerStateNetworkData::Create(state, c.withCat ? &cat : nullptr, gears);
        EXPECT_EQ(d.PrimaryWeapon, c.primary);
        EXPECT_EQ(d.AugmentSkillWeapon, c.augment);
        EXPECT_EQ(d.MissionWeapons[0], NetworkGear::Create(51, 6));
        // Id 0 leaves its own slot empty and does not pull 52 forward from slot 2.
        EXPECT_TRUE(d.MissionWeapons[1].IsEmpty());
        EXPECT_EQ(d.MissionWeapons[2], NetworkGear::Create(52, 1));
        for (int i = 3; i < 10; ++i) EXPECT_TRUE(d.MissionWeapons[i].IsEmpty()) << i;
        EXPECT_EQ(d.CatCharacterID, c.catId);
        EXPECT_EQ(d.HP, c.hp);
        EXPECT_EQ(d.ValorLevel, c.valor);
        EXPECT_EQ(d.Strength, c.strength);
        EXPECT_EQ(d.Tech, c.tech);
        EXPECT_EQ(d.Occult, c.occult);
        EXPECT_EQ(d.Vitality, c.vitality);
    }
}

// Malformed or oversized backend data must still give a usable state. Fourteen mission ids fill
// the ten slots and the rest are dropped, and a cat without valor stats gets level 0, unlike the
// level 1 used when there is no cat.
TEST_F(PlayerStateCreateTest, OddCatIdsAndLongMissionListsAreBounded) {
    cat.itemID = "C_x1";
    cat.valorStats.reset();
    state.weaponSets->front().missionWeaponIDs = std::vector<int32_t>(14, 51);
    state.weaponSets->front().primaryWeaponInstanceID = "";
    auto d = PlayerStateNetworkData::Create(state, &cat, gears);
    EXPECT_EQ(d.CatCharacterID, -1);
    EXPECT_TRUE(log->Contains(loom::LogLevel::Error, "has no number"));
    EXPECT_EQ(d.ValorLevel, 0);
    EXPECT_TRUE(d.PrimaryWeapon.IsEmpty());
    for (const auto& gear : d.MissionWeapons) EXPECT_EQ(gear, NetworkGear::Create(51, 6));
}

// The background takes no part in equality, so "sky" and "sea" compare equal, and Clone leaves it
// empty. A difference in another field, here HH, still counts.
TEST_F(PlayerMirelDisplayDataTest, CloneAndEqualityLeaveTheBackgroundOut) {
    PlayerMirelDisplayData a;
    a.B = "b1";
    a.T = "t3";
    a.BG = "sky";
    PlayerMirelDisplayData b = a;
    b.BG = "sea";
    EXPECT_TRUE(a.IsEqual(b));
    auto clone = a.Clone();
    EXPECT_TRUE(clone.BG.empty());
    EXPECT_TRUE(clone.IsEqual(a));
    b.HH = "h";
    EXPECT_FALSE(a.IsEqual(b));

    CatCharacterSO so;
    so.SetPlayerMirelDisplayData(a);
    // Declaring it with plain auto makes a separate record, so the edit below must not reach the
    // one held by the asset.
    auto copy = so.CatDisplayData();
    copy.B = "changed";
    EXPECT_EQ(so.CatDisplayData().B, "b1");
}

// A new page belongs to no player; the converted struct carries the player's raw value and the
// counters.
TEST_F(PlayerLootPageDataTest, ConvertsItsCounters) {
    PlayerLootPageData page;
    EXPECT_TRUE(page.PlayerRef.IsNone());
    page.PlayerRef = loom::net::PlayerRef::FromIndex(2);
    page.DeathCount = 1;
    page.ReviveOtherCount = 2;
    page.KillEnemyCount = 30;
    auto s = page.ConvertToStruct();
    EXPECT_EQ(s.PlayerRef.raw, 2);
    EXPECT_EQ(s.KillEnemyCount, 30);
}

}  // namespace
}  // namespace Quillmoor
