// The ordinary blow on the host at 60 ticks a second: its tree values, the
// blow landing on the anticipation's tick, reach measured in 3-D up to and
// including the range, and the potency multiplier rounding up.

#include "EnemyTestKit.h"
#include "agents/records/CharacterStateManager.h"
#include "enemies/attacks/SimpleMeleeAttack.h"

namespace Quillmoor::Enemies::testing {
namespace {

// Spawns a brawler and a target a chosen distance apart, calls the attack directly instead of
// waiting for the tree, and reads the damage from the target's health. The two fixtures differ in
// the anticipation alone: half a second for the timing test, zero for the tests where the blow
// must land inside the call. Placing the pair comes first in every test, since it fills the
// pointers that the health reading and the attack calls use.
inline constexpr const char* kBrawler = "EnemiesTest.Brawler";

struct MeleePeers : EnemyPeers {
    void SetUp() override {
        auto& registry = loom::TemplateRegistry::Instance();
        // The template stays registered between tests, so it is built once, while the melee values
        // below are written anew for every test.
        if (!registry.Has(kBrawler)) {
            registry.Register(kBrawler, [](loom::GameObject& root) {
                root.AddComponent<loom::net::NetworkObject>();
                root.AddComponent<CharacterHealth>();
                root.AddComponent<SimpleMeleeAttack>();
                root.AddComponent<loom::bt::BehaviorTree>()->SetBehavior(TestTree(
                    "Brawler",
                    R"(, {"name": "TargetAgent", "type": "Agent"}, {"name": "AttackInterval", "type": "Float"},
                                  {"name": "AttackRange", "type": "Float"})"));
                root.AddComponent<CharacterBehavior>();
                root.AddComponent<Agents::FactionMember>()->SetDesignTimeFaction(
                    Agents::ShippedFaction(Agents::EDesignTimeFaction::Enemy));
                root.AddComponent<CharacterAgent>()->SetCharacterData(&EnemyAssets::Shared().armed);
            });
        }
        auto& melee = EnemyAssets::Shared().melee;
        melee.BaseDamage = 7;
        melee.AttackInterval = 2.0f;
        melee.AttackRange = 0.75f;
        // Taken from a member so that a derived fixture can choose it before this set-up runs.
        melee.AttackAnticipationDuration = anticipation;
        EnemyPeers::SetUp();
    }
    // A brawler at the origin aiming at a fresh enemy at (x, 0).
    void Place(float targetX) {
        // May be called several times in one test: it spawns a new pair and repoints both members,
        // so earlier pairs no longer count. Both stand at the same y and z, which makes their
        // distance exactly the given x.
        auto at = [](float x) {
            auto request = std::make_shared<Agents::AgentSpawnData>();
            request->WithSpawnPosition({x, 0.0f, 2.0f});
            return request;
        };
        target = SpawnEnemy(at(targetX));
        brawler = SpawnEnemy(at(0.0f), kBrawler);
        ASSERT_NE(target, nullptr);
        ASSERT_NE(brawler, nullptr);
        devices->RunFrames(3);
        At(0, [&] {
            // The attack finds its victim through this tree variable, so it has to be set before
            // the attack is requested.
            EXPECT_TRUE(brawler->GetComponent<CharacterBehavior>()->Server_TrySetVariable(
                "TargetAgent", loom::Handle<Agents::Agent>(target)));
        });
    }
    int32_t TargetHP() {
        int32_t hp = 0;
        At(0, [&] { hp = target->GetComponent<CharacterHealth>()->CurrentHP(); });
        return hp;
    }
    int32_t Tick() {
        auto in = devices->Enter(0);
        return peers[0].runner->tick();
    }
    // Half a second is 30 ticks. The initialiser runs before the set-up, which is why a derived
    // set-up can still replace it.
    float anticipation = 0.5f;
    CharacterAgent* target = nullptr;
    CharacterAgent* brawler = nullptr;
};

TEST_F(MeleePeers, TheBlowLandsThirtyTicksAfterTheRequestOnATargetExactlyAtRange) {
    Place(0.75f);
    At(0, [&] {
        auto* behavior = brawler->GetComponent<CharacterBehavior>();
        EXPECT_EQ(behavior->Server_TryGetVariable<float>("AttackInterval"), 2.0f) << "no scaling on this map";
        EXPECT_EQ(behavior->Server_TryGetVariable<float>("AttackRange"), 0.75f);
        EXPECT_EQ(brawler->GetComponent<SimpleMeleeAttack>()->AnticipationTicks(), 30);
    });
    int32_t asked = 0;
    At(0, [&] {
        asked = peers[0].runner->tick();
        brawler->GetComponent<SimpleMeleeAttack>()->Attack("");
    });
    // Stops one tick short of the 30, where health must still be the full 120; the second loop
    // goes one past it and expects 120 - 7 = 113. The guard bounds both loops if ticks stop
    // advancing.
    for (int guard = 0; guard < 600 && Tick() < asked + 29; ++guard) devices->RunFrame();
    EXPECT_EQ(TargetHP(), 120);
    for (int guard = 0; guard < 600 && Tick() < asked + 31; ++guard) devices->RunFrame();
    EXPECT_EQ(TargetHP(), 113);
    devices->RunFrames(5);
    // The target pointer belongs to the host, so its network id is stored in the fixture before
    // the client's own copy is looked up.
    At(0, [&] { id = target->object()->id(); });
    EXPECT_EQ(On<CharacterHealth>(1)->CurrentHP(), 113) << "the client sees the blow";
}

struct InstantMeleePeers : MeleePeers {
    void SetUp() override {
        // Must precede the base set-up, which copies the value into the shared melee data.
        anticipation = 0.0f;
        MeleePeers::SetUp();
    }
};

TEST_F(InstantMeleePeers, ReachIsUpToTheRangeAndThePotencyRoundsUp) {
    struct Case {
        float targetX, potency;
        int32_t damage;
    };
    // At 0.75 the target is exactly in range and takes 7; at 0.76 it is just outside and takes
    // nothing; at 0.5 with potency 1.5 the blow is 7 × 1.5 = 10.5, rounded up to 11.
    for (const Case& c : {Case{0.75f, 1.0f, 7}, Case{0.76f, 1.0f, 0}, Case{0.5f, 1.5f, 11}}) {
        Place(c.targetX);
        At(0, [&] {
            // Every case has its own brawler, so multipliers do not build up from one case to the
            // next.
            brawler->GetCharacterStateManager().ApplyMultiplicativeEffect(
                Agents::EMultiplicativeCharacterState::PotencyMultiplier, c.potency);
            brawler->GetComponent<SimpleMeleeAttack>()->Attack("");
        });
        // No frame is run between the request and this reading, so a blow put off by even one tick
        // would fail here.
        EXPECT_EQ(TargetHP(), 120 - c.damage) << "in the request's own tick, at " << c.targetX;
    }
}

TEST_F(InstantMeleePeers, WithoutATargetNothingHappensAndUnknownActionsAreReported) {
    Place(0.5f);
    loom::ScopedLogCapture log;
    At(0, [&] {
        auto* behavior = brawler->GetComponent<CharacterBehavior>();
        // An empty handle replaces the target that placing the pair had set, leaving the attack
        // nobody to hit.
        behavior->Server_TrySetVariable("TargetAgent", loom::Handle<Agents::Agent>());
        auto* attack = brawler->GetComponent<SimpleMeleeAttack>();
        attack->Attack("");
        // The log capture was opened after the pair was placed, so it holds what these calls
        // write.
        attack->Server_InvokeAction("Jump");
    });
    EXPECT_EQ(TargetHP(), 120);
    EXPECT_TRUE(log->Contains("SimpleMeleeAttack.InvokeAction: Did not implement action 'Jump'!"));
}

}  // namespace
}  // namespace Quillmoor::Enemies::testing
