// The definition's projectile layout and step look-ups, its text form, the
// level formula, gear stats and their previews.

#include <gtest/gtest.h>

#include "platform/engine/Log.h"
#include "weapons/model/LevelFormula.h"
#include "weapons/model/WeaponStat.h"
#include "weapons/tests/WeaponTestStorage.h"

namespace Quillmoor::Core::Weapons {
namespace {

using Testing::NewProjectile;

// Checks the data side of a weapon: which projectile and list index a combo count or hold fraction
// selects, and what the level formula and gear stats make of their inputs. The layout tests share
// one definition with default, release, combo and charge steps, and keep its projectiles beside it
// so that look-ups can be compared with them. Release and charge steps go in with the larger
// threshold first, so the expected ascending order shows that they are sorted.
struct Layout {
    ProjectileDefinition def = NewProjectile();
    ProjectileDefinition release03 = NewProjectile(), release08 = NewProjectile();
    std::vector<ProjectileDefinition> combo{NewProjectile(), NewProjectile(), NewProjectile()};
    ProjectileDefinition charge05 = NewProjectile(), charge10 = NewProjectile();
    WeaponProperties properties;

    explicit Layout(bool withDefault = true) {
        std::vector<OnPressComboProjectileProperties> steps;
        // Durations are 0.5, 1.5 and 2.5 s and the names Combo1 to Combo3, so a wrong step shows
        // in its value.
        for (size_t i = 0; i < 3; ++i) {
            steps.push_back(OnPressComboProjectileProperties()
                                .WithProjectileProperties(combo[i])
                                .WithAttackDuration(0.5f + static_cast<float>(i))
                                .WithAnimationOnPress("Combo" + std::to_string(i + 1)));
        }
        ChargeAttackProperties charge;
        charge.WithProjectiles(
            {ChargeAttackProjectileProperties().WithProjectileProperties(charge10).WithNormalizedHoldDuration(
                 1.0f),
             ChargeAttackProjectileProperties().WithProjectileProperties(charge05).WithNormalizedHoldDuration(
                 0.5f)});
        WeaponComboProperties comboProperties;
        comboProperties.WithComboOnPress(true)
            .WithChargeAttack(true)
            .WithOnPressComboProjectiles(steps)
            .WithChargeAttackProperties(charge);
        if (withDefault) properties.WithDefaultProjectileProperties(def);
        properties.WithProjectileOnRelease(0.8f, release08)
            .WithProjectileOnRelease(0.3f, release03)
            .WithTriggerProperties(WeaponTriggerProperties().WithComboProperties(comboProperties));
    }
};

TEST(WeaponPropertiesLayout, ProjectilesListDefaultThenReleaseThenComboThenChargeSteps) {
    Layout w;
    const auto list = w.properties.Projectiles();
    const std::vector<ProjectileDefinition> expected{w.def,      w.release03, w.release08, w.combo[0],
                                                     w.combo[1], w.combo[2],  w.charge05,  w.charge10};
    EXPECT_EQ(list, expected);
    struct Case {
        const char* what;
        IndexedProjectile got;
        int32_t index;
    };
    const auto& p = w.properties;
    // Combo counts start at 1: 0 gives the default, and 7 stays on the last step. A release takes
    // the highest threshold reached, so 0.79 still gives the 0.3 step, and below 0.3 the default.
    // A charge below its first step gives that step, not the default.
    const Case cases[] = {
        {"default", p.GetDefaultProjectile(), 0},
        {"combo 0", p.GetOnPressComboProjectile(0), 0},
        {"combo 1", p.GetOnPressComboProjectile(1), 3},
        {"combo 3", p.GetOnPressComboProjectile(3), 5},
        {"combo 7", p.GetOnPressComboProjectile(7), 5},
        {"release 0.1", p.GetFireOnReleaseProjectile(0.1f), 0},
        {"release 0.3", p.GetFireOnReleaseProjectile(0.3f), 1},
        {"release 0.79", p.GetFireOnReleaseProjectile(0.79f), 1},
        {"release 1", p.GetFireOnReleaseProjectile(1.0f), 2},
        {"charge 0.2", p.GetChargeAttackProjectile(0.2f), 6},
        {"charge 0.9", p.GetChargeAttackProjectile(0.9f), 6},
        {"charge 1", p.GetChargeAttackProjectile(1.0f), 7},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.got.Index, c.index) << c.what;
        EXPECT_EQ(c.got.Projectile, list[static_cast<size_t>(c.index)]) << c.what;
    }
    // Without a default projectile the list is empty, yet the look-ups still index.
    Layout none(false);
    EXPECT_TRUE(none.properties.Projectiles().empty());
    EXPECT_EQ(none.properties.GetDefaultProjectile().Index, -1);
    // Still 1 + 2 release steps + 1: the default's place is counted even when it is absent. Such
    // an index must not be used on the empty list.
    EXPECT_EQ(none.properties.GetOnPressComboProjectile(2).Index, 4);
}

TEST(WeaponPropertiesLayout, StepLookUpsAnswerNothingOutsideTheirSteps) {
    Layout w;
    const auto& combo = w.properties.Trigger().Combo();
    const auto& charge = combo.ChargeAttack();
    for (int32_t count : {0, -1, 4}) {
        EXPECT_EQ(combo.GetOnPressComboProjectile(count), nullptr);
        EXPECT_EQ(combo.GetOnPressComboAttackDuration(count), 0.0f);
        EXPECT_EQ(combo.GetOnPressComboAttackTicks(count, 20), 0);
        EXPECT_EQ(combo.GetOnPressComboAnimation(count), "");
        EXPECT_EQ(charge.GetAttackTicks(count, 20), 0);
        EXPECT_EQ(charge.GetAttackAnimation(count), "");
    }
    // Count 2 is the second step: 1.5 s at 20 ticks a second.
    EXPECT_EQ(combo.GetOnPressComboAttackTicks(2, 20), 30);
    EXPECT_EQ(combo.GetOnPressComboAnimation(2), "Combo2");
    // Charge step index by hold: 0.5 and 1 are the fractions.
    const std::pair<float, int32_t> holds[] = {{0.2f, 0}, {0.5f, 0}, {0.9f, 0}, {1.0f, 1}};
    // This index is 0-based within the charge steps, unlike the counts above, and a hold below the
    // first fraction still gives 0.
    for (auto [h, i] : holds) EXPECT_EQ(charge.GetProjectileIndex(h), i) << h;
    // Hold ticks of a 1.5 s maximum hold with fractions 0.2 and 0.6.
    ChargeAttackProperties ticks;
    ticks.WithMaxHoldDuration(1.5f).WithProjectiles(
        {ChargeAttackProjectileProperties().WithNormalizedHoldDuration(0.6f),
         ChargeAttackProjectileProperties().WithNormalizedHoldDuration(0.2f)});
    // Count 1 is the 0.2 step after sorting: 0.2 * 1.5 s * 20 = 6 ticks. Count 0 gives the same,
    // count 2 gives 0.6 and so 18, and a count past the steps gives the full hold of 30.
    EXPECT_EQ(ticks.GetHoldDurationTicks(0, 20), 6);
    EXPECT_EQ(ticks.GetHoldDurationTicks(1, 20), 6);
    EXPECT_EQ(ticks.GetHoldDurationTicks(2, 20), 18);
    EXPECT_EQ(ticks.GetHoldDurationTicks(3, 20), 30);
}

TEST(WeaponPropertiesLayout, AnimationsAndCooldownBarDurationsFollowTheStepsInTheViews) {
    Layout w;
    w.properties.WithAnimationProperties(
        WeaponAnimationProperties().WithOnPressAnimatorEvent("Press").WithOnReleaseAnimatorEvent("Release"));
    w.properties.WithCooldownProperties(WeaponCooldownProperties().WithDuration(0.4f));
    Testing::WeaponStorage storage;
    auto views = storage.Views();
    // Set after the views were made, so they must read it live. It halves the plain cooldown, 0.4
    // to 0.2 s, but leaves the third combo step's 2.5 s below as it is.
    storage.runtimeMultiplier = 0.5f;
    EXPECT_EQ(w.properties.GetAnimationToPlayOnPress(*views), "Press");
    EXPECT_EQ(w.properties.GetAnimationToPlayOnRelease(*views), "Release");
    EXPECT_EQ(w.properties.GetAnimationToPlayOnEnterWindup(*views), "");
    auto [duration, cancel] = w.properties.GetAttackCooldownDuration(*views);
    EXPECT_FLOAT_EQ(duration, 0.2f);
    EXPECT_FLOAT_EQ(cancel, 0.0f);
    storage.comboCount = 3;
    EXPECT_EQ(w.properties.GetAnimationToPlayOnPress(*views), "Combo3");
    EXPECT_FLOAT_EQ(w.properties.GetAttackCooldownDuration(*views).first, 2.5f);
    // Past the last step the animation falls back to the plain press event, whereas the projectile
    // look-up stays on the last step.
    storage.comboCount = 4;
    EXPECT_EQ(w.properties.GetAnimationToPlayOnPress(*views), "Press");
    EXPECT_EQ(w.properties.GetChargeAttackCooldownDuration(3), 0.0f);
}

TEST(WeaponPropertiesText, TheTextFormHoldsOnlyTheBaseWeaponId) {
    // The whole text is compared, so another field or a space after the colon fails here.
    EXPECT_EQ(WeaponProperties().WithBaseWeaponID(7).SerializeToString(), "{\"BaseWeaponID\":7}");
    EXPECT_EQ(WeaponProperties().WithBaseWeaponID(1001).SerializeToString(), "{\"BaseWeaponID\":1001}");
}

TEST(WeaponLevelFormula, ValuesScaleByPowersOfZeroPointEightPerTenLevelsAndTruncate) {
    // The factor is 0.8 to the power (50 - level) / 10. Level 45 gives 89.44 and so 89, level 0
    // gives 32.768 and so 32, and above 50 the factor passes 1.
    const std::pair<int32_t, int32_t> levels[] = {{50, 100}, {40, 80}, {0, 32}, {45, 89}, {60, 125}};
    for (auto [level, value] : levels) EXPECT_EQ(LevelFormula::Calculate(100.0f, level), value) << level;
    // The exact bits, so a change of the power shows on every build.
    EXPECT_EQ(LevelFormula::Factor(50), 1.0f);
    // Truncation makes the last bit matter: with the next float below 0.8f, 100 at level 40 would
    // come out as 79.
    EXPECT_EQ(LevelFormula::Factor(40), 0.8f);
    EXPECT_FLOAT_EQ(LevelFormula::Factor(0), 0.32768f);
    // The 80 is the value of level 40, one below the 41 passed in, for which the power would give
    // 81. The 9 leads from there to the 89 of level 45.
    EXPECT_EQ(LevelFormula::AttackPreview(100.0f, 41, 45),
              "[color=#EC593D]80[/color][color=#FFD26A] + 9[/color]");
    EXPECT_EQ(LevelFormula::DefensePreview(100.0f, 41, 45),
              "[color=#04BBEA]80[/color][color=#FFD26A] + 9[/color]");
}

TEST(WeaponGearStats, AttributesOrderByAttackAndStatGettersScaleWithTheLevel) {
    WeaponGearStat stat;
    stat.TechAttack = 30.0f;
    stat.OccultAttack = 10.0f;
    stat.StrengthDefence = 100.0f;
    // Attributes with an attack value, largest first; the defence of 100 does not bring Strength
    // in.
    EXPECT_EQ(stat.GetBaseAttributes(), (std::vector<EAttribute>{EAttribute::Tech, EAttribute::Occult}));
    EXPECT_TRUE(WeaponGearStat().GetBaseAttributes().empty());

    const WeaponGearProperties gear = stat.GenerateGearProperties();
    const auto attack = gear.CreateAttackStatGetter(40);
    const auto defence = gear.CreateDefenceStatGetter(0);
    EXPECT_FLOAT_EQ(attack->GetAttackStat(EAttribute::Tech), 24.0f);
    // 100 at level 0 is 32.768, so the getter truncates as the formula does.
    EXPECT_FLOAT_EQ(defence->GetDefenceStat(EAttribute::Strength), 32.0f);
    auto capture = std::make_shared<loom::CaptureLogSink>();
    loom::Log::AddSink(capture);
    // A value that the getter does not handle answers 0 and logs instead of throwing.
    EXPECT_FLOAT_EQ(attack->GetAttackStat(static_cast<EAttribute>(7)), 0.0f);
    loom::Log::RemoveSink(capture);
    EXPECT_TRUE(capture->Contains(
        "WeaponAttackStatGetter: Did not handle attribute 7! Returning attack stat as 0..."));
}

}  // namespace
}  // namespace Quillmoor::Core::Weapons
