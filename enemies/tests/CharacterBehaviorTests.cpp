// The behaviour driver: the tree waits for its starter, runs only on the
// host, and its variables are reached by name and type on the host alone.

#include "EnemyTestKit.h"

namespace Quillmoor::Enemies::testing {
namespace {

// Spawns a thinking enemy with a chosen external tree name and start setting, then compares what
// the behaviour driver answers with the state of the tree component itself. Peer 0 is the host and
// peer 1 the client; At picks the peer a call runs as. SpawnThinker runs five frames before it
// returns, so the tests look at an enemy that has had time to spawn on both sides.
struct BehaviorPeers : EnemyPeers {
    CharacterAgent* SpawnThinker(std::string treeName = "", std::optional<bool> autoStart = std::nullopt) {
        auto request = std::make_shared<Agents::AgentSpawnData>();
        auto parameters = std::make_shared<Agents::CharacterBehaviorSpawnParameters>();
        parameters->WithExternalBehaviorTree(std::move(treeName)).WithRunSpawnAnimation(false);
        // Set only when the caller passes a value. Without one the parameters keep their own
        // default, and the first test relies on that default leaving the tree stopped.
        if (autoStart) parameters->WithAutoStartBehaviorTree(*autoStart);
        request->WithBehaviorTreeParameters(parameters);
        CharacterAgent* agent = SpawnEnemy(request, kThinker);
        devices->RunFrames(5);
        return agent;
    }
    loom::bt::BehaviorTree* TreeOn(size_t peer) { return On<loom::bt::BehaviorTree>(peer); }
};

TEST_F(BehaviorPeers, TheTreeRunsOnlyOnTheHostAndOnlyWhenStarted) {
    ASSERT_NE(SpawnThinker(), nullptr);
    EXPECT_FALSE(TreeOn(0)->isRunning()) << "no start by itself";
    At(0, [&] { EXPECT_TRUE(On<CharacterBehavior>(0)->Server_TryToggleBehaviorTree(true)); });
    devices->RunFrames(3);
    EXPECT_TRUE(TreeOn(0)->isRunning());
    EXPECT_FALSE(TreeOn(1)->isRunning());
    At(1,
       [&] { EXPECT_FALSE(On<CharacterBehavior>(1)->Server_TryToggleBehaviorTree(true)) << "server only"; });
    // Read again after the refused call: a false return must also mean that the client's tree was
    // left alone.
    EXPECT_FALSE(TreeOn(1)->isRunning());
}

TEST_F(BehaviorPeers, VariablesAreReachedByNameAndTheirOwnTypeOnTheHost) {
    ASSERT_NE(SpawnThinker("", true), nullptr);
    EXPECT_TRUE(TreeOn(0)->isRunning()) << "started by the spawn's parameters";
    At(0, [&] {
        auto* behavior = On<CharacterBehavior>(0);
        EXPECT_EQ(behavior->Server_TryGetVariable<int32_t>("HP"), 120) << "written by the health";
        EXPECT_TRUE(behavior->Server_TrySetVariable("IsHostile", true));
        EXPECT_TRUE(behavior->Server_TryGetVariable<bool>("IsHostile"));
        // HP holds an int32_t, so 2.5f is refused outright and not rounded to 2 or 3; the next
        // read still gives 120.
        EXPECT_FALSE(behavior->Server_TrySetVariable("HP", 2.5f)) << "a float is not an int";
        EXPECT_EQ(behavior->Server_TryGetVariable<int32_t>("HP"), 120);
        // A read with the wrong type yields that type's zero, so a caller cannot tell it from a
        // variable that really holds 0.0f.
        EXPECT_EQ(behavior->Server_TryGetVariable<float>("HP"), 0.0f);
        EXPECT_FALSE(behavior->Server_TrySetVariable("TargetAgent", 1));
        // Asked after the refused set, so it also shows that setting an unknown name does not
        // create the variable.
        EXPECT_FALSE(behavior->Server_ContainsVariable("TargetAgent"));
    });
    At(1, [&] {
        auto* behavior = On<CharacterBehavior>(1);
        EXPECT_FALSE(behavior->Server_ContainsVariable("HP"));
        EXPECT_FALSE(behavior->Server_TrySetVariable("IsHostile", false));
    });
}

TEST_F(BehaviorPeers, TheTreesAgentListIsSharedWithTheCallerOnTheHostOnly) {
    // The second external tree gets a list of targets; a tree asset may only
    // declare it empty.
    auto load = loom::bt::TreeAsset::FromString(
        R"({"name": "Filled", "variables": [{"name": "TargetAgents", "type": "AgentList", "value": ["someone"]}],
            "root": {"task": "Idle"}})");
    EXPECT_FALSE(load) << "a named agent in an asset is refused";
    CharacterAgent* other = SpawnEnemy();
    ASSERT_NE(other, nullptr);
    ASSERT_NE(SpawnThinker("q7_b"), nullptr);
    // Opened before the calls below, because both log checks need the messages these calls write.
    loom::ScopedLogCapture log;
    At(0, [&] {
        auto* behavior = On<CharacterBehavior>(0);
        Agents::AgentList* targets = behavior->Server_TryGetAgentListVariable("TargetAgents");
        ASSERT_NE(targets, nullptr);
        EXPECT_TRUE(targets->empty());
        // Appends through the returned pointer and counts through the tree's own lookup. If the
        // driver handed out a copy, the tree would still see 0 entries instead of 1.
        targets->emplace_back(other);
        const auto* seen = TreeOn(0)->GetVariableValue<Agents::AgentList>("TargetAgents");
        ASSERT_NE(seen, nullptr);
        EXPECT_EQ(seen->size(), 1u) << "the tree's tasks see the same list";
        EXPECT_EQ(behavior->Server_TryGetAgentListVariable("IsHostile"), nullptr);
    });
    EXPECT_TRUE(log->Contains("the variable IsHostile is of type Bool and not AgentList!"));
    At(1,
       [&] { EXPECT_EQ(On<CharacterBehavior>(1)->Server_TryGetAgentListVariable("TargetAgents"), nullptr); });
    EXPECT_TRUE(log->Contains("Only server can access this method!"));
}

TEST_F(BehaviorPeers, AnExternalNamePicksTheFirstTreeContainingIt) {
    struct Case {
        const char* name;
        const char* tree;
        bool hasMark;
    };
    // Both night trees contain "q7", and the first, Night_q7_a, wins; "_b" fits only the second.
    // "Q7" shows that the match is case-sensitive: like "nothing" it finds no tree, and the enemy
    // keeps Thinker.
    for (const Case c : {Case{"q7", "Night_q7_a", true}, Case{"_b", "Night_q7_b", false},
                         Case{"Q7", "Thinker", false}, Case{"nothing", "Thinker", false}}) {
        // The loop does not despawn the thinker of the pass before, so the checks below depend on
        // TreeOn and On finding the newest one.
        ASSERT_NE(SpawnThinker(c.name), nullptr);
        EXPECT_EQ(TreeOn(0)->behaviorName(), c.tree) << c.name;
        At(0, [&] {
            EXPECT_EQ(On<CharacterBehavior>(0)->Server_ContainsVariable("Mark"), c.hasMark) << c.name;
        });
    }
}

}  // namespace
}  // namespace Quillmoor::Enemies::testing
