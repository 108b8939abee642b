// The tutorial-waves chapter: its spawn ticks, tutorial waves that come
// again every 8 s until their first kill, the score colours, the final
// trial won at exactly 150 points, and the restart that stops the old
// trial's timer.

#include <gtest/gtest.h>

#include "agents/CharacterAgent.h"
#include "agents/CharacterSpawner.h"
#include "agents/NetworkGlobal.h"
#include "campaigns/chapters/Campaign004.h"
#include "campaigns/tests/CampaignsTestKit.h"
#include "campaigns/zones/CampaignServices.h"
#include "core/hub/MessageHubSingleton.h"
#include "core/hub/events/CampaignEvents.h"
#include "core/hub/events/CampaignHudEvents.h"
#include "core/hub/events/MissionEvents.h"
#include "platform/engine/Templates.h"
#include "platform/net/NetworkRunner.h"

namespace Quillmoor::Campaigns::testing {
namespace {

using Agents::testing::kCharacter;
using Agents::testing::kGlobal;

inline constexpr const char* kChapter004 = "CampaignsTest.Campaign004";
// Looked up per device like the chapter's other device values: it is filled and cleared with
// device 0 entered, and the template function reads it when a chapter is built.
inline loom::DeviceValue<std::vector<Agents::CharacterAgent*>> standIns004;

void BuildChapter004(loom::GameObject& root) {
    root.AddComponent<loom::net::NetworkObject>();
    auto* chapter = root.AddComponent<Campaign004>();
    const auto& kinds = standIns004.Get();
    // The order small bug, big bug, squiroll is also that of the enemy IDs 0, 1 and 2 that the
    // tests pass to OnEnemyDead.
    if (kinds.size() == 3) {
        chapter->_smallBugAgent = kinds[0];
        chapter->_bigBugAgent = kinds[1];
        chapter->_squirollAgent = kinds[2];
    }
    chapter->StartToEndLocations = {{{-10, 0}, {10, 0}}};
    chapter->_currentRandomSeed = "a1B2c3D4e5F6g7H8i9J0";
    // With these values a kill adds 5, 10 or 20 points. The score tests depend on them: from 140,
    // one squiroll gives 160.
    chapter->_smallBugPoints = 5;
    chapter->_bigBugPoints = 10;
    chapter->_squirollPoints = 20;
    // Start in seconds, small bugs, big bugs, squirolls, interval. The first wave is therefore a
    // single small bug at once, and counting characters counts how often the wave came.
    chapter->_firstWaveData = {0, 1, 0, 0, 0.5f};
    // A trial of 3 s. The tests run 5 s after starting one, so its time has surely run out by
    // then.
    chapter->_totalGameplayTimeInSecond = 3;
}

// Drives the chapter through quest messages on peer 0 and collects its answers and score colours.
// The tests compare the whole list of answers, so an extra or repeated answer fails them too.
struct Chapter004 : ZoneFixture, loom::dialogue::IMessageHandler {
    loom::dialogue::MessageSystem messages;
    std::vector<std::string> answers;
    std::vector<Camp004_ScoreUpdateColorEvent::Rgba8> colours;
    Campaign004* chapter = nullptr;

    // Hears what is sent to "Common" only. Tell sends to "Tutorial", so answers stays empty until
    // the chapter itself speaks.
    void OnMessage(const loom::dialogue::MessageArgs& args) override { answers.push_back(args.parameter); }

