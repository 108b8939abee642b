// The orb-defence chapter: the wave queue's ticks, the opening's orbs that
// cannot die yet, the kill lesson that counts nothing, the defence timer
// with its texts and half-minute cue, the completion and the failure with
// their finish events, and the restart that clears everything.

#include <gtest/gtest.h>

#include "agents/CharacterAgent.h"
#include "agents/CharacterSpawner.h"
#include "agents/NetworkGlobal.h"
#include "campaigns/chapters/Campaign003.h"
#include "campaigns/tests/CampaignsTestKit.h"
#include "campaigns/zones/CampaignServices.h"
#include "core/hub/MessageHubSingleton.h"
#include "core/hub/events/CampaignEvents.h"
#include "core/hub/events/CampaignHudEvents.h"
#include "core/hub/events/MissionEvents.h"
#include "core/services/ObjectPool.h"
#include "platform/engine/Scene.h"
#include "platform/engine/Templates.h"
#include "platform/net/NetworkRunner.h"
#include "platform/render/ParticleSystem.h"

namespace Quillmoor::Campaigns::testing {
namespace {

using Agents::testing::kCharacter;
using Agents::testing::kGlobal;
using Agents::testing::TestHealth;

inline constexpr const char* kChapter003 = "CampaignsTest.Campaign003";
inline constexpr const char* kTeleportEffect003 = "CampaignsTest.TeleportEffect003";
// A value looked up per device: SetUp fills it with device 0 entered, and TearDown clears it on
// both peers. The template function below reads it at the moment a chapter is built.
inline loom::DeviceValue<std::vector<Agents::CharacterAgent*>> standIns003;

void BuildChapter003(loom::GameObject& root) {
    root.AddComponent<loom::net::NetworkObject>();
    auto* chapter = root.AddComponent<Campaign003>();
    const auto& kinds = standIns003.Get();
    // The list has three entries on device 0 only. On the client it is empty, so the chapter built
    // there keeps its agent fields unset. The indexes follow the creation order in SetUp: orb,
    // small bug, big bug.
    if (kinds.size() == 3) {
        chapter->_orbAgent = kinds[0];
        chapter->_smallBugAgent = kinds[1];
        chapter->_bigBugAgent = kinds[2];
    }
    // Full health of an orb. The opening shows it at 99, one below this, and the swarm's start
    // brings it up to 100.
    chapter->_orbHP = 100;
    chapter->_orbGreenPosition = {0, 10};
    chapter->_orbRedPosition = {0, -10};
    chapter->_enemyGreenSpawnPosition = {5, 10};
    chapter->_enemyRedSpawnPosition = {5, -10};
    // 90 s gives the first timer text "01:30" and, with one text a second down to "00:00", 91
    // texts in all.
    chapter->_totalGameplayTimeInSecond = 90;
    // Each wave lists its orb, its start in seconds, its small bugs, its big bugs and the interval
    // between spawns. So one small bug comes for the top orb at 1 s and one big bug for the bottom
    // orb at 2 s.
    chapter->_spawnWaveData = {{EOrbPosition::Top, 1, 1, 0, 0.5f}, {EOrbPosition::Bottom, 2, 0, 1, 0.5f}};
}

// Runs the chapter on the host, peer 0, and plays both the quest that speaks to it and the
// listener that hears its answers. Answers and HUD events share one log, which lets a test check
// their order against each other.
struct Chapter003 : ZoneFixture, loom::dialogue::IMessageHandler {
    // One message system per peer, so that a quest line sent to the client's chapter does not
    // reach the host's.
    loom::dialogue::MessageSystem messages[2];
    std::vector<std::unique_ptr<loom::GameObject, void (*)(loom::GameObject*)>> keep;
    std::vector<std::string> log;  // quest answers and HUD events in order
    std::vector<Camp003_MissionFinishedEvent> finished;
    Campaign003* chapter = nullptr;
    loom::net::NetworkObject* object = nullptr;

    // The prefix keeps quest answers apart from the timer texts and orb lines in the same log. The
    // fixture listens on "Common" while Tell sends to "Tutorial", so its own messages are not
    // logged: after Tell("Kill") and the kill, "send Kill" counts 1.
    void OnMessage(const loom::dialogue::MessageArgs& args) override {
        log.push_back("send " + args.parameter);
    }

