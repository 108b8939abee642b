// The player's hit points: the run-time maximum, the clamp and lower bound,
// death and revival, the damage ring, and the knockback's ticks.

#include <gtest/gtest.h>

#include <typeindex>
#include <vector>

#include "agents/AgentServices.h"
#include "agents/player/PlayerHealth.h"
#include "core/data/BuffDefinitions.h"
#include "platform/engine/AssetRef.h"

namespace Quillmoor::Agents::testing {
namespace {

// The 1.5 row expects 841 although 1.5 x 560 is 840. The multiplier is kept as 1500 thousandths,
// and 1500 x 0.001f is a float slightly above 1.5; 841 fits a product rounded up. The other
// multipliers come back exact.
TEST(PlayerHealthNumbers, RuntimeMaxReadsTheMultiplierBackFromThousandths) {
    struct Case {
        float multiplier;
        int32_t base;
        int32_t max;
    };
    const Case cases[] = {{1.0f, 560, 560}, {2.0f, 560, 1120}, {1.5f, 560, 841}, {0.5f, 510, 255}};
    for (const Case& c : cases) {
        PlayerHealth h;
        h.OnSpawned();
        // The first argument is the current value, the second the base maximum that the multiplier
        // scales.
        h.InitHealth(100, c.base);
        h.Network_SetMaxHPMultiplier(c.multiplier);
        EXPECT_EQ(h.RuntimeMaxHP(), c.max) << c.multiplier << " x " << c.base;
    }
}

struct Health : ::testing::Test {
    void SetUp() override {
        // Spawning comes before the values are set. Each test then starts alive with 500 of 500
        // points.
        h.OnSpawned();
        h.InitHealth(500, 500);
        h.Network_OnAgentDead = [this] { ++deaths; };
        h.Network_OnAgentRevived = [this] { ++revivals; };
    }
    PlayerHealth h;
    int deaths = 0, revivals = 0;
};

TEST_F(Health, TheLowerBoundKeepsTheTenthAndTheClampKeepsTheMaximum) {
    // The 7 names the source of the bound, and the same number takes it away again.
    h.AddLowerBound(7);
    // The hit counts as dealt although the bound absorbs most of it: a tenth of 500 is 50, so the
    // player stops there and no death is reported.
    EXPECT_TRUE(h.Network_DealDamage(10000, 0));
    EXPECT_EQ(h.CurrentHP(), 50);
    EXPECT_EQ(deaths, 0);
    h.RemoveLowerBound(7);
    h.Network_SetCurrentHP(9999);
    EXPECT_EQ(h.CurrentHP(), 500);
}

TEST_F(Health, DeathStopsDamageAndHealsUntilRevival) {
    // 600 damage against 500 points ends at 0, not at -100.
    EXPECT_TRUE(h.Network_DealDamage(600, 0));
    EXPECT_EQ(h.CurrentHP(), 0);
    EXPECT_EQ(deaths, 1);
    EXPECT_FALSE(h.Network_DealDamage(10, 0));
    h.Network_Heal(100);  // a dead player stays dead until revived
    EXPECT_EQ(h.CurrentHP(), 0);
    EXPECT_TRUE(h.IsDead());

    // Raises the base maximum to 510 while the player stays dead. The revival then gives 0.5 x 510
    // = 255, and the heal of 1000 stops at 510.
    h.InitHealth(0, 510);
    h.Network_Revive(0.5f);
    EXPECT_EQ(h.CurrentHP(), 255);
    EXPECT_EQ(revivals, 1);
    h.Network_Heal(1000);
    EXPECT_EQ(h.CurrentHP(), 510);
}

// A revival hands the revive buff, when one is set, to the agent's buffs.
TEST_F(Health, ARevivalAddsTheReviveBuffWhenOneIsSet) {
    // Both ways of adding a buff record it, so the test does not depend on which one the revival
    // uses.
    struct Buffs final : ICharacterBuffController {
        std::vector<const BuffData*> added;
        void Network_TryRemoveBuffsOnDeath() override {}
        bool IsContainingAnUndesiredBuffCategory(const BuffData&) const override { return false; }
        bool IsContainingAnUndesiredBuffCategory(const std::vector<EBuffCategory>&) const override {
            return false;
        }
        bool Network_HasBuffInstance(const loom::Guid&) const override { return false; }
        void Network_TryAddBuff(const BuffData& buff) override { added.push_back(&buff); }
        bool Network_TryAddBuff(const BuffData& buff, loom::Guid&) override {
            added.push_back(&buff);
            return true;
        }
        void Network_TryRemoveBuff(const BuffData&) override {}
        void Network_TryRemoveBuffs(const std::vector<const BuffData*>&) override {}
    } buffs;
    struct Resolver final : loom::AssetResolver {
        BuffData buff;
        void* Resolve(std::type_index type, std::string_view key) override {
            // Key and type must both match, so a reference with another key resolves to null.
            return key == "revive" && type == std::type_index(typeid(BuffData*)) ? &buff : nullptr;
        }
    } resolver;
    loom::AssetResolver::SetCurrent(&resolver);
    // Each round kills first. The revival leaves 250 of 500 points, so 600 damage is enough again.
    h.Network_DealDamage(600, 0);
    h.Network_Revive(0.5f, &buffs);
    EXPECT_TRUE(buffs.added.empty()) << "no revive buff set";
    h._buffToApplyOnRevive = loom::AssetRef<BuffData>("revive");
    h.Network_DealDamage(600, 0);
    h.Network_Revive(0.5f, &buffs);
    // Compares pointers: the controller must receive the resolver's own object, exactly once.
    EXPECT_EQ(buffs.added, std::vector<const BuffData*>{&resolver.buff});
    EXPECT_EQ(revivals, 2);
    h.Network_DealDamage(600, 0);
    h.Network_Revive(0.5f, nullptr);
    EXPECT_EQ(revivals, 3) << "an agent without buffs is still revived";
    // The resolver is a local of this test and must not stay current after it ends.
    loom::AssetResolver::SetCurrent(nullptr);
}

// The two protections are tested one at a time; the first is removed before the second is set. A
// refused hit also leaves no entry in the damage history.
TEST_F(Health, InvincibleOrNotDamageableTakesNothing) {
    h.AddInvincible(1);
    EXPECT_FALSE(h.Network_DealDamage(10, 0));
    h.RemoveInvincible(1);
    h.Network_SetDamageable(false);
    EXPECT_FALSE(h.Network_DealDamage(10, 0));
    EXPECT_EQ(h.CurrentHP(), 500);
    EXPECT_EQ(h.DamageHistoryCount(), 0);
}

TEST_F(Health, TwoHitsInOneTickShowTwoNumbersAndOneHurtEffect) {
    h.Network_DealDamage(12, 1);
    h.Network_DealDamage(30, 2);
    // Rendering consumes the entries it returns: the first call gets both hits and a single hurt
    // effect, the second gets nothing.
    const auto frame = h.Local_RenderDamageHistory();
    ASSERT_EQ(frame.numbers.size(), 2u);
    EXPECT_EQ(frame.numbers[0].damage, 12);
    EXPECT_EQ(frame.numbers[1].attribute, 2);
    EXPECT_TRUE(frame.hurtEffect);
    const auto next = h.Local_RenderDamageHistory();
    EXPECT_TRUE(next.numbers.empty());
    EXPECT_FALSE(next.hurtEffect);

    // The ring wraps after sixteen entries; the count keeps going.
    for (int i = 0; i < 20; ++i) h.Network_DealDamage(1, 0);
    // 2 + 20 = 22 entries counted, more than the ring holds. Total damage is 12 + 30 + 20 = 62, so
    // the player survives and no hit is refused.
    EXPECT_EQ(h.DamageHistoryCount(), 22);
}

// At rate 60, 0.2 s is 12 ticks and 0.5 s is 30, giving 112 and 142 from tick 100. At rate 20,
// 0.01 s is 0.2 ticks and 0.26 s is 5.2. Each is rounded up by itself, to 1 and 6, so the stun
// ends at 5 + 1 + 6 = 12; rounding the sum of 5.4 would give 11.
TEST(PlayerKnockbackTicks, StunStartsAfterThePushAndEndsAfterTheStun) {
    struct Case {
        int32_t tick, rate;
        float knock, stun;
        int32_t start, finish;
    };
    const Case cases[] = {
        {100, 60, 0.2f, 0.5f, 112, 142}, {0, 60, 0.0f, 0.0f, 0, 0}, {5, 20, 0.01f, 0.26f, 6, 12}};
    for (const Case& c : cases) {
        const KnockbackTicks t = ComputeKnockbackTicks(c.tick, c.rate, c.knock, c.stun);
        EXPECT_EQ(t.startStunTick, c.start);
        EXPECT_EQ(t.finishStunTick, c.finish);
    }
}

}  // namespace
}  // namespace Quillmoor::Agents::testing
