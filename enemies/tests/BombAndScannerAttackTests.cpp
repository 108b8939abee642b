// The short-lived attacker and the bombs on a host and a client: the
// friendly attacker's scans and its single hit per scan within reach, its
// death at the end of its timer; the mini bomb's anticipation; the nest's
// batches up to its maximum, its first batch phased by its networked seed.

#include "AttackKindsKit.h"
#include "combat/hits/HitboxCallbacks.h"
#include "core/util/DeterministicRandom.h"
#include "enemies/attacks/KamikakushiAttack.h"
#include "enemies/attacks/MiniBombAttack.h"
#include "enemies/attacks/MotherBombAttack.h"
#include "platform/net/LagCompensation.h"

namespace Quillmoor::Enemies::testing {
namespace {

// Builds five enemy templates and plays them on networked peers, stepping frames and reading
// attack state, health and tree variables at chosen ticks. A fixture's set-up registers the
// templates and writes the bomb tuning before the base set-up runs; a test then places objects by
// template name, keeps their network ids and runs to a tick worked out from one the attack itself
// reports. State is read inside At, which names the peer, and the same id finds the object on
// either peer. The template registry and the tuning assets are shared between tests, so the
// templates register once while the bomb fixture rewrites its tuning each time.
inline constexpr const char* kFriendlyScanner = "EnemiesTest.FriendlyScanner";
inline constexpr const char* kHostileScanner = "EnemiesTest.HostileScanner";
inline constexpr const char* kHittableFoe = "EnemiesTest.HittableFoe";
inline constexpr const char* kMiniBomb = "EnemiesTest.MiniBomb";
inline constexpr const char* kNest = "EnemiesTest.Nest";

// Both scanners are built here and differ in faction alone, so any difference in how they scan or
// hunt comes from that. The potency of 12 is what the friendly test subtracts from 120 for each
// scan.
void AddScanner(loom::GameObject& root, Agents::EDesignTimeFaction faction) {
    root.AddComponent<loom::net::NetworkObject>();
    root.AddComponent<CharacterHealth>();
    auto* attack = root.AddComponent<KamikakushiAttack>();
    attack->_potency = 12;
    root.AddComponent<TestFadeOut>();  // a dead one stays 1.5 s
    // The tree has to declare TargetAgents as an agent list, because the tests read the attack's
    // finds back through that variable.
    root.AddComponent<loom::bt::BehaviorTree>()->SetBehavior(
        TestTree("Scanner", R"(, {"name": "TargetAgents", "type": "AgentList"})"));
    root.AddComponent<CharacterBehavior>();
    root.AddComponent<Agents::FactionMember>()->SetDesignTimeFaction(Agents::ShippedFaction(faction));
    root.AddComponent<CharacterAgent>()->SetCharacterData(&EnemyAssets::Shared().data);
}

// Runs in the set-up of every test here, but the registry outlives them. The first name stands for
// the whole set: if it is present the rest are taken as registered, so a new kind belongs in this
// same pass.
void RegisterKinds() {
    auto& registry = loom::TemplateRegistry::Instance();
    if (registry.Has(kFriendlyScanner)) return;
    registry.Register(kFriendlyScanner,
                      [](loom::GameObject& root) { AddScanner(root, Agents::EDesignTimeFaction::Player); });
    registry.Register(kHostileScanner,
                      [](loom::GameObject& root) { AddScanner(root, Agents::EDesignTimeFaction::Enemy); });
    registry.Register(kHittableFoe, [](loom::GameObject& root) {
        root.AddComponent<loom::net::NetworkObject>();
        root.AddComponent<loom::net::HitboxRoot>();
        auto* health = root.AddComponent<CharacterHealth>();
        auto* member = root.AddComponent<Agents::FactionMember>();
        member->SetDesignTimeFaction(Agents::ShippedFaction(Agents::EDesignTimeFaction::Enemy));
        auto* body = loom::GameObject::Create("Body", &root);
        // The box is small against the 0.25 between the foes placed at 0.05 and -0.2, so the two
        // hit areas do not overlap and the reach test can tell them apart.
        body->AddComponent<loom::net::Hitbox>()->boxExtents = {0.05f, 0.05f, 0.0f};
        auto* callbacks = body->AddComponent<Core::Projectiles::HitboxCallbacks>();
        // The hit area sits on a child object, so the receiver is handed the root's faction member
        // and health explicitly; through them a hit on the body reaches the root's hit points.
        callbacks->_factionMember = member;
        callbacks->AddCallback(health);
        root.AddComponent<CharacterAgent>()->SetCharacterData(&EnemyAssets::Shared().data);
    });
    registry.Register(kMiniBomb, [](loom::GameObject& root) {
        root.AddComponent<loom::net::NetworkObject>();
        root.AddComponent<CharacterHealth>();
        root.AddComponent<CharacterBuffController>();
        auto* attack = root.AddComponent<MiniBombAttack>();
        // The same shared buff object that the invincibility test adds and removes; with another
        // one the bomb would not be checking for the buff the test applies.
        attack->_invincibleBuff = &KindAssets::Shared().invincibleBuff;
        root.AddComponent<TestFadeOut>();
        root.AddComponent<loom::bt::BehaviorTree>()->SetBehavior(
            TestTree("MiniBomb", R"(, {"name": "TargetAgents", "type": "AgentList"})"));
        root.AddComponent<CharacterBehavior>();
        root.AddComponent<Agents::FactionMember>()->SetDesignTimeFaction(
            Agents::ShippedFaction(Agents::EDesignTimeFaction::Enemy));
        root.AddComponent<CharacterAgent>()->SetCharacterData(&KindAssets::Shared().miniBombData);
    });
    registry.Register(kNest, [](loom::GameObject& root) {
        root.AddComponent<loom::net::NetworkObject>();
        root.AddComponent<CharacterHealth>();
        // The nest spawns its children by this template name, so they are real mini bombs with
        // their own range and countdown, and the mini bomb template must be registered as well.
        root.AddComponent<MotherBombAttack>()->_miniBombTemplate = kMiniBomb;
        root.AddComponent<TestFadeOut>();
        root.AddComponent<Agents::FactionMember>()->SetDesignTimeFaction(
            Agents::ShippedFaction(Agents::EDesignTimeFaction::Enemy));
        root.AddComponent<CharacterAgent>()->SetCharacterData(&KindAssets::Shared().motherBombData);
    });
}

struct ScannerPeers : KindPeers {
    void SetUp() override {
        RegisterKinds();
        KindPeers::SetUp();
    }
    // Looks up by the stored id, so a test must assign scanner from Place before calling this.
    KamikakushiAttack* Scanner(size_t peer) { return Of<KamikakushiAttack>(peer, scanner); }
    loom::net::NetworkId scanner{};
};

// Follows one scanner through its whole life of 300 ticks: a first scan at spawn that finds
// without hitting, four scans that hit, then death.
TEST_F(ScannerPeers, AFriendlyOneScansEachSecondHitsTheNearestInReachOncePerScanAndDiesAfterFive) {
    const loom::net::NetworkId near = Place(kHittableFoe, 0.05f);
    const loom::net::NetworkId far = Place(kHittableFoe, -0.2f);
    scanner = Place(kFriendlyScanner, 0.0f);
    int32_t spawned = 0;
    At(0, [&] {
        // The spawn tick is worked back from the end of the timer: five seconds at 60 ticks are
        // 300. Every later tick in the test is counted from it.
        spawned = Scanner(0)->FadeOutTick() - 300;
        EXPECT_EQ(Scanner(0)->RaycastTick(), spawned + 60);
        // Both foes are listed, the one at 0.2 included, so finding reaches farther than hitting.
        EXPECT_EQ(Of<CharacterBehavior>(0, scanner)
                      ->Server_TryGetVariable<Agents::AgentList>("TargetAgents")
                      .size(),
                  2u)
            << "the first scan hands its finds to the tree";
    });
    EXPECT_EQ(HP(near), 120) << "the first scan does not hit";
    // Stops at four because the fifth scan would fall on tick 300, where the timer ends.
    for (int scan = 1; scan <= 4; ++scan) {
        // One tick past the scan, so that it has run. For scan 2 this is spawned + 121: the next
        // scan is then due at spawned + 180 and the near foe is down to 120 - 24 = 96.
        RunUntil(spawned + 60 * scan + 1);
        At(0, [&] { EXPECT_EQ(Scanner(0)->RaycastTick(), spawned + 60 * (scan + 1)); });
        EXPECT_EQ(HP(near), 120 - 12 * scan) << "scan " << scan;
    }
    EXPECT_EQ(HP(far), 120) << "0.2 away is out of reach";
    // The checks at 299 and 301 bracket the end of the timer at 300 without depending on which
    // side of that tick the death is processed.
    RunUntil(spawned + 299);
    At(0, [&] { EXPECT_FALSE(Of<CharacterHealth>(0, scanner)->IsDead()); });
    RunUntil(spawned + 301);
    At(0, [&] { EXPECT_TRUE(Of<CharacterHealth>(0, scanner)->IsDead()) << "its timer ran out"; });
}

// The victim stands at 0.05, the distance at which the friendly scanner hits, so its untouched
// health comes from the missing scans and not from distance.
TEST_F(ScannerPeers, AHostileOneHuntsThePlayersSideAndNeverScans) {
    const loom::net::NetworkId victim = Place(kVictim, 0.05f);
    scanner = Place(kHostileScanner, 0.0f);
    // Two seconds, long enough for two scans at the friendly scanner's pace; a scan tick still at
    // 0 shows that none was ever scheduled.
    devices->RunFrames(120);
    At(0, [&] {
        EXPECT_EQ(Scanner(0)->RaycastTick(), 0);
        auto targets =
            Of<CharacterBehavior>(0, scanner)->Server_TryGetVariable<Agents::AgentList>("TargetAgents");
        ASSERT_EQ(targets.size(), 1u);
        EXPECT_EQ(targets[0].Get(), Of<Agents::Agent>(0, victim));
    });
    EXPECT_EQ(HP(victim), 120);
}

// Rewrites the shared tuning before each test, which also undoes the larger batch and the changed
// maximum that one of the tests sets. At 60 ticks a second both spawn delays are 30 ticks and the
// interval is 300; the tick sums in the tests rest on these values.
struct BombPeers : KindPeers {
    void SetUp() override {
        auto& mini = KindAssets::Shared().miniBomb;
        mini.AttackRange = 1.0f;
        mini.AnticipationTime = 0.8f;
        auto& nest = KindAssets::Shared().motherBomb;
        nest.AttackAnimationEventName = "Spawn";
        nest.SpawnDelay = 0.5f;
        nest.DelayBetweenEachSpawn = 0.5f;
        nest.StartIntervalAttackRange = 4.0f;
        nest.SpawnIntervalDuration = 5.0f;
        nest.SpawnOnIntervalAmount = 3;
        nest.MaxSpawnAmount = 5;
        nest.SpawnOnDeathAmount = 2;
        RegisterKinds();
        KindPeers::SetUp();
    }
    MiniBombAttack* Bomb(size_t peer, loom::net::NetworkId bomb) { return Of<MiniBombAttack>(peer, bomb); }
};

// Range and distance are both 1.0, which pins the comparison as inclusive. The end of the
// countdown is read from the bomb and bracketed by one tick on each side.
TEST_F(BombPeers, ATargetExactlyAtRangeStartsTheCountdownAndTheBombDiesAfterIt) {
    const loom::net::NetworkId victim = Place(kVictim, 1.0f);
    const loom::net::NetworkId bomb = Place(kMiniBomb, 0.0f);
    int32_t explodeAt = 0;
    At(0, [&] {
        EXPECT_TRUE(Bomb(0, bomb)->IsAnticipating());
        EXPECT_EQ(Bomb(0, bomb)->AttackRadius(), 1.0f);
        explodeAt = Bomb(0, bomb)->ExplodeTick();
    });
    // Starting the countdown sets the bomb to 1 hit point without any hit having landed.
    EXPECT_EQ(HP(bomb), 1);
    RunUntil(explodeAt - 1);
    At(0, [&] { EXPECT_FALSE(Of<CharacterHealth>(0, bomb)->IsDead()); });
    RunUntil(explodeAt + 1);
    At(0, [&] { EXPECT_TRUE(Of<CharacterHealth>(0, bomb)->IsDead()); });
    EXPECT_EQ(HP(victim), 120);
}

TEST_F(BombPeers, AHitRestartsTheCountdownUnlessTheBombIsInvincible) {
    const loom::net::NetworkId bomb = Place(kMiniBomb, 0.0f);
    At(0, [&] { EXPECT_FALSE(Bomb(0, bomb)->IsAnticipating()) << "nobody near"; });
    At(0, [&] {
        Of<CharacterBuffController>(0, bomb)->Network_TryAddBuff(KindAssets::Shared().invincibleBuff);
        auto hit = Hit(30);
        Bomb(0, bomb)->OnEnterHitbox(hit);
    });
    devices->RunFrames(2);
    EXPECT_EQ(HP(bomb), 120) << "ignored under the invincible buff";
    At(0, [&] {
        Of<CharacterBuffController>(0, bomb)->Network_TryRemoveBuff(KindAssets::Shared().invincibleBuff);
        // As plain damage this hit would leave 90. The bomb goes to 1 and starts its countdown
        // instead, though nobody is near.
        auto hit = Hit(30);
        Bomb(0, bomb)->OnEnterHitbox(hit);
        EXPECT_TRUE(Bomb(0, bomb)->IsAnticipating());
    });
    EXPECT_EQ(HP(bomb), 1);
    int32_t first = 0;
    At(0, [&] { first = Bomb(0, bomb)->ExplodeTick(); });
    // Lets time pass so that a restarted countdown ends strictly later than the first; on the same
    // tick both would give the same end.
    devices->RunFrames(10);
    At(0, [&] {
        // Raised from 1 to 5 so the last check means something: the hit of 1 would leave 4 as
        // plain damage, while a restart puts the bomb back to 1.
        Of<CharacterHealth>(0, bomb)->Network_SetCurrentHP(5);
        auto hit = Hit(1);
        Bomb(0, bomb)->OnEnterHitbox(hit);
        EXPECT_GT(Bomb(0, bomb)->ExplodeTick(), first) << "the countdown restarts";
    });
    EXPECT_EQ(HP(bomb), 1);
}

TEST_F(BombPeers, TheNestRefillsUpToItsMaximumAndItsFirstBatchIsPhasedByItsSeed) {
    // A seed whose phase lies inside the interval: one near a whole interval
    // would start the first batch at once and shift every step below.
    int32_t pinned = 0;
    // The phase in ticks, rounded up, with the same formula as the check further down. A random
    // value of 0.5 gives 150 of the interval's 300 ticks.
    auto earlyOf = [](int32_t seed) {
        return static_cast<int32_t>(std::ceil(
            Common::Utilities::DeterministicRandom::GetRandomValueBetweenZeroAndOne(seed) * 300.0f));
    };
    while (earlyOf(pinned) < 10 || earlyOf(pinned) > 290) ++pinned;
    // Must be in place before the nest is placed, since the nest draws its seed through this hook.
    // The seed is captured by value, so the hook does not refer to a local.
    MotherBombAttack::drawRandomSeed = [pinned] { return pinned; };
    // The hook is static and would carry over into later tests. A destructor clears it even when a
    // fatal assertion leaves the test early.
    struct Unpin {
        ~Unpin() { MotherBombAttack::drawRandomSeed = nullptr; }
    } unpin;
    const loom::net::NetworkId nest = Place(kNest, 0.0f);
    auto mother = [&](size_t peer) { return Of<MotherBombAttack>(peer, nest); };
    devices->RunFrames(20);
    At(0, [&] { EXPECT_FALSE(mother(0)->IsHostile()) << "nobody near yet"; });
    Place(kVictim, 30.0f);
    // Moved from 30 to 3 along x, inside the nest's start range of 4 and still outside the mini
    // bombs' range of 1.
    At(0, [&] { Of<CharacterAgent>(0, id)->SetTransformPosition({3.0f, 0.0f, 2.0f}); });
    int32_t hostileAt = 0;
    // Steps frame by frame to catch the tick on which the nest turns hostile; 0 means not yet, and
    // after 20 frames the assertion below fails.
    for (int guard = 0; guard < 20 && !hostileAt; ++guard) {
        devices->RunFrame();
        At(0, [&] {
            if (mother(0)->IsHostile()) hostileAt = peers[0].runner->tick();
        });
    }
    ASSERT_NE(hostileAt, 0);
    int32_t seed = 0, last = 0;
    At(0, [&] {
        seed = mother(0)->RandomSeed();
        // On turning hostile the nest dates its last batch back by the phase. With a phase of 100
        // this is hostileAt - 100, so the first batch comes 200 ticks later, when the full 300
        // have passed.
        last = mother(0)->LastSpawnedMiniBombsTick();
    });
    At(1, [&] { EXPECT_EQ(mother(1)->RandomSeed(), seed) << "the seed is networked"; });
    EXPECT_EQ(seed, pinned);
    const float r = Common::Utilities::DeterministicRandom::GetRandomValueBetweenZeroAndOne(seed);
    const int32_t early = static_cast<int32_t>(std::ceil(r * 300.0f));
    EXPECT_NEAR(hostileAt - last, early, 1);
    RunUntil(last + 300 + 1);
    At(0, [&] {
        EXPECT_EQ(mother(0)->LastSpawnedMiniBombsTick(), last + 300) << "the first batch";
        EXPECT_EQ(mother(0)->CurrentSpawnedAmount(), 0) << "pending bombs are not counted yet";
        EXPECT_EQ(mother(0)->PendingSpawnCount(), 3);
    });
    // The first bomb waits 30 ticks and the other two follow 30 apart, so the third is out at 90;
    // one more tick lets it be counted.
    RunUntil(last + 300 + 91);
    At(0, [&] {
        EXPECT_EQ(mother(0)->CurrentSpawnedAmount(), 3);
        EXPECT_EQ(mother(0)->PendingSpawnCount(), 0);
    });
    // The batch is cut to the room left: the smaller of 3 and 5 - 3 gives 2, and these are out
    // after 30 + 30 = 60 ticks.
    RunUntil(last + 600 + 1);
    At(0, [&] { EXPECT_EQ(mother(0)->PendingSpawnCount(), 2) << "three of five alive: two more"; });
    RunUntil(last + 600 + 61);
    At(0, [&] {
        EXPECT_EQ(mother(0)->CurrentSpawnedAmount(), 5);
        mother(0)->Network_OnChildMiniBombDeath();
        EXPECT_EQ(mother(0)->CurrentSpawnedAmount(), 4) << "a child's death makes room";
    });
    // With four counted, the room left is 5 - 4 = 1, so the third batch queues a single bomb
    // although the batch size is 3.
    RunUntil(last + 900 + 1);
    At(0, [&] { EXPECT_EQ(mother(0)->PendingSpawnCount(), 1); });
}

TEST_F(BombPeers, ANinthPendingSpawnIsDroppedAndAFullNestStartsNoBatch) {
    auto& data = KindAssets::Shared().motherBomb;
    // Changed before the nest is placed. Ten per batch with room for ten means only the length of
    // the waiting queue can cut the number.
    data.SpawnOnIntervalAmount = 10;
    data.MaxSpawnAmount = 10;
    Place(kVictim, 3.5f);  // near the nest, out of the bombs' reach
    const loom::net::NetworkId nest = Place(kNest, 0.0f);
    auto mother = [&](size_t peer) { return Of<MotherBombAttack>(peer, nest); };
    int32_t batch = 0;
    // The seed is not pinned here, so the first batch may come anywhere within the 300-tick
    // interval; 400 frames cover each phase.
    for (int guard = 0; guard < 400 && !batch; ++guard) {
        devices->RunFrame();
        At(0, [&] {
            if (mother(0)->PendingSpawnCount() > 0) batch = mother(0)->LastSpawnedMiniBombsTick();
        });
    }
    ASSERT_NE(batch, 0);
    At(0, [&] {
        EXPECT_EQ(mother(0)->PendingSpawnCount(), 8) << "eight wait; the ninth and tenth are dropped";
    });
    // The first bomb comes after 30 ticks and the seven others at 30-tick steps, 240 in all, plus
    // one tick to be counted.
    RunUntil(batch + 30 + 7 * 30 + 1);
    At(0, [&] {
        EXPECT_EQ(mother(0)->CurrentSpawnedAmount(), 8) << "counted as they spawned, not when dropped";
    });
    // Lowered to the eight already counted. Left at 10, the next interval would have room for two
    // more and would start a batch.
    data.MaxSpawnAmount = 8;
    RunUntil(batch + 300 + 5);
    At(0, [&] {
        EXPECT_EQ(mother(0)->LastSpawnedMiniBombsTick(), batch) << "nothing to spawn: no batch tick";
        EXPECT_EQ(mother(0)->PendingSpawnCount(), 0);
    });
}

// Pins the conversion from seconds to ticks where rounding modes disagree: 2.5 goes to 2, where
// rounding halves up gives 3, and 3.5 goes to 4, where truncation gives 3. The 2.55 case shows
// that values off the half go to the nearest.
TEST(MotherBombIntervalTicks, RoundHalvesToEven) {
    struct Case {
        float seconds;
        int32_t rate, ticks;
    };
    for (const Case& c : {Case{0.5f, 5, 2}, Case{0.5f, 7, 4}, Case{5.0f, 60, 300}, Case{0.51f, 5, 3}})
        EXPECT_EQ(MotherBombAttack::IntervalTicks(c.seconds, c.rate), c.ticks)
            << c.seconds << " x " << c.rate;
}

}  // namespace
}  // namespace Quillmoor::Enemies::testing
