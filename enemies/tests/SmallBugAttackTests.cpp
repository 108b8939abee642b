// The small bug on a host and a client: the values its tree gets, the bite
// on the anticipation's tick, and the face hug shown on both peers and let
// go the tick after the bug is hit; and the shipped bug, whose place the
// client takes from the host again once a hug has carried it away.

#include <array>
#include <memory>

#include "AttackKindsKit.h"
#include "combat/buffs/Effects.h"
#include "combat/tests/ShippedContent.h"
#include "core/boot/SessionProps.h"
#include "enemies/attacks/SmallBugAttack.h"
#include "enemies/content/EnemyContent.h"
#include "net/context/GameContext.h"
#include "platform/content/ContentSystem.h"
#include "platform/net/NetworkTransform.h"
#include "platform/render/SortingGroup.h"

namespace Quillmoor::Enemies::testing {
namespace {

// Drives the bug's actions by name on the host and checks the outcome on both peers. One fixture
// uses a bug assembled here with values written by the test; the other loads the real content
// separately on each peer and turns the bug's tree off. Both keep network ids instead of pointers,
// and look up a peer's own component whenever one is needed. A hug changes the bug's parent,
// collider, shadow and sorting, and the tests follow those changes from the request through the
// release, running frames in between so that the client can catch up.
inline constexpr const char* kBug = "EnemiesTest.SmallBug";

void RegisterBug() {
    auto& registry = loom::TemplateRegistry::Instance();
    // The registry outlives a test, so the builder is registered once and the later set-ups return
    // here.
    if (registry.Has(kBug)) return;
    registry.Register(kBug, [](loom::GameObject& root) {
        root.AddComponent<loom::net::NetworkObject>();
        root.AddComponent<CharacterHealth>();
        auto* attack = root.AddComponent<SmallBugAttack>();
        attack->_feetCollider = root.AddComponent<loom::physics::CircleCollider2D>();
        // The builder runs for each spawned copy, so the child objects are created inside it and
        // hang under that copy's own root.
        attack->_interpolationTarget = loom::GameObject::Create("Interpolated", &root)->transform();
        // The display sits below the interpolated child, while the shadow hangs directly from the
        // root and can be hidden on its own.
        auto* display = loom::GameObject::Create("Display", attack->_interpolationTarget->gameObject());
        attack->_displayGroup = display->transform();
        attack->_propDisplaySortingGroup = display->AddComponent<loom::render::SortingGroup>();
        // Layer and order differ from the hug's "Character" and 10, so the test can tell a
        // restored value from one left over.
        attack->_propDisplaySortingGroup->sortingLayerName = "Ground";
        attack->_propDisplaySortingGroup->sortingOrder = 3;
        attack->_groundDisplay = loom::GameObject::Create("Shadow", &root);
        attack->_faceHugBuffData = &KindAssets::Shared().hugBuff;
        // Every value the bug hands to its tree needs a variable of that name and type here, as
        // the tests read them back by name.
        root.AddComponent<loom::bt::BehaviorTree>()->SetBehavior(TestTree(
            "SmallBug",
            R"(, {"name": "TargetAgents", "type": "AgentList"}, {"name": "AttackStartUp", "type": "Float"},
                {"name": "AttackInterval", "type": "Float"}, {"name": "AttackRange", "type": "Float"},
                {"name": "LungeDamage", "type": "Float"}, {"name": "LungeSpeed", "type": "Float"},
                {"name": "LungeDistance", "type": "Float"})"));
        root.AddComponent<CharacterBehavior>();
        root.AddComponent<Agents::FactionMember>()->SetDesignTimeFaction(
            Agents::ShippedFaction(Agents::EDesignTimeFaction::Enemy));
        root.AddComponent<CharacterAgent>()->SetCharacterData(&KindAssets::Shared().smallBugData);
    });
}

struct BugPeers : KindPeers {
    void SetUp() override {
        // This asset is shared between tests, so the values are written each time, before any bug
        // is spawned.
        auto& data = KindAssets::Shared().smallBug;
        data.BaseDamage = 5;
        data.AttackStartUp = 0.2f;
        data.AttackInterval = 2.0f;
        data.AttackRange = 0.8f;
        data.BasicMeleeAnticipationDuration = 0.5f;
        data.LungeDamage = 7;
        // The fraction tells cutting from rounding: 7.9 becomes 7 when cut and would become 8 when
        // rounded.
        data.LungeSpeed = 7.9f;
        data.lungeDistance = 3.0f;
        // The entry for mission "m01" carries damage 9, interval 1.0, range 1.5 and anticipation
        // 0.0. Each differs from its general value, so a test can see which source was used.
        data.StageSmallBugAttackDataList = {{"m01", EAttribute::Tech, 9, 1.0f, 1.5f, 0.0f}};
        RegisterBug();
        KindPeers::SetUp();
        // The victim is placed first because the bug's target list needs it, and at 0.5 it is
        // within the bite's range of 0.8.
        victim = Place(kVictim, 0.5f);
        bug = Place(kBug, 0.0f);
        At(0, [&] {
            auto* behavior = Of<CharacterBehavior>(0, bug);
            behavior->Server_TrySetVariable(
                "TargetAgents",
                Agents::AgentList{loom::Handle<Agents::Agent>(Of<CharacterAgent>(0, victim))});
        });
    }
    // Looked up on each call, because each peer has its own copy of the bug.
    SmallBugAttack* Bug(size_t peer) { return Of<SmallBugAttack>(peer, bug); }
    // Ids name the same object on host and client, which a pointer cannot do.
    loom::net::NetworkId victim{}, bug{};
};

TEST_F(BugPeers, TheTreeGetsTheGeneralValuesOffMissionsWithLungeValuesCutTowardZero) {
    // No mission has been set in this test, so the entry for "m01" must not apply even though it
    // is in the data.
    At(0, [&] {
        auto* behavior = Of<CharacterBehavior>(0, bug);
        EXPECT_EQ(behavior->Server_TryGetVariable<float>("AttackStartUp"), 0.2f);
        EXPECT_EQ(behavior->Server_TryGetVariable<float>("AttackInterval"), 2.0f);
        EXPECT_EQ(behavior->Server_TryGetVariable<float>("AttackRange"), 0.8f) << "not the stage entry's 1.5";
        EXPECT_EQ(behavior->Server_TryGetVariable<float>("LungeDamage"), 7.0f);
        EXPECT_EQ(behavior->Server_TryGetVariable<float>("LungeSpeed"), 7.0f) << "7.9 cut toward zero";
        EXPECT_EQ(behavior->Server_TryGetVariable<float>("LungeDistance"), 3.0f);
        EXPECT_EQ(Bug(0)->MeleeDamage(), 5);
        // 0.5 s at 60 ticks a second gives 30.
        EXPECT_EQ(Bug(0)->AnticipationTicks(), 30);
    });
}

TEST_F(BugPeers, OnAMissionItsStageEntryReplacesTheBiteAndRangeOnly) {
    // The session properties are set first and a second bug is spawned after them; the one from
    // the set-up was already spawned without a mission.
    At(0, [&] {
        auto props = std::make_shared<Networking::Models::SessionProps>();
        props->MissionId = "m01";
        props->QuestId = "q7";
        Maps::Models::GameContext::SetSessionProps(props);
    });
    const loom::net::NetworkId staged = Place(kBug, 1.0f);
    At(0, [&] {
        auto* behavior = Of<CharacterBehavior>(0, staged);
        auto* attack = Of<SmallBugAttack>(0, staged);
        EXPECT_EQ(attack->MeleeDamage(), 9);
        // The entry's anticipation of 0.0 is used as it stands; zero does not fall back to the
        // general 30 ticks.
        EXPECT_EQ(attack->AnticipationTicks(), 0);
        EXPECT_EQ(behavior->Server_TryGetVariable<float>("AttackInterval"), 1.0f);
        EXPECT_EQ(behavior->Server_TryGetVariable<float>("AttackRange"), 1.5f);
        EXPECT_EQ(behavior->Server_TryGetVariable<float>("AttackStartUp"), 0.2f) << "start-up stays general";
        EXPECT_EQ(behavior->Server_TryGetVariable<float>("LungeDamage"), 7.0f) << "lunge values stay general";
        EXPECT_EQ(attack->Server_CheckString("GeneralQuestId"), "q7");
        EXPECT_EQ(attack->Server_CheckString("Stage"), "");
    });
}

TEST_F(BugPeers, TheBiteLandsThirtyTicksAfterTheRequestButNotWhileClinging) {
    int32_t asked = 0;
    At(0, [&] {
        asked = peers[0].runner->tick();
        Bug(0)->Server_InvokeAction("BasicMelee");
    });
    // One tick before the 30 are over the victim must still have 120; one tick after, 120 - 5 =
    // 115.
    RunUntil(asked + 29);
    EXPECT_EQ(HP(victim), 120);
    RunUntil(asked + 31);
    EXPECT_EQ(HP(victim), 115);
    devices->RunFrames(5);
    EXPECT_EQ(HP(victim, 1), 115) << "the client sees the bite";

    At(0, [&] { Bug(0)->Server_InvokeAction("FaceHug"); });
    devices->RunFrames(2);
    At(0, [&] {
        asked = peers[0].runner->tick();
        Bug(0)->Server_InvokeAction("BasicMelee");
    });
    // Forty ticks is past the 30 a bite takes, so a bite that had been accepted would have shown
    // by now. Health also stays at 115 through the hug itself.
    RunUntil(asked + 40);
    EXPECT_EQ(HP(victim), 115) << "a clinging bug does not bite";
}

TEST_F(BugPeers, TheHugShowsOnBothPeersAndAHitLetsGoTheNextTick) {
    std::vector<bool> raised;
    At(1, [&] {
        // Connected on the client before the hug begins, so the start is not missed. The target
        // pointer is stored as a bool: true for someone hugged, false for a null target when the
        // hug ends.
        Bug(1)->Local_OnFaceHugTarget.Connect([&](Agents::Agent* target) { raised.push_back(target); });
    });
    int32_t hugged = 0;
    At(0, [&] {
        EXPECT_TRUE(Bug(0)->Server_CheckBool("CanFaceHug"));
        Bug(0)->Server_InvokeAction("FaceHug");
        // Read in the same step as the request, since the cooldown checks at the end count from
        // this tick.
        hugged = peers[0].runner->tick();
        // The host reports the hug at once, before any frame has run.
        EXPECT_TRUE(Bug(0)->Server_CheckBool("IsFaceHugging"));
    });
    // Gives the client time to receive the hug before both peers are compared.
    devices->RunFrames(5);
    EXPECT_TRUE(HasBuff(victim, KindAssets::Shared().hugBuff));
    for (size_t peer : {0u, 1u}) {
        At(peer, [&] {
            SmallBugAttack* attack = Bug(peer);
            // The parent is compared with the victim's prop display on the same peer, as the two
            // peers hold separate objects.
            auto* prop = Of<CharacterAgent>(peer, victim)->PropDisplay();
            EXPECT_EQ(attack->transform()->parent(), prop) << "peer " << peer;
            EXPECT_NEAR(attack->transform()->localPosition().y, 0.15f, 1e-5f);
            // As a trigger the feet collider no longer blocks or pushes bodies, so the clinging
            // bug does not shove the player.
            EXPECT_TRUE(attack->_feetCollider->isTrigger());
            EXPECT_FALSE(attack->_groundDisplay->activeSelf());
            EXPECT_EQ(attack->_propDisplaySortingGroup->sortingLayerName, "Character");
            EXPECT_EQ(attack->_propDisplaySortingGroup->sortingOrder, 10);
        });
    }
    At(0,
       [&] { EXPECT_FALSE(Bug(0)->Server_CheckBool("CanFaceHug")) << "the cooldown counts from the start"; });

    At(0, [&] {
        auto hit = Damage(1);
        // The hit goes to the bug and not to the victim, and a single point of damage is enough to
        // make it let go.
        Bug(0)->OnEnterHitbox(hit);
    });
    devices->RunFrames(5);
    EXPECT_FALSE(HasBuff(victim, KindAssets::Shared().hugBuff));
    for (size_t peer : {0u, 1u}) {
        // Checks that every change made for the hug is undone: the parent, the trigger flag, the
        // shadow, and the layer and order the template had set.
        At(peer, [&] {
            SmallBugAttack* attack = Bug(peer);
            EXPECT_EQ(attack->FaceHugTarget(), nullptr) << "peer " << peer;
            EXPECT_NE(attack->transform()->parent(), Of<CharacterAgent>(peer, victim)->PropDisplay());
            EXPECT_FALSE(attack->_feetCollider->isTrigger());
            EXPECT_TRUE(attack->_groundDisplay->activeSelf());
            EXPECT_EQ(attack->_propDisplaySortingGroup->sortingLayerName, "Ground");
            EXPECT_EQ(attack->_propDisplaySortingGroup->sortingOrder, 3);
        });
    }
    // Exact equality also rules out repeated events, such as a second start raised by a later
    // update of the same hug.
    EXPECT_EQ(raised, (std::vector<bool>{true, false})) << "the client heard the hug begin and end";
    // Five seconds are 300 ticks. The checks at +295 and +305 leave five ticks on either side, and
    // letting go early does not shorten the wait.
    RunUntil(hugged + 295);
    At(0, [&] { EXPECT_FALSE(Bug(0)->Server_CheckBool("CanFaceHug")) << "even after letting go"; });
    RunUntil(hugged + 305);
    At(0, [&] {
        EXPECT_TRUE(Bug(0)->Server_CheckBool("CanFaceHug")) << "five seconds after the hug was shown";
    });
}

TEST_F(BugPeers, AHugEndsWhenThePlayerDiesAndUnknownActionsAreReported) {
    At(0, [&] { Bug(0)->Server_InvokeAction("FaceHug"); });
    devices->RunFrames(3);
    loom::ScopedLogCapture log;
    At(0, [&] {
        // Kills the victim on the host while the bug still clings; the hug has to end without the
        // bug being hit.
        Of<CharacterHealth>(0, victim)->Network_Kill();
        Bug(0)->Server_InvokeAction("Pounce");
    });
    devices->RunFrames(5);
    // The client is asked for its target and the host for its state, so the end must both happen
    // and reach the other peer.
    At(1, [&] { EXPECT_EQ(Bug(1)->FaceHugTarget(), nullptr); });
    At(0, [&] { EXPECT_FALSE(Bug(0)->Server_CheckBool("IsFaceHugging")); });
    EXPECT_TRUE(log->Contains("SmallBugAttack.InvokeAction: Did not implement action 'Pounce'!"));
}

// The shipped bug and a shipped training dummy to cling to, on a host and a
// client that each read the content folder instead of the kinds' stand-ins.
struct ShippedBugPeers : KindPeers {
    // Does the steps itself instead of calling the base set-up, because their order matters: asset
    // types are registered, peers started, content opened on each peer, and then the templates
    // registered and the assets loaded. Enemies are placed last, once both peers hold the data.
    void SetUp() override {
        RegisterEnemyContentTypes();
        RegisterBuffAssetTypes();
        StartPeers({loom::net::GameMode::Host, loom::net::GameMode::Client});
        Spawn(0, kGlobal);
        for (size_t peer : {0u, 1u}) {
            auto in = devices->Enter(peer);
            content[peer] = std::make_unique<loom::content::ContentSystem>();
            // Each peer gets its own cache name, so the two do not write into the same cache. A
            // fatal failure inside the helper would otherwise end just the helper, and the macro
            // makes it end this set-up too.
            ASSERT_NO_FATAL_FAILURE(Testing::StartShippedContent(devices->engine(peer), *content[peer],
                                                                 "smallbug-cache-" + std::to_string(peer)));
        }
        RegisterEnemyTemplates();
        for (size_t peer : {0u, 1u}) {
            auto in = devices->Enter(peer);
            auto& assets = *content[peer];
            auto bugData = assets.LoadAssetAsync<Agents::CharacterData>(SmallBugData);
            auto dummyData = assets.LoadAssetAsync<Agents::CharacterData>(TrainingDummyData);
            auto bugTree = assets.LoadAssetAsync<BehaviorTreeAsset>("Data/Behaviors/SmallBug.json");
            auto dummyTree = assets.LoadAssetAsync<BehaviorTreeAsset>("Data/Behaviors/TrainingDummy.json");
            auto hug = assets.LoadAssetAsync<BuffData>(FaceHugBuff);
            // Loading advances as this peer's engine runs frames, so frames are run until all five
            // requests are done, or 600 have passed.
            for (int i = 0; i < 600 && !(bugData.IsDone() && dummyData.IsDone() && bugTree.IsDone() &&
                                         dummyTree.IsDone() && hug.IsDone());
                 ++i)
                devices->engine(peer).RunFrame();
            // Being done does not mean having succeeded: a failed load has a null result, and its
            // message is printed with the assertion.
            ASSERT_NE(bugData.Result(), nullptr) << bugData.ErrorMessage();
            ASSERT_NE(dummyData.Result(), nullptr) << dummyData.ErrorMessage();
            ASSERT_NE(bugTree.Result(), nullptr) << bugTree.ErrorMessage();
            ASSERT_NE(dummyTree.Result(), nullptr) << dummyTree.ErrorMessage();
            ASSERT_NE(hug.Result(), nullptr) << hug.ErrorMessage();
        }
        devices->RunFrames(10);
        dummy = Place(TrainingDummyTemplate, 0.3f);
        bug = Place(SmallBugTemplate, 0.0f);
        At(0, [&] {
            // The test says when the bug clings; its own tree stays out of it.
            auto* behavior = Of<CharacterBehavior>(0, bug);
            behavior->Server_TryToggleBehaviorTree(false);
            behavior->Server_TrySetVariable(
                "TargetAgents", Agents::AgentList{loom::Handle<Agents::Agent>(Of<CharacterAgent>(0, dummy))});
        });
    }
    void TearDown() override {
        for (size_t peer : {0u, 1u}) {
            // Each content system is destroyed while its own peer is entered and the devices still
            // exist. Left to the members' destructors, it would be destroyed with no peer entered.
            auto in = devices->Enter(peer);
            content[peer].reset();
        }
    }
    SmallBugAttack* Bug(size_t peer) { return Of<SmallBugAttack>(peer, bug); }
    // Where the peer has the character; far off when the peer has none.
    loom::Vector2 Where(size_t peer, loom::net::NetworkId object) {
        auto* agent = Of<CharacterAgent>(peer, object);
        auto in = devices->Enter(peer);
        // The distant point makes a distance check fail with an ordinary test failure where a
        // missing character would otherwise be a null dereference.
        return agent ? loom::Vector2(agent->transform()->position()) : loom::Vector2{1e6f, 1e6f};
    }
    // Moves the object on the host, as its walking or a knock would.
    void MoveOnHost(loom::net::NetworkId object, loom::Vector2 to) {
        auto* agent = Of<CharacterAgent>(0, object);
        auto in = devices->Enter(0);
        // Keeps the present z, so a move changes the place on the ground plane and nothing else.
        agent->transform()->SetPosition({to.x, to.y, agent->transform()->position().z});
    }
    std::array<std::unique_ptr<loom::content::ContentSystem>, 2> content;
    loom::net::NetworkId dummy{}, bug{};
};

TEST_F(ShippedBugPeers, TheClientDrawsTheBugWhereTheHostHasItBeforeDuringAndAfterAHug) {
    // Closeness within 0.05 units, rather than equality, allows for positions that reach the
    // client over the network.
    auto near = [](loom::Vector2 a, loom::Vector2 b) { return (a - b).magnitude() < 0.05f; };
    // Puts the bug clear of the dummy before the hug; this point is also the reference for how far
    // it was carried.
    MoveOnHost(bug, {-1.0f, 0.5f});
    devices->RunFrames(10);
    EXPECT_TRUE(near(Where(1, bug), {-1.0f, 0.5f})) << "the client follows the walking bug";

    At(0, [&] { Bug(0)->Server_InvokeAction("FaceHug"); });
    devices->RunFrames(5);
    for (size_t peer : {0u, 1u}) {
        SmallBugAttack* attack = Bug(peer);
        ASSERT_NE(attack, nullptr) << "peer " << peer;
        ASSERT_NE(attack->_networkTransform, nullptr) << "peer " << peer;
        At(peer, [&] {
            EXPECT_EQ(attack->FaceHugTarget(), Of<CharacterAgent>(peer, dummy)) << "peer " << peer;
            // While the bug hangs from the head, its position follows from the parent on each
            // peer. An enabled network transform would write positions against that.
            EXPECT_FALSE(attack->_networkTransform->enabled()) << "the head carries it, peer " << peer;
        });
    }
    // The player walks off with the bug on its head.
    MoveOnHost(dummy, {2.0f, 1.0f});
    devices->RunFrames(10);
    // The host's position is the reference, so the client is compared with what the host really
    // has instead of a computed offset.
    const loom::Vector2 carried = Where(0, bug);
    EXPECT_TRUE(near(Where(1, bug), carried)) << "the client carries it along too";

    At(0, [&] {
        auto hit = Damage(1);
        Bug(0)->OnEnterHitbox(hit);
    });
    devices->RunFrames(10);
    const loom::Vector2 letGo = Where(0, bug);
    // The dummy went to (2, 1), about 3.04 units from where the bug had stood, so a bound of 2
    // leaves room for the place it holds on the head. A bug that jumped back to its old spot would
    // measure about zero.
    EXPECT_GT((letGo - loom::Vector2{-1.0f, 0.5f}).magnitude(), 2.0f) << "it lets go where it was carried";
    for (size_t peer : {0u, 1u}) {
        SmallBugAttack* attack = Bug(peer);
        At(peer, [&] {
            EXPECT_EQ(attack->FaceHugTarget(), nullptr) << "peer " << peer;
            // It has to be enabled again on both peers, or the host's next move would not be
            // followed on the client.
            EXPECT_TRUE(attack->_networkTransform->enabled()) << "peer " << peer;
        });
        EXPECT_TRUE(near(Where(peer, bug), letGo)) << "peer " << peer;
    }
    // And it walks on from there, drawn on the client where the host has it.
    MoveOnHost(bug, {letGo.x - 1.0f, letGo.y - 0.5f});
    devices->RunFrames(10);
    EXPECT_TRUE(near(Where(1, bug), {letGo.x - 1.0f, letGo.y - 0.5f}));
}

}  // namespace
}  // namespace Quillmoor::Enemies::testing
