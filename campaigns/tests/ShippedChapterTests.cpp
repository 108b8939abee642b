// The shipped chapter scenes and their quests: each scene document loads
// with the set-up its chapter plays, passes the configuration checks against
// the shipped agent data, and names what the checks must refuse; each quest
// sends its chapter's stages in order and counts the chapter's answers; the
// first chapter runs from its shipped scene, driven by its shipped quest.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "agents/CharacterAgent.h"
#include "agents/CharacterEvents.h"
#include "agents/CharacterSpawner.h"
#include "agents/NetworkGlobal.h"
#include "agents/records/CharacterData.h"
#include "campaigns/chapters/Campaign001.h"
#include "campaigns/chapters/Campaign002.h"
#include "campaigns/chapters/Campaign003.h"
#include "campaigns/chapters/Campaign004.h"
#include "campaigns/chapters/Campaign005.h"
#include "campaigns/chapters/Campaign005TeleportPortal.h"
#include "campaigns/tests/CampaignsTestKit.h"
#include "campaigns/tests/ShippedChapterKit.h"
#include "campaigns/zones/CampaignServices.h"
#include "combat/buffs/Effects.h"
#include "combat/buffs/StatusEffects.h"
#include "combat/projectiles/ProjectileSO.h"
#include "combat/tests/ShippedContent.h"
#include "core/data/AgentDataManager.h"
#include "core/data/CharacterDefinitions.h"
#include "core/data/GearDefinitions.h"
#include "core/hub/MessageHubSingleton.h"
#include "inventory/CraftingManager.h"
#include "maps/definitions/MapDataLinks.h"
#include "maps/resources/MapResource.h"
#include "maps/tiles/ResourceDataSO.h"
#include "platform/content/ContentSystem.h"
#include "platform/dialogue/DialogueManager.h"
#include "platform/dialogue/QuestJournal.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/Templates.h"
#include "platform/net/NetComponents.h"
#include "platform/pathfinding/PathfindingComponents.h"
#include "platform/physics/PhysicsComponents.h"
#include "platform/render/RenderComponents.h"
#include "weapons/data/BaseWeaponSO.h"
#include "weapons/display/WeaponAssets.h"
#include "weapons/skills/GearSkillKinds.h"
#include "weapons/skills/GearSkillSO.h"

