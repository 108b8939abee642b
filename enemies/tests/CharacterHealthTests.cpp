// The enemy's health between a host and a client: hits on the host reach the
// client's bar and damage numbers through the networked ring alone; deaths
// publish their events once on the host and despawn after the fade-out.

#include "EnemyTestKit.h"
#include "core/hub/events/CombatEvents.h"
#include "core/hub/events/MissionEvents.h"

namespace Quillmoor::Enemies::testing {
namespace {

// Spawns one enemy with 120 HP and records the host's kill, experience and damage events as
// strings, in the order they arrive. Hits enter through HostHit on peer 0; the tests then read the
// HP, the health bar and the fade on either peer, running frames first where the client has to
// catch up. The event list belongs to the fixture, so a test can compare the whole sequence and
// catch a missing, repeated or reordered event.
struct CharacterHealthPeers : EnemyPeers {
    void SetUp() override {
        EnemyPeers::SetUp();
        // Subscribes while inside peer 0 and before the spawn, so the hub is the one the host sees
        // and no event of the enemy's life is missed.
        At(0, [&] {
            auto* hub = MessageHubSingleton::Instance();
            hub->Subscribe<KilledEnemyServerEvent>([&](const KilledEnemyServerEvent& e) {
                events.push_back("Killed " + e.EnemyName + " " + e.EnemyID);
            });
            hub->Subscribe<ServerGainExpEvent>(
                [&](const ServerGainExpEvent& e) { events.push_back("Exp " + std::to_string(e.Exp)); });
            hub->Subscribe<DealDamageServerEvent>([&](const DealDamageServerEvent& e) {
                events.push_back("Damage " + std::to_string(e.Damage));
            });
        });
        ASSERT_NE(SpawnEnemy(), nullptr);
        devices->RunFrames(10);
        ASSERT_NE(On<CharacterHealth>(1), nullptr) << "the enemy reached the client";
    }
    CharacterHealth* Host() { return On<CharacterHealth>(0); }
    void HostHit(int32_t damage) {
        At(0, [&] { Host()->Network_DealDamage(Hit(damage)); });
    }
    std::vector<std::string> events;
};

TEST_F(CharacterHealthPeers, AHitOnTheHostShowsItsNumberOnBothPeers) {
    int clientChanges = 0;
    At(1, [&] {
        // The expectations inside the handler check every call, while the counter proves that
        // there was exactly one: 120 to 90, with no step in between.
        On<CharacterHealth>(1)->SetLocal_OnAgentHPChanged([&](OnChanged<int32_t> c) {
            ++clientChanges;
            EXPECT_EQ(c.OldValue, 120);
            EXPECT_EQ(c.NewValue, 90);
        });
    });
    EXPECT_EQ(Host()->CurrentHP(), 120);
    EXPECT_EQ(On<TreeBehavior>(0)->ints.at("HP"), 120) << "written into the tree before the spawn";
    HostHit(30);
    devices->RunFrames(10);
    for (size_t peer : {0u, 1u}) {
        SCOPED_TRACE(peer);
        EXPECT_EQ(On<CharacterHealth>(peer)->CurrentHP(), 90);
        EXPECT_EQ(On<TestHealthBar>(peer)->popups, std::vector<int32_t>{30});
        EXPECT_EQ(On<TestHealthBar>(peer)->effects, 1);
        EXPECT_EQ(On<TestHealthBar>(peer)->shownHP, 90);
    }
    EXPECT_EQ(clientChanges, 1) << "the first write after spawn raised nothing";
    EXPECT_EQ(On<TreeBehavior>(0)->ints.at("HP"), 90);
    EXPECT_EQ(events, std::vector<std::string>{"Damage 30"});
}

TEST_F(CharacterHealthPeers, ALethalHitPublishesKillExperienceAndFullDamageOnceThenDespawnsAfterTheFade) {
    int serverDead = 0;
    At(0, [&] { Host()->SetServer_OnAgentDead([&](Agents::Agent*) { ++serverDead; }); });
    // 150 against 120 HP: the HP stops at 0, yet the damage event and the popup carry the full 150
    // and not the 120 that were left.
    HostHit(150);
    HostHit(20);  // a dead character takes no more hits
    // Compared before any frame runs, so all three events must be published within the hit itself,
    // with the kill first and the damage last. The later hit of 20 adds nothing.
    EXPECT_EQ(events, (std::vector<std::string>{"Killed Thornback e01", "Exp 7", "Damage 150"}));
    EXPECT_EQ(serverDead, 1);
    EXPECT_EQ(Host()->CurrentHP(), 0);
    devices->RunFrames(80);  // 1.33 s
    ASSERT_NE(On<CharacterAgent>(0), nullptr) << "still fading out";
    EXPECT_EQ(On<TestFadeOut>(1)->started, 1) << "the client fades it out from the networked HP";
    EXPECT_EQ(On<TestHealthBar>(1)->popups, std::vector<int32_t>{150});
    // 80 frames have passed and 20 more make 100, so the despawn has to fall between 1.33 s and
    // 1.67 s after the hit.
    devices->RunFrames(20);  // 1.67 s
    EXPECT_EQ(On<CharacterAgent>(0), nullptr);
    EXPECT_EQ(On<CharacterAgent>(1), nullptr);
}

TEST_F(CharacterHealthPeers, WithoutAFadeItDespawnsAtOnceAndADeathSequenceKeepsIt) {
    struct Case {
        bool fade, deathSequence, despawned;
    };
    for (const Case c : {Case{false, false, true}, Case{true, true, false}}) {
        // The first case ends with the enemy despawned, so the second needs a fresh one, which
        // also starts without the first case's settings.
        if (!On<CharacterAgent>(0)) {
            ASSERT_NE(SpawnEnemy(), nullptr);
            devices->RunFrames(5);
        }
        At(0, [&] {
            // Both switches are set before the lethal hit, since they decide what the death does.
            On<TestFadeOut>(0)->fadeOnDeath = c.fade;
            On<TreeBehavior>(0)->deathSequence = c.deathSequence;
        });
        HostHit(500);
        devices->RunFrames(3);
        EXPECT_EQ(On<CharacterAgent>(0) == nullptr, c.despawned) << c.fade << c.deathSequence;
        if (!c.despawned) {
            // Together with the three frames above this is 203 frames, well past the 100 by which
            // the faded enemy of the test before was gone. A death sequence therefore wins over
            // the fade's despawn.
            devices->RunFrames(200);
            EXPECT_NE(On<CharacterAgent>(0), nullptr) << "the tree's death sequence ends it";
        }
    }
}

TEST_F(CharacterHealthPeers, ALowerBoundKeepsItAliveWithoutRepeatableExperience) {
    At(0, [&] {
        On<CharacterAgent>(0)->GetCharacterStateManager().ApplyBooleanEffect(
            Agents::EBooleanCharacterState::HealthLowerBound, 3);
    });
    // The first hit takes 120 down to the bound of 12 and the second leaves it there. Both still
    // publish their full 150, but with no death there is no kill or experience event to collect
    // again and again.
    HostHit(150);
    HostHit(150);
    At(0, [&] { Host()->Network_Kill(); });
    EXPECT_EQ(Host()->CurrentHP(), 12) << "ceil(10% of 120)";
    EXPECT_FALSE(Host()->IsDead());
    EXPECT_EQ(events, (std::vector<std::string>{"Damage 150", "Damage 150"}));
}

TEST_F(CharacterHealthPeers, InvincibleAndNotDamageableRefuseWhatTheyShould) {
    auto* host = Host();
    Core::Projectiles::HealActionData heal;
    heal.HealAmount = 15;
    At(0, [&] {
        auto& states = On<CharacterAgent>(0)->GetCharacterStateManager();
        states.ApplyBooleanEffect(Agents::EBooleanCharacterState::Invincible, 1);
        host->Network_DealDamage(Hit(40));
        EXPECT_EQ(host->CurrentHP(), 120);
        // A hit refused for invincibility leaves no trace in the damage history either.
        EXPECT_EQ(host->DamageHistoryCount(), 0);
        // Removed with the same number it was applied with, so that the steps below test the
        // damageable flag alone.
        states.RemoveBooleanEffect(Agents::EBooleanCharacterState::Invincible, 1);

        host->Network_SetDamageable(false);
        DamageActionData hitboxHit = Hit(40);
        host->OnEnterHitbox(hitboxHit);
        EXPECT_EQ(host->CurrentHP(), 120) << "a hitbox hit needs the damageable flag";
        host->Network_DealDamage(Hit(40));
        EXPECT_EQ(host->CurrentHP(), 80) << "a direct call does not";
        // The flag is still off here, and the heal of 15 gets through the hitbox all the same,
        // from 80 to 95: the flag holds back damage, not healing.
        host->OnEnterHitbox(heal);
        EXPECT_EQ(host->CurrentHP(), 95);
        host->Network_Heal(-5);
        // 95 plus 500 is capped at the maximum of 120.
        host->Network_Heal(500);
        EXPECT_EQ(host->CurrentHP(), 120);
    });
}

TEST_F(CharacterHealthPeers, ADeadCharacterIsNotHealedAndAZeroBaseBecomesOne) {
    auto* host = Host();
    At(0, [&] {
        // Lowering the base also pulls the current HP down with it, from 120 to 1, so the enemy is
        // alive until the kill below.
        host->Network_SetBaseMaxHP(0);
        EXPECT_EQ(host->BaseMaxHP(), 1);
        EXPECT_EQ(host->CurrentHP(), 1);
        On<TreeBehavior>(0)->deathSequence = true;  // keeps it spawned
        host->Network_Kill();
        host->Network_Heal(50);
        EXPECT_EQ(host->CurrentHP(), 0);
        EXPECT_TRUE(host->IsDead());
    });
}

TEST_F(CharacterHealthPeers, MoreThanSixteenHitsBetweenFramesShowTheNewerValuesInTheOlderSlots) {
    At(0, [&] {
        // The twenty hits add up to 210, and 1 to 15 alone make 120, so an enemy with its usual HP
        // would die on the fifteenth.
        Host()->Network_SetBaseMaxHP(1200);
        Host()->Network_SetCurrentHP(1200);
    });
    devices->RunFrame();
    At(0, [&] {
        for (int32_t damage = 1; damage <= 20; ++damage) Host()->Network_DealDamage(Hit(damage));
    });
    devices->RunFrame();
    // Sixteen slots hold twenty hits, so hits 17 to 20 overwrite the slots of 1 to 4. Showing all
    // twenty in order reads those slots first and gives 17 to 20, then 5 to 16, then 17 to 20
    // again: twenty popups, with 1 to 4 lost.
    std::vector<int32_t> expected{17, 18, 19, 20};
    for (int32_t v = 5; v <= 20; ++v) expected.push_back(v);
    EXPECT_EQ(On<TestHealthBar>(0)->popups, expected);
    // The effect plays once for the whole batch, not once per hit.
    EXPECT_EQ(On<TestHealthBar>(0)->effects, 1);
}

}  // namespace
}  // namespace Quillmoor::Enemies::testing
