// The shipped enemies with a trick of their own and the characters on the
// players' side: every definition, tree, profile and buff loads from the
// content folder, and every template spawns with its kind's attack holding
// its tuning values and buffs.

#include <optional>

#include "ShippedContentKit.h"
#include "agents/AgentManager.h"
#include "agents/AgentTemplates.h"
#include "agents/player/Collection.h"
#include "combat/buffs/Effects.h"
#include "combat/projectiles/ProjectileKindFields.h"
#include "combat/projectiles/ProjectileSpawner.h"
#include "core/data/BuffDefinitions.h"
#include "core/data/NPCDefinitions.h"
#include "enemies/attacks/CatCharacterAttacks.h"
#include "enemies/attacks/DungeonEggAttack.h"
#include "enemies/attacks/GeneralCharacterAttack.h"
#include "enemies/attacks/GrabberAttack.h"
#include "enemies/attacks/IttanMomenAttack.h"
#include "enemies/attacks/KamikakushiAttack.h"
#include "enemies/attacks/MiniBombAttack.h"
#include "enemies/attacks/MotherBombAttack.h"
#include "enemies/attacks/NpcCompanionAttacks.h"
#include "enemies/attacks/SmallBugAttack.h"
#include "enemies/attacks/SquirollAttack.h"
#include "enemies/content/EnemyContent.h"
#include "enemies/npcs/NPC.h"
#include "enemies/npcs/NetNPCManager.h"
#include "net/NetworkTemplates.h"
#include "platform/net/NetworkTransform.h"
#include "weapons/controller/AgentWeaponController.h"
#include "weapons/controller/PlayerWeapons.h"

