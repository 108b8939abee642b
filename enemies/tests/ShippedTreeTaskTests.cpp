// The shipped behaviour trees move their characters on the host: the
// wanderer walks one to three units off and rests between its walks, the
// grunt pursues the nearer of its targets and strikes one in reach, the
// shooter stands, turns to the nearest target and shoots, and chases one out
// of range, the follower keeps after its target, and the warrior walks to its
// destination once its bone is picked up.

#include <algorithm>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "EnemyTestKit.h"
#include "enemies/attacks/CharacterAttack.h"
#include "enemies/components/CharacterPresentation.h"
#include "enemies/tasks/AttackTasks.h"
#include "enemies/tasks/TaskBases.h"
#include "platform/bt/TreeAsset.h"
#include "platform/engine/Random.h"

namespace Quillmoor::Enemies::testing {
namespace {

// Notes the tree's actions and attacks, in order.
class TreeNotes final : public CharacterAttack {
public:
    LOOM_COMPONENT(TreeNotes)
    std::vector<std::string> calls;
    void Server_InvokeAction(std::string_view name) override { calls.emplace_back(name); }
    void Attack(std::string_view name) override { calls.push_back("Attack:" + std::string(name)); }
    size_t CountOf(const std::string& call) const {
        return static_cast<size_t>(std::count(calls.begin(), calls.end(), call));
    }
};

// The tree of the content folder's "Data/Behaviors/<name>.json", read once.
std::shared_ptr<const loom::bt::TreeAsset> ShippedTree(const std::string& name) {
    static std::map<std::string, std::shared_ptr<const loom::bt::TreeAsset>> read;
    if (auto it = read.find(name); it != read.end()) return it->second;
    BehaviorTree::RegisterEnemyTasks();
    std::ifstream in(std::string(QUILLMOOR_SOURCE_DIR) + "/content/Data/Behaviors/" + name + ".json");
    std::stringstream text;
    text << in.rdbuf();
    auto load = loom::bt::TreeAsset::FromString(text.str());
    EXPECT_TRUE(load) << name << ": " << load.error;
    return read[name] = load.asset;
}

std::string ShippedTemplate(const std::string& tree) {
    return "EnemiesTest.Shipped." + tree;
}

void RegisterShippedMovers() {
    auto& registry = loom::TemplateRegistry::Instance();
    for (const char* tree : {"Wanderer", "MeleeGrunt", "RangedShooter", "NPC", "Warrior"}) {
        if (registry.Has(ShippedTemplate(tree))) continue;
        registry.Register(ShippedTemplate(tree), [name = std::string(tree)](loom::GameObject& object) {
            object.AddComponent<loom::net::NetworkObject>();
            object.AddComponent<loom::physics::Rigidbody2D>();
            object.AddComponent<loom::pathfinding::PathAgent>();
            object.AddComponent<loom::pathfinding::LocalAvoidance>();
            object.AddComponent<CharacterHealth>();
            object.AddComponent<CharacterMovement>();
            object.AddComponent<CharacterKnockback>();
            object.AddComponent<CharacterFlip>();
            object.AddComponent<TreeNotes>();
            object.AddComponent<loom::bt::BehaviorTree>()->SetBehavior(ShippedTree(name));
            object.AddComponent<CharacterBehavior>();
            object.AddComponent<Agents::FactionMember>()->SetDesignTimeFaction(
                Agents::ShippedFaction(Agents::EDesignTimeFaction::Enemy));
            object.AddComponent<CharacterAgent>()->SetCharacterData(&EnemyAssets::Shared().data);
        });
    }
}

std::shared_ptr<Agents::AgentSpawnData> SpawnAt(float x, float y) {
    auto request = std::make_shared<Agents::AgentSpawnData>();
    request->WithSpawnPosition({x, y, 0.0f});
    return request;
}

struct ShippedMovers : EnemyPeers {
    void SetUp() override {
        RegisterShippedMovers();
        EnemyPeers::SetUp();
    }
    // The character of the shipped tree at (x, y); its tree runs once `arrange` set its variables.
    CharacterAgent* Start(const std::string& tree, float x, float y,
                          const std::function<void(CharacterBehavior&)>& arrange = {}) {
        CharacterAgent* agent = SpawnEnemy(SpawnAt(x, y), ShippedTemplate(tree).c_str());
        EXPECT_NE(agent, nullptr) << tree;
        devices->RunFrames(3);
        At(0, [&] {
            auto* behavior = On<CharacterBehavior>(0);
            if (arrange) arrange(*behavior);
            EXPECT_TRUE(behavior->Server_TryToggleBehaviorTree(true)) << tree;
        });
        return agent;
    }
    loom::Vector3 Destination() {
        loom::Vector3 d;
        At(0, [&] { d = On<CharacterMovement>(0)->Server_GetDestination(); });
        return d;
    }
    void MoveTo(CharacterAgent* agent, float x, float y) {
        At(0, [&] { agent->transform()->SetPosition({x, y, 0.0f}); });
    }
    // A target of the searches: a plain enemy of the test kit.
    CharacterAgent* Target(float x, float y) {
        const loom::net::NetworkId before = id;
        CharacterAgent* agent = SpawnEnemy(SpawnAt(x, y));
        id = before;  // the character under test stays the one On<> reads
        return agent;
    }
    static void SetTargets(CharacterBehavior& behavior, std::initializer_list<CharacterAgent*> targets) {
        Agents::AgentList* list = behavior.Server_TryGetAgentListVariable("TargetAgents");
        ASSERT_NE(list, nullptr);
        list->clear();
        for (CharacterAgent* t : targets) list->push_back(loom::Handle<Agents::Agent>(t));
    }
};

TEST_F(ShippedMovers, TheWandererWalksOneToThreeUnitsOffAndRestsBetweenItsWalks) {
    At(0, [] { loom::Random::InitState(11); });
    Start("Wanderer", 2.0f, 2.0f);
    // The destination each walk set off for, read as the walk begins.
    std::vector<loom::Vector3> destinations;
    size_t walks = 0;
    for (int frame = 0; frame < 20 * 60; ++frame) {
        devices->RunFrame();
        const size_t rouses = On<TreeNotes>(0)->CountOf("Rouse");
        if (rouses == walks) continue;
        walks = rouses;
        destinations.push_back(Destination());
    }
    ASSERT_GE(destinations.size(), 2u) << "a new walk after each rest";
    for (size_t i = 0; i < destinations.size(); ++i) {
        // The character stands where it spawned: it walks at its data's speed,
        // none here. A walk goes at most three units off (the distance times a
        // direction on the sphere, whose flat part is at most one long).
        const loom::Vector3 d = destinations[i];
        EXPECT_LE((loom::Vector2{d.x, d.y} - loom::Vector2{2.0f, 2.0f}).magnitude(), 3.0f + 1e-3f) << i;
        if (i > 0) {
            EXPECT_GT((d - destinations[i - 1]).magnitude(), 1e-4f) << "each walk picks anew, " << i;
        }
    }
    const std::vector<std::string>& calls = On<TreeNotes>(0)->calls;
    ASSERT_GE(calls.size(), 3u);
    for (size_t i = 0; i < calls.size(); ++i)
        EXPECT_EQ(calls[i], i % 2 == 0 ? "Rouse" : "Rest")
            << "a walk begins with the rouse and ends with the rest, " << i;
    EXPECT_TRUE(On<TreeNotes>(1)->calls.empty()) << "the tree runs on the host only";
}

TEST_F(ShippedMovers, TheGruntPursuesTheNearerTargetAndStrikesOneInReach) {
    CharacterAgent* far = Target(-6.0f, 0.0f);
    CharacterAgent* near = Target(3.0f, 1.0f);
    Start("MeleeGrunt", 0.0f, 0.0f, [&](CharacterBehavior& b) { SetTargets(b, {far, near}); });
    devices->RunFrames(5);
    EXPECT_NEAR(Destination().x, 3.0f, 1e-4f) << "after the nearer of the two";
    EXPECT_NEAR(Destination().y, 1.0f, 1e-4f);
    EXPECT_EQ(On<TreeNotes>(0)->CountOf("Attack:Attack"), 0u) << "nothing in reach yet";
    MoveTo(near, 0.5f, 0.0f);
    devices->RunFrames(10);
    EXPECT_GE(On<TreeNotes>(0)->CountOf("Attack:Attack"), 1u)
        << "in reach: the pursuit gives way to the strike";
}

TEST_F(ShippedMovers, TheShooterTurnsToTheNearestTargetInRangeAndChasesOneOutOfIt) {
    CharacterAgent* target = Target(-3.0f, 0.0f);
    Start("RangedShooter", 0.0f, 0.0f, [&](CharacterBehavior& b) { SetTargets(b, {target}); });
    devices->RunFrames(5);
    auto facingRight = [&] {
        bool right = false;
        At(0, [&] { right = On<CharacterFlip>(0)->IsFacingRight(); });
        return right;
    };
    EXPECT_FALSE(facingRight()) << "turned to the target on its left";
    EXPECT_GE(On<TreeNotes>(0)->CountOf("Attack:Attack"), 1u) << "and shooting at it";
    MoveTo(target, 3.0f, 0.0f);
    devices->RunFrames(5);
    EXPECT_TRUE(facingRight()) << "turned to the right";
    MoveTo(target, -8.0f, 1.0f);
    devices->RunFrames(5);
    EXPECT_NEAR(Destination().x, -8.0f, 1e-4f) << "out of range: after it";
    EXPECT_NEAR(Destination().y, 1.0f, 1e-4f);
}

TEST_F(ShippedMovers, TheFollowerKeepsAfterItsTarget) {
    CharacterAgent* leader = Target(4.0f, 1.0f);
    Start("NPC", 0.0f, 0.0f, [&](CharacterBehavior& b) {
        EXPECT_TRUE(
            b.Server_TrySetVariable("FollowingTarget", loom::Handle<loom::GameObject>(leader->gameObject())));
    });
    devices->RunFrames(30);
    EXPECT_NEAR(Destination().x, 4.0f, 1e-4f) << "after its short wait, to the target";
    MoveTo(leader, 5.0f, 3.0f);
    devices->RunFrames(60);
    EXPECT_NEAR(Destination().x, 5.0f, 1e-4f) << "the target moved: so does the destination";
    EXPECT_NEAR(Destination().y, 3.0f, 1e-4f);
}

TEST_F(ShippedMovers, TheWarriorWalksToItsDestinationOnceItsBoneIsPickedUp) {
    CharacterAgent* spot = Target(6.0f, 2.0f);
    Start("Warrior", 0.0f, 0.0f, [&](CharacterBehavior& b) {
        EXPECT_TRUE(
            b.Server_TrySetVariable("MoveDestination", loom::Handle<loom::Transform>(spot->transform())));
    });
    devices->RunFrames(30);
    EXPECT_GT((Destination() - loom::Vector3{6.0f, 2.0f, 0.0f}).magnitude(), 1.0f) << "waits for the bone";
    At(0, [&] { EXPECT_TRUE(On<CharacterBehavior>(0)->Server_TrySetVariable("IsBonePickedUp", true)); });
    devices->RunFrames(10);
    EXPECT_NEAR(Destination().x, 6.0f, 1e-4f);
    EXPECT_NEAR(Destination().y, 2.0f, 1e-4f);
}

}  // namespace
}  // namespace Quillmoor::Enemies::testing
