// The shipped enemies with a trick of their own: every definition, tree and
// buff loads from the content folder, and every template spawns with its
// kind's attack holding its tuning values and buffs.

#include <optional>

#include "ShippedContentKit.h"
#include "combat/buffs/Effects.h"
#include "enemies/attacks/GeneralCharacterAttack.h"
#include "enemies/attacks/GrabberAttack.h"
#include "enemies/attacks/IttanMomenAttack.h"
#include "enemies/attacks/KamikakushiAttack.h"
#include "enemies/attacks/MiniBombAttack.h"
#include "enemies/attacks/MotherBombAttack.h"
#include "enemies/attacks/SmallBugAttack.h"
#include "enemies/attacks/SquirollAttack.h"
#include "enemies/attacks/DungeonEggAttack.h"
#include "enemies/content/EnemyContent.h"

namespace Quillmoor::Enemies::testing {
namespace {

using loom::net::GameMode;

struct ShippedKinds : ShippedContentFixture {};

TEST_F(ShippedKinds, EveryKindLoadsAndSpawnsWithItsAttackValuesAndBuffs) {
    RegisterEnemyContentTypes();
    RegisterBuffAssetTypes();
    ASSERT_NO_FATAL_FAILURE(StartWithShippedContent("enemies-content-cache"));
    RegisterEnemyTemplates();
    struct Kind {
        const char* templateName;
        const char* data;
        const char* tree;
    };
    const std::vector<Kind> kinds = {
        {SmallBugTemplate, SmallBugData, "SmallBug"},       {GrabberTemplate, GrabberData, "Grabber"},
        {IttanMomenTemplate, IttanMomenData, "IttanMomen"}, {KamikakushiTemplate, KamikakushiData, "Kamikakushi"},
        {MiniBombTemplate, MiniBombData, "MiniBomb"},       {MotherBombTemplate, MotherBombData, "MotherBomb"},
        {SquirrelTemplate, SquirrelData, "Squirrel"},       {TrainingDummyTemplate, TrainingDummyData, "TrainingDummy"},
        {DungeonEggTemplate, DungeonEggData, "DungeonEgg"}};
    std::vector<decltype(content.LoadAssetAsync<Agents::CharacterData>(""))> data;
    std::vector<decltype(content.LoadAssetAsync<BehaviorTreeAsset>(""))> trees;
    std::vector<decltype(content.LoadAssetAsync<BuffData>(""))> buffs;
    for (const Kind& kind : kinds) {
        data.push_back(content.LoadAssetAsync<Agents::CharacterData>(kind.data));
        trees.push_back(content.LoadAssetAsync<BehaviorTreeAsset>("Data/Behaviors/" + std::string(kind.tree) + ".json"));
    }
    for (const char* buff : {FaceHugBuff, GrabBuff, MummifyBuff, InvincibleBuff, CatchBuff})
        buffs.push_back(content.LoadAssetAsync<BuffData>(buff));
    auto allDone = [](auto& list) {
        for (auto& load : list)
            if (!load.IsDone()) return false;
        return true;
    };
    Pump([&] { return allDone(data) && allDone(trees) && allDone(buffs); });
    for (size_t i = 0; i < kinds.size(); ++i) {
        ASSERT_NE(data[i].Result(), nullptr) << kinds[i].data << ": " << data[i].ErrorMessage();
        ASSERT_NE(trees[i].Result(), nullptr) << kinds[i].tree << ": " << trees[i].ErrorMessage();
    }
    for (auto& buff : buffs) ASSERT_NE(buff.Result(), nullptr) << buff.ErrorMessage();

    std::map<std::string, CharacterAgent*> spawned;
    for (const Kind& kind : kinds) {
        auto request = std::make_shared<Agents::AgentSpawnData>();
        request->WithSpawnPosition({0.0f, 0.0f, 2.0f});
        spawned[kind.templateName] =
            Networking::NetworkGlobal::CharacterSpawner()->SpawnCharacter(kind.templateName, request);
        ASSERT_NE(spawned[kind.templateName], nullptr) << kind.templateName;
    }
    int frames = 0;
    Pump([&] { return ++frames > 10; });  // well within the short-lived one's five seconds
    auto tree = [&](const char* name) { return spawned[name]->GetComponent<CharacterBehavior>(); };
    auto* bug = spawned[SmallBugTemplate]->GetComponent<SmallBugAttack>();
    EXPECT_EQ(bug->MeleeDamage(), 5);
    EXPECT_EQ(bug->AnticipationTicks(), 30);
    EXPECT_EQ(tree(SmallBugTemplate)->Server_TryGetVariable<float>("LungeSpeed"), 7.0f);
    EXPECT_EQ(tree(SmallBugTemplate)->Server_TryGetVariable<float>("LungeDamage"), 7.0f);
    EXPECT_NE(bug->_faceHugBuffData, nullptr);
    auto* grabber = spawned[GrabberTemplate]->GetComponent<GrabberAttack>();
    EXPECT_EQ(grabber->AnticipationTicks(), 24);
    EXPECT_NE(grabber->_grabBuffData, nullptr);
    EXPECT_EQ(tree(GrabberTemplate)->Server_TryGetVariable<float>("GrabMovementSpeed"), 1.5f);
    auto* wrapper = spawned[IttanMomenTemplate]->GetComponent<IttanMomenAttack>();
    ASSERT_NE(wrapper->AttackData(), nullptr);
    EXPECT_EQ(wrapper->AttackData()->HideDuration, 1.0f);
    EXPECT_EQ(wrapper->AttackData()->PreMummifyDuration, 0.5f);
    EXPECT_EQ(wrapper->AttackData()->MummifySuccessRange, 1.0f);
    auto* scanner = spawned[KamikakushiTemplate]->GetComponent<KamikakushiAttack>();
    EXPECT_EQ(scanner->_fadeOutTimer, 5.0f);
    EXPECT_EQ(scanner->_raycastInterval, 1.0f);
    EXPECT_EQ(scanner->_attackRange, 0.1f);
    auto* bomb = spawned[MiniBombTemplate]->GetComponent<MiniBombAttack>();
    EXPECT_EQ(bomb->AttackRadius(), 1.0f);
    EXPECT_NE(bomb->_invincibleBuff, nullptr);
    auto* nest = spawned[MotherBombTemplate]->GetComponent<MotherBombAttack>();
    EXPECT_EQ(nest->SpawnIntervalTicks(), 300);
    ASSERT_NE(nest->_motherBombAttackData, nullptr);
    EXPECT_EQ(nest->_motherBombAttackData->MaxSpawnAmount, 5);
    EXPECT_EQ(nest->_motherBombAttackData->SpawnOnDeathAmount, 2);
    EXPECT_EQ(tree(SquirrelTemplate)->Server_TryGetVariable<int32_t>("RollingAttackCount"), 3);
    EXPECT_NE(spawned[TrainingDummyTemplate]->GetComponent<GeneralCharacterAttack>(), nullptr);
    EXPECT_NE(spawned[DungeonEggTemplate]->GetComponent<DungeonEggAttack>(), nullptr);
}

}  // namespace
}  // namespace Quillmoor::Enemies::testing
