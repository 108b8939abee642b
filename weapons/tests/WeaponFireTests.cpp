// Fire timing of the weapon model at 20 ticks a second: delays, volleys,
// fire durations on release and dispersion offsets.

#include <gtest/gtest.h>

#include "core/util/DeterministicRandom.h"
#include "platform/engine/Log.h"
#include "weapons/model/WeaponStat.h"
#include "weapons/tests/WeaponTestStorage.h"

namespace Quillmoor::Core::Weapons {
namespace {

using Testing::NewProjectile;
using Testing::WeaponRig;

// Steps a weapon tick by tick with the button down or up and compares the ticks, angles and side
// offsets of its shots with worked tables. A test that needs a running weapon hands its properties
// to a WeaponRig, steps it, and reads the shots from the rig's volleys and the state from its
// storage. The spread and displace arithmetic is called directly, and the last test wires a weapon
// to bare storage so that it can pass a null definition.
std::shared_ptr<WeaponProperties> PressWeapon(float delay, bool semiAuto, bool combo) {
    auto p = std::make_shared<WeaponProperties>();
    p->WithDefaultProjectileProperties(NewProjectile())
        .WithFireProperties(WeaponFireProperties().WithFireDelayOnPress(delay));
    WeaponTriggerProperties trigger;
    trigger.WithSemiAuto(semiAuto);
    if (combo) {
        WeaponComboProperties c;
        // The step carries the same delay as the plain press, so the two 0.33 s rows released
        // after 3 ticks differ in the combo alone: one drops its shot, the other fires on tick 7.
        c.WithComboOnPress(true).WithOnPressComboProjectiles({OnPressComboProjectileProperties()
                                                                  .WithProjectileProperties(NewProjectile())
                                                                  .WithAttackDelay(delay)
                                                                  .WithAttackDuration(1.0f)});
        trigger.WithComboProperties(c);
    }
    p->WithTriggerProperties(trigger);
    return p;
}

TEST(WeaponFireTiming, OnPressDelaysBecomeTicksRoundedUpAndFireOnExactlyThatTick) {
    struct Case {
        float delay;
        bool semiAuto;
        bool combo;
        int32_t heldTicks;           // the button is up again after these ticks
        std::vector<int32_t> fired;  // ticks after the press
    };
    // Seconds times 20, rounded up, give the tick: 0.33 s is 6.6 ticks, so 7. 0.1f and 0.05f lie
    // slightly above their decimal values, and a plain ceiling taken in double would turn them
    // into 3 and 2 ticks; the rows hold them at 2 and 1.
    const Case cases[] = {
        {0.0f, false, false, 1, {0}},  // on the press tick
        // Without a cooldown the press tick's own hold does nothing; each later
        // tick fires on the hold and again on the press the hold repeats.
        {0.0f, true, false, 3, {0, 1, 1, 2, 2}},
        {0.1f, false, false, 5, {2}},
        {0.05f, false, false, 5, {1}},
        {0.33f, false, false, 9, {7}},
        {0.33f, false, false, 3, {}},   // released before the delay: the shot is dropped
        {0.33f, false, true, 3, {7}},   // a combo step fires although released
        {-1.0f, false, false, 30, {}},  // a negative delay never fires
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "delay " << c.delay << " semi " << c.semiAuto << " combo "
                                        << c.combo << " held " << c.heldTicks);
        WeaponRig rig(PressWeapon(c.delay, c.semiAuto, c.combo));
        // Read before the first step, so the press itself counts as tick 0.
        const int32_t press = rig.storage.tick;
        rig.Run(true, c.heldTicks);
        rig.Run(false, 30 - c.heldTicks);
        EXPECT_EQ(rig.FiredSince(press), c.fired);
        // A semi-automatic hold presses again on later ticks, so its recorded tick need not be the
        // first press. The other rows must record the press even when no shot follows, as with the
        // negative delay.
        if (!c.semiAuto) {
            EXPECT_EQ(rig.storage.lastBeginFireOnPressTick, press);
        }
    }
}

TEST(WeaponFireTiming, AHeldSemiAutomaticWeaponRefiresWhenItsCooldownEnds) {
    // Semi-automatic fire and the cooldown come from WeaponStat's defaults, so changing those
    // moves the expected ticks. The definition is copied while the temporary stat still exists,
    // and the projectile goes into the copy.
    auto p = std::make_shared<WeaponProperties>(*WeaponStat().GenerateWeaponProperties());
    p->WithDefaultProjectileProperties(NewProjectile());
    WeaponRig rig(p);
    const int32_t press = rig.storage.tick;
    rig.Run(true, 10);
    EXPECT_EQ(rig.FiredSince(press), (std::vector<int32_t>{0, 4, 8}));
}

TEST(WeaponFireTiming, VolleysSpreadSymmetricallyWithHalvesToEvenAndDisplaceAcrossTheAim) {
    struct Case {
        int32_t count;
        int32_t spread;
        std::vector<int32_t> angles;
    };
    // Angle i is (i - (count - 1) / 2) * spread. For 4 at 15 that is -22.5, -7.5, 7.5 and 22.5;
    // halves to even make -22, -8, 8 and 22, where rounding away from zero would give 23.
    const Case cases[] = {
        {1, 30, {0}},          {2, 16, {-8, 8}},
        {2, 15, {-8, 8}},      {2, 1, {0, 0}},  // -0.5 and 0.5 both round to 0
        {3, 10, {-10, 0, 10}}, {4, 15, {-22, -8, 8, 22}},
    };
    for (const Case& c : cases) {
        std::vector<int32_t> angles;
        for (int32_t i = 0; i < c.count; ++i)
            angles.push_back(WeaponFire::CalculateSpreadAngle(i, c.count, c.spread));
        EXPECT_EQ(angles, c.angles) << c.count << " at " << c.spread;
    }
    EXPECT_EQ(WeaponFire::CalculateDisplace(1, 0.5f), (std::vector<float>{0.0f}));
    EXPECT_TRUE(WeaponFire::CalculateDisplace(0, 0.5f).empty());
    const auto three = WeaponFire::CalculateDisplace(3, 0.2f);
    ASSERT_EQ(three.size(), 3u);
    EXPECT_FLOAT_EQ(three[0], -0.2f);
    EXPECT_FLOAT_EQ(three[1], 0.0f);
    EXPECT_FLOAT_EQ(three[2], 0.2f);
    // The offset is at right angles to the aim and ignores its length: an aim 2 long still gives
    // 0.5, not 1.
    const loom::Vector2 side = WeaponFire::GetDisplacePosition({2.0f, 0.0f}, 0.5f);
    EXPECT_FLOAT_EQ(side.x, 0.0f);
    EXPECT_FLOAT_EQ(side.y, 0.5f);
}

TEST(WeaponFireTiming, TheAgentsProjectileCountOffsetWidensTheVolley) {
    auto p = std::make_shared<WeaponProperties>();
    p->WithDefaultProjectileProperties(NewProjectile())
        .WithFireProperties(WeaponFireProperties().WithCount(1).WithSpread(10).WithDisplace(0.2f));
    WeaponRig rig(p);
    // Set after the rig has built its weapon, so the count must be looked up when firing: 1 + 2 =
    // 3 projectiles.
    rig.storage.projectileCountOffset = 2;
    rig.Step(true);
    ASSERT_EQ(rig.volleys.size(), 1u);
    const auto& volley = rig.volleys[0];
    ASSERT_EQ(volley.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        // Index is the place in the definition's projectile list, not in the volley, so the three
        // entries share the default's 0.
        EXPECT_EQ(volley[i].Index, 0);
        EXPECT_TRUE(volley[i].HasProjectile());
        EXPECT_FLOAT_EQ(volley[i].OffsetAngle, -10.0f + 10.0f * static_cast<float>(i));
        EXPECT_NEAR(volley[i].OffsetDisplace, -0.2f + 0.2f * static_cast<float>(i), 1e-6f);
    }
}

TEST(WeaponFireTiming, AWeaponWithoutADefaultProjectileFiresEntriesWithoutOne) {
    WeaponRig rig(std::make_shared<WeaponProperties>());
    rig.Step(true);
    ASSERT_EQ(rig.volleys.size(), 1u);
    ASSERT_EQ(rig.volleys[0].size(), 1u);
    EXPECT_FALSE(rig.volleys[0][0].HasProjectile());
}

TEST(WeaponFireTiming, TheFireDurationOnReleaseLocksThePressForItsTicks) {
    struct Case {
        float duration;
        int32_t clearedAfter;  // ticks after the release; -1: never by itself
    };
    const Case cases[] = {{0.0f, 0}, {0.5f, 10}, {-1.0f, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.duration);
        auto p = std::make_shared<WeaponProperties>();
        p->WithDefaultProjectileProperties(NewProjectile())
            .WithFireProperties(WeaponFireProperties().WithFireDurationOnRelease(c.duration));
        WeaponRig rig(p);
        rig.Run(true, 2);
        const int32_t release = rig.storage.tick;
        std::vector<bool> on;
        for (int32_t i = 0; i < 15; ++i) {
            rig.Step(false);
            on.push_back(rig.storage.isOnFireDurationOnRelease);
        }
        for (int32_t i = 0; i < 15; ++i) {
            const bool expected = c.clearedAfter < 0 || i < c.clearedAfter;
            // Entry 0 is the state after the release tick itself. With 0.5 s, which is 10 ticks,
            // entries 0 to 9 are on and entry 10 is off.
            EXPECT_EQ(on[static_cast<size_t>(i)], c.duration != 0.0f && expected) << "tick " << i;
        }
        // Locked out: a press now does not take.
        if (c.clearedAfter < 0) {
            rig.Step(true);
            EXPECT_FALSE(rig.storage.isPressed);
            rig.weapon->EndFireDurationOnRelease();
            // The button is still down after the refused press, so one step up is needed before
            // the next step can press anew. As the weapon was not pressed, that release starts no
            // new lock.
            rig.Step(false);
            rig.Step(true);
            EXPECT_TRUE(rig.storage.isPressed);
        }
        EXPECT_EQ(rig.storage.lastBeginFireDurationOnReleaseTick, c.duration != 0.0f ? release : 0);
    }
    // A release while not pressed starts none.
    auto p = std::make_shared<WeaponProperties>();
    p->WithFireProperties(WeaponFireProperties().WithFireDurationOnRelease(0.5f));
    WeaponRig rig(p);
    rig.weapon->ReleaseTrigger();
    EXPECT_FALSE(rig.storage.isOnFireDurationOnRelease);
}

TEST(WeaponFireTiming, DispersionGrowsPerVolleyRevertsPerTickAndOffsetsBeforeGrowing) {
    auto p = std::make_shared<WeaponProperties>();
    p->WithDefaultProjectileProperties(NewProjectile())
        .WithDispersionProperties(WeaponDispersionProperties()
                                      .WithMinDispersion(2.0f)
                                      .WithMaxDispersion(10.0f)
                                      .WithDispersionChangePerShot(3.0f)
                                      .WithDispersionRevertRate(20.0f));
    WeaponRig rig(p);
    EXPECT_FLOAT_EQ(rig.storage.dispersionAngle, 2.0f);
    std::vector<float> after;
    std::vector<float> offsets;
    for (int i = 0; i < 4; ++i) {
        const float r =
            Common::Utilities::DeterministicRandom::GetRandomValueBetweenZeroAndOne(rig.storage.tick);
        // Angle and tick are read before the step, since the shot draws from its own tick and
        // grows the angle afterwards. At an angle of 2 the first offset lies between -1 and 1.
        offsets.push_back((r - 0.5f) * rig.storage.dispersionAngle);
        rig.Step(true);  // fires on the press tick (no cooldown); the angle stays while held
        after.push_back(rig.storage.dispersionAngle);
        // Released by hand so that no tick passes with the button up, which would revert the
        // angle. Clearing wasDown makes the next Step(true) a new press.
        rig.weapon->ReleaseTrigger();
        rig.wasDown = false;
    }
    // 2 + 3 = 5, then 8, then 11 capped at the maximum of 10.
    EXPECT_EQ(after, (std::vector<float>{5.0f, 8.0f, 10.0f, 10.0f}));
    ASSERT_EQ(rig.volleys.size(), 4u);
    for (size_t i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(rig.volleys[i][0].OffsetAngle, offsets[i]);
    std::vector<float> reverting;
    for (int i = 0; i < 9; ++i) {
        rig.Step(false);
        reverting.push_back(rig.storage.dispersionAngle);
    }
    // 20 a second is 1 a tick: eight ticks lead from 10 down to 2, and the ninth stays at the
    // minimum.
    EXPECT_EQ(reverting, (std::vector<float>{9, 8, 7, 6, 5, 4, 3, 2, 2}));
    // While zero dispersion is on, volleys get no offset.
    rig.storage.isZeroDispersion = true;
    rig.Step(true);
    EXPECT_FLOAT_EQ(rig.volleys.back()[0].OffsetAngle, 0.0f);
}

TEST(WeaponFireTiming, FiringWithoutADefinitionLogsAndFiresNothing) {
    auto capture = std::make_shared<loom::CaptureLogSink>();
    // The log is reached through static calls, so the sink is taken off again once the press is
    // done; otherwise it would go on collecting messages from later tests.
    loom::Log::AddSink(capture);
    Testing::WeaponStorage storage;
    Weapon weapon(WeaponRuntimeContext(20), storage.Views(), nullptr);
    int fired = 0;
    weapon.OnFireEvent.Connect([&](const WeaponFireEvent&) { ++fired; });
    weapon.PressTrigger();
    loom::Log::RemoveSink(capture);
    EXPECT_TRUE(storage.isPressed);
    EXPECT_EQ(fired, 0);
    EXPECT_TRUE(capture->Contains("Weapon.FireSequence: _properties null! Returning..."));
}

}  // namespace
}  // namespace Quillmoor::Core::Weapons
