// The game's tree tasks beyond the attack bridge: a clip wait that does not
// count the tree's pauses, callbacks that reach only what code registered,
// dodges on their cooldown, a knockback animation that follows the
// character's knockback to its end, and searches that in the boss room look
// at the players inside it.

#include "EnemyTestKit.h"
#include "combat/buffs/CharacterBuffController.h"
#include "core/data/BuffDefinitions.h"
#include "core/services/Logger.h"
#include "enemies/attacks/CharacterAttack.h"
#include "enemies/tasks/AnimationTasks.h"
#include "enemies/tasks/CallbackUtility.h"
#include "enemies/tasks/MovementTasks.h"
#include "maps/model/Map.h"
#include "maps/steps/BossRoomSteps.h"
#include "net/context/GameContext.h"
#include "platform/bt/tests/BtTestSupport.h"
#include "platform/engine/Log.h"
#include "platform/engine/Random.h"
#include "platform/pathfinding/tests/PathTestSupport.h"
#include "platform/tilemap/Grid.h"

namespace Quillmoor::Enemies::testing {
namespace {

// Runs trees on plain objects without a network runner. The engine's clock and the tree manager
// are advanced separately, so a test decides how much time passes between two tree updates.
struct OwnerlessTasks : bttest::BtFixture {
    OwnerlessTasks() {
        // The task names have to be registered before a tree that uses them is built from its
        // text.
        BehaviorTree::RegisterEnemyTasks();
        loom::GameObject::Create("Logger")->AddComponent<Logger>();
    }
    // Frames of 0.1 s, each with a tree tick, until the tree stops; the
    // seconds from the tick that started it (the first) to the one it ended in.
    double RunUntilDone(loom::bt::BehaviorTree* tree, double pauseAt = -1.0, double pauseFor = 0.0) {
        // Time is counted from the first tick, which comes after one frame, so 0.1 is taken off
        // the result. A tree that starts and ends in that first tick gives 0.0, and one that ends
        // in the nineteenth gives 1.8.
        double t = 0.0;
        bool paused = false;
        while (t < 10.0) {
            engine.RunFrames(1, 0.1);
            t += 0.1;
            // The small tolerance absorbs the rounding from adding 0.1 again and again, so a pause
            // asked for at 0.5 falls in the fifth frame and not one later.
            if (pauseAt >= 0.0 && !paused && t >= pauseAt - 1e-9) {
                tree->DisableBehavior(true);
                // Engine time goes on here without any tree tick. Adding 0.5 before the cast
                // rounds to the nearest whole frame: 1.0 s gives 10.5, cut to 10 frames, where a
                // quotient just under 10 would otherwise lose one.
                engine.RunFrames(static_cast<int>(pauseFor / 0.1 + 0.5), 0.1);
                tree->EnableBehavior();
                t += pauseFor;
                paused = true;
            }
            manager->Tick();
            if (!tree->isRunning()) return t - 0.1;
        }
        // Reached only when the tree is still running after 10 s. The value, close to 10, matches
        // none of the expected times, so a stuck tree fails its check and does not hang the test.
        return t - 0.1;
    }
};

TEST_F(OwnerlessTasks, AClipWaitEndsAfterItsClipsWithTheTreesPausesNotCounted) {
    // The clips last 0.5 + 1.2 = 1.7 s together. With a tick every 0.1 s, the wait is seen to be
    // over at 1.8 s, or at 2.8 s when a pause of 1 s is left out of the count.
    const std::string tree = R"({"root": {"task": "SetAnimationState", "properties": {
        "animationClips": [{"name": "Rise", "length": 0.5}, {"name": "Hold", "length": 1.2}]}}})";
    auto* first = MakeTree(tree);
    first->EnableBehavior();
    EXPECT_NEAR(RunUntilDone(first), 1.8, 1e-5) << "the first update after 1.7 s";
    auto* second = MakeTree(tree);
    second->EnableBehavior();
    EXPECT_NEAR(RunUntilDone(second, 0.5, 1.0), 2.8, 1e-5) << "a 1 s pause moves the end to 2.7 s";
    auto* none = MakeTree(R"({"root": {"task": "SetAnimationState"}})");
    none->EnableBehavior();
    EXPECT_NEAR(RunUntilDone(none), 0.0, 1e-6) << "no clips: done at once";
}

