// One enemy of a spawn request on the host: the request's pursuit flag,
// targets and death callback reach the character after its own hooks, and a
// refusing condition spawns nothing.

#include "EnemyTestKit.h"
#include "enemies/components/EnemySpawnRequest.h"

namespace Quillmoor::Enemies::testing {
namespace {

struct SpawnRequestPeers : EnemyPeers {
    // The request names its character by a placed instance of the template.
    void SetUp() override {
        EnemyPeers::SetUp();
        ASSERT_NE(SpawnEnemy(), nullptr);
        placed = id;
        devices->RunFrames(3);
    }
    CharacterAgent* Spawn(const std::shared_ptr<Agents::SpawnEnemyData>& data) {
        auto in = devices->Enter(0);
        CharacterSpawnerEnemySpawner spawner(*Networking::NetworkGlobal::CharacterSpawner());
        CharacterAgent* agent = spawner.Server_TrySpawnEnemy(data, {6.0f, 7.0f});
        if (agent) id = agent->object()->id();
        return agent;
    }
    loom::net::NetworkId placed{};
};

TEST_F(SpawnRequestPeers, TheRequestReachesTheCharacterAfterItsOwnHooks) {
    std::vector<std::string> calls;
    auto targets = std::make_shared<Agents::AgentList>();
    CharacterAgent* placedAgent = On<CharacterAgent>(0);
    targets->push_back(loom::Handle<Agents::Agent>(placedAgent));
    auto data = std::make_shared<Agents::SpawnEnemyData>(placedAgent);
    data->WithAutoPursuit(true)
        .WithTargetAgents(targets)
        .WithOnBeforeSpawned([&](CharacterAgent* agent) {
            calls.push_back("before, HP in tree " +
                            std::to_string(agent->gameObject()->GetComponent<TreeBehavior>()->ints.at("HP")));
        })
        .WithOnEnemySpawnedCallback([&](CharacterAgent*) { calls.push_back("spawned"); })
        .WithOnEnemyDeadCallback([&](CharacterAgent*) { calls.push_back("dead"); });
    CharacterAgent* agent = Spawn(data);
    ASSERT_NE(agent, nullptr);
    EXPECT_EQ(agent->TransformPosition(), (loom::Vector3{6.0f, 7.0f, 2.0f}));
    auto* tree = On<TreeBehavior>(0);
    EXPECT_TRUE(tree->bools.at("IsHostile"));
    ASSERT_EQ(tree->targets.size(), 1u);
    EXPECT_EQ(tree->targets[0].Get(), placedAgent);
    At(0, [&] { On<CharacterHealth>(0)->Network_Kill(); });
    EXPECT_EQ(calls, (std::vector<std::string>{"before, HP in tree 120", "spawned", "dead"}));
}

TEST_F(SpawnRequestPeers, ARefusingConditionSpawnsNothing) {
    int spawned = 0;
    auto data = std::make_shared<Agents::SpawnEnemyData>(On<CharacterAgent>(0));
    data->WithCanSpawnEnemyCondition([] { return false; }).WithOnEnemySpawnedCallback([&](CharacterAgent*) {
        ++spawned;
    });
    EXPECT_EQ(Spawn(data), nullptr);
    EXPECT_EQ(spawned, 0);
}

// A definition file names its enemy by template key: the spawn is the same,
// and a request that names nothing is refused.
TEST_F(SpawnRequestPeers, ARequestNamingTheTemplateByKeySpawnsItAndOneNamingNothingSpawnsNone) {
    int spawned = 0;
    auto byKey = std::make_shared<Agents::SpawnEnemyData>(nullptr);
    byKey->WithCharacterTemplate(kEnemy).WithOnEnemySpawnedCallback([&](CharacterAgent*) { ++spawned; });
    CharacterAgent* agent = Spawn(byKey);
    ASSERT_NE(agent, nullptr);
    EXPECT_NE(agent->object()->id(), placed);
    EXPECT_EQ(agent->object()->templateName(), kEnemy);
    EXPECT_EQ(agent->TransformPosition(), (loom::Vector3{6.0f, 7.0f, 2.0f}));
    EXPECT_EQ(Spawn(std::make_shared<Agents::SpawnEnemyData>(nullptr)), nullptr);
    EXPECT_EQ(spawned, 1);
}

}  // namespace
}  // namespace Quillmoor::Enemies::testing
