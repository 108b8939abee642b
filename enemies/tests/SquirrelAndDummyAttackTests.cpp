// The rolling squirrel on a host and a client: its tree values, the rolling
// attack's timing, a smash that cannot land still ending the attack, a
// caught player carried on both peers and a damaging hit aborting the
// carry; the dummy's switches and respawn, and the egg's stage.

#include "AttackKindsKit.h"
#include "enemies/attacks/DungeonEggAttack.h"
#include "enemies/attacks/GeneralCharacterAttack.h"
#include "enemies/attacks/SquirollAttack.h"

namespace Quillmoor::Enemies::testing {
namespace {

// Each name links a template built in RegisterKinds to the Place or SpawnEnemy call that spawns
// it, so both ends must use the same constant.
inline constexpr const char* kSquirrel = "EnemiesTest.Squirrel";
inline constexpr const char* kDummy = "EnemiesTest.Dummy";
inline constexpr const char* kEgg = "EnemiesTest.Egg";

// Fills the process-wide template registry once, however many fixtures call it. The squirrel's
// entry stands for all three kinds in the check below, so a kind added here must be registered in
// the same pass. The builders run later, once for each object made, and so look up the shared
// assets at that time.
void RegisterKinds() {
    auto& registry = loom::TemplateRegistry::Instance();
    if (registry.Has(kSquirrel)) return;
    registry.Register(kSquirrel, [](loom::GameObject& root) {
        root.AddComponent<loom::net::NetworkObject>();
        root.AddComponent<CharacterHealth>();
        root.AddComponent<CharacterKnockback>();
        auto* attack = root.AddComponent<SquirollAttack>();
        // A caught player's display is parented to this child, and the carry test compares against
        // this very transform on each peer.
        attack->_carrier = loom::GameObject::Create("Carrier", &root)->transform();
        attack->_telegraph = loom::GameObject::Create("Telegraph", &root)->transform();
        attack->_feetCollider = root.AddComponent<loom::physics::CircleCollider2D>();
        // The fragment opens with a comma because it continues a list of variables. The names and
        // types must match what the tests read through Server_TryGetVariable, such as
        // RollingAttackCount as an Int and RollingAttackDamage as a Float.
        root.AddComponent<loom::bt::BehaviorTree>()->SetBehavior(TestTree("Squirrel", R"(,
            {"name": "TargetAgent", "type": "Agent"}, {"name": "AttackInterval", "type": "Float"},
            {"name": "AttackRange", "type": "Float"}, {"name": "RollingDamageInterval", "type": "Float"},
            {"name": "CatchRange", "type": "Float"}, {"name": "CrawlingSpeed", "type": "Float"},
            {"name": "RollingSpeed", "type": "Float"}, {"name": "RollingDuration", "type": "Float"},
            {"name": "CatchSpeed", "type": "Float"}, {"name": "RollingAttackCount", "type": "Int"},
            {"name": "RollingAttackDamage", "type": "Float"}, {"name": "RollingAttackRollingSpeed", "type": "Float"},
            {"name": "RollingAttackDistance", "type": "Float"}, {"name": "IsRollingTowardsTarget", "type": "Bool"},
            {"name": "IsTryingToCatchTarget", "type": "Bool"}, {"name": "IsRollingAttacking", "type": "Bool"},
            {"name": "AbortCatchAgentRolling", "type": "Bool"}, {"name": "RollingCatchBuffGuid", "type": "String"})"));
        root.AddComponent<CharacterBehavior>();
        root.AddComponent<Agents::FactionMember>()->SetDesignTimeFaction(
            Agents::ShippedFaction(Agents::EDesignTimeFaction::Enemy));
        root.AddComponent<CharacterAgent>()->SetCharacterData(&KindAssets::Shared().squirollData);
    });
    registry.Register(kDummy, [](loom::GameObject& root) {
        root.AddComponent<loom::net::NetworkObject>();
        root.AddComponent<CharacterHealth>();
        auto* attack = root.AddComponent<GeneralCharacterAttack>();
        // For this kind the feet and the hit box are whole child objects, not a collider component
        // as on the squirrel. Each can therefore be switched by its active flag without touching
        // the root or the other one.
        attack->_feetCollider = loom::GameObject::Create("Feet", &root);
        attack->_hitBoxObject = loom::GameObject::Create("HitBox", &root);
        root.AddComponent<TestFadeOut>();
        root.AddComponent<loom::bt::BehaviorTree>()->SetBehavior(
            TestTree("Dummy", R"(, {"name": "ShowOnGround", "type": "Bool"})"));
        root.AddComponent<CharacterBehavior>();
        root.AddComponent<Agents::FactionMember>()->SetDesignTimeFaction(
            Agents::ShippedFaction(Agents::EDesignTimeFaction::Enemy));
        root.AddComponent<CharacterAgent>()->SetCharacterData(&EnemyAssets::Shared().data);
    });
    // The egg gets no behavior tree and no CharacterBehavior, since its test looks only at a stage
    // carried from host to client.
    registry.Register(kEgg, [](loom::GameObject& root) {
        root.AddComponent<loom::net::NetworkObject>();
        root.AddComponent<CharacterHealth>();
        root.AddComponent<DungeonEggAttack>();
        root.AddComponent<Agents::FactionMember>()->SetDesignTimeFaction(
            Agents::ShippedFaction(Agents::EDesignTimeFaction::Enemy));
        root.AddComponent<CharacterAgent>()->SetCharacterData(&EnemyAssets::Shared().data);
    });
}

// Sets the squirrel's numbers, starts the peers and leaves one squirrel placed for each test. The
// tests then reach it by its network id, on the host (peer 0) or the client (peer 1).
struct SquirrelPeers : KindPeers {
    void SetUp() override {
        // This is a reference into assets shared by all the tests, so the values are written again
        // for each one. They are set before the squirrel is placed, because its tree variables are
        // expected to hold them after spawning.
        auto& data = KindAssets::Shared().squiroll;
        data.AttackInterval = 1.5f;
        data.AttackRange = 0.75f;
        // At 60 ticks a second, half a second is the 30 ticks between the start of an attack and
        // its smash. The waits of 35 and 40 frames below are chosen to go just past that.
        data.AttackAnticipationDuration = 0.5f;
        data.CrawlingSpeed = 1.0f;
        data.RollingSpeed = 4.0f;
        data.CatchRange = 2.0f;
        data.CatchSpeed = 5.0f;
        data.RollingDuration = 3.0f;
        data.RollingDamageInterval = 0.25f;
        data.RollingAttckCount = 3;
        data.RollingAttackDamage = 8;
        data.RollingAttackRollingSpeed = 6.0f;
        data.RollingAttackDistance = 5.0f;
        // Two seconds make the 120 ticks that a follow-up attack adds to the current tick. A
        // change here must be matched in the rolling attack test.
        data.RollingAttackInterval = 2.0f;
        RegisterKinds();
        KindPeers::SetUp();
        squirrel = Place(kSquirrel, 0.0f);
    }
    SquirollAttack* Squirrel(size_t peer) { return Of<SquirollAttack>(peer, squirrel); }
    // Looks only at the host, where the tests read and write the tree's variables.
    CharacterBehavior* Tree() { return Of<CharacterBehavior>(0, squirrel); }
    loom::net::NetworkId squirrel{};
};

TEST_F(SquirrelPeers, TheRollingAttackIsDueAnIntervalAfterSpawnAndAfterEachFollowUp) {
    int32_t due = 0;
    At(0, [&] {
        EXPECT_EQ(Tree()->Server_TryGetVariable<int32_t>("RollingAttackCount"), 3);
        EXPECT_EQ(Tree()->Server_TryGetVariable<float>("RollingAttackDamage"), 8.0f);
        EXPECT_EQ(Tree()->Server_TryGetVariable<float>("CatchSpeed"), 5.0f);
        EXPECT_FALSE(Tree()->Server_TryGetVariable<bool>("IsRollingAttacking"));
        due = Squirrel(0)->TickToStartRollingAttack();
    });
    // The flag is still down when the due tick is reached and up two ticks later, which pins the
    // start to the due tick and not to some moment before it.
    RunUntil(due);
    At(0, [&] { EXPECT_FALSE(Tree()->Server_TryGetVariable<bool>("IsRollingAttacking")); });
    RunUntil(due + 2);
    At(0, [&] {
        EXPECT_TRUE(Tree()->Server_TryGetVariable<bool>("IsRollingAttacking"));
        // The test lowers the flag itself, in the tree's place. As the due tick has passed and
        // nothing has moved it, the next idle tick raises the flag again.
        Tree()->Server_TrySetVariable("IsRollingAttacking", false);
    });
    devices->RunFrames(1);
    At(0, [&] {
        EXPECT_TRUE(Tree()->Server_TryGetVariable<bool>("IsRollingAttacking"))
            << "written again on every idle tick";
        Squirrel(0)->Attack("Smash");
        EXPECT_EQ(Squirrel(0)->TickToStartRollingAttack(), due) << "only a follow-up moves it";
    });
    devices->RunFrames(40);
    At(0, [&] {
        EXPECT_FALSE(Squirrel(0)->IsAttacking()) << "the smash came after 30 ticks";
        // The follow-up moves the due tick 120 ticks ahead. The flag is lowered after that, so the
        // 60 frames that follow cover only half of the wait and it has to stay down.
        Squirrel(0)->Attack("FollowUpAttack");
        EXPECT_EQ(Squirrel(0)->TickToStartRollingAttack(), peers[0].runner->tick() + 120);
        Tree()->Server_TrySetVariable("IsRollingAttacking", false);
    });
    devices->RunFrames(60);
    At(0, [&] { EXPECT_FALSE(Tree()->Server_TryGetVariable<bool>("IsRollingAttacking")); });
}

TEST_F(SquirrelPeers, ASmashThatCannotLandStillEndsTheAttack) {
    At(0, [&] {
        Squirrel(0)->Attack("");
        EXPECT_TRUE(Squirrel(0)->IsAttacking());
        Of<CharacterKnockback>(0, squirrel)
            ->Network_Knockback(Agents::EKnockbackSource::Hostile, {1.0f, 0.0f, 0.0f}, 0.2f, 1.0f);
    });
    // The smash falls due at tick 30, while the squirrel is still knocked back, so it is skipped.
    // Were the attack closed only by a smash that lands, IsAttacking would stay true here and
    // block later attacks.
    devices->RunFrames(35);
    At(0, [&] { EXPECT_FALSE(Squirrel(0)->IsAttacking()) << "skipped while knocked back, but over"; });
    // Gives the knockback time to run out, so that the second attack starts from a squirrel that
    // is free to act.
    devices->RunFrames(80);
    At(0, [&] {
        Squirrel(0)->Attack("");
        EXPECT_TRUE(Squirrel(0)->IsAttacking()) << "it can attack again";
    });
}

TEST_F(SquirrelPeers, ACaughtPlayerRidesOnBothPeersAndADamagingHitAbortsTheCarry) {
    const loom::net::NetworkId victim = Place(kVictim, 1.0f);
    // Each peer keeps its own player list, and each gets its own instance of the victim, found by
    // the shared network id.
    for (size_t peer : {0u, 1u})
        At(peer,
           [&] { Agents::AgentManager::PlayerAgentList().emplace_back(Of<Agents::Agent>(peer, victim)); });
    At(0, [&] {
        loom::Guid guid;
        ASSERT_TRUE(Of<CharacterBuffController>(0, victim)->Network_TryAddBuff(
            &KindAssets::Shared().catchBuff, guid));
        // The guid has to be in the tree before the start action runs, since both belong to the
        // same carry. It is stored as text because the variable is a String.
        Tree()->Server_TrySetVariable("RollingCatchBuffGuid", guid.ToString());
        Squirrel(0)->Server_InvokeAction("OnCatchTargetToRollStart");
    });
    devices->RunFrames(5);
    for (size_t peer : {0u, 1u}) {
        At(peer, [&] {
            auto* prop = Of<CharacterAgent>(peer, victim)->PropDisplay();
            EXPECT_EQ(prop->parent(), Squirrel(peer)->_carrier) << "peer " << peer;
            // Mirrors the display by hand on both peers. Without this the scale check after the
            // release would hold even if the release never restored the facing.
            prop->SetLocalScale({-1.0f, 1.0f, 1.0f});
        });
    }
    At(0, [&] {
        // Two hits in a row separate the cases: one of potency 0 leaves the abort flag down and
        // one of potency 4 raises it. In the other order the flag would already be up when the
        // harmless hit came.
        auto graze = Damage(0);
        Squirrel(0)->OnEnterHitbox(graze);
        EXPECT_FALSE(Tree()->Server_TryGetVariable<bool>("AbortCatchAgentRolling"))
            << "potency 0 does not abort";
        auto hit = Damage(4);
        Squirrel(0)->OnEnterHitbox(hit);
        EXPECT_TRUE(Tree()->Server_TryGetVariable<bool>("AbortCatchAgentRolling"));
        // The hit only raises a flag. The carry itself ends through this action, which the test
        // calls directly.
        Squirrel(0)->Server_InvokeAction("OnCatchTargetToRollEnd");
    });
    devices->RunFrames(5);
    for (size_t peer : {0u, 1u}) {
        At(peer, [&] {
            auto* agent = Of<CharacterAgent>(peer, victim);
            // Sharing a parent with the interpolation target means that the display is back in the
            // victim's own hierarchy and no longer under the carrier.
            EXPECT_EQ(agent->PropDisplay()->parent(), agent->InterpolationTarget()->parent())
                << "peer " << peer;
            EXPECT_EQ(agent->PropDisplay()->localScale().x, 1.0f) << "faces right again";
            EXPECT_EQ(Squirrel(peer)->CarriedAgent(), nullptr);
        });
    }
}

// Places nothing by itself, as one test needs a dummy and the other an egg.
struct DummyPeers : KindPeers {
    void SetUp() override {
        RegisterKinds();
        KindPeers::SetUp();
    }
};

TEST_F(DummyPeers, TheSwitchesReachEveryPeerAndARespawnRestoresFullHealth) {
    const loom::net::NetworkId dummy = Place(kDummy, 0.0f);
    // The rows build on one another: each gives the state of both objects after its action, on top
    // of all the rows before. ShowHitBox, for example, expects the feet hidden because the row
    // above hid them. The last row sends a name that switches nothing and expects no change.
    struct Step {
        const char* action;
        bool feet, hitBox;
    };
    // Both objects start shown, as in the editor, until a flag first changes.
    for (const Step& step :
         {Step{"ShowFeetCollider", true, true}, Step{"HideFeetCollider", false, true},
          Step{"ShowFeetCollider", true, true}, Step{"NetworkHideFeetCollider", false, true},
          Step{"ShowHitBox", false, true}, Step{"HideHitBox", false, false}, Step{"ShowHitBox", false, true},
          Step{"NetworkHideHitBox", false, false}, Step{"Wave", false, false}}) {
        At(0, [&] { Of<GeneralCharacterAttack>(0, dummy)->Server_InvokeAction(step.action); });
        // The action runs on the host alone; these frames let its result reach the client before
        // both peers are compared.
        devices->RunFrames(3);
        for (size_t peer : {0u, 1u}) {
            At(peer, [&] {
                auto* attack = Of<GeneralCharacterAttack>(peer, dummy);
                EXPECT_EQ(attack->_feetCollider->activeSelf(), step.feet)
                    << step.action << " on peer " << peer;
                EXPECT_EQ(attack->_hitBoxObject->activeSelf(), step.hitBox)
                    << step.action << " on peer " << peer;
            });
        }
    }
    // Kill and respawn happen in one step with no frame between them. Health is lost first, so the
    // 120 read at the end has to come from the respawn.
    At(0, [&] {
        Of<CharacterHealth>(0, dummy)->Network_Kill();
        Of<GeneralCharacterAttack>(0, dummy)->Server_InvokeAction("RespawnDummy");
        EXPECT_TRUE(Of<CharacterBehavior>(0, dummy)->Server_TryGetVariable<bool>("ShowOnGround"));
    });
    EXPECT_EQ(HP(dummy), 120);
}

TEST_F(DummyPeers, TheEggsStageSetBeforeSpawnReachesTheClient) {
    auto request = SpawnAt(0.0f);
    // The callback runs on the host's object before it is spawned, so the stage is part of the
    // state the client first receives. Reading it on peer 1 shows that it crossed the network.
    request->WithOnBeforeSpawned([](loom::net::NetworkRunner&, loom::net::NetworkObject& object) {
        object.GetComponent<DungeonEggAttack>()->Server_SetEggStageBeforeSpawned(EggStage::Stage3);
    });
    ASSERT_NE(SpawnEnemy(request, kEgg), nullptr);
    devices->RunFrames(3);
    At(1, [&] { EXPECT_EQ(On<DungeonEggAttack>(1)->Stage(), EggStage::Stage3); });
}

}  // namespace
}  // namespace Quillmoor::Enemies::testing