TEST_F(OwnerlessTasks, WanderingBoxedInStaysOnItsNodeUnlessAnyFirstPointWillDo) {
    // Four boxes cover the 9 by 9 field except for the cell from (4, 4) to (5, 5). An agent at its
    // centre, (4.5, 4.5), stands on the only walkable node and can reach no other.
    auto obstacles = std::make_shared<pftest::FakeObstacles>();
    obstacles->Add({0.0f, 0.0f}, {4.0f, 9.0f});
    obstacles->Add({5.0f, 0.0f}, {9.0f, 9.0f});
    obstacles->Add({4.0f, 0.0f}, {5.0f, 4.0f});
    obstacles->Add({4.0f, 5.0f}, {5.0f, 9.0f});
    auto* paths = loom::GameObject::Create("Pathfinding", manager->scene())
                      ->AddComponent<loom::pathfinding::PathfindingSystem>();
    paths->SetObstacleSource(obstacles);
    auto* graph = paths->AddGridGraph();
    graph->SetDimensions(9, 9, 1.0f);
    // Nine cells of size 1 around 4.5 span 0 to 9 on both axes, the same area the boxes are laid
    // out in.
    graph->SetCenter({4.5f, 4.5f, 0.0f});
    graph->collision().mask = 1u;
    // The scan must follow the obstacles, the size and the mask, since it is what turns them into
    // walkable and blocked nodes.
    paths->Scan();
    struct Case {
        const char* task;
        bool ownNode;
    };
    // The first task wants a point at least 2 away that can be reached, and none exists. The
    // second sets its distance from the previous position to 0, so its first random point passes,
    // even on a blocked node.
    for (
        const Case& c :
        {Case{
             R"("RandomlyMoveAround_PathAgent", "properties": {"minWanderDistance": 2, "maxWanderDistance": 3})",
             true},
         Case{R"("RandomlyMoveAroundTarget", "properties": {"minDistance": 2, "maxDistance": 3,
                                  "minDistanceFromPreviousPosition": 0})",
              false}}) {
        // Reseeding for each case makes the random points repeatable and keeps one case from
        // shifting the numbers drawn by the next.
        loom::Random::InitState(3);
        auto* tree = MakeTree(std::string(R"({"root": {"task": )") + c.task + "}}");
        tree->transform()->SetPosition({4.5f, 4.5f, 0.0f});
        auto* agent = tree->gameObject()->AddComponent<loom::pathfinding::PathAgent>();
        tree->EnableBehavior();
        manager->Tick();
        const loom::Vector3 to = agent->destination();
        if (c.ownNode) {
            EXPECT_EQ(to, loom::Vector3(4.5f, 4.5f, 0.0f)) << "no reachable point in 101: its own node";
        } else {
            EXPECT_NE(to, loom::Vector3(4.5f, 4.5f, 0.0f))
                << "no wanted distance: the first point, walkable or not";
            EXPECT_FALSE(paths->GetNearest(to)->walkable());
        }
        // Removes the finished tree, so that the next pass ticks only its own.
        loom::Object::Destroy(tree->gameObject());
    }
}

// Records the calls it gets, in order. Each tree's object gets its own Bell, so the cases do not
// see each other's calls.
struct Bell final : loom::Component {
    LOOM_COMPONENT(Bell)
    std::vector<std::string> rung;
};

