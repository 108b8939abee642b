// The shipped bosses: their definitions and trees load from the content
// folder, the squirm queen spawns passive and unhurt with its tree values,
// and the drill and the spotlight build with their tuning.

#include <cstring>
#include <initializer_list>
#include <optional>
#include <string>

#include "BossTestKit.h"
#include "ShippedContentKit.h"
#include "combat/projectiles/ProjectileActionData.h"
#include "combat/projectiles/ProjectileSO.h"
#include "combat/projectiles/UniqueFiringObject.h"
#include "enemies/bosses/BossBehavior.h"
#include "enemies/bosses/BossContent.h"
#include "enemies/bosses/SpotlightAttack.h"
#include "enemies/bosses/TurretBossAttacks.h"
#include "enemies/content/EnemyContent.h"
#include "platform/engine/Log.h"

namespace Quillmoor::Enemies::testing {
namespace {

using loom::net::GameMode;

// Spawns the bosses from their shipped documents and follows them from passive, through the
// trigger, to their later stages or death. A test registers the content types, opens the content
// folder, loads the documents and registers the templates, and only then spawns through the global
// character spawner. RecordingBossBattle stands in as the battle manager and collects which bosses
// registered and which died. The manager is set through a static pointer to a local object, so a
// test clears it before that object goes.
struct ShippedBoss : ShippedContentFixture {
    // The shipped documents of `keys`, each of which must load, then the
    // enemy templates, which find their trees among them.
    void LoadAndRegister(std::initializer_list<std::string> keys) {
        std::vector<loom::content::AsyncOperation> loads;
        for (const std::string& key : keys) loads.push_back(content.LoadUntyped(key));
        Pump([&] { return AllDone(loads); });
        auto key = keys.begin();
        for (const auto& load : loads)
            ASSERT_NE(load.AssetResult(), nullptr) << *key++ << ": " << load.ErrorMessage();
        RegisterEnemyTemplates();
    }
};

// Loads every boss document first, compares the parsed values, then spawns the queen and checks
// that the same values reached her tree. The drill and the spotlight follow once her battle is
// over.
TEST_F(ShippedBoss, TheBossesLoadAndTheSquirmQueenWaitsUnhurtForItsBattle) {
    RegisterEnemyContentTypes();
    Agents::RegisterCharacterDataTypes();
    // The drill's data brings the ring turrets it raises.
    Quillmoor::RegisterUniqueFiringObjectTypes();
    // A failed ASSERT inside a helper only returns from the helper, so this wrapper is what ends
    // the test when the content does not start.
    ASSERT_NO_FATAL_FAILURE(StartWithShippedContent("enemies-boss-content-cache"));
    auto queen = content.LoadAssetAsync<Agents::CharacterData>("Data/Bosses/SquirmQueen.json");
    auto claw = content.LoadAssetAsync<Agents::CharacterData>("Data/Bosses/SquirmQueenClaw.json");
    auto head = content.LoadAssetAsync<Agents::CharacterData>("Data/Bosses/SquirmQueenHead.json");
    auto drill = content.LoadAssetAsync<Agents::CharacterData>("Data/Bosses/Drill.json");
    auto spotlight = content.LoadAssetAsync<Agents::CharacterData>("Data/Bosses/Spotlight.json");
    auto king = content.LoadAssetAsync<Agents::SquirmKingAttackData>("Data/Bosses/SquirmKingAttack.json");
    auto bot = content.LoadAssetAsync<Agents::SimpleRangedAttackData>("Data/Bosses/RangeBotRanged.json");
    auto bushi = content.LoadAssetAsync<Agents::SimpleRangedAttackData>("Data/Bosses/BushiBushiRanged.json");
    auto tail = content.LoadAssetAsync<BehaviorTreeAsset>("Data/Behaviors/SquirmQueenTail.json");
    auto clawTree = content.LoadAssetAsync<BehaviorTreeAsset>("Data/Behaviors/SquirmQueenClaw.json");
    auto headTree = content.LoadAssetAsync<BehaviorTreeAsset>("Data/Behaviors/SquirmQueenHead.json");
    auto drillTree = content.LoadAssetAsync<BehaviorTreeAsset>("Data/Behaviors/Drill.json");
    // Pump gives up after 600 frames without reporting it, so a load that never finishes shows up
    // in the result checks that follow.
    Pump([&] {
        return queen.IsDone() && claw.IsDone() && head.IsDone() && drill.IsDone() && spotlight.IsDone() &&
               king.IsDone() && bot.IsDone() && bushi.IsDone() && tail.IsDone() && clawTree.IsDone() &&
               headTree.IsDone() && drillTree.IsDone();
    });
    for (auto* load : {&queen, &claw, &head, &drill, &spotlight})
        ASSERT_NE(load->Result(), nullptr) << load->ErrorMessage();
    for (auto* load : {&tail, &clawTree, &headTree, &drillTree})
        ASSERT_NE(load->Result(), nullptr) << load->ErrorMessage();
    ASSERT_NE(king.Result(), nullptr) << king.ErrorMessage();
    ASSERT_NE(bot.Result(), nullptr) << bot.ErrorMessage();
    ASSERT_NE(bushi.Result(), nullptr) << bushi.ErrorMessage();
    Agents::SquirmQueenAttackData* queenData = nullptr;
    // The attack data is one component of the character document. It is looked up by the type of
    // the pointer passed in, and the values below are read through that pointer.
    ASSERT_TRUE(queen.Result()->TryGetDataComponent(queenData));
    EXPECT_EQ(queenData->Stage3HP, 1000);
    EXPECT_EQ(queenData->TailMovementSpeed, 2.5f);
    EXPECT_EQ(queenData->HeadMovementSpeed, 3.0f);
    EXPECT_EQ(queenData->LungeRange, 5.0f);
    EXPECT_EQ(queenData->LungeDamage, 20);
    EXPECT_EQ(queenData->LungeSpeed, 6.0f);
    EXPECT_EQ(queenData->SmashRange, 2.0f);
    EXPECT_EQ(queenData->MaxClawAmountPerPlayer, 2);
    Agents::SquirmQueenClawAttackData* clawData = nullptr;
    ASSERT_TRUE(claw.Result()->TryGetDataComponent(clawData));
    EXPECT_EQ(clawData->AttackSpeed, 4.0f);
    EXPECT_EQ(clawData->AttackRange, 3.0f);
    EXPECT_EQ(king.Result()->SpitStartUp, 0.5f);

    RegisterEnemyTemplates();
    RecordingBossBattle battle;
    Maps::IBossBattleManager::Set(&battle);
    CharacterAgent* boss = Networking::NetworkGlobal::CharacterSpawner()->SpawnCharacter(
        SquirmQueenTemplate, std::make_shared<Agents::AgentSpawnData>());
    ASSERT_NE(boss, nullptr);
    // A predicate that stays false makes Pump run its full 600 frames, long enough for a tree that
    // starts by itself to be noticed below.
    Pump([] { return false; });
    EXPECT_FALSE(boss->GetComponent<CharacterHealth>()->IsDamageable()) << "not hurt before its battle";
    EXPECT_EQ(battle.registered.size(), 1u);
    auto* tree = boss->GetComponent<CharacterBehavior>();
    // The 1000 read from the document above must come back out of the tree, which shows that the
    // attack data was copied into the tree's variables at spawn.
    EXPECT_EQ(tree->Server_TryGetVariable<int32_t>("Stage3HP"), 1000);
    EXPECT_EQ(tree->Server_TryGetVariable<float>("MovementSpeed"), 2.0f);
    EXPECT_FALSE(boss->GetComponent<loom::bt::BehaviorTree>()->isRunning()) << "passive until triggered";
    // No frame runs between the trigger and the two checks after it: the boss becomes damageable
    // and its tree starts within the call.
    boss->GetComponent<BossBehavior>()->TriggerBoss();
    EXPECT_TRUE(boss->GetComponent<CharacterHealth>()->IsDamageable());
    EXPECT_TRUE(boss->GetComponent<loom::bt::BehaviorTree>()->isRunning());
    // Cleared before the drill and the spotlight spawn, so these two are built without any battle
    // manager.
    Maps::IBossBattleManager::Set(nullptr);

    CharacterAgent* machine = Networking::NetworkGlobal::CharacterSpawner()->SpawnCharacter(
        DrillTemplate, std::make_shared<Agents::AgentSpawnData>());
    CharacterAgent* light = Networking::NetworkGlobal::CharacterSpawner()->SpawnCharacter(
        SpotlightTemplate, std::make_shared<Agents::AgentSpawnData>());
    ASSERT_TRUE(machine && light);
    Pump([] { return false; });
    const auto* drillAttack = machine->GetComponent<RIK_PCEE_Attack>();
    EXPECT_EQ(drillAttack->_numberOfWallsToSpawn, 2);
    EXPECT_EQ(drillAttack->_ufoDataList.size(), 2u);
    EXPECT_EQ(drillAttack->_lightBeamMaterials.size(), 1u);
    const auto* light_ = light->GetComponent<SpotlightAttack>();
    EXPECT_EQ(light_->_minNumberOfEnemiesToSpawn, 1);
    EXPECT_EQ(light_->_maxNumberOfEnemiesToSpawn, 3);
    EXPECT_EQ(light_->_raycastParameters.boxExtents, loom::Vector2(4.0f, 2.0f));
    EXPECT_EQ(light_->_raycastParameters.boxOffset, loom::Vector2(0.0f, 1.0f));
}

// The shipped tail's tree: its attack cycle keeps going while its health is
// above the stage-3 threshold; at the threshold it spawns the head, exactly
// once, and goes on attacking in stage 3.
TEST_F(ShippedBoss, TheSquirmQueenTailSpawnsOneHeadOnceItsHealthFallsToTheStage3Threshold) {
    RegisterEnemyContentTypes();
    Agents::RegisterCharacterDataTypes();
    ASSERT_NO_FATAL_FAILURE(StartWithShippedContent("enemies-queen-stage3-cache"));
    ASSERT_NO_FATAL_FAILURE(
        LoadAndRegister({"Data/Bosses/SquirmQueen.json", "Data/Bosses/SquirmQueenClaw.json",
                         "Data/Bosses/SquirmQueenHead.json", "Data/Behaviors/SquirmQueenTail.json",
                         "Data/Behaviors/SquirmQueenClaw.json", "Data/Behaviors/SquirmQueenHead.json"}));
    RecordingBossBattle battle;
    Maps::IBossBattleManager::Set(&battle);
    // Unlike the spawns of the test above, which pass an empty request, this one gives a position.
    CharacterAgent* tail = SpawnAtOrigin(SquirmQueenTemplate);
    ASSERT_NE(tail, nullptr);
    Pump([] { return false; });
    tail->GetComponent<BossBehavior>()->TriggerBoss();
    // Counts the head agents the spawner knows at this moment, told apart by template name, so a
    // second head would show as 2.
    auto heads = [] {
        int n = 0;
        for (CharacterAgent* agent :
             Networking::NetworkGlobal::CharacterSpawner()->Local_GetAllCharacterAgents())
            if (agent->object()->templateName() == SquirmQueenHeadTemplate) ++n;
        return n;
    };
    // Waits in steps of one second, taken as 60 frames, because a single Pump stops at 600. The
    // predicate is asked before each frame and turns true on its 61st call, so a step runs 60
    // frames and seconds(20) runs 1200. Each step starts with a fresh counter.
    auto seconds = [&](int count) {
        for (int i = 0; i < count; ++i) Pump([n = 0]() mutable { return ++n > 60; });
    };
    auto* tree = tail->GetComponent<CharacterBehavior>();
    // Read from the tree instead of written as a number, so the test keeps working when the
    // shipped threshold is tuned.
    const int32_t threshold = tree->Server_TryGetVariable<int32_t>("Stage3HP");
    ASSERT_GT(tree->Server_TryGetVariable<int32_t>("HP"), threshold) << "the tail starts above the threshold";
    seconds(20);  // more than two attack cycles
    EXPECT_EQ(heads(), 0) << "stage 2 while above the threshold";
    loom::ScopedLogCapture log;
    // Writes the tree's variable directly instead of dealing damage. The value is exactly the
    // threshold, so the stage has to begin at equality and not only below it.
    tree->Server_TrySetIntVariable("HP", threshold);
    seconds(20);
    EXPECT_EQ(heads(), 1) << "the head comes at the threshold";
    // Half the threshold still meets the stage-3 condition, so a tree that acted on the condition
    // in each cycle would spawn another head during these 1200 frames.
    tree->Server_TrySetIntVariable("HP", threshold / 2);
    seconds(20);
    EXPECT_EQ(heads(), 1) << "and only once";
    // One head alone could also mean that a second attempt was refused. The missing message shows
    // that the tree did not even try.
    EXPECT_FALSE(log->Contains("the head was already spawned"));
    EXPECT_TRUE(tail->GetComponent<loom::bt::BehaviorTree>()->isRunning()) << "the tail fights on in stage 3";
    Maps::IBossBattleManager::Set(nullptr);
}

// The two bosses of the missions' boss waves, built from the shipped
// definitions, trees and shots: each spawns passive and unhurt with its
// tuning in its tree, joins its battle, wakes on its battle's trigger, and
// its death is reported to the battle once.
struct WaveBoss {
    // Must contain a dot: the cache name is built from the text after it, and the search result is
    // used without a null check.
    const char* templateName;
    const char* data;
    const char* tree;
    int32_t maxHP;
    const char* treeVariable;  // set from its attack data at spawn
    // Compared as a float, so treeVariable has to name a float variable of the tree.
    float treeValue;
};

class ShippedWaveBoss : public ShippedBoss, public ::testing::WithParamInterface<WaveBoss> {};

TEST_P(ShippedWaveBoss, SpawnsPassiveWakesOnItsBattleAndReportsItsDeathOnce) {
    const WaveBoss& kind = GetParam();
    RegisterEnemyContentTypes();
    Agents::RegisterCharacterDataTypes();
    // The bosses' shots and the range bot's turrets.
    Core::Projectiles::RegisterProjectileAssetTypes();
    Quillmoor::RegisterUniqueFiringObjectTypes();
    // Each boss gets a cache of its own, named by the part of its template name after the first
    // dot.
    const std::string cache = std::string("enemies-wave-boss-") + (std::strchr(kind.templateName, '.') + 1);
    ASSERT_NO_FATAL_FAILURE(StartWithShippedContent(cache.c_str()));
    ASSERT_NO_FATAL_FAILURE(
        LoadAndRegister({kind.data, kind.tree, "Data/Projectiles/SquirmKingSpit.json",
                         "Data/Projectiles/BigBoneProjectile.json", "Data/Projectiles/TurretShot.json",
                         "Data/UniqueFiringObjects/RingTurret.json"}));
    RecordingBossBattle battle;
    Maps::IBossBattleManager::Set(&battle);
    // Opened before the spawn, since the messages about missing parts or content would be logged
    // while the boss is built.
    loom::ScopedLogCapture log;
    CharacterAgent* boss = SpawnAtOrigin(kind.templateName);
    ASSERT_NE(boss, nullptr);
    Pump([] { return false; });
    EXPECT_FALSE(log->Contains("is not assigned")) << "its attack has every part";
    EXPECT_FALSE(log->Contains("is not loaded")) << "its tree and shots come from the content";
    auto* health = boss->GetComponent<CharacterHealth>();
    EXPECT_EQ(health->RuntimeMaxHP(), kind.maxHP);
    EXPECT_FALSE(health->IsDamageable()) << "not hurt before its battle";
    // Comparing the whole list checks both that this boss registered and that it did so once.
    EXPECT_EQ(battle.registered, std::vector<Agents::Agent*>{boss});
    auto* tree = boss->GetComponent<CharacterBehavior>();
    EXPECT_FLOAT_EQ(tree->Server_TryGetVariable<float>(kind.treeVariable), kind.treeValue);
    EXPECT_FALSE(boss->GetComponent<loom::bt::BehaviorTree>()->isRunning()) << "passive until triggered";
    boss->GetComponent<BossBehavior>()->TriggerBoss();
    EXPECT_TRUE(health->IsDamageable());
    EXPECT_TRUE(boss->GetComponent<loom::bt::BehaviorTree>()->isRunning());
    // One hit of 100000 is far above the 120 and 150 health of the two bosses. It has to follow
    // the trigger, because before it the boss is not damageable.
    Core::Projectiles::DamageActionData hit;
    hit.FinalPotency = 100000;
    hit.FinalDamageMultiplier = 1.0f;
    health->Network_DealDamage(hit);
    // Again the full 600 frames, so that a death reported a second time would still end up in the
    // list.
    Pump([] { return false; });
    EXPECT_EQ(battle.dead, std::vector<Agents::Agent*>{boss});
    Maps::IBossBattleManager::Set(nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    Bosses, ShippedWaveBoss,
    ::testing::Values(WaveBoss{BushiBushiTemplate, "Data/Bosses/BushiBushi.json",
                               "Data/Behaviors/BushiBushi.json", 120, "AttackInterval", 2.5f},
                      WaveBoss{RangeBotTemplate, "Data/Bosses/RangeBot.json", "Data/Behaviors/RangeBot.json",
                               150, "AttackRange", 8.0f}),
    [](const ::testing::TestParamInfo<WaveBoss>& info) {
        // Test names may hold only letters, digits and underscores, so the dotted prefix is cut
        // off. Without a dot, find gives npos, npos + 1 wraps to 0 and the whole name is kept.
        std::string name = info.param.templateName;
        return name.substr(name.find('.') + 1);
    });

}  // namespace
}  // namespace Quillmoor::Enemies::testing
