// Chapters on a host from their shipped scenes with the shipped kinds,
// driven by their shipped quests. The orb chapter: the opening stands the
// two ore orbs (on the players' side, held at 99 until the defence) and a
// biting bug, the defence raises the orbs to the shipped health and the
// first waves bring the shipped small and big bugs at their sides. The
// tutorial-waves chapter: its lessons' waves, their kills scored, and the
// final trial's first wave after the start card.

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>

#include "agents/CharacterAgent.h"
#include "agents/CharacterEvents.h"
#include "agents/CharacterSpawner.h"
#include "agents/Factions.h"
#include "agents/NetworkGlobal.h"
#include "campaigns/chapters/Campaign002.h"
#include "campaigns/chapters/Campaign003.h"
#include "campaigns/chapters/Campaign004.h"
#include "campaigns/tests/CampaignsTestKit.h"
#include "campaigns/tests/ShippedChapterKit.h"
#include "campaigns/zones/CampaignServices.h"
#include "combat/tests/ShippedContent.h"
#include "core/hub/MessageHubSingleton.h"
#include "core/hub/events/CampaignHudEvents.h"
#include "core/hub/events/MissionEvents.h"
#include "enemies/components/CharacterHealth.h"
#include "platform/dialogue/QuestJournal.h"
#include "platform/net/NetworkObject.h"
#include "platform/net/NetworkRunner.h"

namespace Quillmoor::Campaigns::testing {
namespace {

struct ShippedChapterRun : DevicesFixture {
    loom::dialogue::testing::SilentDialogueUI ui;  // outlives the conversations
    std::unique_ptr<loom::content::ContentSystem> content;
    std::unique_ptr<loom::dialogue::DialogueManager> dialogue;
    std::unique_ptr<loom::dialogue::QuestJournal> journal;