TEST_F(OwnerlessTasks, ACallbackReachesOnlyARegisteredComponentAndMethod) {
    // Components and methods are looked up by the names given here, not by what sits on the
    // object. The Logger row shows this: the class exists in the program, but nothing registers
    // that name here.
    auto& registry = BehaviorTree::CallbackRegistry::Instance();
    registry.RegisterComponent<Bell>("Bell");
    registry.RegisterMethod("Bell", "Ring",
                            [](loom::GameObject& o) { o.GetComponent<Bell>()->rung.push_back("Ring"); });
    registry.RegisterMethod("Bell", "Hush",
                            [](loom::GameObject& o) { o.GetComponent<Bell>()->rung.push_back("Hush"); });
    struct Case {
        const char* component;
        const char* start;
        bool works;
    };
    // One row works and the others each miss in a different way: an unknown component, an unknown
    // method on a known component, and a component that was never registered.
    for (const Case& c : {Case{"Bell", "Ring", true}, Case{"Gong", "Ring", false},
                          Case{"Bell", "Shatter", false}, Case{"Logger", "Ring", false}}) {
        loom::ScopedLogCapture log;
        auto* tree = MakeTree(
            std::string(R"({"root": {"task": "CallbackUtility", "properties": {"ComponentName": ")") +
            c.component + R"(", "OnStartMethodName": ")" + c.start +
            R"(", "OnEndMethodName": "Hush", "KeepRunning": false}}})");
        // The Bell is attached before the tree is enabled, so it is present by the time the
        // callback looks for it.
        auto* bell = tree->gameObject()->AddComponent<Bell>();
        tree->EnableBehavior();
        manager->Tick();
        EXPECT_TRUE(bell->rung.empty()) << c.component << ": the call waits for the next frame";
        engine.RunFrames(1, 0.1);
        // With KeepRunning off, the start and end calls both arrive in that one frame, start
        // first. On a failed start the end method stays silent too, although Hush is registered
        // for the Bell.
        const std::vector<std::string> expected =
            c.works ? std::vector<std::string>{"Ring", "Hush"} : std::vector<std::string>{};
        EXPECT_EQ(bell->rung, expected) << c.component << "." << c.start;
        // The message blames the component even in the row where only the method is unknown, so
        // the same text is expected for every failing row.
        EXPECT_EQ(log->Contains(std::string("The component ") + c.component +
                                " does not exist on the game object Enemy!"),
                  !c.works);
        EXPECT_EQ(tree->executionStatus(),
                  c.works ? loom::bt::TaskStatus::Success : loom::bt::TaskStatus::Failure);
    }
}

// Notes the actions the tree sends, with the host tick.
class TimedNotes final : public CharacterAttack {
public:
    LOOM_COMPONENT(TimedNotes)
    std::vector<std::pair<std::string, int32_t>> calls;
    // Only notes the call and does not pass it on, so no attack code runs. The tick is -1 when
    // there is no runner; otherwise the tests use it to measure the time between two actions.
    void Server_InvokeAction(std::string_view name) override {
        calls.emplace_back(std::string(name), runner() ? runner()->tick() : -1);
    }
};

inline constexpr const char* kDodger = "EnemiesTest.Dodger";
inline constexpr const char* kStaggered = "EnemiesTest.Staggered";
inline constexpr const char* kSeeker = "EnemiesTest.Seeker";
inline constexpr const char* kChaser = "EnemiesTest.Chaser";
inline constexpr const char* kBuffWatcher = "EnemiesTest.BuffWatcher";
inline constexpr const char* kBuffable = "EnemiesTest.Buffable";
inline constexpr const char* kBuffKeeper = "EnemiesTest.BuffKeeper";

// Wraps a root task in a tree that declares every variable the templates below refer to, so one
// text serves them all. A text that does not parse fails the running test with the loader's
// message.
std::shared_ptr<const loom::bt::TreeAsset> Tree(const std::string& root) {
    BehaviorTree::RegisterEnemyTasks();
    auto load = loom::bt::TreeAsset::FromString(
        R"({"name": "Mover", "variables": [{"name": "Playing", "type": "Bool"}, {"name": "TargetAgents", "type": "AgentList"},
            {"name": "TargetAgent", "type": "Agent"}, {"name": "Target", "type": "Transform"}], "root": )" +
        root + "}");
    EXPECT_TRUE(load) << load.error;
    return load.asset;
}

