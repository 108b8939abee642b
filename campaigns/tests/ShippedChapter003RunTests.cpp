// The orb chapter on a host from its shipped scene with the shipped kinds,
// driven by its shipped quest: the opening stands the two ore orbs (on the
// players' side, held at 99 until the defence) and a biting bug, the defence
// raises the orbs to the shipped health and the first waves bring the
// shipped small and big bugs at their sides.

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

#include "agents/CharacterAgent.h"
#include "agents/CharacterSpawner.h"
#include "agents/Factions.h"
#include "agents/NetworkGlobal.h"
#include "campaigns/chapters/Campaign003.h"
#include "campaigns/tests/CampaignsTestKit.h"
#include "campaigns/tests/ShippedChapterKit.h"
#include "campaigns/zones/CampaignServices.h"
#include "combat/tests/ShippedContent.h"
#include "platform/dialogue/QuestJournal.h"
#include "platform/net/NetworkObject.h"
#include "platform/net/NetworkRunner.h"

namespace Quillmoor::Campaigns::testing {
namespace {

struct ShippedChapter003Run : DevicesFixture {
    SilentUI ui;  // outlives the conversations
    std::unique_ptr<loom::content::ContentSystem> content;
    std::unique_ptr<loom::dialogue::DialogueManager> dialogue;
    std::unique_ptr<loom::dialogue::QuestJournal> journal;

    void SetUp() override {
        RegisterShippedTypes();
        StartPeers({loom::net::GameMode::Host});
        {
            auto in = devices->Enter(0);
            content = std::make_unique<loom::content::ContentSystem>();
            ASSERT_NO_FATAL_FAILURE(Testing::StartShippedContent(devices->engine(0), *content, "shipped-chapter003-cache"));
            ASSERT_NO_FATAL_FAILURE(LoadAll(devices->engine(0), *content,
                                            {"Templates/Campaigns/Campaign003.json", Enemies::SmallBugData,
                                             Enemies::BigBugData, Enemies::OrbData, "Data/Behaviors/SmallBug.json",
                                             "Data/Behaviors/BigBug.json", "Data/Behaviors/Tower.json",
                                             Enemies::FaceHugBuff}));
        }
        Enemies::RegisterEnemyTemplates();
        Spawn(0, Agents::testing::kGlobal);
        devices->RunFrames(3);
        auto in = devices->Enter(0);
        dialogue = std::make_unique<loom::dialogue::DialogueManager>();
        ASSERT_TRUE(dialogue->LoadDatabase(std::string(QUILLMOOR_SOURCE_DIR) + "/content/Data/Dialogue/CampaignQuests.json"));
        journal = std::make_unique<loom::dialogue::QuestJournal>(dialogue->messages());
        journal->Register(*dialogue);
        questMessages = &dialogue->messages();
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
        for (Agents::CharacterAgent* agent : Networking::NetworkGlobal::CharacterSpawner()->Local_GetAllCharacterAgents()) {
            auto* member = agent->GetComponent<Agents::FactionMember>();
            standing.emplace(agent->object()->templateName(),
                             std::pair{agent->GetHealth() ? agent->GetHealth()->CurrentHP() : -1,
                                       member ? member->DesignTimeFaction() : nullptr});
        }
        return standing;
    }
};

TEST_F(ShippedChapter003Run, TheQuestStandsTheShippedOrbsAndBringsTheShippedBugsAtTheirSides) {
    ASSERT_NE(Spawn(0, "Templates/Campaigns/Campaign003.json"), nullptr);
    devices->RunFrames(3);
    loom::dialogue::ActiveConversation* stages = nullptr;
    {
        auto in = devices->Enter(0);
        stages = dialogue->StartConversation("camp003/Stages", nullptr, loom::GameObject::Create("Control"), &ui);
        ASSERT_NE(stages, nullptr);
    }
    devices->RunFrames(3);  // no camera here: the opening goes on at once
    const auto* players = Agents::ShippedFaction(Agents::EDesignTimeFaction::Player);
    const auto opening = Standing();
    ASSERT_EQ(opening.count("Orb"), 2u);
    for (auto [it, end] = opening.equal_range("Orb"); it != end; ++it) {
        EXPECT_EQ(it->second.first, 99) << "held below the defence's health";
        EXPECT_EQ(it->second.second, players);
    }
    EXPECT_EQ(opening.size(), 3u) << "and the biting bug";
    for (int stage = 0; stage < 4; ++stage) {
        auto in = devices->Enter(0);
        dialogue->Continue(stages);  // the highlight, the kill lesson, both orbs, the defence
    }
    devices->RunFrames(10 * 8, 0.1);  // past the waves' fifth second and their four spaced spawns
    const auto defence = Standing();
    for (auto [it, end] = defence.equal_range("Orb"); it != end; ++it) EXPECT_EQ(it->second.first, 500);
    EXPECT_EQ(defence.count("SmallBug"), 1u + 2u * 3u) << "the lesson's bug and three of each side's wave";
    EXPECT_EQ(defence.count("BigBug"), 2u);
    for (const char* kind : {"SmallBug", "BigBug"})
        for (auto [it, end] = defence.equal_range(kind); it != end; ++it)
            EXPECT_NE(it->second.second, players) << kind;
}

}  // namespace
}  // namespace Quillmoor::Campaigns::testing