    void SetUp() override {
        RegisterShippedTypes();
        StartPeers({loom::net::GameMode::Host});
        {
            auto in = devices->Enter(0);
            content = std::make_unique<loom::content::ContentSystem>();
            ASSERT_NO_FATAL_FAILURE(
                Testing::StartShippedContent(devices->engine(0), *content, "shipped-chapter-run-cache"));
            ASSERT_NO_FATAL_FAILURE(
                LoadAll(devices->engine(0), *content,
                        {"Templates/Campaigns/Campaign002.json", "Templates/Campaigns/Campaign003.json",
                         "Templates/Campaigns/Campaign004.json", "Data/Bosses/Drill.json",
                         "Data/Bosses/Spotlight.json", "Data/Characters/Rootling.json",
                         "Data/Behaviors/Rootling.json", "Data/UniqueFiringObjects/RingTurret.json",
                         Enemies::SmallBugData, Enemies::BigBugData, Enemies::OrbData, Enemies::SquirrelData,
                         "Data/Behaviors/SmallBug.json", "Data/Behaviors/BigBug.json",
                         "Data/Behaviors/Tower.json", "Data/Behaviors/Squirrel.json", Enemies::FaceHugBuff}));
        }
        Enemies::RegisterEnemyTemplates();
        Spawn(0, Agents::testing::kGlobal);
        devices->RunFrames(3);
        auto in = devices->Enter(0);
        dialogue = std::make_unique<loom::dialogue::DialogueManager>();
        ASSERT_TRUE(dialogue->LoadDatabase(std::string(QUILLMOOR_SOURCE_DIR) +
                                           "/content/Data/Dialogue/CampaignQuests.json"));
        journal = std::make_unique<loom::dialogue::QuestJournal>(dialogue->messages());
        journal->Register(*dialogue);
        questMessages = &dialogue->messages();
    }
    loom::dialogue::ActiveConversation* StartStages(const char* title) {
        auto in = devices->Enter(0);
        return dialogue->StartConversation(title, nullptr, loom::GameObject::Create("Control"), &ui);
    }
    void Continue(loom::dialogue::ActiveConversation* stages) {
        auto in = devices->Enter(0);
        dialogue->Continue(stages);
    }
    int64_t Counter(const char* quest, const char* name) {
        auto in = devices->Enter(0);
        return loom::dialogue::AsInt(
            RunScript(*dialogue, std::string("return GetQuestCounter('") + quest + "', '" + name + "')"));
    }
    // The first standing character of template `name` falls.
    void KillFirst(const char* name) {
        auto in = devices->Enter(0);
        for (Agents::CharacterAgent* agent :
             Networking::NetworkGlobal::CharacterSpawner()->Local_GetAllCharacterAgents())
            if (agent->object()->templateName() == name && !agent->GetHealth()->IsDead()) {
                agent->GetComponent<Enemies::CharacterHealth>()->Network_Kill();
                return;
            }
        ADD_FAILURE() << "no " << name << " standing";
    }
    void TearDown() override {
        auto in = devices->Enter(0);
        questMessages = nullptr;
        loom::AssetResolver::SetCurrent(nullptr);
    }
    // The characters standing now by their template, each with its health and side.
    std::multimap<std::string, std::pair<int32_t, const Agents::FactionSO*>> Standing() {
        auto in = devices->Enter(0);
        std::multimap<std::string, std::pair<int32_t, const Agents::FactionSO*>> standing;
        for (Agents::CharacterAgent* agent :
             Networking::NetworkGlobal::CharacterSpawner()->Local_GetAllCharacterAgents()) {
            auto* member = agent->GetComponent<Agents::FactionMember>();
            standing.emplace(agent->object()->templateName(),
                             std::pair{agent->GetHealth() ? agent->GetHealth()->CurrentHP() : -1,
                                       member ? member->DesignTimeFaction() : nullptr});
        }
        return standing;
    }
};

TEST_F(ShippedChapterRun,
       TheDrillQuestStandsTheFirstStagesShippedDrillsAndSpotlightAndScoresADestroyedDrill) {
    loom::net::NetworkObject* object = Spawn(0, "Templates/Campaigns/Campaign002.json");
    ASSERT_NE(object, nullptr);
    std::vector<Agents::CharacterAgent*> drills;
    std::multiset<std::string> spawned;
    {
        auto in = devices->Enter(0);
        MessageHubSingleton::Instance()->Subscribe<Agents::CharacterSpawnedServerEvent>(
            [&](const Agents::CharacterSpawnedServerEvent& e) {
                spawned.insert(e.CharacterInstance->object()->templateName());
                if (e.CharacterInstance->object()->templateName() == "Boss.Drill")
                    drills.push_back(e.CharacterInstance);
            });
    }
    devices->RunFrames(3);
    ASSERT_NE(StartStages("camp002/Stages"), nullptr);
    devices->RunFrames(5);
    EXPECT_EQ(spawned.count("Boss.Drill"), 3u) << "the first stage's three";
    EXPECT_EQ(spawned.count("Boss.Spotlight"), 1u);
    ASSERT_EQ(drills.size(), 3u);
    std::set<std::pair<float, float>> places;
    {
        auto in = devices->Enter(0);
        for (Agents::CharacterAgent* drill : drills)
            places.insert({drill->transform()->position().x, drill->transform()->position().y});
    }
    EXPECT_EQ(places.size(), 3u) << "three of the six shipped places";
    devices->RunFrames(10 * 5, 0.1);  // five of the twenty countdown seconds
    auto* chapter = object->gameObject()->GetComponent<Campaign002>();
    {
        auto in = devices->Enter(0);
        drills[0]->GetComponent<Enemies::CharacterHealth>()->Network_Kill();
        // About fifteen seconds left: 15 + 10, give or take a frame's rounding.
        EXPECT_GE(chapter->TotalScore(), 24);
        EXPECT_LE(chapter->TotalScore(), 26);
    }
}

TEST_F(ShippedChapterRun, TheOrbQuestStandsTheShippedOrbsAndBringsTheShippedBugsAtTheirSides) {
    ASSERT_NE(Spawn(0, "Templates/Campaigns/Campaign003.json"), nullptr);
    devices->RunFrames(3);
    loom::dialogue::ActiveConversation* stages = StartStages("camp003/Stages");
    ASSERT_NE(stages, nullptr);
    devices->RunFrames(3);  // no camera here: the opening goes on at once
    const auto* players = Agents::ShippedFaction(Agents::EDesignTimeFaction::Player);
    const auto opening = Standing();
    ASSERT_EQ(opening.count("Orb"), 2u);
    for (auto [it, end] = opening.equal_range("Orb"); it != end; ++it) {
        EXPECT_EQ(it->second.first, 99) << "held below the defence's health";
        EXPECT_EQ(it->second.second, players);
    }
    EXPECT_EQ(opening.size(), 3u) << "and the biting bug";
    for (int stage = 0; stage < 4; ++stage)
        Continue(stages);             // the highlight, the kill lesson, both orbs, the defence
    devices->RunFrames(10 * 8, 0.1);  // past the waves' fifth second and their four spaced spawns
    const auto defence = Standing();
    // Raised to the defence's 500, less what the hunting bugs have bitten off since.
    for (auto [it, end] = defence.equal_range("Orb"); it != end; ++it) {
        EXPECT_GT(it->second.first, 99);
        EXPECT_LE(it->second.first, 500);
    }
    EXPECT_EQ(defence.count("SmallBug"), 1u + 2u * 3u) << "the lesson's bug and three of each side's wave";
    EXPECT_EQ(defence.count("BigBug"), 2u);
    for (const char* kind : {"SmallBug", "BigBug"})
        for (auto [it, end] = defence.equal_range(kind); it != end; ++it)
            EXPECT_NE(it->second.second, players) << kind;
}

TEST_F(ShippedChapterRun, TheWavesQuestPlaysItsLessonsScoresTheKillsAndStartsTheTrialAfterTheStartCard) {
    loom::net::NetworkObject* object = Spawn(0, "Templates/Campaigns/Campaign004.json");
    ASSERT_NE(object, nullptr);
    Campaign004* chapter = nullptr;
    std::function<void()> startCardDone;
    std::multiset<std::string> spawned;  // every spawn by its template, standing or not
    {
        auto in = devices->Enter(0);
        chapter = object->gameObject()->GetComponent<Campaign004>();
        auto* hub = MessageHubSingleton::Instance();
        hub->Subscribe<Camp004_ShowMissionStartEvent>(
            [&startCardDone](const Camp004_ShowMissionStartEvent& e) {
                startCardDone = e.OnMissionStartViewCompleted;
            });
        hub->Subscribe<Agents::CharacterSpawnedServerEvent>(
            [&spawned](const Agents::CharacterSpawnedServerEvent& e) {
                spawned.insert(e.CharacterInstance->object()->templateName());
            });
    }
    devices->RunFrames(3);
    loom::dialogue::ActiveConversation* stages = StartStages("camp004/Stages");
    ASSERT_NE(stages, nullptr);
    devices->RunFrames(2);
    EXPECT_EQ(Counter("camp004", "NewGame"), 1) << "answered after the next physics step";
    Continue(stages);  // the first lesson's wave
    devices->RunFrames(10 * 2, 0.1);
    EXPECT_EQ(spawned, (std::multiset<std::string>{"SmallBug", "SmallBug", "SmallBug"}));
    Continue(stages);  // the lesson holds until its first kill
    EXPECT_EQ(spawned.count("BigBug"), 0u);
    KillFirst("SmallBug");
    devices->RunFrames(3);  // the cleared lesson tells the quest, which goes on
    Continue(stages);       // the second lesson's wave
    devices->RunFrames(10 * 2, 0.1);
    EXPECT_EQ(spawned.count("BigBug"), 2u);
    {
        auto in = devices->Enter(0);
        for (Agents::CharacterAgent* agent :
             Networking::NetworkGlobal::CharacterSpawner()->Local_GetAllCharacterAgents())
            if (agent->object()->templateName() == "BigBug")
                agent->GetComponent<Enemies::CharacterHealth>()->Network_Kill();
        EXPECT_EQ(chapter->Points(), 25) << "the lessons' kills count toward the trial's score";
    }
    devices->RunFrames(3);
    Continue(stages);  // the final trial's start card
    ASSERT_TRUE(startCardDone);
    spawned.clear();
    {
        auto in = devices->Enter(0);
        startCardDone();
        EXPECT_TRUE(chapter->IsTimerRunning());
        EXPECT_EQ(chapter->SpawnQueue().size(), 39u) << "the three waves' 9, 13 and 17";
    }
    devices->RunFrames(10 * 8, 0.1);  // the first wave comes at 2 s, its nine spaced half a second
    EXPECT_EQ(spawned.count("SmallBug"), 6u);
    EXPECT_EQ(spawned.count("BigBug"), 2u);
    EXPECT_EQ(spawned.count("Squirrel"), 1u);
}

}  // namespace
}  // namespace Quillmoor::Campaigns::testing