// Registers all the templates in one pass, and the dodger's entry tells later calls that this has
// been done.
void RegisterMoverTemplates() {
    auto& registry = loom::TemplateRegistry::Instance();
    if (registry.Has(kDodger)) return;
    auto build = [](std::string root) {
        // The root text is captured by value because the registry keeps the builder long after
        // this function has returned. The tree is parsed anew for each object built.
        return [root](loom::GameObject& object) {
            object.AddComponent<loom::net::NetworkObject>();
            object.AddComponent<loom::physics::Rigidbody2D>();
            object.AddComponent<loom::pathfinding::PathAgent>();
            object.AddComponent<loom::pathfinding::LocalAvoidance>();
            object.AddComponent<CharacterHealth>();
            object.AddComponent<CharacterMovement>();
            object.AddComponent<CharacterKnockback>();
            object.AddComponent<TimedNotes>();
            object.AddComponent<loom::bt::BehaviorTree>()->SetBehavior(Tree(root));
            object.AddComponent<CharacterBehavior>();
            object.AddComponent<Agents::FactionMember>()->SetDesignTimeFaction(
                Agents::ShippedFaction(Agents::EDesignTimeFaction::Enemy));
            object.AddComponent<CharacterAgent>()->SetCharacterData(&EnemyAssets::Shared().data);
        };
    };
    // In a Sequence the next task starts only when the one before has succeeded, so a noted "Done"
    // marks the tick in which the dodging ended.
    registry.Register(kDodger, build(R"({"task": "Sequence", "children": [
        {"task": "DodgeNearestAgent", "properties": {"TargetAgents": {"variable": "TargetAgents"}, "maxDodgeCount": 3,
            "dodgeCooldown": 1, "ActionOnDodge": "Dodged"}},
        {"task": "InvokeAction", "properties": {"OnStartAction": "Done"}}]})"));
    // Idle keeps the tree running after the search has succeeded, so the search happens once for
    // each start of the tree. A test that wants another search has to restart it.
    registry.Register(kSeeker, build(R"({"task": "Sequence", "children": [
        {"task": "IsPlayerWithinDistance", "properties": {"Distance": 50, "TargetAgents": {"variable": "TargetAgents"},
            "TargetAgent": {"variable": "TargetAgent"}}},
        {"task": "Idle"}]})"));
    // Repeats the buff test without end. Because _compareTo is false, the test succeeds while the
    // buff is absent, and each success adds one "Lacks" to the notes.
    registry.Register(kBuffWatcher,
                      build(R"({"task": "Repeater", "properties": {"repeatForever": true}, "children": [
        {"task": "Sequence", "children": [
            {"task": "DoesTargetAgentHasBuff", "properties": {"_buffData": "buff", "_compareTo": false,
                "_target": {"variable": "Target"}}},
            {"task": "InvokeAction", "properties": {"OnStartAction": "Lacks"}}]}]})"));
    registry.Register(kBuffKeeper, build(R"({"task": "UpdateBuffState", "properties": {"BuffData": "buff",
        "Target": {"variable": "Target"}}})"));
    // A target without a tree. It carries the buff controller, which the moving templates above do
    // not have.
    registry.Register(kBuffable, [](loom::GameObject& root) {
        root.AddComponent<loom::net::NetworkObject>();
        root.AddComponent<CharacterHealth>();
        root.AddComponent<CharacterBuffController>();
        root.AddComponent<Agents::FactionMember>()->SetDesignTimeFaction(
            Agents::ShippedFaction(Agents::EDesignTimeFaction::Enemy));
        root.AddComponent<CharacterAgent>()->SetCharacterData(&EnemyAssets::Shared().data);
    });
    // "Stopped" would be noted only if the pursuit succeeded, so empty notes mean that it never
    // handed over to the next task.
    registry.Register(kChaser, build(R"({"task": "Sequence", "children": [
        {"task": "PursueNearestPlayer", "properties": {"TargetAgents": {"variable": "TargetAgents"},
            "DontStopPursuing": true, "MovementSpeed": 1.5}},
        {"task": "InvokeAction", "properties": {"OnStartAction": "Stopped"}}]})"));
    registry.Register(kStaggered, build(R"({"task": "Sequence", "children": [
        {"task": "CharacterKnockbackAnimation", "properties": {"IsPlayingKnockbackAnimation": {"variable": "Playing"},
            "RecoverTime": 0.2}},
        {"task": "InvokeAction", "properties": {"OnStartAction": "Recovered"}}]})"));
}

struct MoverPeers : EnemyPeers {
    void SetUp() override {
        RegisterMoverTemplates();
        EnemyPeers::SetUp();
    }
    // Spawns the enemy, gives it three frames to settle on the peers, then switches its tree on at
    // the host. A test that fills tree variables after this call must restart the tree for its
    // first task to see them.
    void SpawnAndStart(const char* name, std::shared_ptr<Agents::AgentSpawnData> request = nullptr) {
        ASSERT_NE(SpawnEnemy(std::move(request), name), nullptr);
        devices->RunFrames(3);
        At(0, [&] { ASSERT_TRUE(On<CharacterBehavior>(0)->Server_TryToggleBehaviorTree(true)); });
    }
};

