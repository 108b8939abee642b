// The drill-defence chapter: stages raise the map to their totals, an early
// kill scores more, a destroyed drill comes back elsewhere, the warning flag
// follows the drills near their end on every peer, and the first
// self-destruct ends the chapter after its delay with nothing left over.

#include <gtest/gtest.h>

#include <tuple>

#include "agents/CharacterAgent.h"
#include "agents/CharacterSpawner.h"
#include "agents/NetworkGlobal.h"
#include "campaigns/chapters/Campaign002.h"
#include "campaigns/tests/CampaignsTestKit.h"
#include "campaigns/zones/CampaignServices.h"
#include "core/hub/MessageHubSingleton.h"
#include "core/hub/events/CampaignEvents.h"
#include "core/hub/events/CampaignHudEvents.h"
#include "core/hub/events/MissionEvents.h"
#include "enemies/bosses/SpotlightAttack.h"
#include "platform/engine/Templates.h"
#include "platform/net/NetworkRunner.h"

namespace Quillmoor::Campaigns::testing {
namespace {

using Agents::testing::kCharacter;
using Agents::testing::kGlobal;

TEST(Campaign002, ADrillScoresItsSecondsLeftRoundedHalfToEvenPlusTenAndHealthReadsInPercent) {
    // A half goes to the even neighbour: 2.5 gives 2 + 10 = 12, while 3.5 gives 4 + 10 = 14. With
    // 0.4 s left the seconds round to 0, so the flat ten is the least a kill can score here.
    const std::pair<float, int32_t> scores[] = {{7.6f, 18}, {2.5f, 12}, {3.5f, 14}, {0.4f, 10}, {20.0f, 30}};
    for (const auto& [left, score] : scores) EXPECT_EQ(Campaign002::DrillScore(left), score) << left;
    // Ties again separate half-to-even from plain half-up: 1/8 is 12.5 % and reads 12, 3/8 is 37.5
    // % and reads 38. A maximum of 0 must read 0 instead of dividing.
    const std::tuple<int32_t, int32_t, int32_t> health[] = {
        {57, 80, 71}, {1, 8, 12}, {3, 8, 38}, {80, 80, 100}, {5, 0, 0}};
    for (const auto& [hp, max, percent] : health)
        EXPECT_EQ(Campaign002::HealthPercent(hp, max), percent) << hp << "/" << max;
}

inline constexpr const char* kChapter002 = "CampaignsTest.Campaign002";

// BuildChapter002 reads this while it builds the chapter, so SetUp has to assign it before it
// spawns kChapter002.
inline loom::DeviceValue<Agents::CharacterAgent*> drillStandIn;

void BuildChapter002(loom::GameObject& root) {
    root.AddComponent<loom::net::NetworkObject>();
    auto* chapter = root.AddComponent<Campaign002>();
    // Three pairs of places. Neighbours in a pair are 1 apart, inside the respawn radius of 3, and
    // the pairs are at least 9 apart, so a replacement has far places to go to. Six places also
    // leave one spare for the five drills of the second stage.
    chapter->_drillSpawnPositions = {{0, 0, 0}, {1, 0, 0}, {10, 0, 0}, {11, 0, 0}, {20, 0, 0}, {21, 0, 0}};
    chapter->_drillPrefab = drillStandIn.Get();
    chapter->_spotlightPrefab = drillStandIn.Get();
    chapter->_spotlightSpawnPositions = {{5, 5, 0}};
    // Shorter than the 30 s stage: a drill nobody kills would blow up at tick 1201 after the
    // start, before the second stage at 1801, and end the chapter early.
    chapter->_drillSelfDestructCountdownDuration = 20.0f;
    chapter->_drillRespawnDelay = 1.0f;
    chapter->_drillMinRespawnRadius = 3.0f;
    chapter->_delayBetweenDrillSelfDestructAndCampaignEnd = 2.0f;
    chapter->_drillSelfDestructWarningThreshold = 0.25f;
    // Each entry is the stage's seconds, its drill total and its spotlight total. The counts are
    // totals, not additions: going from 3 to 5 adds two drills, and from 1 to 1 adds no spotlight.
    chapter->_stageDataList = {{30.0f, 3, 1}, {30.0f, 5, 1}};
}

// Runs the chapter on two peers: 0 holds the state authority and 1 is a client. The chapter
// pointer is peer 0's component, and the client's copy is looked up with Find. Apart from toggles,
// the recorded events come from peer 0's hub alone.
struct Chapter002 : ZoneFixture {
    loom::dialogue::MessageSystem messages[2];
    loom::GameObject* standIn = nullptr;
    Campaign002* chapter = nullptr;
    loom::net::NetworkObject* object = nullptr;
    std::vector<bool> toggles[2];
    std::vector<Camp002_BeforeEndCampaignEvent> beforeEnd;
    std::vector<Camp002_MissionFinishedEvent> finished;
    std::vector<int32_t> selfDestructs;

