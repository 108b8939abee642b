// The shipped enemy and trial objects: the definition and tree load from the
// content folder, the enemy spawns through the character spawner with its
// mission health, and the trial templates build their target and walkers.

#include <algorithm>
#include <optional>

#include "ShippedContentKit.h"
#include "enemies/content/EnemyContent.h"
#include "enemies/sandbox/Sandbox.h"

namespace Quillmoor::Enemies::testing {
namespace {

using loom::net::GameMode;

struct ShippedEnemy : ShippedContentFixture {};

TEST_F(ShippedEnemy, TheRootlingSpawnsWithItsDefinitionAndTreeAndTheTrialObjectsBuild) {
    RegisterEnemyContentTypes();
    ASSERT_NO_FATAL_FAILURE(StartWithShippedContent("enemies-content-cache"));
    RegisterEnemyTemplates();
    auto data = content.LoadAssetAsync<Agents::CharacterData>(std::string(RootlingData));
    auto tree = content.LoadAssetAsync<BehaviorTreeAsset>("Data/Behaviors/Rootling.json");
    Pump([&] { return data.IsDone() && tree.IsDone(); });
    ASSERT_NE(data.Result(), nullptr) << data.ErrorMessage();
    ASSERT_NE(tree.Result(), nullptr) << tree.ErrorMessage();
    Agents::CharacterMovementData* movement = nullptr;
    ASSERT_TRUE(data.Result()->TryGetDataComponent(movement));
    EXPECT_EQ(movement->MovementSpeed, 2.0f);
    EXPECT_EQ(movement->MovementAcceleration, 8.0f);
    // Its stats in each of the nine missions, stronger mission by mission.
    const auto& missions = data.Result()->MissionCharacterBaseStatList();
    ASSERT_EQ(missions.size(), 9u);
    EXPECT_EQ(missions.front().MissionID, "1-1");
    EXPECT_EQ(missions.back().MissionID, "2-3");
    for (size_t i = 1; i < missions.size(); ++i)
        EXPECT_GT(missions[i].CharacterBaseStat.MaxHP, missions[i - 1].CharacterBaseStat.MaxHP) << missions[i].MissionID;

    CharacterAgent* enemy = Networking::NetworkGlobal::CharacterSpawner()->SpawnCharacter(
        RootlingTemplate, std::make_shared<Agents::AgentSpawnData>());
    ASSERT_NE(enemy, nullptr);
    Pump([] { return false; });
    auto* health = enemy->GetComponent<CharacterHealth>();
    EXPECT_EQ(health->BaseMaxHP(), 100) << "no mission map here: no override";
    EXPECT_EQ(health->CurrentHP(), 100);
    Agents::CharacterHealthData* healthData = nullptr;
    ASSERT_TRUE(data.Result()->TryGetDataComponent(healthData));
    ASSERT_EQ(healthData->_overrides.size(), 1u);
    EXPECT_EQ(healthData->_overrides[0].OverrideCase, Agents::CharacterHealthData::EOverrideCase::IsMissionMap);
    EXPECT_EQ(healthData->_overrides[0].MaxHP, 250);
    auto* behavior = enemy->GetComponent<CharacterBehavior>();
    EXPECT_EQ(behavior->Server_TryGetVariable<int32_t>("HP"), 100);
    EXPECT_NE(behavior->Server_TryGetAgentListVariable("TargetAgents"), nullptr);
    EXPECT_EQ(enemy->CharacterComponents().size(), 9u)
        << "health, movement, knockback, spawner, attack, fade-out, facing, animator, behaviour";
    EXPECT_EQ(behavior->Server_TryGetVariable<float>("AttackInterval"), 2.0f) << "the melee data reached the tree";
    EXPECT_TRUE(enemy->FactionMember()->IsHostileToPlayers());

    auto* target = peers[0].runner->Spawn(DamageTargetTemplate)->GetComponent<TestPredictedDealDamage>();
    Pump([] { return false; });
    target->OnEnterHitbox(*std::make_unique<DamageActionData>(Hit(150)));
    EXPECT_EQ(target->CurrentHP(), 0);

    ASSERT_NE(loom::Instantiate(PathTrialTemplate), nullptr);
    Pump([] { return false; });
    EXPECT_EQ(loom::Engine::Current().scenes().FindObjectsOfType<PathTargetFollower>().size(), 5u);
}

TEST_F(ShippedEnemy, TheShippedTreesAndTheShootersTuningLoad) {
    RegisterEnemyContentTypes();
    Agents::RegisterCharacterDataTypes();
    ASSERT_NO_FATAL_FAILURE(StartWithShippedContent("enemies-content-cache", /*spawnGlobal=*/false));
    auto ranged = content.LoadAssetAsync<Agents::SimpleRangedAttackData>("Data/Characters/ShooterRanged.json");
    std::vector<std::pair<std::string, decltype(content.LoadAssetAsync<BehaviorTreeAsset>(""))>> trees;
    for (const char* name : {"MeleeGrunt", "RangedShooter", "Wanderer", "StageBoss"})
        trees.emplace_back(name, content.LoadAssetAsync<BehaviorTreeAsset>("Data/Behaviors/" + std::string(name) + ".json"));
    auto done = [&] {
        return ranged.IsDone() && std::all_of(trees.begin(), trees.end(), [](auto& t) { return t.second.IsDone(); });
    };
    Pump(done);
    for (auto& [name, tree] : trees) {
        ASSERT_NE(tree.Result(), nullptr) << name << ": " << tree.ErrorMessage();
        EXPECT_EQ(tree.Result()->Tree->name(), name);
    }
    ASSERT_NE(ranged.Result(), nullptr) << ranged.ErrorMessage();
    EXPECT_EQ(ranged.Result()->AttackStartUp, 0.3f);
    EXPECT_EQ(ranged.Result()->AttackRecovery, 0.5f);
    EXPECT_EQ(ranged.Result()->AttackInterval, 1.5f);
    EXPECT_EQ(ranged.Result()->AttackRange, 5.0f);
    EXPECT_EQ(ranged.Result()->AttackAnticipationDuration, 0.2f);
}

}  // namespace
}  // namespace Quillmoor::Enemies::testing