TEST_F(MoverPeers, ThreeDodgesOnTheirCooldownThenTheTaskSucceeds) {
    SpawnAndStart(kDodger);
    // 300 frames are 5 s, well over the 3 s that three dodges with a 1 s cooldown need. The spare
    // time would also reveal a fourth dodge.
    devices->RunFrames(300);
    const auto& calls = On<TimedNotes>(0)->calls;
    ASSERT_EQ(calls.size(), 4u);
    for (size_t i = 0; i < 3; ++i) EXPECT_EQ(calls[i].first, "Dodged");
    EXPECT_EQ(calls[3].first, "Done");
    // Every gap has to be at least 60 ticks, including the one from the last dodge to "Done": the
    // task waits out its final cooldown before it succeeds.
    for (size_t i = 1; i < calls.size(); ++i)
        EXPECT_GE(calls[i].second - calls[i - 1].second, 60) << "at least a second apart (60 ticks)";
    EXPECT_LE(calls[3].second - calls[2].second, 61) << "success at the first update after the last cooldown";
    EXPECT_TRUE(On<TimedNotes>(1)->calls.empty()) << "no task runs on the client";
}

TEST_F(MoverPeers, AKnockbackAnimationFollowsTheKnockbackToItsEnd) {
    SpawnAndStart(kStaggered);
    // A full second without a knockback shows that the task waits for one and does not end by
    // itself.
    devices->RunFrames(60);
    auto playing = [&] {
        bool value = false;
        At(0, [&] { value = On<CharacterBehavior>(0)->Server_TryGetVariable<bool>("Playing"); });
        return value;
    };
    EXPECT_TRUE(playing()) << "waiting for a knockback";
    EXPECT_TRUE(On<TimedNotes>(0)->calls.empty());
    At(0, [&] {
        On<CharacterKnockback>(0)->Network_Knockback(Agents::EKnockbackSource::Hostile, {1.0f, 0.0f, 0.0f},
                                                     0.2f, 0.3f);
    });
    // After 20 frames, a third of a second, the flag must still be up. The 60 frames after that
    // leave room for the rest of the knockback and for the recovery time.
    devices->RunFrames(20);
    EXPECT_TRUE(playing()) << "knocked back, then stunned";
    devices->RunFrames(60);
    EXPECT_EQ(On<TimedNotes>(0)->calls.size(), 1u) << "the end and the 0.2 s recovery have passed";
    EXPECT_FALSE(playing());
}

// The boss battle's list of the players inside its room.
struct BossRoom final : Maps::IBossBattleManager {
    // Handed out by address, so a change to this list is seen at the next query. The object must
    // outlive its registration with Set.
    Agents::AgentList inside;
    std::string bossCharacterAgent() const override { return {}; }
    const Agents::AgentList* Server_PlayersInBossRoom() const override { return &inside; }
};