namespace Quillmoor::Campaigns::testing {
namespace {

// Checks the campaign chapters and their dialogue quests against the real content on disk. Chapter
// loads a scene template and builds a new object from it, so a test can read or damage its own
// copy, and OnValidate compares that copy with the agent data object made here from its settings
// document. The quest test runs no chapter: a Heard listener records the traffic and the test
// sends the answers itself. The host run joins both sides, with chapter, dialogue and journal
// talking through one message system. Component types are registered before content loads, and
// templates are loaded before objects are built from them.
AgentDataManager* ShippedAgentData(loom::Engine& engine, loom::content::ContentSystem& content) {
    const auto* settings = Load<AgentDataManagerSettings>(engine, content, "Data/AgentDataManager.json");
    if (!settings) return nullptr;
    auto* agents = loom::GameObject::Create("AgentData")->AddComponent<AgentDataManager>();
    agents->ApplySettings(*settings);
    return agents;
}

// Returns null both when the template fails to load and when the built object has no T, so callers
// assert before they use it. Repeated calls with one key build separate objects.
template <class T>
T* Chapter(loom::Engine& engine, loom::content::ContentSystem& content, const std::string& key) {
    if (!Load<loom::content::TemplateAsset>(engine, content, key)) return nullptr;
    loom::GameObject* object = loom::Instantiate(key);
    return object ? object->GetComponent<T>() : nullptr;
}

struct ShippedChapters : ::testing::Test {
    loom::Engine engine;
    loom::content::ContentSystem content;
    AgentDataManager* agents = nullptr;
    void SetUp() override {
        loom::Log::SetStderrEnabled(false);
        RegisterShippedTypes();
        // A fatal failure inside the helper would only leave the helper; the wrapper makes SetUp
        // stop as well.
        ASSERT_NO_FATAL_FAILURE(Testing::StartShippedContent(engine, content, "shipped-chapters-cache"));
        agents = ShippedAgentData(engine, content);
        ASSERT_NE(agents, nullptr);
    }
    // The resolver is process-wide while content dies with the fixture, so it is cleared before a
    // later test can resolve through a destroyed system.
    void TearDown() override { loom::AssetResolver::SetCurrent(nullptr); }
};

// The numbers repeat what the scene documents hold, so tuning a scene means changing them here
// too. Sizes and pointers that later lines depend on use ASSERT, the rest EXPECT, so one wrong
// value does not hide the others.
TEST_F(ShippedChapters, EachSceneHoldsItsChaptersSetUpAndPassesTheConfigurationChecks) {
    auto* c1 = Chapter<Campaign001>(engine, content, "Templates/Campaigns/Campaign001.json");
    ASSERT_NE(c1, nullptr);
    EXPECT_EQ(c1->OnValidate(), std::vector<std::string>{});
    EXPECT_EQ(c1->_currentRandomSeed, "a1B2c3D4e5F6g7H8i9J0");
    EXPECT_EQ(c1->StartToEndLocations.size(), 2u);
    EXPECT_EQ(c1->_minibombSpawnPositions.size(), 2u);
    ASSERT_EQ(c1->_spawnIntervalData.size(), 2u);
    const SpawnIntervalData& w = c1->_spawnIntervalData[0];
    // One comparison for all five fields prints the whole wave on a mismatch. The four counts add
    // up to 5 + 2 + 1 + 1 = 9, the first-wave total that the host run at the end relies on.
    EXPECT_EQ(std::vector<int32_t>(
                  {w.Duration, w.NumberOfSmallBug, w.NumberOfBigBug, w.NumberOfSquiroll, w.NumberOfMiniBomb}),
              (std::vector<int32_t>{10, 5, 2, 1, 1}));
    EXPECT_EQ(c1->_spawnIntervalData[1].Duration, 5);
    EXPECT_EQ(c1->_spawnIntervalData[1].NumberOfSmallBug, 3);
    ASSERT_NE(c1->_miniBombAgent, nullptr);
    EXPECT_EQ(c1->_miniBombAgent->gameObject()->name(), "MiniBomb") << "spawns ask for the template by name";
    EXPECT_FALSE(c1->_miniBombAgent->gameObject()->activeSelf());
    EXPECT_NE(c1->_invincibleBuff, nullptr);

    auto* c2 = Chapter<Campaign002>(engine, content, "Templates/Campaigns/Campaign002.json");
    ASSERT_NE(c2, nullptr);
    EXPECT_EQ(c2->OnValidate(), std::vector<std::string>{});
    ASSERT_EQ(c2->_stageDataList.size(), 2u);
    EXPECT_EQ(c2->_stageDataList[0].NumberOfDrills, 3);
    EXPECT_EQ(c2->_stageDataList[1].NumberOfDrills, 5);
    EXPECT_FLOAT_EQ(c2->_stageDataList[1].Duration, 30.0f);
    EXPECT_EQ(c2->_drillSpawnPositions.size(), 6u);
    EXPECT_FLOAT_EQ(c2->_drillSelfDestructCountdownDuration, 20.0f);
    EXPECT_FLOAT_EQ(c2->_drillSelfDestructWarningThreshold, 0.25f);

    auto* c3 = Chapter<Campaign003>(engine, content, "Templates/Campaigns/Campaign003.json");
    ASSERT_NE(c3, nullptr);
    EXPECT_EQ(c3->OnValidate(), std::vector<std::string>{});
    ASSERT_EQ(c3->_spawnWaveData.size(), 2u);
    EXPECT_EQ(c3->_spawnWaveData[0].OrbPosition, EOrbPosition::Top);
    EXPECT_EQ(c3->_spawnWaveData[1].OrbPosition, EOrbPosition::Bottom) << "one wave per side";
    EXPECT_NE(c3->_characterSkillSO, nullptr);
    EXPECT_NE(c3->_disableAllAttackEffectSO, nullptr);
    EXPECT_NE(c3->_hpLowerBoundBuff, nullptr);
    EXPECT_EQ(c3->_totalGameplayTimeInSecond, 90);

    auto* c4 = Chapter<Campaign004>(engine, content, "Templates/Campaigns/Campaign004.json");
    ASSERT_NE(c4, nullptr);
    EXPECT_EQ(c4->OnValidate(), std::vector<std::string>{});
    EXPECT_EQ(std::vector<int32_t>({c4->_smallBugPoints, c4->_bigBugPoints, c4->_squirollPoints}),
              (std::vector<int32_t>{5, 10, 20}));
    EXPECT_EQ(c4->_totalGameplayTimeInSecond, 90);
    EXPECT_EQ(c4->StartToEndLocations.size(), 2u);
    EXPECT_FALSE(c4->_finalTrialSpawnWaveData.empty());

    auto* c5 = Chapter<Campaign005>(engine, content, "Templates/Campaigns/Campaign005.json");
    ASSERT_NE(c5, nullptr);
    EXPECT_EQ(c5->OnValidate(), std::vector<std::string>{});
    EXPECT_EQ(c5->_trainingDummySpawnPositions.size(), 3u);
    ASSERT_NE(c5->_fruitResource, nullptr);
    ASSERT_FALSE(c5->_fruitResource->ItemDrops.empty()) << "the lesson eats the fruit's first drop";
    EXPECT_EQ(c5->_mapResourcePrefabs.size(), 2u);
    EXPECT_EQ(c5->_maxMapResources, 2);
    // No load is made for these keys here, unlike the portal's below, so building them depends on
    // the chapter's own load having made their templates available.
    for (const std::string& key : c5->_mapResourcePrefabs) {
        loom::GameObject* resource = loom::Instantiate(key);
        ASSERT_NE(resource, nullptr) << key;
        EXPECT_NE(resource->GetComponent<Maps::MapResource>(), nullptr) << key;
    }
    auto* fruit = loom::Instantiate(c5->_fruitResourcePrefab);
    ASSERT_NE(fruit, nullptr);
    ASSERT_NE(fruit->GetComponent<Maps::MapResource>(), nullptr);
    // This compares pointers: the placed resource and the chapter must refer to the same loaded
    // asset, not to two with equal values.
    EXPECT_EQ(fruit->GetComponent<Maps::MapResource>()->Definition(), c5->_fruitResource)
        << "the placed fruit is the eaten one";
    EXPECT_NE(c5->_disableUseItemDebuff, nullptr);
    EXPECT_NE(c5->_squirmKingPrefab, nullptr);
    ASSERT_NE(Load<loom::content::TemplateAsset>(engine, content, c5->_teleportPortalPrefab), nullptr);
    auto* portal = loom::Instantiate(c5->_teleportPortalPrefab);
    ASSERT_NE(portal, nullptr);
    EXPECT_NE(portal->GetComponent<Campaign005TeleportPortal>(), nullptr);
}

// Starts from a chapter that passes, then breaks things step by step and compares the complete
// list of complaints, so an extra line fails as surely as a missing one. The drill chapter at the
// end is the exception and compares only its first two lines.
TEST_F(ShippedChapters, TheChecksNameEachDefinitionMissingFromTheAgentDataAndEachMissingTemplate) {
    auto* c1 = Chapter<Campaign001>(engine, content, "Templates/Campaigns/Campaign001.json");
    ASSERT_NE(c1, nullptr);
    ASSERT_EQ(c1->OnValidate(), std::vector<std::string>{});
    const CatCharacterSO* tansy = Load<CatCharacterSO>(engine, content, "Data/Cats/Tansy.json");
    const BaseWeaponSO* weapon = c1->_baseWeaponSO;
    ASSERT_NE(tansy, nullptr);
    ASSERT_NE(weapon, nullptr);

    // The training chapter also names each position left at zero and each
    // empty list it needs.
    struct Case005 {
        std::function<void(Campaign005&)> breakIt;
        std::string line;
    };
    const Case005 cases005[] = {
        {[](Campaign005& c) { c._trainingDummySpawnPositions.clear(); },
         "_trainingDummySpawnPositions.Count <= 0!"},
        {[](Campaign005& c) { c._fruitSpawnPosition = {}; }, "_fruitSpawnPosition == (0, 0, 0)!"},
        {[](Campaign005& c) {
             // Not exactly zero: a z of 0.000001 must still be reported as zero, so the check has
             // to allow a tolerance, where a plain comparison of components would let it through.
             c._respawnPosition = {0, 0, 1e-6f};
         },
         "_respawnPosition == (0, 0, 0)!"},
        {[](Campaign005& c) { c._mapResourcePrefabs.clear(); }, "_mapResourcePrefabs.Count > 0"},
        {[](Campaign005& c) { c._mapResourceSpawnPositions.clear(); },
         "_mapResourceSpawnPositions.Count > 0"},
    };
    // A new chapter each time keeps one case's damage out of the next, so exactly one line is
    // expected.
    for (const Case005& c : cases005) {
        auto* c5 = Chapter<Campaign005>(engine, content, "Templates/Campaigns/Campaign005.json");
        ASSERT_NE(c5, nullptr);
        c.breakIt(*c5);
        EXPECT_EQ(c5->OnValidate(), std::vector<std::string>{c5->gameObject()->name() + ": " + c.line})
            << c.line;
    }

    const std::string prefix = c1->gameObject()->name() + ": AgentDataManager does not contain ";
    struct Case {
        const char* label;
        std::function<void()> breakIt;
        std::vector<std::string> lines;
    };
    // These cases share c1 and the agent data, and the damage adds up, so their order matters. The
    // foreign hero from the first case is still set in the second, which therefore expects two
    // lines, hero before weapon. With the agent data gone in the third, neither list can be
    // searched and a single line replaces both.
    const Case cases[] = {
        {"a hero outside the local cats",
         [&] { c1->_characterSO = tansy; },
         {prefix + tansy->assetName + " in local list!"}},
        {"a weapon outside the local weapons",
         [&] { agents->_localBaseWeaponSOList.clear(); },
         {prefix + tansy->assetName + " in local list!", prefix + weapon->assetName + " in local list!"}},
        {"no agent data at all",
         [&] { loom::Object::Destroy(agents->gameObject()); },
         {c1->gameObject()->name() + ": AgentDataManager is null!"}},
    };
    for (const Case& c : cases) {
        c.breakIt();
        // The frame gives the object destroyed in the last case time to go before the check looks
        // for it.
        engine.RunFrame();
        EXPECT_EQ(c1->OnValidate(), c.lines) << c.label;
    }

    // The drill defence needs both of its templates.
    auto* c2 = Chapter<Campaign002>(engine, content, "Templates/Campaigns/Campaign002.json");
    ASSERT_NE(c2, nullptr);
    c2->_drillTemplate = {};
    c2->_spotlightTemplate = {};
    const std::vector<std::string> missing = c2->OnValidate();
    // The last case above destroyed the agent data, so further complaints may follow; only the
    // first two places are fixed.
    ASSERT_GE(missing.size(), 2u);
    EXPECT_EQ(missing[0], c2->gameObject()->name() + ": _drillPrefab is null!");
    EXPECT_EQ(missing[1], c2->gameObject()->name() + ": _spotlightPrefab is null!");
}

// Each chapter class keeps its hero in a static pointer, and ChapterHero picks the class by the
// quest's name. Five separate objects make a mix-up visible: a lookup of camp002 that read the
// first chapter's slot would return &heroes[0] instead of &heroes[1].
TEST(ChapterHero, EachCampaignQuestShowsTheHeroItsChapterKeepsAndOtherQuestsNone) {
    CatCharacterSO heroes[5];
    Campaign001::CatCharacterSO = &heroes[0];
    Campaign002::CatCharacterSO = &heroes[1];
    Campaign003::CatCharacterSO = &heroes[2];
    Campaign004::CatCharacterSO = &heroes[3];
    Campaign005::CatCharacterSO = &heroes[4];
    const std::pair<const char*, const CatCharacterSO*> cases[] = {
        {"camp001", &heroes[0]}, {"camp002", &heroes[1]}, {"camp003", &heroes[2]}, {"camp004", &heroes[3]},
        {"camp005", &heroes[4]}, {"camp006", nullptr},    {"m01g001", nullptr},    {"", nullptr},
    };
    for (const auto& [quest, hero] : cases) EXPECT_EQ(ChapterHero(quest), hero) << quest;
    // The statics outlive the local array, so they are reset before the function returns; left
    // alone they would point at dead objects in later tests.
    for (auto* slot :
         {&Campaign001::CatCharacterSO, &Campaign002::CatCharacterSO, &Campaign003::CatCharacterSO,
          &Campaign004::CatCharacterSO, &Campaign005::CatCharacterSO})
        *slot = nullptr;
}

// Every message a quest's stages send, in order.
struct Heard final : loom::dialogue::IMessageHandler {
    std::vector<std::string> messages;
    void OnMessage(const loom::dialogue::MessageArgs& args) override {
        // Joins the two parts, so message Tutorial with parameter Shoot is kept as Tutorial/Shoot,
        // the form the expected lists use.
        messages.push_back(args.message + "/" + args.parameter);
    }
};

// Plays each quest's Stages conversation with a silent interface and takes the chapter's part by
// hand, so a failure points at the quest database or the dialogue code and not at a chapter.
TEST(ShippedCampaignQuests, EachQuestSendsItsStagesInOrderAndCountsTheChaptersAnswers) {
    loom::Log::SetStderrEnabled(false);
    loom::Engine engine;
    loom::dialogue::DialogueManager dialogue;
    ASSERT_TRUE(dialogue.LoadDatabase(std::string(QUILLMOOR_SOURCE_DIR) +
                                      "/content/Data/Dialogue/CampaignQuests.json"));
    loom::dialogue::QuestJournal journal(dialogue.messages());
    journal.Register(dialogue);
    // The lists hold both directions of the traffic, because Heard listens to the same messages
    // the test answers with. In camp004, Tutorial/SpawnFirstWave comes from the quest,
    // Common/SpawnFirstWave is the test's reply, and Tutorial/SpawnSecondWave is the quest moving
    // on. In camp005, TrainingDummiesAllDead, CollectedFruit, AteFruit and DefeatedSquirmKing are
    // replies in the same way.
    const std::pair<const char*, std::vector<std::string>> quests[] = {
        {"camp001", {"Tutorial/Shoot", "Tutorial/StartPrepareTime", "Tutorial/StartSwarmExtermination"}},
        {"camp002", {"Common/MissionStarted"}},
        {"camp003",
         {"Tutorial/Opening", "Tutorial/Highlight1", "Tutorial/Kill", "Tutorial/ShowTwoOrbs",
          "Tutorial/FirstSwarmWaveStarted"}},
        {"camp004",
         {"Tutorial/NewGame", "Tutorial/SpawnFirstWave", "Common/SpawnFirstWave", "Tutorial/SpawnSecondWave",
          "Common/SpawnSecondWave", "Tutorial/FinalTrialMissionStart", "Common/FinalTrialMissionStart",
          "Tutorial/ShowResultPage", "Tutorial/CompletedFadeOut"}},
        {"camp005",
         {"Common/MissionStarted", "Campaign005/ActivateTrainingDummies",
          "Campaign005/TrainingDummiesAllDead", "Campaign005/SquirmKingAttack", "Campaign005/SpawnFruit",
          "Campaign005/HighlightFruit", "Campaign005/CollectedFruit", "Campaign005/AllowEatFruit",
          "Campaign005/AteFruit", "Campaign005/SpawnPortal", "Campaign005/DefeatedSquirmKing",
          "Campaign005/SpawnExitPortal"}},
    };
    // Each stage that waits, by what it sent: the chapter's answer.
    const std::map<std::string, std::pair<const char*, const char*>> kChapterAnswers = {
        {"Tutorial/SpawnFirstWave", {"Common", "SpawnFirstWave"}},
        {"Tutorial/SpawnSecondWave", {"Common", "SpawnSecondWave"}},
        {"Tutorial/FinalTrialMissionStart", {"Common", "FinalTrialMissionStart"}},
        {"Campaign005/ActivateTrainingDummies", {"Campaign005", "TrainingDummiesAllDead"}},
        {"Campaign005/HighlightFruit", {"Campaign005", "CollectedFruit"}},
        {"Campaign005/AllowEatFruit", {"Campaign005", "AteFruit"}},
        {"Campaign005/SpawnPortal", {"Campaign005", "DefeatedSquirmKing"}}};
    std::set<std::string> answered;
    loom::dialogue::testing::SilentDialogueUI ui;
    auto* control = loom::GameObject::Create("Control");
    for (const auto& [quest, stages] : quests) {
        Heard heard;
        for (const char* message : {"Tutorial", "Common", "Campaign005"})
            dialogue.messages().AddListener(&heard, message);
        loom::dialogue::ActiveConversation* conversation =
            dialogue.StartConversation(std::string(quest) + "/Stages", nullptr, control, &ui);
        ASSERT_NE(conversation, nullptr) << quest;
        // Twenty rounds bound the loop, so a stage that never lets go ends in a failed comparison
        // instead of a hang. The longest list, camp005's, has 12 entries, 4 of them replies.
        for (int i = 0; i < 20 && dialogue.isConversationActive(); ++i) {
            // A stage the chapter answers holds its line until the answer:
            // the tutorial waves' lessons until their first kill, the trial
            // until it is won; the training's dummies until all fell, the
            // fruit until it is picked and eaten, the portal to the king
            // until he fell, so the way out comes only then.
            const auto answer = kChapterAnswers.find(heard.messages.empty() ? "" : heard.messages.back());
            if (answer != kChapterAnswers.end() && !answered.count(answer->first)) {
                // Continue has to refuse while the stage waits. Only then is the answer sent, and
                // the Continue after this block moves the conversation on.
                EXPECT_FALSE(dialogue.Continue(conversation)) << quest << " holds at " << answer->first;
                answered.insert(answer->first);
                dialogue.messages().Send("Player", answer->second.first, answer->second.second);
            }
            dialogue.Continue(conversation);
        }
        // The listener was added by address and heard ends with this round, so it is taken out
        // first.
        dialogue.messages().RemoveListener(&heard);
        EXPECT_EQ(heard.messages, stages) << quest;
    }
    // The fruit lesson opens the node the chapter checks before counting a fruit.
    EXPECT_EQ(
        loom::dialogue::AsString(RunScript(dialogue, "return GetQuestNodeState('camp005', 'EatFruit')")),
        "active");

    // The stages gave their quests, which count the chapters' answers.
    EXPECT_EQ(loom::dialogue::AsString(RunScript(dialogue, "return GetQuestState('camp003')")), "active");
    // No chapter runs here, so the test sends what one would. A count of exactly 1 also shows that
    // the quest's own Tutorial/StartPrepareTime, with the same parameter under another message
    // name, was not counted.
    dialogue.messages().Send("Player", "Common", "StartPrepareTime");
    EXPECT_EQ(
        loom::dialogue::AsInt(RunScript(dialogue, "return GetQuestCounter('camp001', 'StartPrepareTime')")),
        1);
    dialogue.messages().Send("Player", "Campaign005", "SteppedOnExitPortal");
    EXPECT_EQ(loom::dialogue::AsInt(
                  RunScript(dialogue, "return GetQuestCounter('camp005', 'SteppedOnExitPortal')")),
              1);
}

// The swarm chapter on a host, from its shipped scene, driven by its shipped
// quest: the quest hears the shooting lesson's answer, the waves spawn the
// shipped kinds along the shipped routes, and the quest hears the end.
struct ShippedChapter001Run : DevicesFixture {
    loom::dialogue::testing::SilentDialogueUI ui;  // outlives the conversations
    std::unique_ptr<loom::content::ContentSystem> content;
    std::unique_ptr<loom::dialogue::DialogueManager> dialogue;
    std::unique_ptr<loom::dialogue::QuestJournal> journal;
    // Only the names this fixture registered itself; TearDown removes these and leaves kinds that
    // were already there.
    std::vector<std::string> addedKinds;