    void SetUp() override {
        auto& registry = loom::TemplateRegistry::Instance();
        // The registry is a singleton that outlives one test, so the builder is registered by the
        // first test to get here and reused by the rest.
        if (!registry.Has(kChapter002)) registry.Register(kChapter002, BuildChapter002);
        ZoneFixture::SetUp();
        Spawn(0, kGlobal);
        for (size_t peer : {0u, 1u}) {
            auto in = devices->Enter(peer);
            questMessages = &messages[peer];
            // Subscribed inside Enter, so each peer's own hub feeds its own toggles entry. This
            // comes before the chapter is spawned, so no early change of the flag is missed.
            MessageHubSingleton::Instance()->Subscribe<Camp002_SelfDestructWarningToggledEvent>(
                [this, peer](const Camp002_SelfDestructWarningToggledEvent& e) {
                    toggles[peer].push_back(e.IsEnabled);
                });
        }
        {
            auto in = devices->Enter(0);
            standIn = loom::GameObject::Create(kCharacter);
            standIn->SetActive(false);
            drillStandIn = standIn->AddComponent<Agents::CharacterAgent>();
            auto* hub = MessageHubSingleton::Instance();
            hub->Subscribe<Camp002_BeforeEndCampaignEvent>(
                [this](const Camp002_BeforeEndCampaignEvent& e) { beforeEnd.push_back(e); });
            hub->Subscribe<Camp002_MissionFinishedEvent>(
                [this](const Camp002_MissionFinishedEvent& e) { finished.push_back(e); });
            hub->Subscribe<Camp002_DrillSelfDestructEvent>(
                [this](const Camp002_DrillSelfDestructEvent& e) { selfDestructs.push_back(e.Id); });
        }
        object = Spawn(0, kChapter002);
        devices->RunFrames(3);
        auto in = devices->Enter(0);
        chapter = object->gameObject()->GetComponent<Campaign002>();
    }
    void TearDown() override {
        for (size_t peer : {0u, 1u}) {
            auto in = devices->Enter(peer);
            // The message systems are members of this fixture, so a pointer left behind would
            // dangle once the test object is destroyed.
            questMessages = nullptr;
            drillStandIn = nullptr;
        }
    }
    int32_t Tick() {
        auto in = devices->Enter(0);
        return peers[0].runner->tick();
    }
    // Runs frame by frame until peer 0 stands exactly on the tick. It fails if that tick has
    // already passed or is not reached within 100000 frames, so a test has to ask for its ticks in
    // rising order.
    void RunToTick(int32_t tick) {
        for (int f = 0; f < 100000 && Tick() < tick; ++f) devices->RunFrame();
        ASSERT_EQ(Tick(), tick);
    }
    size_t Characters() {
        auto in = devices->Enter(0);
        return Networking::NetworkGlobal::CharacterSpawner()->Local_GetAllCharacterAgents().size();
    }
    // Kills the standing drill of that id through its health's death callback.
    void Kill(int32_t id) {
        auto in = devices->Enter(0);
        for (const SpawnedDrillData& drill : chapter->SpawnedDrills())
            if (drill.Id == id) {
                auto* health = drill.DrillInstance->GetComponent<Agents::testing::TestHealth>();
                ASSERT_TRUE(health && health->serverOnDead);
                // The chapter takes a dead drill out of the list this loop walks, so the helper
                // returns right after the callback and touches neither the iterator nor the drill
                // reference again.
                health->serverOnDead(drill.DrillInstance);
                return;
            }
        FAIL() << "no drill " << id;
    }
    bool Warning(size_t peer) {
        auto* c = Find<Campaign002>(peer, object);
        auto in = devices->Enter(peer);
        return c->IsSelfDestructWarningEnabled();
    }
};

TEST_F(Chapter002, StagesRaiseTheTotalsEarlyKillsScoreAndTheFirstSelfDestructEndsTheChapter) {
    {
        auto in = devices->Enter(0);
        messages[0].Send("Quest", "Common", "MissionStarted");
    }
    const int32_t start = Tick();
    EXPECT_EQ(Characters(), 4u) << "3 drills and 1 spotlight";
    {
        auto in = devices->Enter(0);
        // At 60 ticks a second 30 s are 1800 ticks, and the count begins on the tick after the
        // start, hence 1801. The 20 s countdown below gives 1201 in the same way.
        EXPECT_EQ(chapter->GoToNextStageTick(), start + 1801);
        ASSERT_EQ(chapter->SpawnedDrills().size(), 3u);
        EXPECT_EQ(chapter->SpawnedDrills()[0].SelfDestructTick, start + 1201);
    }
    // Kills with 7.6, 2.5 and 3.5 s of the 20-s countdown left.
    RunToTick(start + 744);
    // Time left is also counted from the next tick. The kills at 744, 990 and 1050 leave 456, 210
    // and 150 ticks, that is 7.6, 3.5 and 2.5 s, worth 18, 14 and 12, together 44. One tick more
    // on the last would round up to 3 s and make the total 45.
    Kill(1);
    RunToTick(start + 990);
    Kill(2);
    RunToTick(start + 1050);
    Kill(3);
    int32_t firstEnd = 0;
    {
        auto in = devices->Enter(0);
        EXPECT_EQ(chapter->TotalScore(), 18 + 12 + 14);
        ASSERT_EQ(chapter->SpawnedDrills().size(), 1u) << "the first came back; the others are due later";
        EXPECT_EQ(chapter->SpawnedDrills()[0].SpawnTick, start + 744 + 61) << "the next tick plus 1 s";
        firstEnd = chapter->SpawnedDrills()[0].SelfDestructTick;
        EXPECT_EQ(firstEnd, start + 744 + 61 + 1201);
    }
    // The first replacement warns from 299 ticks before its end.
    RunToTick(firstEnd - 300);
    EXPECT_FALSE(Warning(0));
    RunToTick(firstEnd - 299);
    EXPECT_TRUE(Warning(0));
    RunToTick(start + 1800);
    {
        auto in = devices->Enter(0);
        EXPECT_EQ(chapter->SpawnedDrills().size(), 3u) << "every destroyed drill came back";
        EXPECT_EQ(chapter->CurrentStageIndex(), 0);
    }
    RunToTick(start + 1801);
    {
        auto in = devices->Enter(0);
        EXPECT_EQ(chapter->CurrentStageIndex(), 1);
        EXPECT_EQ(chapter->SpawnedDrills().size(), 5u) << "two more drills, no more spotlights";
    }
    // Three first drills, one spotlight, three replacements and the two drills of the second stage
    // make nine. Kill only calls the death callback, so the three dead agents still count here
    // although they have left SpawnedDrills.
    EXPECT_EQ(Characters(), 9u) << "the test drills' deaths leave their bodies standing";
    RunToTick(firstEnd);
    ASSERT_EQ(beforeEnd.size(), 1u);
    EXPECT_EQ(beforeEnd[0].EndReason, EEndCampaignReason::DrillSelfDestruct);
    // Ids run on across respawns: the first drills were 1 to 3, so the first replacement is 4. It
    // is due at start + 2006, ahead of the other replacements at 2252 and 2312.
    EXPECT_EQ(selfDestructs.front(), 4);
    {
        auto in = devices->Enter(0);
        ASSERT_TRUE(Campaign002::Instance.get() == chapter);
        // The chapter is already ending at this point, so this second reason must neither publish
        // another event nor restart the delay.
        chapter->OnBeforeEndCampaign(EEndCampaignReason::PlayerDeath);
        EXPECT_FALSE(chapter->IsCampaignActive());
        // The self-destructed drill left the standing list: its later death
        // neither scores nor comes back.
        chapter->OnDrillDestroyed(4);
        EXPECT_EQ(chapter->TotalScore(), 44);
    }
    EXPECT_EQ(beforeEnd.size(), 1u) << "a death while ending changes nothing";
    RunToTick(firstEnd + 120);
    EXPECT_TRUE(finished.empty());
    // The 2 s end delay is 120 ticks, counted from the tick after the self-destruct, so the result
    // is published at 121 and not at 120.
    RunToTick(firstEnd + 121);
    ASSERT_EQ(finished.size(), 1u);
    EXPECT_EQ(finished[0].Score, 44);
    devices->RunFrames(30);
    EXPECT_EQ(Characters(), 0u);
    {
        auto in = devices->Enter(0);
        EXPECT_TRUE(chapter->SpawnedDrills().empty()) << "no drill outlives the end";
    }
    EXPECT_EQ(selfDestructs.size(), 1u) << "the end clears the drills that were still standing";
    EXPECT_FALSE(Warning(1));
    // On while the first drills neared their end, off once the last of them
    // fell, on again for the first replacement, off at the end.
    EXPECT_EQ(toggles[1], (std::vector<bool>{true, false, true, false})) << "the client follows the flag";
}

TEST_F(Chapter002, AFullMapTakesNoFurtherDrillAndAReplacementPrefersAFarPlace) {
    // Ids start at 1, so 0 means that no drill stands at that x. Exact float comparison works
    // because the spawn positions are the literals set below.
    auto idAt = [&](float x) {
        auto in = devices->Enter(0);
        for (const SpawnedDrillData& d : chapter->SpawnedDrills())
            if (d.SpawnPosition.x == x) return d.Id;
        return 0;
    };
    {
        auto in = devices->Enter(0);
        // Places and stages have to be replaced before the mission starts, because the first stage
        // spawns its drills while the message is being sent.
        chapter->_drillSpawnPositions = {{0, 0, 0}, {1, 0, 0}, {10, 0, 0}};
        chapter->_stageDataList = {{30.0f, 4, 0}};
        messages[0].Send("Quest", "Common", "MissionStarted");
        EXPECT_EQ(chapter->SpawnedDrills().size(), 3u) << "three places, three drills";
    }
    for (int round = 0; round < 4; ++round) {
        // The drill from x = 0 must go to x = 10, the only free place
        // farther than 3 from it; the one from x = 10 then takes x = 0.
        const int32_t near = idAt(0), far = idAt(10);
        // The order of the kills decides the order of the respawns, and with it which drill
        // chooses first. Each round ends with the same three places taken, so the next can repeat
        // it.
        Kill(near);
        Kill(far);
        // Long enough for the 1 s respawn delay of 61 ticks. The five waits of this test add up to
        // 350 frames, well short of the 1201 ticks at which the untouched x = 1 drill would blow
        // up.
        devices->RunFrames(70);
        auto in = devices->Enter(0);
        const auto& drills = chapter->SpawnedDrills();
        ASSERT_EQ(drills.size(), 3u);
        // The survivor at x = 1 keeps index 0 and replacements are appended as they spawn, so
        // index 1 is the drill that came from x = 0 and index 2 the one from x = 10.
        EXPECT_EQ(drills[1].SpawnPosition.x, 10.0f) << "round " << round;
        EXPECT_EQ(drills[2].SpawnPosition.x, 0.0f);
    }
    {
        // With the x = 1 drill killed alone, its only free place is near:
        // it takes it all the same.
        const int32_t id = idAt(1);
        Kill(id);
        devices->RunFrames(70);
        EXPECT_NE(idAt(1), 0);
        // A new id shows that this is a replacement and not the old drill still standing.
        EXPECT_NE(idAt(1), id);
    }
}

// A client of a dedicated server runs the quest too but not the schedule: it
// spawns nothing of its own, and the round's verdict finishes its chapter
// once, with the score the state authority counted.
TEST_F(Chapter002, AClientSpawnsNothingAndFinishesOnceOnTheVerdictWithTheStateAuthoritysScore) {
    std::vector<Camp002_MissionFinishedEvent> clientFinished;
    auto* client = Find<Campaign002>(1, object);
    {
        auto in = devices->Enter(1);
        MessageHubSingleton::Instance()->Subscribe<Camp002_MissionFinishedEvent>(
            [&clientFinished](const Camp002_MissionFinishedEvent& e) { clientFinished.push_back(e); });
        messages[1].Send("Quest", "Common", "MissionStarted");
        EXPECT_TRUE(client->SpawnedDrills().empty()) << "no record of a drill it cannot spawn";
    }
    {
        auto in = devices->Enter(0);
        messages[0].Send("Quest", "Common", "MissionStarted");
    }
    const int32_t start = Tick();
    EXPECT_EQ(Characters(), 4u) << "the state authority's stage alone";
    RunToTick(start + 744);
    Kill(1);
    // Gives the new score time to reach the client, which reports the shared value when its
    // verdict arrives.
    devices->RunFrames(5);
    // Publishes the round's result on one peer's hub alone, so the two peers can be given their
    // verdicts separately.
    auto verdict = [&](size_t peer, bool won) {
        auto in = devices->Enter(peer);
        MessageHubSingleton::Instance()->Publish(MessageHubEvents::GameCompleteEvent(won));
    };
    verdict(0, true);
    EXPECT_TRUE(finished.empty()) << "the state authority finishes at its own end tick";
    verdict(1, true);
    // A second verdict, even a contrary one, finds the client's chapter already finished and must
    // not publish another result.
    verdict(1, false);
    ASSERT_EQ(clientFinished.size(), 1u) << "one result screen";
    EXPECT_EQ(clientFinished[0].Score, 18);
    auto in = devices->Enter(1);
    EXPECT_FALSE(client->IsCampaignActive());
    EXPECT_EQ(client->SharedScore(), 18);
}

// A spotlight that despawns itself is replaced after the respawn delay.
TEST_F(Chapter002, ASpotlightThatDespawnsItselfIsReplacedAfterTheRespawnDelay) {
    constexpr const char* kSpotlight = "CampaignsTest.Spotlight002";
    auto& registry = loom::TemplateRegistry::Instance();
    if (!registry.Has(kSpotlight))
        registry.Register(kSpotlight, [](loom::GameObject& root) {
            Agents::testing::BuildCharacter(root, Agents::EDesignTimeFaction::Enemy);
            root.AddComponent<Enemies::SpotlightAttack>();
        });
    // Drills are characters too, so the spotlights are picked out by their SpotlightAttack
    // component.
    auto spotlights = [&] {
        auto in = devices->Enter(0);
        std::vector<Enemies::SpotlightAttack*> found;
        for (Agents::CharacterAgent* agent :
             Networking::NetworkGlobal::CharacterSpawner()->Local_GetAllCharacterAgents())
            if (auto* attack = agent->GetComponent<Enemies::SpotlightAttack>()) found.push_back(attack);
        return found;
    };
    {
        auto in = devices->Enter(0);
        auto* named = loom::GameObject::Create(kSpotlight, object->gameObject());
        named->SetActive(false);
        chapter->_spotlightPrefab = named->AddComponent<Agents::CharacterAgent>();
        chapter->_spotlightRespawnDelay = 1.0f;
        messages[0].Send("Quest", "Common", "MissionStarted");
    }
    devices->RunFrames(2);
    const auto first = spotlights();
    ASSERT_EQ(first.size(), 1u);
    const int32_t gone = Tick();
    {
        auto in = devices->Enter(0);
        ASSERT_TRUE(first[0]->Server_OnDespawnSelf) << "the chapter listens for the self-despawn";
        // Plays the self-despawn by hand: the callback first, while the attack still exists, then
        // the despawn itself. After this first[0] may only be compared, not dereferenced.
        first[0]->Server_OnDespawnSelf();
        peers[0].runner->Despawn(first[0]->object());
    }
    devices->RunFrames(2);
    EXPECT_TRUE(spotlights().empty()) << "not before the delay";
    // The 1 s delay is over about 61 ticks after the despawn, so 70 leaves a few to spare.
    RunToTick(gone + 70);
    const auto second = spotlights();
    ASSERT_EQ(second.size(), 1u) << "replaced after one second";
    EXPECT_NE(second[0], first[0]);
}

}  // namespace
}  // namespace Quillmoor::Campaigns::testing
