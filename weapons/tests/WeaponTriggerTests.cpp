// The trigger at 20 ticks a second: combo windows, charge marks with their
// activate windows, the normalized hold and refused presses.

#include <gtest/gtest.h>

#include "weapons/tests/WeaponTestStorage.h"

namespace Quillmoor::Core::Weapons {
namespace {

using Testing::NewProjectile;
using Testing::WeaponRig;

// Three combo steps of 0.5 s (10 ticks) with a cancel window of 0.15 s (3 ticks).
std::shared_ptr<WeaponProperties> ComboWeapon() {
    std::vector<OnPressComboProjectileProperties> steps(3);
    for (auto& step : steps) {
        step.WithProjectileProperties(NewProjectile())
            .WithAttackDuration(0.5f)
            .WithCancelWindowDuration(0.15f);
    }
    WeaponComboProperties combo;
    combo.WithComboOnPress(true).WithOnPressComboProjectiles(steps);
    auto p = std::make_shared<WeaponProperties>();
    p->WithDefaultProjectileProperties(NewProjectile())
        .WithTriggerProperties(WeaponTriggerProperties().WithSemiAuto(false).WithComboProperties(combo));
    return p;
}

// Presses at the given ticks after the first press, each at least two ticks
// after the one before, so the button is up in between.
std::vector<int32_t> ComboCountsAfterPresses(const std::vector<int32_t>& pressesAfterFirst) {
    WeaponRig rig(ComboWeapon());
    const int32_t first = rig.storage.tick;
    std::vector<int32_t> counts;
    rig.Step(true);
    counts.push_back(rig.storage.comboCount);
    for (int32_t at : pressesAfterFirst) {
        while (rig.storage.tick < first + at) rig.Step(false);
        rig.Step(true);
        counts.push_back(rig.storage.comboCount);
    }
    return counts;
}

TEST(WeaponTriggerCombo, PressesAdvanceTheComboOnlyInsideTheCancelWindowOfTheStep) {
    struct Case {
        int32_t secondPress;  // ticks after step 1 began
        int32_t comboCount;   // after the second press
        bool taken;
    };
    const Case cases[] = {
        {2, 1, false}, {6, 1, false},  // before the cancel window: refused
        {7, 2, true},  {10, 2, true},  // inside it: step 2
        {11, 1, true}, {25, 1, true},  // after the step: back to step 1
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.secondPress);
        WeaponRig rig(ComboWeapon());
        const int32_t first = rig.storage.tick;
        rig.Step(true);
        ASSERT_EQ(rig.storage.comboCount, 1);  // the first press goes from 0 to 1
        while (rig.storage.tick < first + c.secondPress) rig.Step(false);
        rig.Step(true);
        EXPECT_EQ(rig.storage.comboCount, c.comboCount);
        EXPECT_EQ(rig.storage.lastBeginFireOnPressTick, c.taken ? first + c.secondPress : first);
        EXPECT_EQ(rig.firedTicks.size(), c.taken ? 2u : 1u);
    }
}

TEST(WeaponTriggerCombo, TheLastStepPlaysOutBeforeTheComboStartsAgain) {
    // Steps 1, 2 and 3 in their cancel windows (step 3 begins at 16); step 3
    // refuses presses until its 10 ticks have passed.
    EXPECT_EQ(ComboCountsAfterPresses({8, 16, 20, 24, 26}), (std::vector<int32_t>{1, 2, 3, 3, 3, 1}));
}

TEST(WeaponTriggerCombo, APressRefusedByTheOwnerChangesNothing) {
    WeaponRig rig(ComboWeapon());
    rig.weapon->SetExternalCanPressTriggerCondition([] { return false; });
    rig.Run(true, 3);
    EXPECT_FALSE(rig.storage.isPressed);
    EXPECT_EQ(rig.storage.tickPressedBeforeFire, 0);
    EXPECT_EQ(rig.storage.comboCount, 0);
    EXPECT_TRUE(rig.firedTicks.empty());
}

// Charge steps at hold fractions 0, 0.5 and 1 of a 1 s maximum hold.
std::shared_ptr<WeaponProperties> ChargeWeapon(float activateWindow, bool autoRelease) {
    std::vector<ChargeAttackProjectileProperties> steps(3);
    const float fractions[] = {1.0f, 0.0f, 0.5f};  // given unsorted
    for (size_t i = 0; i < 3; ++i) {
        steps[i].WithProjectileProperties(NewProjectile()).WithNormalizedHoldDuration(fractions[i]);
    }
    ChargeAttackProperties charge;
    charge.WithMaxHoldDuration(1.0f)
        .WithActivateWindowDuration(activateWindow)
        .WithAutoRelease(autoRelease)
        .WithProjectiles(steps);
    WeaponComboProperties combo;
    combo.WithComboOnPress(true)
        .WithChargeAttack(true)
        .WithChargeAttackProperties(charge)
        .WithOnPressComboProjectiles(
            {OnPressComboProjectileProperties().WithProjectileProperties(NewProjectile())});
    auto p = std::make_shared<WeaponProperties>();
    p->WithDefaultProjectileProperties(NewProjectile())
        .WithTriggerProperties(WeaponTriggerProperties().WithSemiAuto(false).WithComboProperties(combo));
    return p;
}

TEST(WeaponTriggerCharge, HoldingWindsUpAndRaisesTheChargeCountOnItsExactMarks) {
    struct Case {
        float activateWindow;
        bool autoRelease;
        // The charge count after each of the first ticks of the hold (tick 0 = the press).
        std::vector<std::pair<int32_t, int32_t>> countAt;
        int32_t windupAt;
        int32_t releasedAt;  // -1: still held at the end
    };
    const Case cases[] = {
        {0.25f, false, {{4, 0}, {5, 1}, {9, 1}, {10, 2}, {19, 2}, {20, 3}, {29, 3}}, 5, -1},
        {0.25f, true, {{5, 1}, {10, 2}, {20, 3}}, 5, 20},
        // The mark of count 2 (10 ticks) has passed when windup begins at 15.
        {0.75f, false, {{14, 0}, {15, 1}, {20, 1}, {29, 1}}, 15, -1},
        // The update runs after the input of the tick, so windup begins on the press tick.
        {0.0f, false, {{0, 1}}, 0, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.activateWindow << " auto " << c.autoRelease);
        WeaponRig rig(ChargeWeapon(c.activateWindow, c.autoRelease));
        std::vector<int32_t> charge;
        std::vector<int32_t> chargeChanges;
        rig.weapon->NetworkState()->Trigger().OnChargeCountChanged.Connect(
            [&](int32_t v) { chargeChanges.push_back(v); });
        int32_t windupAt = -1;
        int32_t releasedAt = -1;
        for (int32_t i = 0; i < 30; ++i) {
            rig.Step(true);
            charge.push_back(rig.storage.chargeCount);
            if (windupAt < 0 && (rig.storage.isInWindupState || rig.storage.chargeCount > 0)) windupAt = i;
            if (releasedAt < 0 && !rig.storage.isPressed) releasedAt = i;
        }
        for (auto [at, count] : c.countAt)
            EXPECT_EQ(charge[static_cast<size_t>(at)], count) << "hold tick " << at;
        EXPECT_EQ(windupAt, c.windupAt);
        EXPECT_EQ(releasedAt, c.releasedAt);
        if (c.autoRelease) {
            // The release began the charge attack of the last step (index 1 + 0 + 1 + 2 = 4).
            ASSERT_EQ(rig.volleys.size(), 2u);
            EXPECT_EQ(rig.volleys[1][0].Index, 4);
            EXPECT_FALSE(rig.storage.isInWindupState);
        }
        // Change callbacks only for real changes.
        for (size_t i = 1; i < chargeChanges.size(); ++i) EXPECT_NE(chargeChanges[i], chargeChanges[i - 1]);
    }
}

TEST(WeaponTriggerCharge, AReleaseBeforeWindupFiresNothingAndOneWithoutPressDoesNothing) {
    WeaponRig rig(ChargeWeapon(0.25f, false));
    rig.weapon->ReleaseTrigger();
    EXPECT_EQ(rig.storage.tickReleased, 0);
    rig.Run(true, 3);
    rig.Run(false, 5);
    EXPECT_EQ(rig.volleys.size(), 1u);  // only the combo step of the press
    EXPECT_EQ(rig.storage.lastBeginFireOnReleaseTick, 0);
}

// A fire-on-release weapon with release steps at hold fractions 0.5 and 0.6.
TEST(WeaponTriggerRelease, TheMaximumHoldInTicksRoundsHalvesToEven) {
    struct Case {
        float maxHold;
        int32_t heldTicks;
        int32_t index;  // 0 default, 1 the 0.5 step, 2 the 0.6 step
    };
    const Case cases[] = {
        {0.125f, 1, 1},  // m = 2 (2.5 to even): 1 / 2 = 0.5
        {0.175f, 2, 1},  // m = 4 (3.5 to even): 2 / 4 = 0.5
        {0.175f, 3, 2},  // 0.75
        {0.0f, 5, 0},    // m < 1: the hold counts as 0
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.maxHold << " held " << c.heldTicks);
        auto p = std::make_shared<WeaponProperties>();
        p->WithDefaultProjectileProperties(NewProjectile())
            .WithProjectileOnRelease(0.6f, NewProjectile())
            .WithProjectileOnRelease(0.5f, NewProjectile())
            .WithTriggerProperties(WeaponTriggerProperties()
                                       .WithSemiAuto(false)
                                       .WithFireOnPress(false)
                                       .WithFireOnRelease(true)
                                       .WithMaxHoldDuration(c.maxHold));
        WeaponRig rig(p);
        rig.Run(true, c.heldTicks);
        rig.Step(false);
        ASSERT_EQ(rig.volleys.size(), 1u);
        EXPECT_EQ(rig.volleys[0][0].Index, c.index);
        EXPECT_EQ(rig.volleys[0][0].Properties, p->Projectiles()[static_cast<size_t>(c.index)]);
    }
}

