// The loadout screens' rules without UI: slot locks, icon looks, comparison
// marks, the weapon list order, filters, level-up costs and "use max".

#include <gtest/gtest.h>

#include "ui/loadout/LoadoutRules.h"
#include "ui/loadout/LoadoutWidgets.h"

using namespace Quillmoor;
using namespace Quillmoor::Loadout;
using Core::Weapons::Models::EWeaponType;

// Each case collects the slot indexes the rule reports as locked and compares the list as a whole,
// so a slot wrongly locked fails as much as one wrongly free. Clearing the way from 1-5 to 1-6
// frees slot 5 alone, while 2-1 frees the rest. An empty id and the unreadable stage in 1-x give
// the same locks as 1-5.
TEST(LoadoutRules, MissionSlotsLockByTheLatestMission) {
    struct Case {
        const char* mission;
        std::vector<int> locked;
    };
    for (const Case& c : {Case{"1-5", {5, 6, 7, 8, 9}}, Case{"1-6", {6, 7, 8, 9}}, Case{"2-1", {}},
                          Case{"", {5, 6, 7, 8, 9}}, Case{"1-x", {5, 6, 7, 8, 9}}}) {
        MissionStep step = ParseMissionStep(c.mission);
        std::vector<int> locked;
        for (int i = 0; i < MissionWeaponSlotCount; ++i)
            if (IsMissionWeaponPanelLocked(step.planet, step.stage, i)) locked.push_back(i);
        EXPECT_EQ(locked, c.locked) << "mission '" << c.mission << "'";
    }
    // An empty id is judged as 1-1 but does not unlock the set page.
    EXPECT_EQ(ParseMissionStep("").stage, 1);
    EXPECT_FALSE(IsWeaponSetUnlockedBy(""));
    // 1-0 falls short of the 1-1 threshold, while 2-0 passes on its planet number although its
    // stage is 0.
    EXPECT_FALSE(IsWeaponSetUnlockedBy("1-0"));
    EXPECT_TRUE(IsWeaponSetUnlockedBy("1-1"));
    EXPECT_TRUE(IsWeaponSetUnlockedBy("2-0"));
    // The secondary big slot wants a second gear.
    EXPECT_TRUE(IsBigSlotLocked(1, 1));
    // The first argument counts gears and the second is the slot index: slot 1 stays locked with
    // zero or one gear and opens at two, while slot 0 is open with one.
    EXPECT_TRUE(IsBigSlotLocked(0, 1));
    EXPECT_FALSE(IsBigSlotLocked(1, 0));
    EXPECT_FALSE(IsBigSlotLocked(2, 1));
}

// The loop runs up to COUNT, so a weapon type added to the enum is tested at once and is expected
// to look upright unless it is also listed as a gun here.
TEST(LoadoutRules, UprightWeaponsTurnLeftAndGunsTurnRight) {
    for (int t = 0; t < static_cast<int>(EWeaponType::COUNT); ++t) {
        auto type = static_cast<EWeaponType>(t);
        const bool gun =
            type == EWeaponType::Shotgun || type == EWeaponType::Pistol || type == EWeaponType::Machinegun;
        WeaponIconLook look = IconLookFor(type);
        EXPECT_EQ(look.rotation, gun ? 45.0f : -45.0f) << t;
        EXPECT_EQ(look.fillMode, gun ? 3 : 2) << t;
    }
}

// Attack decides first, and defence counts only among the attributes tied for the best attack. In
// the second case the third attribute's defence of 9 is ignored because its attack of 3 is not in
// the tie of 5 and 5. In the third case all attacks tie, defence leaves 4 and 4, and the earlier
// of the two, Tech, wins.
TEST(LoadoutRules, LeadingAttributeByAttackThenDefenceWithTiesInOrder) {
    struct Case {
        std::array<float, 3> attack, defence;
        EAttribute leading;
    };
    for (const Case& c :
         {Case{{1, 5, 3}, {9, 9, 9}, EAttribute::Tech}, Case{{5, 5, 3}, {0, 0, 9}, EAttribute::Strength},
          Case{{2, 2, 2}, {1, 4, 4}, EAttribute::Tech}, Case{{2, 2, 2}, {0, 0, 0}, EAttribute::Strength},
          Case{{0, 1, 1}, {}, EAttribute::Tech}}) {
        EXPECT_EQ(LeadingAttribute(c.attack, c.defence), c.leading)
            << c.attack[0] << "," << c.attack[1] << "," << c.attack[2];
    }
}