    void SetUp() override {
        loom::Log::SetStderrEnabled(false);
        RegisterShippedTypes();
        StartPeers({loom::net::GameMode::Host});
        Spawn(0, Agents::testing::kGlobal);
        auto in = devices->Enter(0);
        // The kinds' bodies belong to the enemies; a plain character stands
        // in under each name the scene asks for.
        auto& registry = loom::TemplateRegistry::Instance();
        for (const char* kind : {"SmallBug", "BigBug", "Squirrel", "MiniBomb"})
            if (!registry.Has(kind)) {
                registry.Register(kind, [](loom::GameObject& root) {
                    Agents::testing::BuildCharacter(root, Agents::EDesignTimeFaction::Enemy);
                });
                addedKinds.push_back(kind);
            }
        content = std::make_unique<loom::content::ContentSystem>();
        ASSERT_NO_FATAL_FAILURE(
            Testing::StartShippedContent(devices->engine(0), *content, "shipped-chapter001-cache"));
        auto op =
            content->LoadAssetAsync<loom::content::TemplateAsset>("Templates/Campaigns/Campaign001.json");
        // Loading moves on with frames, so the wait runs them; after 1000 it gives up and the next
        // line reports the error. The test spawns by this key, so the template must be loaded by
        // then.
        for (int i = 0; i < 1000 && !op.IsDone(); ++i) devices->engine(0).RunFrame();
        ASSERT_NE(op.Result(), nullptr) << op.ErrorMessage();
        dialogue = std::make_unique<loom::dialogue::DialogueManager>();
        ASSERT_TRUE(dialogue->LoadDatabase(std::string(QUILLMOOR_SOURCE_DIR) +
                                           "/content/Data/Dialogue/CampaignQuests.json"));
        journal = std::make_unique<loom::dialogue::QuestJournal>(dialogue->messages());
        journal->Register(*dialogue);
        // Set last, when the journal is ready to count: this pointer is how the chapter's messages
        // reach the quest.
        questMessages = &dialogue->messages();
    }
    void TearDown() override {
        auto in = devices->Enter(0);
        // Points into dialogue, so it is cleared before the fixture's members are destroyed.
        questMessages = nullptr;
        for (const std::string& kind : addedKinds) loom::TemplateRegistry::Instance().Remove(kind);
        loom::AssetResolver::SetCurrent(nullptr);
    }
    // Asks the quest scripts for a camp001 counter: Shoot runs return GetQuestCounter('camp001',
    // 'Shoot'). The name is pasted into the script between quotes, so it must not hold a quote
    // itself. The method enters device 0 on its own, so callers need no guard.
    int64_t Counter(const char* name) {
        auto in = devices->Enter(0);
        return loom::dialogue::AsInt(
            RunScript(*dialogue, std::string("return GetQuestCounter('camp001', '") + name + "')"));
    }
};

// Follows one path: the attack event answers the first lesson, two Continues send the remaining
// stages, and the waves then run while the loop records where each new character first appears.
// The counters at the end show that the chapter reported back to the quest.
TEST_F(ShippedChapter001Run, TheQuestDrivesTheShippedWavesAlongTheShippedRoutesAndHearsTheEnd) {
    loom::net::NetworkObject* object = Spawn(0, "Templates/Campaigns/Campaign001.json");
    ASSERT_NE(object, nullptr);
    devices->RunFrames(3);
    loom::dialogue::ActiveConversation* stages = nullptr;
    {
        auto in = devices->Enter(0);
        stages =
            dialogue->StartConversation("camp001/Stages", nullptr, loom::GameObject::Create("Control"), &ui);
        ASSERT_NE(stages, nullptr);
        // Published after the conversation starts, because its first stage sends Tutorial/Shoot
        // and the attack is the reply to that.
        MessageHubSingleton::Instance()->Publish(Agents::AttackPressedEvent{});
    }
    EXPECT_EQ(Counter("Shoot"), 1) << "the chapter answered the shooting lesson";
    {
        auto in = devices->Enter(0);
        dialogue->Continue(stages);  // the preparation
        dialogue->Continue(stages);  // the swarm
    }
    // Holds each character once, however many frames it stays alive, so its size is the number
    // spawned.
    std::set<const Agents::CharacterAgent*> known;
    int routeEnds = 0, bombPoints = 0;
    // 60 * 18 = 1080 frames, or 18 s at 60 frames a second, longer than the two wave durations of
    // 10 and 5 together.
    for (int f = 0; f < 60 * 18; ++f) {
        devices->RunFrame();
        auto in = devices->Enter(0);
        for (Agents::CharacterAgent* agent :
             Networking::NetworkGlobal::CharacterSpawner()->Local_GetAllCharacterAgents())
            if (known.insert(agent).second) {
                // Read only on first sight, before the character has walked off, so the position
                // is its spawn point and the exact comparisons below can hold.
                const loom::Vector3 p = agent->transform()->position();
                // A true comparison adds 1. A character at (-10, 0) or (0, 8) counts as starting
                // from a route end; one at (3, -3) counts below as a bomb point.
                routeEnds += (std::abs(p.x) == 10 && p.y == 0) || (p.x == 0 && std::abs(p.y) == 8);
                bombPoints += std::abs(p.x) == 3 && std::abs(p.y) == 3;
            }
    }
    EXPECT_EQ(known.size(), 12u) << "9 of the first wave and 3 of the second";
    // Of the 12, all but the one MiniBomb start at a route end: 5 + 2 + 1 from the first wave and
    // 3 from the second, so 11 and 1 leave nobody unplaced.
    EXPECT_EQ(routeEnds, 11);
    EXPECT_EQ(bombPoints, 1);
    EXPECT_EQ(Counter("StartPrepareTime"), 1);
    EXPECT_EQ(Counter("SwarmExterminationFinished"), 1);
}

}  // namespace
}  // namespace Quillmoor::Campaigns::testing