TEST_F(MoverPeers, InTheBossRoomTheSearchesLookAtThePlayersInsideIt) {
    auto at = [](float x, float y) {
        auto request = std::make_shared<Agents::AgentSpawnData>();
        request->WithSpawnPosition({x, y, 0.0f});
        return request;
    };
    // Seen from the seeker at x 2.5, the listed agent is 2 away and the other 7, both well within
    // the search distance of 50. Choosing the farther one can therefore only come from a different
    // list, not from distance.
    CharacterAgent* listed = SpawnEnemy(at(4.5f, 2.5f));
    CharacterAgent* inside = SpawnEnemy(at(9.5f, 2.5f));
    ASSERT_TRUE(listed && inside);
    SpawnAndStart(kSeeker, at(2.5f, 2.5f));
    auto target = [&] {
        Agents::Agent* found = nullptr;
        At(0, [&] {
            found = On<CharacterBehavior>(0)
                        ->Server_TryGetVariable<loom::Handle<Agents::Agent>>("TargetAgent")
                        .Get();
        });
        return found;
    };
    // Puts only the listed agent in the tree's own list and starts the tree afresh, as it would
    // otherwise rest in Idle and keep its earlier find.
    auto restart = [&] {
        At(0, [&] {
            auto* behavior = On<CharacterBehavior>(0);
            *behavior->Server_TryGetAgentListVariable("TargetAgents") = {loom::Handle<Agents::Agent>(listed)};
            auto* tree = On<loom::bt::BehaviorTree>(0);
            tree->DisableBehavior();
            tree->EnableBehavior();
        });
        devices->RunFrames(3);
    };
    restart();
    EXPECT_EQ(target(), listed) << "no map: the task's own list";

    BossRoom battle;
    battle.inside = {loom::Handle<Agents::Agent>(inside)};
    // The context and the battle manager hold plain pointers to these locals, which is why both
    // are cleared at the end of the test, before the locals are destroyed.
    std::unique_ptr<Maps::Map> map;
    At(0, [&] {
        auto* grid = loom::GameObject::Create("Grid")->AddComponent<loom::tilemap::Grid>();
        grid->SetCellLayout(loom::tilemap::CellLayout::Rectangle);
        grid->SetCellSize({1, 1, 1});
        // 16 by 8 cells of size 1 take in all three agents, which stand between x 2.5 and 9.5 at y
        // 2.5.
        map = std::make_unique<Maps::Map>(16, 8, 1, grid);
        Maps::Models::GameContext::SetCurrentMap(map.get());
        Maps::IBossBattleManager::Set(&battle);
    });
    restart();
    EXPECT_EQ(target(), listed) << "outside the boss room: still its own list";
    At(0, [&] {
        // Marks the whole floor, so the seeker's own tile is a boss room tile as well. The battle
        // manager was already set in the step before, so the area type is the only thing that
        // changes here.
        Maps::TileGrid& tiles = *map->MainArea().TileData;
        for (int x = 0; x < 16; ++x)
            for (int y = 0; y < 8; ++y) tiles(x, y, 0).AreaType = Maps::AreaType::BossRoom;
    });
    restart();
    EXPECT_EQ(target(), inside) << "in the boss room: the players inside it, not the list";
    At(0, [&] {
        Maps::Models::GameContext::SetCurrentMap(nullptr);
        Maps::IBossBattleManager::Set(nullptr);
    });
}

TEST_F(MoverPeers, PursuitFollowsTheNearerTargetAndAFreezeHoldsItWithoutEndingIt) {
    auto at = [](float x, float y) {
        auto request = std::make_shared<Agents::AgentSpawnData>();
        request->WithSpawnPosition({x, y, 0.0f});
        return request;
    };
    // From the chaser at the origin, one target is 6 away and the other about 3.2. The far one
    // comes first in the list, so taking the first entry would give the wrong x.
    CharacterAgent* far = SpawnEnemy(at(-6.0f, 0.0f));
    CharacterAgent* near = SpawnEnemy(at(3.0f, 1.0f));
    ASSERT_TRUE(far && near);
    ASSERT_NE(SpawnEnemy(at(0.0f, 0.0f), kChaser), nullptr);
    devices->RunFrames(3);
    // The list is filled before the tree is switched on, so the pursuit has both targets from its
    // first update.
    At(0, [&] {
        *On<CharacterBehavior>(0)->Server_TryGetAgentListVariable("TargetAgents") = {
            loom::Handle<Agents::Agent>(far), loom::Handle<Agents::Agent>(near)};
        ASSERT_TRUE(On<CharacterBehavior>(0)->Server_TryToggleBehaviorTree(true));
    });
    devices->RunFrames(5);
    auto destination = [&] {
        loom::Vector3 d;
        At(0, [&] { d = On<CharacterMovement>(0)->Server_GetDestination(); });
        return d;
    };
    EXPECT_NEAR(destination().x, 3.0f, 1e-4f) << "the nearer of the two";
    // The move to (3, 4) puts this target 5 away, still nearer than 6. The choice stays the same
    // and only the destination has to follow.
    At(0, [&] { near->transform()->SetPosition({3.0f, 4.0f, 0.0f}); });
    devices->RunFrames(2);
    EXPECT_NEAR(destination().y, 4.0f, 1e-4f) << "re-targeted every update";

    At(0, [&] {
        // The effect is taken off further down with the same state and the same number, 7, that it
        // is applied with here.
        On<CharacterAgent>(0)->GetCharacterStateManager().ApplyBooleanEffect(
            Agents::EBooleanCharacterState::Immobile, 7);
    });
    devices->RunFrames(10);
    At(0, [&] {
        // The freeze acts on the path agent and not on the task. Had the pursuit ended instead,
        // the tree would have gone on to its next task and could not resume after the thaw.
        EXPECT_TRUE(On<loom::bt::BehaviorTree>(0)->isRunning()) << "frozen, the pursuit keeps running";
        EXPECT_FALSE(On<loom::pathfinding::PathAgent>(0)->canMove()) << "with path-finding off";
        On<CharacterAgent>(0)->GetCharacterStateManager().RemoveBooleanEffect(
            Agents::EBooleanCharacterState::Immobile, 7);
    });
    devices->RunFrames(2);
    At(0, [&] { EXPECT_TRUE(On<loom::pathfinding::PathAgent>(0)->canMove()) << "and resumes when thawed"; });
    // Checked last, so it covers the whole run: the chase, the freeze and the thaw.
    EXPECT_TRUE(On<TimedNotes>(0)->calls.empty());
}