    void SetUp() override {
        auto& registry = loom::TemplateRegistry::Instance();
        if (!registry.Has(kChapter004)) registry.Register(kChapter004, BuildChapter004);
        ZoneFixture::SetUp();
        Spawn(0, kGlobal);
        auto in = devices->Enter(0);
        questMessages = &messages;
        messages.AddListener(this, "Common");
        standIns004->clear();
        for (int i = 0; i < 3; ++i) {
            auto* o = loom::GameObject::Create(kCharacter);
            o->SetActive(false);
            standIns004->push_back(o->AddComponent<Agents::CharacterAgent>());
        }
        auto* hub = MessageHubSingleton::Instance();
        hub->Subscribe<Camp004_ScoreUpdateColorEvent>(
            [this](const Camp004_ScoreUpdateColorEvent& e) { colours.push_back(e.Color); });
        // There is no start view here to play and close, so the handler reports it completed at
        // once. That is why the trial's timer already runs right after
        // Tell("FinalTrialMissionStart").
        hub->Subscribe<Camp004_ShowMissionStartEvent>(
            [](const Camp004_ShowMissionStartEvent& e) { e.OnMissionStartViewCompleted(); });
        chapter = peers[0]
                      .runner->Spawn(kChapter004, {}, loom::Quaternion::identity())
                      ->gameObject()
                      ->GetComponent<Campaign004>();
    }
    void TearDown() override {
        auto in = devices->Enter(0);
        questMessages = nullptr;
        standIns004->clear();
    }
    void Tell(const char* parameter) {
        auto in = devices->Enter(0);
        messages.Send("Quest", "Tutorial", parameter);
    }
    std::vector<Agents::CharacterAgent*> Characters() {
        auto in = devices->Enter(0);
        return Networking::NetworkGlobal::CharacterSpawner()->Local_GetAllCharacterAgents();
    }
};

TEST_F(Chapter004, AWavesSpawnsFallOnItsStartPlusWholeRoundedIntervals) {
    auto in = devices->Enter(0);
    // The first wave starts at 1000 + 2 * 60 = 1120 and its spawns lie 61 ticks apart, one more
    // than 1.0 * 60, giving 1120, 1181 and 1242. The second starts at 1000 with one squiroll, ID
    // 2, and so leads the queue, which is ordered by tick and not by wave.
    chapter->BuildSchedule({{2, 2, 1, 0, 1.0f}, {0, 0, 0, 1, 0.5f}}, 1000, 60);
    std::vector<std::pair<int32_t, int32_t>> got;
    for (const auto& e : chapter->SpawnQueue()) got.emplace_back(e.SpawnTick, e.EnemyID);
    EXPECT_EQ(got, (std::vector<std::pair<int32_t, int32_t>>{{1000, 2}, {1120, 0}, {1181, 0}, {1242, 1}}));
}

TEST_F(Chapter004, ATutorialWaveComesAgainEveryEightSecondsUntilItsFirstKill) {
    Tell("SpawnFirstWave");
    // 170 frames of 0.1 s make 17 s. The wave comes at 0, 8 and 16 s with one bug each, and the
    // next would be due at 24 s.
    devices->RunFrames(10 * 17, 0.1);
    auto out = Characters();
    EXPECT_EQ(out.size(), 3u) << "at 0, 8 and 16 s";
    EXPECT_TRUE(answers.empty());
    {
        auto in = devices->Enter(0);
        auto* health = out[0]->GetComponent<Agents::testing::TestHealth>();
        ASSERT_TRUE(health->Server_OnAgentDead());
        // Calls the death callback directly. The bug is reported dead but stays listed, which is
        // why the last count is still 3.
        health->Server_OnAgentDead()(out[0]);
        EXPECT_EQ(chapter->Points(), 5) << "a tutorial kill scores";
    }
    devices->RunFrames(3);
    EXPECT_EQ(answers, std::vector<std::string>{"SpawnFirstWave"});
    // Ten more seconds reach about 27 s, past the 24 s at which a fourth wave would have come.
    devices->RunFrames(10 * 10, 0.1);
    EXPECT_EQ(Characters().size(), 3u) << "no more waves once cleared";
}

TEST_F(Chapter004, TheTrialIsWonAtExactlyTheTargetAndTheScoreColoursFollowEveryKillFromIt) {
    struct Case {
        int32_t points;
        bool won;
    };
    // Both attempts run on the same chapter, so the win at 150 also shows that a trial can be
    // started again after a failed one. 149 and 150 are the two sides of the target.
    for (const Case c : {Case{149, false}, Case{150, true}}) {
        answers.clear();
        Tell("FinalTrialMissionStart");
        {
            auto in = devices->Enter(0);
            EXPECT_TRUE(chapter->IsTimerRunning());
            // The score is set while the timer runs and is judged when the time is up.
            chapter->SetPointsForTesting(c.points);
        }
        devices->RunFrames(10 * 5, 0.1);
        // The start message's own name, sent back once, is the sign of a win. With 149 points the
        // answers must be anything but that.
        EXPECT_EQ(answers == std::vector<std::string>{"FinalTrialMissionStart"}, c.won) << c.points;
        if (!c.won) devices->RunFrames(10 * 4, 0.1);  // the failure ends 3 s later
    }
    {
        auto in = devices->Enter(0);
        // Brings the score back to 0, so that the colours below start from a known state.
        MessageHubSingleton::Instance()->Publish(RestartQuestEvent{});
        EXPECT_EQ(chapter->Points(), 0);
    }
    Tell("FinalTrialMissionStart");
    auto in = devices->Enter(0);
    // Sets the score without a colour event: the four entries expected below come from the four
    // kills alone, and the two attempts above added none either.
    chapter->SetPointsForTesting(140);
    chapter->OnEnemyDead(2);  // 160: green
    chapter->OnEnemyDead(0);  // 165: green again
    chapter->OnEnemyDead(2);  // 185
    chapter->OnEnemyDead(2);  // 205: blue
    ASSERT_EQ(colours.size(), 4u);
    EXPECT_EQ(colours[0].g, 191);
    // Index 2 is the kill that reached 185, still green. The change to blue lies above 185 and no
    // higher than 205.
    EXPECT_EQ(colours[2].g, 191);
    EXPECT_EQ(colours[3].r, 61);
    EXPECT_EQ(colours[3].b, 255);
}

// Without the stop, the trial timer a restart cleared would still run out
// and end the new attempt.
TEST_F(Chapter004, ARestartStopsTheTrialTimerItClears) {
    Tell("FinalTrialMissionStart");
    // One second into the trial of 3 s, so the timer still has 2 s to go when the restart comes.
    devices->RunFrames(10, 0.1);
    {
        auto in = devices->Enter(0);
        MessageHubSingleton::Instance()->Publish(RestartQuestEvent{});
        EXPECT_FALSE(chapter->IsTimerRunning());
        // Enough points to win. If the old timer still ran out, it would answer with a win and the
        // list below would not be empty.
        chapter->SetPointsForTesting(150);
    }
    devices->RunFrames(10 * 5, 0.1);
    EXPECT_TRUE(answers.empty());
    Tell("NewGame");
    devices->RunFrames(2);
    // "NewGame" comes back unchanged only while no trial has failed. After a failure the answer
    // would be "Retry", so this also shows that the stopped trial was not counted as lost.
    EXPECT_EQ(answers, std::vector<std::string>{"NewGame"}) << "no failure yet";
}

// After any failure, also across a restart, the quest's "NewGame" and "Retry"
// are both answered "Retry".
TEST_F(Chapter004, AfterAFailureTheQuestsNewGameIsAnsweredRetryAlsoAcrossARestart) {
    Tell("FinalTrialMissionStart");
    {
        auto in = devices->Enter(0);
        // One point short of the target, so the trial fails when its 3 s are over.
        chapter->SetPointsForTesting(149);
    }
    devices->RunFrames(10 * 5, 0.1);
    for (const char* ask : {"NewGame", "Retry"}) {
        // Cleared for each question, so that the comparison sees the answer to this one alone.
        answers.clear();
        Tell(ask);
        devices->RunFrames(2);
        EXPECT_EQ(answers, std::vector<std::string>{"Retry"}) << ask;
    }
    {
        auto in = devices->Enter(0);
        // The restart clears the score and the timer but must leave the memory of the failure, or
        // the last answer would be "NewGame".
        MessageHubSingleton::Instance()->Publish(RestartQuestEvent{});
    }
    answers.clear();
    Tell("NewGame");
    devices->RunFrames(2);
    EXPECT_EQ(answers, std::vector<std::string>{"Retry"}) << "after the restart";
}

}  // namespace
}  // namespace Quillmoor::Campaigns::testing