namespace Quillmoor::Enemies::testing {
namespace {

using loom::net::GameMode;

// Loads the shipped documents of many character kinds, spawns one of each and compares the tuning
// found on its components and in its tree with the expected numbers. Each test registers the asset
// types, opens the content, registers the templates, waits for its loads and only then spawns, so
// that a character finds its data ready. A few frames pass between the spawn and the checks. The
// weapon hooks and the NPC manager are static and outlive a test, so a test that uses them puts
// them back at its end.
struct ShippedKinds : ShippedContentFixture {};

// Works from one table of kinds: all documents are requested together, every result is checked by
// name, then one character per row is spawned. Only after that are the values of the single kinds
// read, so a missing document is reported before a wrong number.
TEST_F(ShippedKinds, EveryKindLoadsAndSpawnsWithItsAttackValuesAndBuffs) {
    RegisterEnemyContentTypes();
    RegisterBuffAssetTypes();
    ASSERT_NO_FATAL_FAILURE(StartWithShippedContent("enemies-content-cache"));
    RegisterEnemyTemplates();
    struct Kind {
        const char* templateName;
        const char* data;
        // The bare file name; the folder and the .json ending are added when the load starts.
        const char* tree;
    };
    const std::vector<Kind> kinds = {{SmallBugTemplate, SmallBugData, "SmallBug"},
                                     {GrabberTemplate, GrabberData, "Grabber"},
                                     {IttanMomenTemplate, IttanMomenData, "IttanMomen"},
                                     {KamikakushiTemplate, KamikakushiData, "Kamikakushi"},
                                     {MiniBombTemplate, MiniBombData, "MiniBomb"},
                                     {MotherBombTemplate, MotherBombData, "MotherBomb"},
                                     {SquirrelTemplate, SquirrelData, "Squirrel"},
                                     {TrainingDummyTemplate, TrainingDummyData, "TrainingDummy"},
                                     {DungeonEggTemplate, DungeonEggData, "DungeonEgg"}};
    // decltype does not evaluate the call, so these lines only name the type of the load handle
    // and start no load.
    std::vector<decltype(content.LoadAssetAsync<Agents::CharacterData>(""))> data;
    std::vector<decltype(content.LoadAssetAsync<BehaviorTreeAsset>(""))> trees;
    std::vector<decltype(content.LoadAssetAsync<BuffData>(""))> buffs;
    for (const Kind& kind : kinds) {
        data.push_back(content.LoadAssetAsync<Agents::CharacterData>(kind.data));
        trees.push_back(
            content.LoadAssetAsync<BehaviorTreeAsset>("Data/Behaviors/" + std::string(kind.tree) + ".json"));
    }
    for (const char* buff : {FaceHugBuff, GrabBuff, MummifyBuff, InvincibleBuff, CatchBuff})
        buffs.push_back(content.LoadAssetAsync<BuffData>(buff));
    // Waits for 23 loads at once: nine data documents, nine trees and five buffs. The predicate is
    // asked again before each frame.
    Pump([&] { return AllDone(data) && AllDone(trees) && AllDone(buffs); });
    // Each kind pushed one entry into data and one into trees, so index i means the same kind in
    // all three lists.
    for (size_t i = 0; i < kinds.size(); ++i) {
        ASSERT_NE(data[i].Result(), nullptr) << kinds[i].data << ": " << data[i].ErrorMessage();
        ASSERT_NE(trees[i].Result(), nullptr) << kinds[i].tree << ": " << trees[i].ErrorMessage();
    }
    for (auto& buff : buffs) ASSERT_NE(buff.Result(), nullptr) << buff.ErrorMessage();

    // Keyed by std::string and not by pointer, so that a template name is found by its text.
    std::map<std::string, CharacterAgent*> spawned;
    for (const Kind& kind : kinds) {
        spawned[kind.templateName] = SpawnAtOrigin(kind.templateName);
        ASSERT_NE(spawned[kind.templateName], nullptr) << kind.templateName;
        // What lets the other peers see it where it is.
        EXPECT_NE(spawned[kind.templateName]->GetComponent<loom::net::NetworkTransform>(), nullptr)
            << kind.templateName;
    }
    int frames = 0;
    // The counter passes 10 on the eleventh call, so ten frames run.
    Pump([&] { return ++frames > 10; });  // well within the short-lived one's five seconds
    // Indexing the map with a name that was not spawned would insert a null agent and read through
    // it, so only names from the table may be passed.
    auto tree = [&](const char* name) { return spawned[name]->GetComponent<CharacterBehavior>(); };
    auto* bug = spawned[SmallBugTemplate]->GetComponent<SmallBugAttack>();
    EXPECT_EQ(bug->MeleeDamage(), 5);
    EXPECT_EQ(bug->AnticipationTicks(), 30);
    EXPECT_EQ(tree(SmallBugTemplate)->Server_TryGetVariable<float>("LungeSpeed"), 7.0f);
    // The damage is held in the tree as a float, so it has to be asked for as one.
    EXPECT_EQ(tree(SmallBugTemplate)->Server_TryGetVariable<float>("LungeDamage"), 7.0f);
    // The buff is a separate document. A pointer that is not null shows that the reference from
    // the enemy's side was resolved.
    EXPECT_NE(bug->_faceHugBuffData, nullptr);
    auto* grabber = spawned[GrabberTemplate]->GetComponent<GrabberAttack>();
    EXPECT_EQ(grabber->AnticipationTicks(), 24);
    EXPECT_NE(grabber->_grabBuffData, nullptr);
    EXPECT_EQ(tree(GrabberTemplate)->Server_TryGetVariable<float>("GrabMovementSpeed"), 1.5f);
    auto* wrapper = spawned[IttanMomenTemplate]->GetComponent<IttanMomenAttack>();
    // Asserted rather than expected, because the next lines read through the pointer.
    ASSERT_NE(wrapper->AttackData(), nullptr);
    EXPECT_EQ(wrapper->AttackData()->HideDuration, 1.0f);
    EXPECT_EQ(wrapper->AttackData()->PreMummifyDuration, 0.5f);
    EXPECT_EQ(wrapper->AttackData()->MummifySuccessRange, 1.0f);
    auto* scanner = spawned[KamikakushiTemplate]->GetComponent<KamikakushiAttack>();
    EXPECT_EQ(scanner->_fadeOutTimer, 5.0f);
    EXPECT_EQ(scanner->_raycastInterval, 1.0f);
    // The f matters: 0.1 has no exact binary form, and a float rounded from it differs from the
    // double 0.1.
    EXPECT_EQ(scanner->_attackRange, 0.1f);
    auto* bomb = spawned[MiniBombTemplate]->GetComponent<MiniBombAttack>();
    EXPECT_EQ(bomb->AttackRadius(), 1.0f);
    EXPECT_NE(bomb->_invincibleBuff, nullptr);
    auto* nest = spawned[MotherBombTemplate]->GetComponent<MotherBombAttack>();
    EXPECT_EQ(nest->SpawnIntervalTicks(), 300);
    ASSERT_NE(nest->_motherBombAttackData, nullptr);
    EXPECT_EQ(nest->_motherBombAttackData->MaxSpawnAmount, 5);
    EXPECT_EQ(nest->_motherBombAttackData->SpawnOnDeathAmount, 2);
    // The squirrel is checked through its tree alone; its count is held there as an integer.
    EXPECT_EQ(tree(SquirrelTemplate)->Server_TryGetVariable<int32_t>("RollingAttackCount"), 3);
    // For the dummy and the egg only the presence of the kind's attack is checked, not any values.
    EXPECT_NE(spawned[TrainingDummyTemplate]->GetComponent<GeneralCharacterAttack>(), nullptr);
    EXPECT_NE(spawned[DungeonEggTemplate]->GetComponent<DungeonEggAttack>(), nullptr);
}

// Follows the same path as the test above, with an NPC profile as a third document for the rows
// that have one. The common checks run over the table, and the special cases after it look at
// single characters.
TEST_F(ShippedKinds, TheCharactersOnThePlayersSideLoadAndSpawnWithTheirProfilesAndTimings) {
    RegisterEnemyContentTypes();
    RegisterBuffAssetTypes();
    ASSERT_NO_FATAL_FAILURE(StartWithShippedContent("enemies-content-cache"));
    RegisterEnemyTemplates();
    struct Kind {
        const char* templateName;
        const char* data;
        const char* tree;
        const char* profile;  // null: no NPC
        // Null whenever profile is null; the loop below leaves such a row before it reads this
        // field.
        const char* npcId;
        // The tower is the one row that turns this off, which spares it the movement speed check.
        bool moves = true;
    };
    // The first four rows share one data document and one tree, so only the template and the
    // profile tell them apart.
    const std::vector<Kind> kinds = {
        {NPCTemplate, NPCData, NPCTree, NPCProfileData, "NPC_Blacksmith"},
        {EscortNPCTemplate, NPCData, NPCTree, EscortNPCProfileData, "NPC_Quartermaster"},
        {ScoutATemplate, NPCData, NPCTree, ScoutAProfileData, "ScoutA"},
        {ScoutBTemplate, NPCData, NPCTree, ScoutBProfileData, "ScoutB"},
        {TimidoTemplate, TimidoData, TimidoTree, TimidoProfileData, "NPC_Timido"},
        {ExtractionDroneTemplate, ExtractionDroneData, ExtractionDroneTree, ExtractionDroneProfileData,
         "NPC_ExtractionDrone"},
        {CompanionCatTemplate, CompanionCatData, CompanionCatTree, nullptr, nullptr},
        {TowerTemplate, TowerData, TowerTree, nullptr, nullptr, false}};
    std::vector<decltype(content.LoadAssetAsync<Agents::CharacterData>(""))> data;
    std::vector<decltype(content.LoadAssetAsync<BehaviorTreeAsset>(""))> trees;
    std::vector<decltype(content.LoadAssetAsync<NPCProfile>(""))> profiles;
    for (const Kind& kind : kinds) {
        data.push_back(content.LoadAssetAsync<Agents::CharacterData>(kind.data));
        trees.push_back(
            content.LoadAssetAsync<BehaviorTreeAsset>("Data/Behaviors/" + std::string(kind.tree) + ".json"));
        // Two of the eight rows have no profile, so this list holds six entries and its indexes do
        // not match those of kinds. That is why its results are checked without a row name.
        if (kind.profile) profiles.push_back(content.LoadAssetAsync<NPCProfile>(kind.profile));
    }
    auto buff = content.LoadAssetAsync<BuffData>(InvincibleBuff);
    Pump([&] { return AllDone(data) && AllDone(trees) && AllDone(profiles) && buff.IsDone(); });
    for (size_t i = 0; i < kinds.size(); ++i) {
        ASSERT_NE(data[i].Result(), nullptr) << kinds[i].data << ": " << data[i].ErrorMessage();
        ASSERT_NE(trees[i].Result(), nullptr) << kinds[i].tree << ": " << trees[i].ErrorMessage();
    }
    for (auto& profile : profiles) ASSERT_NE(profile.Result(), nullptr) << profile.ErrorMessage();
    ASSERT_NE(buff.Result(), nullptr) << buff.ErrorMessage();

    std::map<std::string, CharacterAgent*> spawned;
    for (const Kind& kind : kinds) {
        spawned[kind.templateName] = SpawnAtOrigin(kind.templateName);
        ASSERT_NE(spawned[kind.templateName], nullptr) << kind.templateName;
    }
    int frames = 0;
    Pump([&] { return ++frames > 10; });
    for (const Kind& kind : kinds) {
        CharacterAgent* agent = spawned[kind.templateName];
        if (kind.moves) {
            // Anything but zero passes: the point is that a value arrived, whatever the shipped
            // speed is.
            EXPECT_NE(agent->GetComponent<CharacterBehavior>()->Server_TryGetVariable<float>("MovementSpeed"),
                      0.0f)
                << kind.templateName << ": the movement data reached the tree";
        }
        NPC* npc = agent->GetComponent<NPC>();
        // The cat and the tower must not carry an NPC component at all, and the profile checks
        // below would have nothing to read.
        if (!kind.profile) {
            EXPECT_EQ(npc, nullptr) << kind.templateName;
            continue;
        }
        ASSERT_NE(npc, nullptr) << kind.templateName;
        ASSERT_NE(npc->Profile(), nullptr) << kind.templateName;
        EXPECT_EQ(npc->Profile()->NpcId, kind.npcId);
        // The runtime id equals the profile's id here because each profile is spawned once.
        EXPECT_EQ(npc->RuntimeNpcId(), kind.npcId) << "the first of its profile";
    }
    auto* timido = spawned[TimidoTemplate]->GetComponent<TimidoCharacterAttack>();
    ASSERT_NE(timido, nullptr);
    EXPECT_EQ(timido->_damageCountToHide, 5);
    EXPECT_EQ(timido->_hideDuration, 5.0f);
    EXPECT_NE(timido->_invincibleBuffData.Get(), nullptr);
    auto* drone = spawned[ExtractionDroneTemplate]->GetComponent<ExtractionDroneAttack>();
    ASSERT_NE(drone, nullptr);
    EXPECT_EQ(drone->_activatingDuration, 3.0f);
    EXPECT_FALSE(drone->IsLoadingBarShown()) << "the bar waits for the activation";
    EXPECT_NE(spawned[CompanionCatTemplate]->GetComponent<CatCharacterAttack>(), nullptr);
    auto* tower = spawned[TowerTemplate]->GetComponent<CharacterHealth>();
    ASSERT_NE(tower, nullptr);
    EXPECT_EQ(tower->RuntimeMaxHP(), 300) << "the tower's own health";
    bool onPlayersSide = false;
    // The list holds handles, so each is resolved and compared with the spawned agent by address.
    for (const auto& cat : Agents::AgentManager::PlayerSideCats())
        onPlayersSide = onPlayersSide || cat.Get() == spawned[CompanionCatTemplate];
    EXPECT_TRUE(onPlayersSide) << "the companion cat fights on the players' side";
    // The manager's state is static. Clearing it keeps the NPCs of this test from counting in the
    // next one.
    NetNPCManager::Reset();
    // The characters go before the content their profiles come from.
    in.reset();
    devices.reset();
}

// The shipped cat is armed like a player: the shoot input its tree asks for
// fires the weapon it holds, on the state authority.
TEST_F(ShippedKinds, TheCompanionCatsShootInputFiresTheWeaponItHolds) {
    RegisterEnemyContentTypes();
    RegisterBuffAssetTypes();
    ASSERT_NO_FATAL_FAILURE(StartWithShippedContent("enemies-content-cache"));
    RegisterEnemyTemplates();
    Weapons::InstallPlayerWeaponController();
    using Core::Weapons::WeaponProperties;
    // Answers every weapon id with the same simple weapon, so the test needs no weapon documents:
    // one projectile per shot at speed 10, with a cooldown of 0.25. The id asked for is passed
    // through, and the lambda captures nothing, so it can live in a static hook.
    Weapons::AgentWeaponController::WeaponPropertiesOf = [](const Core::Weapons::NetworkGearInstance& gear) {
        auto box = std::make_shared<Core::Projectiles::SimpleKinematicBoxProjectileFields>();
        box->DefaultSpeed = 10.0f;
        auto projectile = std::make_shared<Core::Projectiles::WeaponProjectileProperties>();
        projectile->WithProjectileBase(box);
        auto p = std::make_shared<WeaponProperties>();
        p->WithBaseWeaponID(gear.BaseWeaponID())
            .WithDefaultProjectileProperties(projectile)
            .WithFireProperties(Core::Weapons::WeaponFireProperties().WithCount(1))
            .WithCooldownProperties(Core::Weapons::WeaponCooldownProperties().WithDuration(0.25f));
        // The explicit type makes the lambda return a pointer to const properties, although it
        // builds them through a mutable one.
        return std::shared_ptr<const WeaponProperties>(p);
    };
    auto data = content.LoadAssetAsync<Agents::CharacterData>(CompanionCatData);
    auto tree = content.LoadAssetAsync<BehaviorTreeAsset>("Data/Behaviors/" + std::string(CompanionCatTree) +
                                                          ".json");
    auto dummyData = content.LoadAssetAsync<Agents::CharacterData>(TrainingDummyData);
    auto dummyTree = content.LoadAssetAsync<BehaviorTreeAsset>("Data/Behaviors/TrainingDummy.json");
    Pump([&] { return data.IsDone() && tree.IsDone() && dummyData.IsDone() && dummyTree.IsDone(); });
    ASSERT_NE(data.Result(), nullptr) << data.ErrorMessage();
    ASSERT_NE(tree.Result(), nullptr) << tree.ErrorMessage();
    ASSERT_NE(dummyData.Result(), nullptr) << dummyData.ErrorMessage();

    auto request = std::make_shared<Agents::AgentSpawnData>();
    request->WithSpawnPosition({0.0f, 0.0f, 2.0f});
    CharacterAgent* cat =
        Networking::NetworkGlobal::CharacterSpawner()->SpawnCharacter(CompanionCatTemplate, request);
    ASSERT_NE(cat, nullptr);
    auto* weapons = cat->GetComponent<Weapons::AgentWeaponController>();
    ASSERT_NE(weapons, nullptr) << "the cat holds a weapon controller";
    // A hostile to its right: the cat's targeting finds it there.
    auto dummyRequest = std::make_shared<Agents::AgentSpawnData>();
    // Same height and depth as the cat, 1.5 to its right, so the expected aim lies along x alone.
    dummyRequest->WithSpawnPosition({1.5f, 0.0f, 2.0f});
    ASSERT_NE(
        Networking::NetworkGlobal::CharacterSpawner()->SpawnCharacter(TrainingDummyTemplate, dummyRequest),
        nullptr);
    int frames = 0;
    Pump([&] { return ++frames > 5; });
    auto* autoAim = cat->GetComponent<Agents::AgentAutoAim>();
    ASSERT_NE(autoAim, nullptr);
    loom::Vector2 aim{};
    ASSERT_TRUE(autoAim->TryGetUnnormalizedDirectionOfNearestEnemy(aim)) << "the hostile is in reach";
    // The direction keeps its length, so about 1.5 is expected. A normalized one could not exceed
    // 1 and would fail here.
    EXPECT_GT(aim.x, 1.0f);
    EXPECT_NE(cat->GetComponent<Agents::CollectionCollider>(), nullptr) << "and a collection gun";
    // The shoot input the tree's action gives fires the weapon it holds
    // (the tree itself stays off, so nothing sets the input back).
    auto* attack = cat->GetComponent<CatCharacterAttack>();
    // Calls the action straight on the attack component, so the test covers the way from input to
    // shot without depending on what the tree decides.
    attack->Server_InvokeAction(CatCharacterAttack::Variables::INPUT_STATE_SHOOT);
    // Ends with the first shot. If none is fired, Pump stops after 600 frames and the count check
    // below fails.
    Pump([&] { return weapons->Network_FireCount() > 0; });
    // The test gives the cat no weapon, so what it holds is the controller's fallback primary.
    EXPECT_EQ(weapons->Network_ActiveWeapon().BaseWeaponID(),
              Weapons::AgentWeaponController::FALLBACK_PRIMARY_WEAPON_ID);
    EXPECT_GE(weapons->Network_FireCount(), 1) << "the shoot input fired the weapon";
    auto* spawner = cat->GetComponent<Core::Projectiles::ProjectileSpawner>();
    ASSERT_NE(spawner, nullptr);
    // Checked right after the frame that fired, while the projectile is still in flight.
    EXPECT_GE(spawner->LocalVisibleProjectileCount(), 1) << "the shot is on its way";
    // These hooks are static and would otherwise stay in place for the tests that run later in the
    // same process.
    Weapons::AgentWeaponController::WeaponPropertiesOf = nullptr;
    Agents::PlayerWeaponExtension = nullptr;
    Networking::TeamPlayerExtension = nullptr;
    NetNPCManager::Reset();
}

}  // namespace
}  // namespace Quillmoor::Enemies::testing