TEST(WeaponViews, EveryReadGoesToTheStorageAndSetsNotifyOnlyOnChange) {
    Testing::WeaponStorage storage;
    auto views = storage.Views();
    std::vector<bool> pressed;
    views->Trigger().OnIsPressedChanged.Connect([&](bool v) { pressed.push_back(v); });
    storage.isPressed = true;
    EXPECT_TRUE(views->Trigger().IsPressed());
    views->Trigger().SetIsPressed(true);
    views->Trigger().SetIsPressed(false);
    EXPECT_FALSE(storage.isPressed);
    EXPECT_EQ(pressed, (std::vector<bool>{false}));
    storage.tick = 42;
    views->Fire().ResetLastFiredTick();
    EXPECT_EQ(storage.lastFiredTick, 42);
    storage.dispersionAngle = 3.5f;
    EXPECT_FLOAT_EQ(views->Dispersion().GetAngle(), 3.5f);
    storage.isZeroDispersion = true;
    EXPECT_FLOAT_EQ(views->Dispersion().GetAngle(), 0.0f);
    // Views whose storage is not bound read 0 and ignore writes.
    WeaponNetworkState unbound;
    unbound.Fire().ResetLastFiredTick();
    unbound.Trigger().SetComboCount(3);
    EXPECT_EQ(unbound.Trigger().ComboCount(), 0);
}

}  // namespace
}  // namespace Quillmoor::Core::Weapons
