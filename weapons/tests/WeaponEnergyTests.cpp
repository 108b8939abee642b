// Energy spending, the energy pack's depletion and regeneration ticks, and
// cooldown ticks, at 20 ticks a second.

#include <gtest/gtest.h>

#include "platform/engine/Log.h"
#include "weapons/model/WeaponStat.h"
#include "weapons/tests/WeaponTestStorage.h"

namespace Quillmoor::Core::Weapons {
namespace {

using Testing::EnergyStorage;
using Testing::NewProjectile;
using Testing::WeaponRig;
using Testing::WeaponStorage;

// Halves the energy costs wherever the weapon applies the developer multiplier.
class HalfStamina final : public IWeaponDeveloperTools {
public:
    float GlobalStaminaConsumptionMultiplier() const override { return 0.5f; }
};

// Records what the weapon asks of its pack.
class RecordingPack final : public IWeaponEnergyPack {
public:
    // Reports enough energy at any time, so a cost can never keep the weapon from firing and the
    // recorded amounts depend on the weapon alone.
    bool HasEnoughEnergy() override { return true; }
    void ConsumeEnergy(int32_t n) override { consumed.push_back(n); }
    void TryRegenerateOnTick() override {}
    void ResetRegenerationDelay() override { ++delayResets; }
    std::vector<int32_t> consumed;
    int delayResets = 0;
};

// Calls the three spending methods directly, once each, and compares the amounts that reach the
// pack. At 20 ticks a second, a hold cost of 200 per second is 200 / 20 = 10 a tick.
TEST(WeaponEnergySpending, CostsPerTickRoundUpAndScaleWithTheDeveloperMultiplier) {
    struct Case {
        float multiplier;
        int32_t perShot;
        float holdPerSecond;
        float fullyChargedPerSecond;
        // Expected amounts after scaling and rounding. In the second case the fully charged cost
        // is 50 * 0.5 / 20 = 1.25, which rounds up to 2.
        int32_t shot, hold, fullyCharged;
    };
    const Case cases[] = {
        {1.0f, 60, 200.0f, 50.0f, 60, 10, 3},  // 2.5 a tick rounds up to 3
        {0.5f, 60, 200.0f, 50.0f, 30, 5, 2},
        {0.5f, 5, 0.0f, 0.0f, 3, 0, 0},  // 2.5 rounds up to 3
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.multiplier);
        WeaponRuntimeContext context(20);
        // The plain case runs without developer tools, which covers their absence too. HalfStamina
        // is fixed at 0.5, so a row with any other multiplier would need a class of its own.
        if (c.multiplier != 1.0f) context.WithDevTools(std::make_shared<HalfStamina>());
        const auto properties = WeaponEnergyProperties()
                                    .WithConsumptionPerShot(c.perShot)
                                    .WithOnHoldConsumptionPerSecond(c.holdPerSecond)
                                    .WithOnHoldFullyChargedConsumptionPerSecond(c.fullyChargedPerSecond);
        WeaponStorage storage;
        WeaponEnergy energy(context, storage.Views(), properties);
        auto pack = std::make_shared<RecordingPack>();
        energy.SetEnergyPack(pack);
        energy.ConsumeEnergyAndTryResetRegenerationDelayAfterFire(c.perShot);
        energy.ConsumeEnergyOnHoldOnTick();
        energy.ConsumeEnergyOnHoldFullyChargedOnTick();
        // One entry per call, in the order of the calls. A cost of 0 is passed on as well, as the
        // third case shows.
        EXPECT_EQ(pack->consumed, (std::vector<int32_t>{c.shot, c.hold, c.fullyCharged}));
        EXPECT_EQ(pack->delayResets, 0);  // the weapon decides about the delay
    }
}

TEST(WeaponEnergySpending, HoldEnergyFollowsTheFullChargeAndResetsTheDelayEveryHeldTick) {
    // A fire-on-release weapon whose charge maximum hold is 0: from the
    // second tick of a hold on, every tick counts as fully charged.
    auto p = std::make_shared<WeaponProperties>();
    p->WithDefaultProjectileProperties(NewProjectile())
        .WithTriggerProperties(
            WeaponTriggerProperties().WithSemiAuto(false).WithFireOnPress(false).WithFireOnRelease(true))
        .WithEnergyProperties(WeaponEnergyProperties()
                                  .WithConsumptionPerShot(7)
                                  .WithOnHoldConsumptionPerSecond(200.0f)
                                  .WithOnHoldFullyChargedConsumptionPerSecond(50.0f));
    WeaponRig rig(p);
    auto pack = std::make_shared<RecordingPack>();
    rig.weapon->SetEnergyPack(pack);
    // Three held ticks: the first costs 200 / 20 = 10, the next two count as fully charged and
    // cost 50 / 20 = 2.5, rounded up to 3.
    rig.Run(true, 3);
    rig.Step(false);
    // The release's volley costs nothing: on-release shots spend no shot energy.
    EXPECT_EQ(pack->consumed, (std::vector<int32_t>{10, 3, 3, 0}));
    // One reset for each held tick; the release adds none.
    EXPECT_EQ(pack->delayResets, 3);
}

// Joins an EnergyPack to plain storage, so that a test can set the clock, the trigger and the
// energy directly. The pack is declared last and so destroyed first, because its view reaches into
// both storages.
struct PackRig {
    explicit PackRig(int32_t delayTicks, int32_t regen = 10, int32_t regenAfterDepleted = 20) {
        // The delay is captured by value: the function is called long after the constructor's
        // parameter is gone.
        pack = std::make_unique<EnergyPack>(
            energy.View(weapon),
            EnergyPackProperties().WithRegenerationPerTick(regen).WithRegenerationAfterFullyDepletedPerTick(
                regenAfterDepleted),
            EnergyPackExternalProperties().WithRegenerationDelayTicks([delayTicks] { return delayTicks; }));
    }
    // One weapon late update: the pack's regeneration, then the next tick.
    void Tick() {
        // Regeneration sees the current tick and the clock advances afterwards. In the other
        // order, no call would fall on the expense's own tick.
        pack->TryRegenerateOnTick();
        ++weapon.tick;
    }
    WeaponStorage weapon;
    EnergyStorage energy;
    std::unique_ptr<EnergyPack> pack;
};

TEST(WeaponEnergyPack, RegenerationStartsTheTickAfterTheDelayAndNeverOnTheExpensesTick) {
    // The delay of 0 is the edge case: even then nothing comes back on tick 100, where the energy
    // was spent, and the first refill is on tick 101. With 20 it is on tick 121.
    for (int32_t delay : {20, 0}) {
        SCOPED_TRACE(delay);
        PackRig rig(delay);
        rig.weapon.tick = 100;
        // Spends half of the 100, so the pack is not depleted and the ordinary regeneration is
        // measured.
        rig.pack->ConsumeEnergy(50);
        rig.pack->ResetRegenerationDelay();
        int32_t first = -1;
        for (int i = 0; i < 30 && first < 0; ++i) {
            const int32_t before = rig.energy.currentEnergy;
            // Read before Tick, which moves the clock on, so that the refill is booked on the tick
            // it happened in.
            const int32_t tick = rig.weapon.tick;
            rig.Tick();
            if (rig.energy.currentEnergy > before) first = tick;
        }
        EXPECT_EQ(first, 100 + delay + 1);
    }
}

TEST(WeaponEnergyPack, ADepletedPackRefusesUntilFullEvenWhileTheTriggerIsHeld) {
    PackRig rig(0, 10, 20);
    rig.energy.currentEnergy = 40;
    EXPECT_TRUE(rig.pack->HasEnoughEnergy());
    // Asks for 60 with 40 left. The energy stops at 0 instead of going negative, and the pack
    // enters the depleted state.
    rig.pack->ConsumeEnergy(60);
    EXPECT_EQ(rig.energy.currentEnergy, 0);
    EXPECT_TRUE(rig.energy.isEnergyInDepletedState);
    rig.pack->ResetRegenerationDelay();
    std::vector<int32_t> energy;
    std::vector<bool> enough;
    for (int i = 0; i < 8; ++i) {
        // Held from the tick after the refill began.
        rig.weapon.isPressed = i >= 2;
        rig.Tick();
        energy.push_back(rig.energy.currentEnergy);
        enough.push_back(rig.pack->HasEnoughEnergy());
    }
    // Tick 0 is the expense's own; once begun, the refill after a depletion
    // goes on while the trigger is held.
    EXPECT_EQ(energy, (std::vector<int32_t>{0, 20, 40, 60, 80, 100, 100, 100}));
    // Having some energy is not enough after a depletion: at 80 the pack still refuses, and it
    // accepts again on reaching 100.
    EXPECT_EQ(enough, (std::vector<bool>{false, false, false, false, false, true, true, true}));
    EXPECT_FALSE(rig.energy.isEnergyInDepletedState);
    EXPECT_FALSE(rig.energy.isRegeneratingFromZero);
    // Not depleted: holding the trigger pauses regeneration.
    rig.weapon.isPressed = true;
    // The delay is not reset here, so it is the held trigger that keeps the energy at 100 - 30 =
    // 70 over the next two ticks.
    rig.pack->ConsumeEnergy(30);
    rig.Tick();
    rig.Tick();
    EXPECT_EQ(rig.energy.currentEnergy, 70);
    rig.weapon.isPressed = false;
    // The first tick after letting go adds 10 and not 20, since the faster rate belongs to the
    // refill after a depletion.
    rig.Tick();
    EXPECT_EQ(rig.energy.currentEnergy, 80);
}

TEST(WeaponEnergyPack, AWriteTheStorageRefusesLeavesTheEnergyAndItsBookkeeping) {
    PackRig rig(0);
    auto view = rig.energy.View(rig.weapon);
    // Swaps in a setter that drops the value, so reading the energy back still gives the old
    // amount.
    view.WithCurrentEnergy([&] { return rig.energy.currentEnergy; }, [](int32_t) {});
    EnergyPack guarded(view, EnergyPackProperties(), EnergyPackExternalProperties());
    // 500 is more than the 100 available and would deplete the pack if the write took effect. The
    // depleted flag must follow what the storage holds, not what was asked.
    guarded.ConsumeEnergy(500);
    EXPECT_EQ(rig.energy.currentEnergy, 100);
    EXPECT_FALSE(rig.energy.isEnergyInDepletedState);
}

TEST(WeaponCooldownTicks, TheCooldownScalesWithTheRuntimeMultiplierAndCountsFromTheLastVolley) {
    struct Case {
        float multiplier;
        // The cooldown in ticks: 0.2 s at 20 ticks a second is 4, three quarters of that is 3, and
        // a multiplier of 0 removes it.
        int32_t ticks;
    };
    for (const Case c : {Case{1.0f, 4}, Case{0.75f, 3}, Case{0.0f, 0}}) {
        SCOPED_TRACE(c.multiplier);
        auto p = std::make_shared<WeaponProperties>();
        p->WithDefaultProjectileProperties(NewProjectile())
            .WithCooldownProperties(WeaponCooldownProperties().WithDuration(0.2f))
            .WithTriggerProperties(WeaponTriggerProperties().WithSemiAuto(false));
        WeaponRig rig(p);
        // Set after the rig is built: the weapon reads the multiplier from storage while it runs.
        rig.storage.runtimeMultiplier = c.multiplier;
        const int32_t start = rig.storage.tick;
        // Presses on every other tick: down, up, down, ...
        for (int i = 0; i < 12; ++i) rig.Step(i % 2 == 0);
        std::vector<int32_t> expected;
        int32_t next = 0;
        // Works out the expected volleys by hand: a press fires if the cooldown since the last
        // volley has run out, and a press during it is lost. Presses fall on even ticks, so
        // cooldowns of 4 and 3 both give 0, 4 and 8, while 0 gives all six presses.
        for (int32_t t = 0; t < 12; t += 2) {
            if (t >= next) {
                expected.push_back(t);
                next = t + c.ticks;
            }
        }
        EXPECT_EQ(rig.FiredSince(start), expected);
    }
}

TEST(WeaponStatDefaults, ANewStatGivesTheStandardPressWeapon) {
    const auto properties = WeaponStat().GenerateWeaponProperties();
    // The projectile is supplied here because the stat block alone does not bring one.
    properties->WithDefaultProjectileProperties(NewProjectile());
    EXPECT_TRUE(properties->Trigger().IsFireOnPress());
    EXPECT_TRUE(properties->Trigger().IsSemiAuto());
    EXPECT_EQ(properties->Fire().BaseCount(), 1);
    EXPECT_EQ(properties->Energy().ConsumptionPerShot(), 60);
    EXPECT_FLOAT_EQ(properties->Cooldown().BaseDuration(), 0.2f);
    EXPECT_FLOAT_EQ(properties->Energy().RegenerationDelayDuration(), 1.0f);
    // In play: one projectile on the press tick for 60 energy; with the 1 s
    // delay as 20 ticks, the pack refills first 21 ticks after the shot.
    WeaponRig rig(properties);
    EnergyStorage energy;
    auto pack = std::make_shared<EnergyPack>(
        energy.View(rig.storage), EnergyPackProperties().WithRegenerationPerTick(10),
        EnergyPackExternalProperties().WithRegenerationDelayTicks([] { return 20; }));
    rig.weapon->SetEnergyPack(pack);
    const int32_t start = rig.storage.tick;
    rig.Step(true);
    ASSERT_EQ(rig.volleys.size(), 1u);
    EXPECT_EQ(rig.volleys[0].size(), 1u);
    EXPECT_EQ(energy.currentEnergy, 40);
    // The delay counts from the tick of the shot, which shows that the weapon itself started it
    // when firing.
    EXPECT_EQ(energy.startRegenerationDelayTick, start);
    int32_t refilled = -1;
    // 25 rounds leave room beyond the expected 21; refilled stays at -1 if the energy never rises.
    for (int i = 0; i < 25 && refilled < 0; ++i) {
        const int32_t tick = rig.storage.tick;
        rig.Step(false);
        if (energy.currentEnergy > 40) refilled = tick - start;
    }
    EXPECT_EQ(refilled, 21);
}

// Gives the plain timings values other than zero and turns on the combo and charge flags. A 0 or
// false in the generated properties then shows that the plain setting was dropped, not that it was
// unset.
TEST(WeaponStatDefaults, ComboAndChargeFlagsOverrideTheirPlainCounterparts) {
    WeaponStat stat;
    stat.IsComboOnPress = true;
    stat.FireDelayOnPress = 0.3f;
    stat.FireDurationOnRelease = 0.5f;
    stat.HasChargeAttack = true;
    stat.IsFireOnRelease = true;
    stat.FireDelayOnRelease = 0.4f;
    const auto p = stat.GenerateWeaponProperties();
    EXPECT_FLOAT_EQ(p->Fire().FireDelayOnPress(), 0.0f);
    EXPECT_FLOAT_EQ(p->Fire().FireDurationOnRelease(), 0.0f);
    // Semi-auto is on in a default stat and was not touched here, so it is the flags that turn it
    // off.
    EXPECT_FALSE(p->Trigger().IsSemiAuto());
    EXPECT_FALSE(p->Trigger().IsFireOnRelease());
    EXPECT_FLOAT_EQ(p->Fire().FireDelayOnRelease(), 0.0f);
    EXPECT_TRUE(p->Trigger().Combo().HasComboAndChargeAttack());
}

// Builds contradictory settings and checks that each is reported in the log while nothing is
// thrown or corrected.
TEST(WeaponValidation, ConfigurationChecksOnlyLog) {
    auto capture = std::make_shared<loom::CaptureLogSink>();
    loom::Log::AddSink(capture);
    auto p = std::make_shared<WeaponProperties>();
    // Three contradictions: a hold cost with no fully charged cost, a release delay of 0.5 in a
    // duration of 0.2, and an activate window of 0.5 in a maximum hold of 0.25.
    p->WithEnergyProperties(WeaponEnergyProperties().WithOnHoldConsumptionPerSecond(200.0f))
        .WithFireProperties(
            WeaponFireProperties().WithFireDelayOnRelease(0.5f).WithFireDurationOnRelease(0.2f))
        .WithTriggerProperties(
            WeaponTriggerProperties().WithComboProperties(WeaponComboProperties().WithChargeAttackProperties(
                ChargeAttackProperties().WithActivateWindowDuration(0.5f).WithMaxHoldDuration(0.25f))));
    WeaponStorage storage;
    Weapon weapon(WeaponRuntimeContext(20), storage.Views(), p);
    WeaponStat stat;
    // The maximum hold keeps its default of 0, so any window above 0 is too long.
    stat.ChargeAttackActivateWindowDuration = 0.5f;
    stat.Validate("Data/Weapons/Test.json");
    // The sink was added to the global log by hand, so it has to be removed by hand or later tests
    // would go on writing to it.
    loom::Log::RemoveSink(capture);
    EXPECT_TRUE(capture->Contains("OnHoldConsumption (200) > 0 but OnHoldFullyChargedConsumption == 0!"));
    EXPECT_TRUE(capture->Contains("Weapon FireDelayOnRelease longer than FireDurationOnRelease!"));
    EXPECT_TRUE(capture->Contains(
        "Weapon Charge Attack Max Hold Duration (0.25) less than Activate Window Duration (0.5)!"));
    EXPECT_TRUE(capture->Contains(
        "WeaponStat: ChargeAttackActivateWindowDuration 0.5 > ChargeAttackMaxHoldDuration 0!"));
    // The duration is still 0.2, although the delay is longer: the check does not adjust the
    // value.
    EXPECT_FLOAT_EQ(p->Fire().FireDurationOnRelease(), 0.2f);
}

}  // namespace
}  // namespace Quillmoor::Core::Weapons