// Equal values count as no improvement: 10 against 10 stays on the default page, and a tendency of
// 20 against 20 gives index 1, the same as a smaller first value.
TEST(LoadoutRules, ComparisonAndTendencyNeedStrictlyGreater) {
    EXPECT_EQ(ComparisonPage(10, 11), "up");
    EXPECT_EQ(ComparisonPage(10, 10), "default");
    EXPECT_EQ(ComparisonPage(10, 9.5), "down");
    EXPECT_EQ(TendencyIndex(30, 20), 0);
    EXPECT_EQ(TendencyIndex(20, 20), 1);
    EXPECT_EQ(TendencyIndex(10, 20), 1);
}

// Equipped weapons move to the front in reverse order and the others keep theirs, so 1 and 3
// equipped out of 1, 2, 3, 4 gives 3, 1, 2, 4. The selection is an index into that new order, not
// a weapon ID.
TEST(LoadoutRules, EquippedWeaponsLeadTheListAndTheSelectionFollowsThem) {
    struct Case {
        const char* what;
        std::vector<WeaponListEntry> entries;
        int slotWeapon;
        std::vector<int32_t> order;
        int selected;
        bool found;
    };
    const std::vector<WeaponListEntry> abcd = {{1, true}, {2, false}, {3, true}, {4, false}};
    // With an empty slot the selection is the number of equipped weapons, here 2, which points at
    // weapon 2. When every weapon is equipped that index would lie past the end, so it drops to
    // the last entry, and an empty list gives -1.
    for (const Case& c : {
             Case{"empty slot: first weapon after the equipped ones", abcd, 0, {3, 1, 2, 4}, 2, false},
             Case{"the slot's equipped weapon", abcd, 1, {3, 1, 2, 4}, 1, true},
             Case{"the slot's weapon not equipped", abcd, 4, {3, 1, 2, 4}, 3, true},
             Case{"all equipped: the last", {{1, true}, {2, true}}, 0, {2, 1}, 1, false},
             Case{"nothing owned", {}, 0, {}, -1, false},
         }) {
        WeaponListOrder order = OrderWeaponList(c.entries, c.slotWeapon);
        EXPECT_EQ(order.weaponIDs, c.order) << c.what;
        EXPECT_EQ(order.selected, c.selected) << c.what;
        EXPECT_EQ(order.slotWeaponFound, c.found) << c.what;
    }
}

TEST(LoadoutRules, FiltersAndSortKeys) {
    std::vector<bool> types(10, false);
    EXPECT_TRUE(FilterPasses(types, 0, 2)) << "no flag passes all";
    // The second argument matches the number of raised flags in each call: 0, then 6, then 4.
    for (int t : {5, 4, 6, 3, 1, 8}) types[static_cast<size_t>(t)] = true;
    EXPECT_TRUE(FilterPasses(types, 6, 5));
    for (int t : {0, 2, 7, 9})
        EXPECT_FALSE(FilterPasses(types, 6, t)) << "six type buttons still filter " << t;
    std::vector<bool> all(4, true);
    EXPECT_TRUE(FilterPasses(all, 4, 1)) << "every flag passes all";
    // One key on both sides, truncated toward zero: 9.9 and 9.1 tie.
    EXPECT_EQ(StatSortKey(3.3f, 3.3f, 3.3f), StatSortKey(3.0f, 3.0f, 3.1f));
    // Truncation toward zero turns -0.5 into 0, where rounding down would give -1.
    EXPECT_EQ(StatSortKey(-0.5f, 0.0f, 0.0f), 0);
}

