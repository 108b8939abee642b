// The shipped enemy and trial objects: the definition and tree load from the
// content folder, the enemy spawns through the character spawner with its
// mission health, and the trial templates build their target and walkers.

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "ShippedContentKit.h"
#include "combat/projectiles/ProjectileSpawner.h"
#include "enemies/content/EnemyContent.h"
#include "enemies/sandbox/Sandbox.h"
#include "platform/bt/BehaviorTree.h"
#include "platform/net/NetworkTransform.h"

namespace Quillmoor::Enemies::testing {
namespace {

using loom::net::GameMode;

// Adds nothing to ShippedContentFixture; it only gives the tests that load and spawn shipped
// enemies a suite name. They register the content types first, start the content, request assets
// by key and call Pump until the handles are done, and only then read results or spawn. The
// wave-kind test further down is a plain TEST, because it parses the source folder's JSON itself
// and needs neither content system nor peers.
struct ShippedEnemy : ShippedContentFixture {};

TEST_F(ShippedEnemy, TheRootlingSpawnsWithItsDefinitionAndTreeAndTheTrialObjectsBuild) {
    RegisterEnemyContentTypes();
    // A fatal assertion inside a helper returns from the helper alone. The wrapper ends the test
    // as well, so nothing below runs on content that never started.
    ASSERT_NO_FATAL_FAILURE(StartWithShippedContent("enemies-content-cache"));
    RegisterEnemyTemplates();
    auto data = content.LoadAssetAsync<Agents::CharacterData>(std::string(RootlingData));
    auto tree = content.LoadAssetAsync<BehaviorTreeAsset>("Data/Behaviors/Rootling.json");
    // Both loads are requested before this single Pump, so it waits for the slower of the two.
    // Done does not mean loaded: a failed load has a null result and an error message, hence the
    // two checks that follow.
    Pump([&] { return data.IsDone() && tree.IsDone(); });
    ASSERT_NE(data.Result(), nullptr) << data.ErrorMessage();
    ASSERT_NE(tree.Result(), nullptr) << tree.ErrorMessage();
    Agents::CharacterMovementData* movement = nullptr;
    ASSERT_TRUE(data.Result()->TryGetDataComponent(movement));
    EXPECT_EQ(movement->MovementSpeed, 2.0f);
    EXPECT_EQ(movement->MovementAcceleration, 8.0f);
    // Its stats in each of the nine missions, stronger mission by mission.
    const auto& missions = data.Result()->MissionCharacterBaseStatList();
    // Fatal, because front() and back() are undefined on an empty list.
    ASSERT_EQ(missions.size(), 9u);
    EXPECT_EQ(missions.front().MissionID, "1-1");
    EXPECT_EQ(missions.back().MissionID, "2-3");
    // Starts at 1 so that i - 1 stays in range; nine missions give eight comparisons. The
    // comparison is strict, so two neighbouring missions with equal MaxHP fail too.
    for (size_t i = 1; i < missions.size(); ++i)
        EXPECT_GT(missions[i].CharacterBaseStat.MaxHP, missions[i - 1].CharacterBaseStat.MaxHP)
            << missions[i].MissionID;

    CharacterAgent* enemy = Networking::NetworkGlobal::CharacterSpawner()->SpawnCharacter(
        RootlingTemplate, std::make_shared<Agents::AgentSpawnData>());
    ASSERT_NE(enemy, nullptr);
    // The predicate never comes true, so this Pump stops by its own limit and simply gives the new
    // object time to run.
    Pump([] { return false; });
    auto* health = enemy->GetComponent<CharacterHealth>();
    EXPECT_EQ(health->BaseMaxHP(), 100) << "no mission map here: no override";
    EXPECT_EQ(health->CurrentHP(), 100);
    Agents::CharacterHealthData* healthData = nullptr;
    ASSERT_TRUE(data.Result()->TryGetDataComponent(healthData));
    // The size is asserted before element 0 is read. The data does carry a mission-map value of
    // 250, so the 100 read from the spawned enemy shows that the override was left out there, not
    // that it is absent from the data.
    ASSERT_EQ(healthData->_overrides.size(), 1u);
    EXPECT_EQ(healthData->_overrides[0].OverrideCase,
              Agents::CharacterHealthData::EOverrideCase::IsMissionMap);
    EXPECT_EQ(healthData->_overrides[0].MaxHP, 250);
    auto* behavior = enemy->GetComponent<CharacterBehavior>();
    // The tree's own HP variable has to agree with the health component's 100, which shows that
    // the behaviour component passed the value on.
    EXPECT_EQ(behavior->Server_TryGetVariable<int32_t>("HP"), 100);
    EXPECT_NE(behavior->Server_TryGetAgentListVariable("TargetAgents"), nullptr);
    // An exact count: a component added to or dropped from the template fails here until both the
    // number and the list in the message are brought up to date.
    EXPECT_EQ(enemy->CharacterComponents().size(), 9u)
        << "health, movement, knockback, spawner, attack, fade-out, facing, animator, behaviour";
    EXPECT_EQ(behavior->Server_TryGetVariable<float>("AttackInterval"), 2.0f)
        << "the melee data reached the tree";
    EXPECT_TRUE(enemy->FactionMember()->IsHostileToPlayers());
    EXPECT_NE(enemy->GetComponent<loom::net::NetworkTransform>(), nullptr) << "the other peers see it walk";

    auto* target = peers[0].runner->Spawn(DamageTargetTemplate)->GetComponent<TestPredictedDealDamage>();
    Pump([] { return false; });
    // The temporary unique_ptr lives until the end of this statement, so the action data is valid
    // during the call and destroyed right after it.
    target->OnEnterHitbox(*std::make_unique<DamageActionData>(Hit(150)));
    EXPECT_EQ(target->CurrentHP(), 0);

    ASSERT_NE(loom::Instantiate(PathTrialTemplate), nullptr);
    Pump([] { return false; });
    // The search covers the loaded scenes and not just the new object's children, so a
    // PathTargetFollower spawned earlier in this test would be counted as well.
    EXPECT_EQ(loom::Engine::Current().scenes().FindObjectsOfType<PathTargetFollower>().size(), 5u);
}

// The mission waves spawn their kinds with plain spawn data and start no
// tree of their own: each kind starts hunting by itself, and the spawner its
// blows and shots leave from carries the kind's own faction.
TEST_F(ShippedEnemy, AWaveKindHuntsFromItsSpawnOnAndItsShotsCarryItsFaction) {
    RegisterEnemyContentTypes();
    Agents::RegisterCharacterDataTypes();
    ASSERT_NO_FATAL_FAILURE(StartWithShippedContent("enemies-content-cache"));
    // decltype does not evaluate its operand, so this names the handle type without starting a
    // load.
    std::vector<decltype(content.LoadAssetAsync<BehaviorTreeAsset>(""))> trees;
    for (const char* name : {"Rootling", "SmallBug"})
        trees.push_back(
            content.LoadAssetAsync<BehaviorTreeAsset>("Data/Behaviors/" + std::string(name) + ".json"));
    auto rootling = content.LoadAssetAsync<Agents::CharacterData>(std::string(RootlingData));
    auto smallBug = content.LoadAssetAsync<Agents::CharacterData>(std::string(SmallBugData));
    Pump([&] { return AllDone(trees) && rootling.IsDone() && smallBug.IsDone(); });
    ASSERT_NE(rootling.Result(), nullptr) << rootling.ErrorMessage();
    ASSERT_NE(smallBug.Result(), nullptr) << smallBug.ErrorMessage();
    RegisterEnemyTemplates();
    for (const char* kind : {RootlingTemplate, SmallBugTemplate}) {
        SCOPED_TRACE(kind);
        // Nothing here sets a variable or toggles the tree, so a tree found running below was
        // started by the spawn itself.
        CharacterAgent* enemy = SpawnAtOrigin(kind);
        ASSERT_NE(enemy, nullptr);
        auto* tree = enemy->GetComponent<loom::bt::BehaviorTree>();
        ASSERT_NE(tree, nullptr);
        int frames = 0;
        // The count is raised before it is compared, so the predicate first holds on its 181st
        // call.
        Pump([&] { return ++frames > 180; });
        EXPECT_TRUE(tree->isRunning()) << "three seconds after its spawn";
        // A kind without a projectile spawner skips this part. The null check comes first because
        // two null factions would compare equal and pass.
        if (auto* spawner = enemy->GetComponent<Core::Projectiles::ProjectileSpawner>()) {
            ASSERT_NE(spawner->GetFaction(), nullptr);
            EXPECT_EQ(spawner->GetFaction(), enemy->FactionMember()->GetFaction());
        }
    }
}

// A tree that ends is not started again (its character would stand still
// for the rest of the round after its first blow or its first empty search):
// every kind a mission's waves send runs a tree that never ends by itself.
TEST(ShippedWaveKinds, EveryKindTheWavesSendRunsATreeThatNeverEndsByItself) {
    const std::string root = std::string(QUILLMOOR_SOURCE_DIR) + "/content/Data/";
    // A set, since the same kind turns up in many waves and its tree needs checking once.
    std::set<std::string> kinds;
    for (const auto& mission : std::filesystem::directory_iterator(root + "Maps/Missions")) {
        // A dungeon mission sends no waves of its own.
        if (!std::filesystem::exists(mission.path() / "Waves.json")) continue;
        std::ifstream in(mission.path() / "Waves.json");
        // With exceptions turned off, malformed or unreadable input yields a discarded value,
        // which the next line reports with the mission's path.
        const auto waves = nlohmann::json::parse(in, nullptr, false);
        ASSERT_FALSE(waves.is_discarded()) << mission.path();
        for (const char* list : {"_waveDataList", "_standaloneWaveDataList"})
            for (const auto& wave : waves.value(list, nlohmann::json::array())) {
                // A wave can list enemies itself and also in its sub-waves, so both are searched:
                // a wave with two sub-waves gives three groups. A missing key falls back to an
                // empty array and adds nothing.
                std::vector<nlohmann::json> groups = {wave};
                for (const auto& sub : wave.value("SubWaveList", nlohmann::json::array()))
                    groups.push_back(sub);
                for (const auto& group : groups)
                    for (const auto& enemy : group.value("WaveEnemyDataList", nlohmann::json::array()))
                        kinds.insert(enemy.value("CharacterAgent", ""));
            }
    }
    // Guards against an empty pass: if a key in the wave files were renamed, the loops above would
    // collect nothing and the loop below would check nothing.
    ASSERT_GE(kinds.size(), 10u);
    for (const std::string& kind : kinds) {
        // The kind's name doubles as the file name of its tree.
        std::ifstream in(root + "Behaviors/" + kind + ".json");
        const auto tree = nlohmann::json::parse(in, nullptr, false);
        ASSERT_FALSE(tree.is_discarded()) << kind;
        const auto& top = tree["root"];
        const std::string task = top.value("task", "");
        const auto properties = top.value("properties", nlohmann::json::object());
        // Only the root task is judged. Idle counts by itself, the other two only with their
        // property set to true; a Repeater without repeatForever reads as false and fails. Another
        // root task that never ends has to be added to this condition.
        const bool endless = task == "Idle" ||
                             (task == "Repeater" && properties.value("repeatForever", false)) ||
                             (task == "PursueNearestPlayer" && properties.value("DontStopPursuing", false));
        EXPECT_TRUE(endless) << kind << "'s tree starts with " << task;
    }
}

TEST_F(ShippedEnemy, TheShippedTreesAndTheShootersTuningLoad) {
    RegisterEnemyContentTypes();
    Agents::RegisterCharacterDataTypes();
    // This test only loads assets and spawns no character, so it starts without the global object.
    ASSERT_NO_FATAL_FAILURE(StartWithShippedContent("enemies-content-cache", /*spawnGlobal=*/false));
    auto ranged =
        content.LoadAssetAsync<Agents::SimpleRangedAttackData>("Data/Characters/ShooterRanged.json");
    // Each handle is paired with its name, so a failure can say which tree it was and the loaded
    // tree's name can be compared with its file name.
    std::vector<std::pair<std::string, decltype(content.LoadAssetAsync<BehaviorTreeAsset>(""))>> trees;
    for (const char* name : {"MeleeGrunt", "RangedShooter", "Wanderer", "StageBoss"})
        trees.emplace_back(
            name, content.LoadAssetAsync<BehaviorTreeAsset>("Data/Behaviors/" + std::string(name) + ".json"));
    auto done = [&] {
        return ranged.IsDone() &&
               std::all_of(trees.begin(), trees.end(), [](auto& t) { return t.second.IsDone(); });
    };
    Pump(done);
    for (auto& [name, tree] : trees) {
        ASSERT_NE(tree.Result(), nullptr) << name << ": " << tree.ErrorMessage();
        EXPECT_EQ(tree.Result()->Tree->name(), name);
    }
    ASSERT_NE(ranged.Result(), nullptr) << ranged.ErrorMessage();
    // These are exact float comparisons: the loaded number has to round to the same float as the
    // literal.
    EXPECT_EQ(ranged.Result()->AttackStartUp, 0.3f);
    EXPECT_EQ(ranged.Result()->AttackRecovery, 0.5f);
    EXPECT_EQ(ranged.Result()->AttackInterval, 1.5f);
    EXPECT_EQ(ranged.Result()->AttackRange, 5.0f);
    EXPECT_EQ(ranged.Result()->AttackAnticipationDuration, 0.2f);
}

}  // namespace
}  // namespace Quillmoor::Enemies::testing