TEST_F(MoverPeers, AKeptBuffLastsAsLongAsItsTaskRuns) {
    CharacterAgent* target = SpawnEnemy(nullptr, kBuffable);
    ASSERT_NE(target, nullptr);
    SpawnAndStart(kBuffKeeper);
    // Asks the target's buff controller on the host, not the task, so it shows what the task
    // really did to the target.
    auto has = [&] {
        bool value = false;
        At(0, [&] { value = target->GetComponent<CharacterBuffController>()->Network_HasBuff(9); });
        return value;
    };
    At(0, [&] {
        ASSERT_TRUE(On<CharacterBehavior>(0)->Server_TrySetVariable(
            "Target", loom::Handle<loom::Transform>(target->transform())));
        // SpawnAndStart has already started the tree with no target set. The restart makes the
        // task begin again, this time with the target in place.
        auto* tree = On<loom::bt::BehaviorTree>(0);
        tree->DisableBehavior();
        tree->EnableBehavior();
    });
    devices->RunFrames(5);
    EXPECT_TRUE(has()) << "added as the task starts";
    // The task does not finish by itself here; stopping the whole tree cuts it off. The buff must
    // go in that case too, or it would stay on the target for good.
    At(0, [&] { On<loom::bt::BehaviorTree>(0)->DisableBehavior(); });
    devices->RunFrames(2);
    EXPECT_FALSE(has()) << "removed when the task is ended from outside";
}

TEST_F(MoverPeers, ABuffTestOfAnAgentDespawnedSinceFails) {
    CharacterAgent* target = SpawnEnemy(nullptr, kBuffable);
    ASSERT_NE(target, nullptr);
    SpawnAndStart(kBuffWatcher);
    // Counts the successful buff tests so far. Comparing two counts shows whether the test still
    // succeeds.
    auto lacks = [&] {
        size_t n = 0;
        for (const auto& call : On<TimedNotes>(0)->calls) n += call.first == "Lacks";
        return n;
    };
    At(0, [&] {
        ASSERT_TRUE(On<CharacterBehavior>(0)->Server_TrySetVariable(
            "Target", loom::Handle<loom::Transform>(target->transform())));
        auto* tree = On<loom::bt::BehaviorTree>(0);
        tree->DisableBehavior();
        tree->EnableBehavior();
    });
    devices->RunFrames(10);
    EXPECT_GE(lacks(), 5u) << "the target lives and lacks the buff";
    At(0, [&] { peers[0].runner->Despawn(target->object()); });
    // Lets the despawn take effect before the count is taken, so that a last success on the living
    // target is not held against the later frames.
    devices->RunFrames(3);
    const size_t before = lacks();
    // As many frames as gave at least five successes while the target lived. No new one in the
    // same span means that the test now fails, not that it is merely slow.
    devices->RunFrames(10);
    EXPECT_EQ(lacks(), before) << "the remembered target is gone: the test fails";
}

}  // namespace
}  // namespace Quillmoor::Enemies::testing