TEST(LoadoutRules, LevelUpCostSumsTheStepsUpToTheTarget) {
    // Step k costs k+1 glass, photon 10·(k+1); odd steps add a seed.
    std::vector<GearLevelUpRequirement> steps(25);
    for (int k = 0; k < 25; ++k) {
        steps[k].items = std::vector<GearLevelUpMaterial>{{"R_Glass", k + 1, "CommonReward"}};
        if (k % 2) steps[k].items->push_back({"O_ForestSeed", 1, "Forest"});
        steps[k].nPhoton = 10 * (k + 1);
    }
    // The slider works in shown levels, one above the stored ones. Stored level 3 is shown as 4,
    // so the lowest target on offer is 5.
    LevelSlider slider = LevelSliderFor(3);
    EXPECT_EQ(slider.min, 5.0f);
    EXPECT_EQ(slider.value, 5.0f);
    EXPECT_EQ(slider.max, 25.0f);
    struct Case {
        int current, targetShown;
        int glass, seeds, photon;
        bool complete;
        size_t listSize;
    };
    // Steps are taken from the current level up to, but not including, the target. From 3 to shown
    // level 7 the target is 6, so steps 3, 4 and 5 add up to 15 glass and 150 photon, with seeds
    // from steps 3 and 5. A list of 5 lacks step 5, and then the cost is zero and incomplete
    // rather than a partial sum.
    for (const Case& c :
         {Case{3, 5, 4, 1, 40, true, 25}, Case{3, 7, 4 + 5 + 6, 2, 150, true, 25},
          Case{0, 2, 1, 0, 10, true, 25}, Case{3, 7, 0, 0, 0, false, 5}, Case{3, 7, 0, 0, 0, false, 0}}) {
        std::vector<GearLevelUpRequirement> list(steps.begin(),
                                                 steps.begin() + static_cast<long>(c.listSize));
        LevelUpCost cost = SumLevelUpCost(list, c.current, c.targetShown - 1);
        int glass = 0, seeds = 0;
        for (auto& m : cost.materials) (m.ItemID == "R_Glass" ? glass : seeds) += m.Quantity;
        EXPECT_EQ(glass, c.glass) << c.current << "->" << c.targetShown;
        EXPECT_EQ(seeds, c.seeds) << c.current << "->" << c.targetShown;
        EXPECT_EQ(cost.photon, c.photon) << c.current << "->" << c.targetShown;
        EXPECT_EQ(cost.complete, c.complete) << c.current << "->" << c.targetShown << " list " << c.listSize;
        if (!cost.materials.empty()) {
            EXPECT_EQ(cost.materials[0].ItemID, "R_Glass") << "first appearance first";
        }
    }
    // Already at the top shown level: no range, nothing to buy.
    LevelSlider top = LevelSliderFor(24);
    EXPECT_TRUE(top.maxed);
    EXPECT_EQ(top.min, top.max);
    // A shown level has to lose one before it is passed as a target; here it lands on the current
    // level, so no step is left to sum.
    EXPECT_TRUE(SumLevelUpCost(steps, 24, static_cast<int>(top.value) - 1).materials.empty());
    EXPECT_EQ(MaterialAmountText(2, 3), "[color=#FF0000]2[/color]/3");
    EXPECT_EQ(MaterialAmountText(3, 3), "[color=#00FFFF]3[/color]/3");
}

// Items are picked from the last index down. For 1000, one large and one middle item leave a rest
// that takes three small ones. A single large item may overshoot, as for 300; 5000 is beyond what
// is owned, so everything is used, and 0 missing uses nothing.
TEST(LoadoutRules, UseMaxReachesTheTopFromTheLargestItem) {
    struct Case {
        std::array<int32_t, 3> owned;
        int64_t missing;
        std::array<int32_t, 3> chosen;
    };
    for (const Case& c : {Case{{10, 0, 5}, 300, {0, 0, 1}}, Case{{10, 1, 1}, 1000, {3, 1, 1}},
                          Case{{5, 0, 3}, 5000, {5, 0, 3}}, Case{{5, 5, 5}, 0, {0, 0, 0}}}) {
        EXPECT_EQ(UseMaxExpItems(c.owned, c.missing), c.chosen) << "missing " << c.missing;
    }
}

// The text must be the short form of the float: 43.0 loses its decimal point, and 2.35 keeps two
// digits.
TEST(LoadoutRules, StatTextsShowTheFloatAsItIs) {
    // A float stat read as a double would print its binary tail ("2.3499999046325684").
    for (auto [value, text] : {std::pair{2.35f, "2.35"}, {0.1f, "0.1"}, {43.0f, "43"}, {-1.5f, "-1.5"}})
        EXPECT_EQ(RealText(value), text);
}