    void SetUp() override {
        auto& registry = loom::TemplateRegistry::Instance();
        // The registry outlives a single test, so the template is registered by whichever test
        // runs first and found by the rest.
        if (!registry.Has(kChapter003)) registry.Register(kChapter003, BuildChapter003);
        if (!registry.Has(kTeleportEffect003))
            registry.Register(kTeleportEffect003, [](loom::GameObject& root) {
                root.AddComponent<loom::render::ParticleSystem>()->main.duration = 1.5f;
            });
        ZoneFixture::SetUp();
        Spawn(0, kGlobal);
        // questMessages is set with each device entered in turn, so each peer's chapter talks
        // through its own system. TearDown resets it the same way, because the systems are members
        // of this fixture.
        for (size_t peer : {0u, 1u}) {
            auto in = devices->Enter(peer);
            questMessages = &messages[peer];
        }
        auto in = devices->Enter(0);
        messages[0].AddListener(this, "Common");
        standIns003->clear();
        for (int i = 0; i < 3; ++i) {
            // The orbs stand on the players' side, out of reach of kill-all.
            auto* o = loom::GameObject::Create(i == 0 ? Agents::testing::kFriendlyCharacter : kCharacter);
            o->SetActive(false);
            standIns003->push_back(o->AddComponent<Agents::CharacterAgent>());
        }
        auto* hub = MessageHubSingleton::Instance();
        // The subscriptions are made before the chapter is spawned, so that nothing it publishes
        // from its first moment on is missed. TimeRemaining is already a formatted text such as
        // "01:30" and goes into the log as it is.
        hub->Subscribe<Camp003_TimerUpdateEvent>(
            [this](const Camp003_TimerUpdateEvent& e) { log.push_back(e.TimeRemaining); });
        hub->Subscribe<Camp003_CompletedWave>([this](const Camp003_CompletedWave& e) {
            log.push_back("wave done " + std::to_string(e.NumberOfWave));
        });
        hub->Subscribe<Camp003_TopOreNoDamage>([this] { log.push_back("top untouched"); });
        hub->Subscribe<Camp003_TopOreAtleastHalfHP>([this] { log.push_back("top half"); });
        hub->Subscribe<Camp003_BottomOreNoDamage>([this] { log.push_back("bottom untouched"); });
        hub->Subscribe<Camp003_BottomOreAtleastHalfHP>([this] { log.push_back("bottom half"); });
        hub->Subscribe<Camp003_MissionFinishedEvent>(
            [this](const Camp003_MissionFinishedEvent& e) { finished.push_back(e); });
        object = peers[0].runner->Spawn(kChapter003, {}, loom::Quaternion::identity());
        chapter = object->gameObject()->GetComponent<Campaign003>();
    }
    void TearDown() override {
        for (size_t peer : {0u, 1u}) {
            auto in = devices->Enter(peer);
            questMessages = nullptr;
            standIns003->clear();
        }
    }
    void Tell(const char* parameter) {
        auto in = devices->Enter(0);
        messages[0].Send("Quest", "Tutorial", parameter);
    }
    std::vector<Agents::CharacterAgent*> Characters() {
        auto in = devices->Enter(0);
        return Networking::NetworkGlobal::CharacterSpawner()->Local_GetAllCharacterAgents();
    }
    TestHealth* Health(Agents::CharacterAgent* agent) { return agent->GetComponent<TestHealth>(); }
    // Reports a death without any damage being dealt: it sets the health to zero and calls one
    // death callback by hand. Nothing here removes the agent, so a killed character can still be
    // in the list that Characters returns.
    void Kill(Agents::CharacterAgent* agent) {
        auto in = devices->Enter(0);
        TestHealth* health = Health(agent);
        health->hp = 0;
        // The chapter's callback is chained into the health's own.
        if (health->Server_OnAgentDead())
            health->Server_OnAgentDead()(agent);
        else if (health->serverOnDead)
            health->serverOnDead(agent);
    }
    // Matches whole lines only, so "wave done 1" would not count a line "wave done 10".
    size_t Count(const std::string& line) const {
        return static_cast<size_t>(std::count(log.begin(), log.end(), line));
    }
};

// Checks the queue alone, with a given start tick and tick rate and without running a frame.
TEST_F(Chapter003, TheWaveQueueSpacesEachWavesEnemiesByItsRoundedInterval) {
    auto in = devices->Enter(0);
    chapter->_spawnWaveData = {{EOrbPosition::Top, 5, 2, 1, 0.5f}, {EOrbPosition::Bottom, 5, 1, 0, 0.5f}};
    // From tick 1000 at 60 ticks a second, a start of 5 s falls on 1000 + 5 * 60 = 1300 for both
    // waves.
    chapter->BuildWaveQueue(1000, 60);
    std::vector<std::tuple<int32_t, int32_t, EOrbPosition, int32_t>> got;
    for (const SpawnTickData& e : chapter->SpawnQueue())
        got.emplace_back(e.SpawnTick, e.EnemyID, e.OrbPosition, e.NumberOfWave);
    ASSERT_EQ(got.size(), 4u);
    EXPECT_EQ(got[0], std::make_tuple(1300, 0, EOrbPosition::Top, 1));
    EXPECT_EQ(std::get<0>(got[1]), 1300) << "the bottom wave's first, same tick";
    // The top wave's spawns lie 31 ticks apart, one more than 0.5 * 60 = 30, which gives 1300,
    // 1331 and 1362. Its two small bugs, ID 0, come before its big bug, ID 1.
    EXPECT_EQ(got[2], std::make_tuple(1331, 0, EOrbPosition::Top, 1));
    EXPECT_EQ(got[3], std::make_tuple(1362, 1, EOrbPosition::Top, 1));
    // Waves are numbered from 1 in the order of the data, and each starts with the sum of its
    // bugs: 2 + 1 = 3 and 1 + 0 = 1.
    EXPECT_EQ(chapter->WaveEnemyRemaining(1), 3);
    EXPECT_EQ(chapter->WaveEnemyRemaining(2), 1);
    EXPECT_EQ(chapter->MinSpawnTick(), 1300);
}

// Plays one won game from start to end. The steps build on each other: the characters counted, the
// health set and the seconds run early on decide the numbers expected later.
TEST_F(Chapter003, TheOpeningTheKillLessonAndACompletedDefence) {
    Tell("Opening");
    devices->RunFrames(3);
    auto opening = Characters();
    ASSERT_EQ(opening.size(), 3u) << "two orbs and the biting bug";
    Agents::CharacterAgent *top = nullptr, *bottom = nullptr;
    {
        auto in = devices->Enter(0);
        top = chapter->Orb(EOrbPosition::Top);
        bottom = chapter->Orb(EOrbPosition::Bottom);
        ASSERT_TRUE(top && bottom);
        EXPECT_EQ(Health(top)->hp, 99);
    }
    Tell("Kill");
    // Relies on the list keeping the spawn order, with the two orbs first and the bug third.
    Kill(opening[2]);
    EXPECT_EQ(Count("send Kill"), 1u);
    {
        auto in = devices->Enter(0);
        EXPECT_EQ(chapter->SmallBugKilledAmount() + chapter->BigBugKilledAmount(), 0)
            << "the lesson counts nothing";
    }
    Tell("FirstSwarmWaveStarted");  // no camera here: the timer starts at once
    {
        auto in = devices->Enter(0);
        EXPECT_EQ(Health(top)->hp, 100);
        EXPECT_TRUE(chapter->IsTimerRunning());
    }
    // 30 frames of 0.1 s make 3 s, which is past the two waves' starts at 1 s and 2 s.
    devices->RunFrames(30, 0.1);
    auto now = Characters();
    // The three characters of the opening are still listed, the killed bug among them, so 3 + 2 =
    // 5 and the newcomers begin at index 3.
    ASSERT_EQ(now.size(), 5u) << "one enemy of each wave";
    for (size_t i = 3; i < now.size(); ++i) Kill(now[i]);
    EXPECT_EQ(Count("wave done 1"), 1u);
    EXPECT_EQ(Count("wave done 2"), 1u);
    {
        auto in = devices->Enter(0);
        EXPECT_EQ(chapter->SmallBugKilledAmount(), 1);
        EXPECT_EQ(chapter->BigBugKilledAmount(), 1);
        // 40 of 100 is below half, so the bottom orb earns neither of its two messages and the
        // finish event carries 0.4 for it. The top orb stays at 100 and earns both of its own.
        Health(bottom)->hp = 40;
    }
    Common::ObjectPool* teleports = nullptr;
    {
        auto in = devices->Enter(0);
        teleports = loom::GameObject::Create("Teleports")->AddComponent<Common::ObjectPool>();
        // The pool must be in place before the defence is completed, since the teleport effects
        // are taken from it then.
        teleports->pooledPrefab = kTeleportEffect003;
        chapter->_teleportObjectPool = teleports;
    }
    // Together with the 3 s above this makes 91 s, just past the 90 s of the timer but short of
    // the 5 s that follow it before the finish event.
    devices->RunFrames(10 * 88, 0.1);
    const auto first = std::find(log.begin(), log.end(), "01:30");
    ASSERT_NE(first, log.end());
    std::vector<std::string> texts;
    // Picks the timer texts out of the mixed log by their shape, five characters with a colon in
    // the middle, as in "01:30". The count of 91 includes both "01:30" and "00:00".
    for (auto it = first; it != log.end(); ++it)
        if (it->size() == 5 && (*it)[2] == ':') texts.push_back(*it);
    ASSERT_EQ(texts.size(), 91u);
    EXPECT_EQ(texts.back(), "00:00");
    const auto cue = std::find(log.begin(), log.end(), "send ThirtySecondPassed");
    ASSERT_NE(cue, log.end());
    // The quest hears the cue before the HUD shows "00:30". Both go into one log, so its
    // neighbours prove the order.
    EXPECT_EQ(*(cue - 1), "00:31");
    EXPECT_EQ(*(cue + 1), "00:30");
    EXPECT_EQ(Count("send ThirtySecondPassed"), 1u);
    EXPECT_EQ(Count("top untouched"), 1u);
    EXPECT_EQ(Count("top half"), 1u);
    EXPECT_EQ(Count("bottom untouched") + Count("bottom half"), 0u);
    EXPECT_EQ(Count("send OrbMissionCompleted"), 1u);
    EXPECT_TRUE(finished.empty()) << "4 s and 1 s of real time after the end";
    // Six more seconds bring the total to about 97 s, past the 90 + 5 s at which the finish event
    // is due.
    devices->RunFrames(10 * 6, 0.1);
    ASSERT_EQ(finished.size(), 1u);
    EXPECT_TRUE(finished[0].IsCompleted);
    EXPECT_EQ(finished[0].TimePassed, "01:30");
    EXPECT_FLOAT_EQ(finished[0].BottomOreHpRemaining, 0.4f);
    // The teleport showed one effect where the player stands (no player
    // here: the origin) and one on each orb.
    auto in = devices->Enter(0);
    std::vector<std::pair<float, float>> shown;
    for (auto* effect : teleports->gameObject()->scene()->FindObjectsOfType<Common::PooledObject>())
        if (effect->parentPool() == teleports)
            shown.emplace_back(effect->transform()->position().x, effect->transform()->position().y);
    // Sorted because the order in which the scene returns its objects is not part of what is
    // tested.
    std::sort(shown.begin(), shown.end());
    EXPECT_EQ(shown, (std::vector<std::pair<float, float>>{{0, -10}, {0, 0}, {0, 10}}));
}

TEST_F(Chapter003, TheFirstDestroyedOrbFailsTheChapterAndARestartClearsIt) {
    Tell("Opening");
    devices->RunFrames(3);
    Tell("FirstSwarmWaveStarted");
    // Half a second, so the first wave, due at 1 s, has not spawned when the orb falls.
    devices->RunFrames(5, 0.1);
    Agents::CharacterAgent *top = nullptr, *bottom = nullptr;
    {
        auto in = devices->Enter(0);
        top = chapter->Orb(EOrbPosition::Top);
        bottom = chapter->Orb(EOrbPosition::Bottom);
    }
    Kill(top);
    Kill(bottom);  // a second orb death changes nothing
    {
        auto in = devices->Enter(0);
        EXPECT_EQ(Health(bottom)->hp, 0);
        EXPECT_FALSE(chapter->IsTimerRunning());
        // The failure also empties the schedule. A queue left standing would still send the waves
        // of 1 s and 2 s into a lost game.
        EXPECT_EQ(chapter->MinSpawnTick(), Campaign003::kNoSpawnTick);
    }
    EXPECT_EQ(Count("send Failed"), 1u);
    // The failure's finish event is due after 3 s. 28 frames make 2.8 s, too early, and 4 more
    // make 3.2 s.
    devices->RunFrames(28, 0.1);
    EXPECT_TRUE(finished.empty()) << "3 s of game time";
    devices->RunFrames(4, 0.1);
    ASSERT_EQ(finished.size(), 1u);
    EXPECT_FALSE(finished[0].IsCompleted);
    EXPECT_EQ(finished[0].TopOreHpRemaining, 0.0f);
    // Zero because Kill wrote that health itself. The second death brings no second "Failed", as
    // the count above shows.
    EXPECT_EQ(finished[0].BottomOreHpRemaining, 0.0f);
    {
        auto in = devices->Enter(0);
        MessageHubSingleton::Instance()->Publish(RestartQuestEvent{});
        EXPECT_FALSE(chapter->IsCampaignFinished());
        EXPECT_EQ(chapter->TimePassed(), 0);
        // After the restart wave 1 is answered with -1 instead of a number of enemies, so callers
        // must not take the result for a count without checking it.
        EXPECT_EQ(chapter->WaveEnemyRemaining(1), -1);
    }
    // The characters are not expected to be gone in the same moment as the restart. The frames let
    // their removal take effect before they are counted.
    devices->RunFrames(5);
    EXPECT_TRUE(Characters().empty()) << "orbs and enemies gone";
    Tell("Opening");
    devices->RunFrames(3);
    EXPECT_EQ(Characters().size(), 3u) << "ready for another try";
}

// A client (of a dedicated server) runs the quest and its own timer too, but
// holds no orb: its timer's end finishes nothing, since an orb may have
// fallen on the state authority meanwhile; the round's verdict finishes its
// chapter once, as it went.
TEST_F(Chapter003, AClientFinishesOnlyOnTheVerdictAndOnce) {
    // Gives the host's chapter time to appear on the client, where Find then looks up its
    // counterpart.
    devices->RunFrames(3);
    std::vector<Camp003_MissionFinishedEvent> clientFinished;
    auto* client = Find<Campaign003>(1, object);
    ASSERT_NE(client, nullptr);
    {
        auto in = devices->Enter(1);
        // The hub is taken with device 1 entered, so this subscription hears the client's own
        // events and not the host's.
        MessageHubSingleton::Instance()->Subscribe<Camp003_MissionFinishedEvent>(
            [&clientFinished](const Camp003_MissionFinishedEvent& e) { clientFinished.push_back(e); });
        messages[1].Send("Quest", "Tutorial", "Opening");
        messages[1].Send("Quest", "Tutorial", "FirstSwarmWaveStarted");
        EXPECT_TRUE(client->IsTimerRunning());
    }
    devices->RunFrames(10 * 97, 0.1);  // its 90 s and the completion's 5 s of real time
    {
        auto in = devices->Enter(1);
        EXPECT_FALSE(client->IsTimerRunning());
    }
    EXPECT_TRUE(clientFinished.empty()) << "its own timer decides nothing";
    auto verdict = [&](bool won) {
        auto in = devices->Enter(1);
        MessageHubSingleton::Instance()->Publish(MessageHubEvents::GameCompleteEvent(won));
    };
    // The two verdicts contradict each other on purpose. The first one, a loss, must stand, and
    // the win after it must neither add a second event nor change the result.
    verdict(false);
    verdict(true);
    ASSERT_EQ(clientFinished.size(), 1u) << "one end";
    EXPECT_FALSE(clientFinished[0].IsCompleted);
}

}  // namespace
}  // namespace Quillmoor::Campaigns::testing
