// Quest objectives on the devices of a round: each device runs its own copy
// of the objective against its own journal, so every peer shows the same
// progress; the round's completion is the state authority's business.

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <limits>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <typeindex>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/data/DataManager.h"
#include "core/data/ItemDefinitions.h"
#include "core/hub/events/CombatEvents.h"
#include "core/hub/events/MissionEvents.h"
#include "core/hub/events/MissionTelemetryEvents.h"
#include "core/util/CoroutineHelper.h"
#include "maps/definitions/MapProfileSO.h"
#include "maps/model/Map.h"
#include "missions/CampaignObjectives.h"
#include "missions/CountingObjectives.h"
#include "missions/EscortObjective.h"
#include "missions/QuestBuildSteps.h"
#include "missions/QuestSpawnSteps.h"
#include "missions/tests/QuestTestKit.h"
#include "missions/tests/RoundTestKit.h"
#include "platform/content/AssetTypes.h"
#include "platform/engine/Log.h"
#include "platform/engine/Wait.h"
#include "platform/engine/testing/Devices.h"
#include "platform/net/InProcessNetwork.h"
#include "platform/tilemap/Grid.h"

namespace Quillmoor::Missions::testing {
namespace {

using loom::net::GameMode;

// Builds an objective whose id and quest asset are the same quest, so a test varies just the
// required amount. The counter names must match what the tests pass to Counter, since they read
// the results back under these strings.
std::unique_ptr<EliminationQuestObjective> Elimination(int32_t required) {
    auto o = std::make_unique<EliminationQuestObjective>();
    o->_questID = "m00g002";
    o->_questAsset = "m00g002";
    o->_baseRequiredAmount = required;
    o->_currentAmountCounterName = "EliminationCurrent";
    o->_totalAmountCounterName = "EliminationTotal";
    o->_isFirstTimeCounterName = "EliminationFirstTime";
    return o;
}

// One entry per device: the completion callback raises completed and the hub subscription raises
// milestones, so a peer that finishes twice or not at all shows up under its own index.
struct Counts {
    int completed = 0;
    int milestones = 0;
};

// Host and two clients: three kills give the same alerts on every peer and
// complete the objective once per peer; only the host's completion counts
// for the round.
TEST(QuestObjectives, EliminationCountsTheSameOnEveryPeerAndCompletesOnce) {
    loom::net::InProcessNetwork net;
    loom::testing::Devices devices(3);
    auto frame = [&] { devices.RunFrame(); };
    std::vector<std::unique_ptr<QuestPeer>> peers;
    std::vector<std::unique_ptr<EliminationQuestObjective>> objectives;
    // Sized up front because the callbacks below keep references to counts[i]; growing the vector
    // later would leave them dangling.
    std::vector<Counts> counts(3);
    std::vector<loom::net::NetworkRunner*> runners;
    int hostCompletions = 0;
    for (size_t i = 0; i < 3; ++i) {
        // The guard has to be a named local so that it lasts to the end of the loop body;
        // everything below it in that body then acts on device i.
        auto in = devices.Enter(i);
        runners.push_back(StartPeer(devices, i, i == 0 ? GameMode::Host : GameMode::Client, net, frame));
    }
    // The objectives are created in a second loop, after every runner has started, so no objective
    // begins while a peer is still to join.
    for (size_t i = 0; i < 3; ++i) {
        auto in = devices.Enter(i);
        peers.push_back(std::make_unique<QuestPeer>());
        objectives.push_back(Elimination(3));
        // These references point at the objects the unique_ptrs own, not at the vector slots, so
        // they stay valid when later rounds of the loop push more peers and objectives.
        QuestPeer& p = *peers.back();
        EliminationQuestObjective& o = *objectives.back();
        // The token is kept in the peer, which gives the subscription an owner that lasts as long
        // as the peer does.
        p.tokens.push_back(
            p.hub->Subscribe<EliminationQuest_DestroyedDrillerEvent>([&c = counts[i]] { ++c.milestones; }));
        p.GiveQuest(o);
        // Copied to a local so the completion callback can capture it by value along with i. The
        // callback runs long after this loop body has ended, when references to either would
        // dangle.
        loom::net::NetworkRunner* runner = runners[i];
        p.routines->StartCoroutine(o.Init(
            p.control.get(),
            [&, runner, i] {
                // This runs on every peer that completes, so three completions are expected here
                // in total, while the host check on the next line lets just one of them into
                // hostCompletions.
                ++counts[i].completed;
                if (runner->isServer()) ++hostCompletions;
            },
            nullptr, runner));
    }
    // Init is a coroutine, so the total and the first-run mark are checked after a few frames and
    // not straight after StartCoroutine.
    devices.RunFrames(3);
    for (size_t i = 0; i < 3; ++i) {
        auto in = devices.Enter(i);
        EXPECT_EQ(peers[i]->Counter("m00g002", "EliminationTotal"), 3);
        EXPECT_EQ(peers[i]->Counter("m00g002", "EliminationFirstTime"), 1);
        EXPECT_EQ(peers[i]->Counter("m00g002", "EliminationCurrent"), 0);
    }
    // Four kills: the fourth, after completion, repeats neither the alert nor
    // the milestone.
    for (int kill = 0; kill < 4; ++kill)
        for (size_t i = 0; i < 3; ++i) {
            // Peers are the inner loop, so each kill reaches all three devices before the next one
            // happens, as it would in a round.
            auto in = devices.Enter(i);
            // The dialogue message is what moves the quest's counter; a later test sends it alone
            // and reads 1. It goes before the hub event so that the counter already includes this
            // kill when the event is handled.
            peers[i]->Send("Dead", "RIK_PCEE");
            peers[i]->hub->Publish(KilledEnemyLocalEvent{});
        }
    for (size_t i = 0; i < 3; ++i) {
        auto in = devices.Enter(i);
        // With a requirement of 3, kills one to three give one text each. Comparing the whole
        // vector also proves that the fourth kill added nothing such as "4 / 3".
        EXPECT_EQ(peers[i]->alerts, (std::vector<std::string>{"1 / 3", "2 / 3", "3 / 3"})) << "peer " << i;
        EXPECT_EQ(counts[i].completed, 1) << "peer " << i;
        EXPECT_EQ(counts[i].milestones, 1) << "peer " << i;
        EXPECT_TRUE(objectives[i]->IsQuestCompleted());
    }
    EXPECT_EQ(hostCompletions, 1);
    // The decrement sits in the condition because size_t cannot go below zero: the body sees 2, 1,
    // 0 and then stops. The clients are therefore torn down before the host.
    for (size_t i = 3; i-- > 0;) {
        auto in = devices.Enter(i);
        // Reset comes before the peer is destroyed, because the objective was given that peer's
        // control in Init and must let go of it while it still exists.
        objectives[i]->Reset();
        peers[i].reset();
    }
}

// A single device without a network. The engine is declared before the peer, so it exists when the
// peer is built and is destroyed after it.
struct SoloFixture : ::testing::Test {
    loom::Engine engine;
    QuestPeer peer;
    void Frames(int n) { engine.RunFrames(n); }
};

TEST_F(SoloFixture, OneTargetShowsNoAlertAndCompletesAtTheFirstKill) {
    auto o = Elimination(1);
    int completed = 0;
    peer.GiveQuest(*o);
    // The last two arguments are the map and the runner. With both null the objective still has to
    // count and complete, which the solo tests rely on.
    peer.routines->StartCoroutine(o->Init(
        peer.control.get(), [&] { ++completed; }, nullptr, nullptr));
    Frames(2);
    peer.Send("Dead", "RIK_PCEE");
    peer.hub->Publish(KilledEnemyLocalEvent{});
    // No frame runs between the event and this check, so completion has to happen inside Publish
    // itself.
    EXPECT_EQ(completed, 1);
    EXPECT_TRUE(peer.alerts.empty());
    o->Reset();
}

// The round starts before the dialogue gives the quest: binding it brings
// the total and the first-run mark the objective sent at the start, and
// leaves the kills the quest counted in the meantime as they are.
TEST_F(SoloFixture, AQuestGivenAfterTheStartGetsTheTotalAndKeepsItsOwnKills) {
    auto o = Elimination(3);
    // The objective starts here with no quest bound and no completion callback, so the values it
    // sends at the start have no quest instance to land in yet.
    peer.routines->StartCoroutine(o->Init(peer.control.get(), nullptr, nullptr, nullptr));
    Frames(2);
    peer.control->AddQuest(o->_questAsset);
    // The returned quest lives in the journal but is not yet known to the objective. That is why
    // its total still reads 0 below, two frames after Init.
    loom::dialogue::Quest* quest = peer.control->GiveQuestToJournal(o->_questAsset, *peer.journal);
    ASSERT_NE(quest, nullptr);
    EXPECT_EQ(peer.Counter("m00g002", "EliminationTotal"), 0);
    // This kill reaches the quest before the objective is bound. Binding must then write the total
    // of 3 and the mark of 1 but leave the current count at 1; writing a fresh 0 over it would
    // lose the kill.
    peer.Send("Dead", "RIK_PCEE");
    o->AssignQuestInstance(quest);
    EXPECT_EQ(peer.Counter("m00g002", "EliminationTotal"), 3);
    EXPECT_EQ(peer.Counter("m00g002", "EliminationFirstTime"), 1);
    EXPECT_EQ(peer.Counter("m00g002", "EliminationCurrent"), 1);
    o->Reset();
}

// The general objective starts its quest's conversation when the round has
// loaded, and no more once the round released it.
TEST_F(SoloFixture, AutostartRunsOnLoadingAndEndsWithReset) {
    auto o = Elimination(3);
    // The pair is a message and its parameter: the listener below registers for "Common" and
    // records the "Autostart" that comes with it.
    o->_messageToAutostartQuest = {"Common", "Autostart"};
    std::vector<std::string> messages;
    struct Listener final : loom::dialogue::IMessageHandler {
        std::vector<std::string>* out;
        void OnMessage(const loom::dialogue::MessageArgs& a) override { out->push_back(a.parameter); }
    } listener;
    listener.out = &messages;
    peer.dialogue->messages().AddListener(&listener, "Common");
    peer.control->AddQuest(o->_questAsset);
    peer.routines->StartCoroutine(o->Init(peer.control.get(), nullptr, nullptr, nullptr));
    Frames(2);
    // The message and the first line are expected without another frame, so the autostart has to
    // happen within this Publish.
    peer.hub->Publish<MessageHubEvents::GameManagerCompletedLoadingEvent>();
    EXPECT_EQ(messages, std::vector<std::string>{"Autostart"});
    ASSERT_EQ(peer.lines.size(), 1u);
    EXPECT_EQ(peer.lines[0], "Drillers are digging into the field. Destroy them.");
    // The conversation is closed before the second event, so that an open conversation cannot be
    // the reason why no further line appears; Reset alone has to account for it.
    peer.dialogue->StopAllConversations();
    o->Reset();
    peer.hub->Publish<MessageHubEvents::GameManagerCompletedLoadingEvent>();
    EXPECT_EQ(messages.size(), 1u);
    EXPECT_EQ(peer.lines.size(), 1u);
    // The listener is a local while the dialogue belongs to the fixture and outlives this body, so
    // it must be removed before it goes out of scope.
    peer.dialogue->messages().RemoveListener(&listener);
}

TEST_F(SoloFixture, PrerequisitesNeedEveryQuestSucceededInTheJournal) {
    BasicGeneralQuestObjective o;
    // An empty list of prerequisites counts as met, so a quest without any is never held back.
    EXPECT_TRUE(o.CompletedPrerequisites());
    o._prerequisiteQuestIDs = {"m00g003"};
    EXPECT_FALSE(o.CompletedPrerequisites());  // not in the journal
    loom::dialogue::Quest* q = peer.journal->AddQuest(*peer.dialogue->FindQuestAsset("m00g003"));
    // Being in the journal is not enough: an active quest still blocks, and the same quest passes
    // once its state is Success.
    q->SetState(loom::dialogue::QuestState::Active);
    EXPECT_FALSE(o.CompletedPrerequisites());
    q->SetState(loom::dialogue::QuestState::Success);
    EXPECT_TRUE(o.CompletedPrerequisites());
}

// Stands in for a build step and counts how often it is released, which is all that the reset
// tests need to see.
struct CountingStep final : QuestAlgorithm {
    int resets = 0;
    void Reset() override { ++resets; }
};

// Hands out steps by key, for the QuestAlgorithm pointer type alone; another type or an unknown
// key gives null. The transparent std::less<> lets find take the string_view without building a
// string first.
struct StepResolver final : loom::AssetResolver {
    std::map<std::string, CountingStep*, std::less<>> steps;
    void* Resolve(std::type_index type, std::string_view key) override {
        if (type != std::type_index(typeid(QuestAlgorithm*))) return nullptr;
        auto it = steps.find(key);
        return it == steps.end() ? nullptr : it->second;
    }
};

// Any two ALL ids are equal, so the first ALL entry is the shared one
// whatever its biome; without a round map no map entry is reset.
TEST_F(SoloFixture, ResetReleasesTheFirstSharedEntrysSteps) {
    CountingStep first, second;
    StepResolver resolver;
    resolver.steps = {{"First", &first}, {"Second", &second}};
    // The entries hold keys and not pointers, so the resolver has to be current before Reset looks
    // the steps up.
    loom::AssetResolver::SetCurrent(&resolver);
    BasicGeneralQuestObjective o;
    o._questBuildStepsByMap.resize(2);
    // The biome of 3 differs from the 0 of the second entry on purpose. If biomes were compared
    // for ALL, the entry with 0 could be taken instead, and the two counts below would tell.
    o._questBuildStepsByMap[0].MapId = {static_cast<int32_t>(EPlanetID::ALL), 3};
    o._questBuildStepsByMap[0].QuestBuildSteps = {AssetRef<QuestAlgorithm>("First")};
    o._questBuildStepsByMap[1].MapId = {static_cast<int32_t>(EPlanetID::ALL), 0};
    o._questBuildStepsByMap[1].QuestBuildSteps = {AssetRef<QuestAlgorithm>("Second")};
    // Reset is called without any Init, so it must also cope with an objective that has no quest,
    // no control and no map.
    o.Reset();
    EXPECT_EQ(first.resets, 1);
    EXPECT_EQ(second.resets, 0);
    EXPECT_EQ(o.questInstance(), nullptr);
    EXPECT_FALSE(o.IsQuestCompleted());
    EXPECT_EQ(ToString(EMissionLocalizationGroup::camp003), std::string("camp003"));
    // The resolver is a local, and the current resolver is global state, so it is cleared before
    // the object it points to goes away.
    loom::AssetResolver::SetCurrent(nullptr);
}

// A campaign objective on a map whose id is the shared one resets that
// entry's steps twice; its autostart starts the chapter's conversation.
TEST_F(SoloFixture, ACampaignOnTheSharedMapResetsItsStepsTwice) {
    CountingStep step;
    StepResolver resolver;
    resolver.steps = {{"Opening", &step}};
    loom::AssetResolver::SetCurrent(&resolver);
    Maps::MapProfileSO profile;
    // The campaign objective's shared entry is the one for Special, unlike ALL in the test above.
    // Giving the map the same id makes one entry match both as the shared entry and as the map's
    // own.
    profile.MapId = {static_cast<int32_t>(EPlanetID::Special), 0};
    auto* grid = loom::GameObject::Create("Grid")->AddComponent<loom::tilemap::Grid>();
    Maps::Map map(4, 4, 3, grid, &profile);
    Campaign3QuestObjective o;
    o._questAsset = "m00g002";
    o._questBuildStepsByMap.resize(1);
    o._questBuildStepsByMap[0].MapId = {static_cast<int32_t>(EPlanetID::Special), 0};
    o._questBuildStepsByMap[0].QuestBuildSteps = {AssetRef<QuestAlgorithm>("Opening")};
    peer.control->AddQuest(o._questAsset);
    // The map is passed here, and this is what makes Reset look for a map entry as well. One entry
    // found by two lookups gives the two resets expected below.
    peer.routines->StartCoroutine(o.Init(peer.control.get(), nullptr, &map, nullptr));
    Frames(2);
    peer.hub->Publish<MessageHubEvents::GameManagerCompletedLoadingEvent>();
    EXPECT_EQ(peer.lines.size(), 1u);
    EXPECT_EQ(std::string(o.ClassName()), "Campaign3QuestObjective");
    peer.dialogue->StopAllConversations();
    o.Reset();
    EXPECT_EQ(step.resets, 2);
    peer.hub->Publish<MessageHubEvents::GameManagerCompletedLoadingEvent>();
    EXPECT_EQ(peer.lines.size(), 1u);
    loom::AssetResolver::SetCurrent(nullptr);
}

// The collection's requirement is the scaled product rounded half to even;
// a product that is not finite gives the smallest int.
TEST(QuestObjectives, CollectionRequirementRoundsHalfToEven) {
    // The halves tell the rounding modes apart: 2.5 gives 2, where rounding half up would give 3,
    // and 3.5 gives 4, where truncation would give 3. Infinity and NaN need a defined result of
    // their own, because converting them to an integer is undefined in C++.
    struct Case {
        int32_t base;
        float factor;
        int32_t expected;
    } cases[] = {
        {5, 0.5f, 2},
        {7, 0.5f, 4},
        {3, 0.5f, 2},
        {5, 1.0f, 5},
        {10, 0.25f, 2},
        {0, 3.0f, 0},
        {5, std::numeric_limits<float>::infinity(), INT32_MIN},
        {5, std::numeric_limits<float>::quiet_NaN(), INT32_MIN},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MapResourceCollectionObjective::ScaleRequirement(c.base, c.factor), c.expected)
            << c.base << " x " << c.factor;
}

// Replaces the round's tally with a number the test sets. It answers for one item id and gives 0
// for others, so an objective that asked with the wrong id would make no progress.
struct FakeCollected final : IRoundCollectedItems {
    int32_t count = 0;
    int32_t GetCollectedItemsCountByEveryone(const std::string& itemId) const override {
        return itemId == "VelkStone" ? count : 0;
    }
};

struct StoneResolver final : loom::AssetResolver {
    ItemDataSO* stone = nullptr;
    void* Resolve(std::type_index type, std::string_view key) override {
        return type == std::type_index(typeid(ItemDataSO*)) && key == "VelkStone" ? stone : nullptr;
    }
};

// The resolver, the tally, the item and the scaling data are members because raw pointers to them
// are handed out in Start, and they have to outlive the objective's run.
struct CollectionFixture : SoloFixture {
    ItemDataSO stone;
    StoneResolver resolver;
    MapScalingSO questScaling;
    FakeCollected collected;
    std::unique_ptr<MapResourceCollectionObjective> o = std::make_unique<MapResourceCollectionObjective>();
    std::vector<std::string> milestones;
    int completed = 0;

    // Puts everything the objective reads in place before Init runs: the resolver for its item,
    // the tally and the scaling factor. A base of 5 with a factor of 0.5 makes a requirement of 2.
    void Start(int32_t base, float factor) {
        stone.itemId = "VelkStone";
        resolver.stone = &stone;
        loom::AssetResolver::SetCurrent(&resolver);
        IRoundCollectedItems::Current = &collected;
        auto* scaling = loom::GameObject::Create("Scaling")->AddComponent<MapScaling>();
        questScaling._mapScalingDataList = {{MapScalingDataKey::MainMissionScaling, factor}};
        scaling->UpdateQuestScaling(&questScaling);
        o->_questID = o->_questAsset = "m00g003";
        o->_requiredItem = AssetRef<ItemDataSO>("VelkStone");
        o->_baseRequiredAmount = base;
        o->_currentAmountCounterName = "CollectionCurrent";
        o->_totalAmountCounterName = "CollectionTotal";
        // Makes a callback that records a fixed name. It copies just the pointer, which is enough
        // because the names are string literals and last for the whole program.
        auto note = [this](const char* name) { return [this, name] { milestones.push_back(name); }; };
        peer.tokens.push_back(peer.hub->Subscribe<CollectionQuest_CollectedOneVelkStoneEvent>(note("one")));
        peer.tokens.push_back(peer.hub->Subscribe<CollectionQuest_CollectedTwoVelkStoneEvent>(note("two")));
        peer.tokens.push_back(peer.hub->Subscribe<CollectionQuest_CollectedFiveVelkStoneEvent>(note("five")));
        peer.tokens.push_back(peer.hub->Subscribe<CollectionQuest_CollectedTenVelkStoneEvent>(note("ten")));
        peer.tokens.push_back(
            peer.hub->Subscribe<CollectionQuest_CollectedTwentyVelkStoneEvent>(note("twenty")));
        // The quest is bound before Init here, so its counters can be read as soon as the frames
        // below have run.
        peer.GiveQuest(*o);
        peer.routines->StartCoroutine(o->Init(
            peer.control.get(), [this] { ++completed; }, nullptr, nullptr));
        Frames(2);
    }
    // n is the running total for the round, not an increase. The event carries no amount, so the
    // tally has to be set before Publish for the objective to find the new value.
    void Collected(int32_t n) {
        collected.count = n;
        peer.hub->Publish<CollectedResourceInGameRoundManagerEvent>();
    }
    // The objective is reset first, while the tally and the resolver are still current. Both
    // globals point into this fixture and have to be cleared before it is destroyed, or the next
    // test would start with dangling pointers.
    void TearDown() override {
        o->Reset();
        IRoundCollectedItems::Current = nullptr;
        loom::AssetResolver::SetCurrent(nullptr);
    }
};

TEST_F(CollectionFixture, HalfOfFiveCompletesAtTwoAndTheSurplusGoesToTheInventory) {
    Start(5, 0.5f);
    EXPECT_EQ(o->_scaledRequiredAmount, 2);
    EXPECT_EQ(o->MissionSubtitle(), "2");
    EXPECT_EQ(peer.Counter("m00g003", "CollectionTotal"), 2);
    Collected(1);
    EXPECT_EQ(completed, 0);
    // The tally jumps from 1 to 3 against a requirement of 2, so the amount is capped at 2 and the
    // alert reads "2 / 2", not "3 / 2".
    Collected(3);  // more than required shows and stores the requirement
    EXPECT_EQ(completed, 1);
    EXPECT_EQ(o->_currentAmount, 2);
    EXPECT_EQ(peer.Counter("m00g003", "CollectionCurrent"), 2);
    EXPECT_EQ(peer.alerts, (std::vector<std::string>{"1 / 2", "2 / 2"}));
    // A further stone after completion must not call the completion callback again; the count
    // stays at one.
    Collected(4);
    EXPECT_EQ(completed, 1);
    // Three turned in with the goal met: all three stay with the player; for
    // another item the amount is untouched.
    EXPECT_EQ(o->CheckAmountLeft("VelkStone", 3), 3);
    EXPECT_EQ(o->CheckAmountLeft("Apple", 3), 3);
    EXPECT_EQ(o->DebugInfo(), "MapResourceCollectionObjective.DebugInfo: Current progress 2/2");
}

TEST_F(CollectionFixture, MilestonesFollowTheFirstRuleThatApplies) {
    Start(20, 1.0f);
    // Traced against the list below: 1, 2, 5, 10 and 20 each raise their own milestone, and 4
    // raises none because two has already been published and five is not reached.
    for (int32_t n : {1, 2, 4, 5, 10, 20}) Collected(n);
    EXPECT_EQ(milestones, (std::vector<std::string>{"one", "two", "five", "ten", "twenty"}));
}

TEST_F(CollectionFixture, AJumpStraightToTenPublishesOnlyTheFirstMilestone) {
    Start(10, 1.0f);
    // Going from 0 to 10 passes the thresholds one, two, five and ten in a single event. One event
    // publishes one milestone at most, and the first rule wins, so the rest stay silent.
    Collected(10);
    EXPECT_EQ(milestones, std::vector<std::string>{"one"});
    EXPECT_EQ(completed, 1);
}

TEST_F(CollectionFixture, AQuestBoundLateShowsWhatWasCollected) {
    Start(5, 1.0f);
    Collected(3);
    // Drops the quest that Start bound, so that the one added next has to get its numbers from the
    // objective and not from counters it kept.
    peer.journal->ResetToInitialState();
    loom::dialogue::Quest* again = peer.journal->AddQuest(*peer.dialogue->FindQuestAsset("m00g003"));
    again->SetState(loom::dialogue::QuestState::Active);
    o->AssignQuestInstance(again);
    // No collection event came after the binding, so the 3 can only have been written by
    // AssignQuestInstance, and the total of 5 with it.
    EXPECT_EQ(peer.Counter("m00g003", "CollectionCurrent"), 3);
    EXPECT_EQ(peer.Counter("m00g003", "CollectionTotal"), 5);
}

// ---- escort

struct ScoutsResolver final : loom::AssetResolver {
    // A null scouts pointer is returned as it is, so the test has to set this before an objective
    // resolves its reference.
    RandomlySpawnQuestNPC* scouts = nullptr;
    void* Resolve(std::type_index type, std::string_view key) override {
        return type == std::type_index(typeid(RandomlySpawnQuestNPC*)) && key == "Scouts" ? scouts : nullptr;
    }
};

// Host and client: a death and the survivor entering the zone ready the
// pod's control; using it starts the grabbers on the host only; the
// countdown's end completes the escort with one survivor.
TEST(QuestObjectives, EscortReadiesThePodStartsGrabbersOnTheHostAndCompletesOnTheCountdown) {
    loom::net::InProcessNetwork net;
    loom::testing::Devices devices(2);
    auto frame = [&] { devices.RunFrame(); };
    RandomlySpawnQuestNPC scouts;
    // Two entries with an amount of one each, so the escort starts with two alive. The ids are the
    // names that the death and zone messages use as sender further down.
    scouts._spawnCharacterAgentData = {{"Scout", "ScoutA", 1}, {"Scout", "ScoutB", 1}};
    ScoutsResolver resolver;
    resolver.scouts = &scouts;
    std::vector<loom::net::NetworkRunner*> runners;
    std::vector<std::unique_ptr<QuestPeer>> peers;
    std::vector<std::unique_ptr<EscortQuestObjective>> objectives;
    struct Seen {
        int prepared = 0, firstDeath = 0, oneSurvivor = 0, completed = 0, grabbers = 0;
    };
    // Sized before use, since the callbacks and pod listeners keep references and pointers into
    // it.
    std::vector<Seen> seen(2);
    struct PodListener final : loom::dialogue::IMessageHandler {
        int* prepared;
        void OnMessage(const loom::dialogue::MessageArgs&) override { ++*prepared; }
    };
    // The dialogue is given the raw address of each listener. Holding them by unique_ptr keeps
    // those addresses stable when the vector grows.
    std::vector<std::unique_ptr<PodListener>> pods;
    // The hook is static and so shared by both devices. A call from the client would also land in
    // seen[0] and make the count 2, which is how the check for the host alone works.
    EscortQuestObjective::serverGrabberWaves = [&](EscortQuestObjective&) -> loom::Routine {
        ++seen[0].grabbers;  // only the host may get here
        while (true) co_await loom::NextFrame();
    };
    for (size_t i = 0; i < 2; ++i) {
        auto in = devices.Enter(i);
        loom::AssetResolver::SetCurrent(&resolver);
        loom::GameObject::Create("Routines")->AddComponent<CoroutineHelper>();
        runners.push_back(StartPeer(devices, i, i == 0 ? GameMode::Host : GameMode::Client, net, frame));
    }
    for (size_t i = 0; i < 2; ++i) {
        auto in = devices.Enter(i);
        peers.push_back(std::make_unique<QuestPeer>());
        QuestPeer& p = *peers.back();
        auto o = std::make_unique<EscortQuestObjective>();
        o->_questID = o->_questAsset = "m00g006";
        o->_grabber = "Grabber";
        o->_randomlySpawnQuestNPC = AssetRef<RandomlySpawnQuestNPC>("Scouts");
        o->_escortAmountCounterName = "EscortEscorted";
        o->_escapeZoneNPCAmountCounterName = "EscortInZone";
        o->_aliveNPCAmountCounterName = "EscortAlive";
        p.tokens.push_back(
            p.hub->Subscribe<EscortQuest_FirstNPCIsDeadEvent>([&s = seen[i]] { ++s.firstDeath; }));
        p.tokens.push_back(p.hub->Subscribe<EscortQuest_EscapeZoneFinishedWithOneNPCEvent>(
            [&s = seen[i]] { ++s.oneSurvivor; }));
        pods.push_back(std::make_unique<PodListener>());
        pods.back()->prepared = &seen[i].prepared;
        p.dialogue->messages().AddListener(pods.back().get(), "Common",
                                           EscortQuestObjective::PREPARE_ESCAPE_POD_CONTROL);
        p.GiveQuest(*o);
        p.routines->StartCoroutine(o->Init(
            p.control.get(), [&s = seen[i]] { ++s.completed; }, nullptr, runners[i]));
        // Moving the pointer leaves the objective at the same address, so the coroutine already
        // started on it is unaffected.
        objectives.push_back(std::move(o));
    }
    devices.RunFrames(3);
    for (size_t i = 0; i < 2; ++i) {
        auto in = devices.Enter(i);
        QuestPeer& p = *peers[i];
        EXPECT_EQ(p.Counter("m00g006", "EscortAlive"), 2);
        // After this death one scout is alive and none is in the zone, so the pod stays unready.
        // The next message puts the survivor in the zone, one of one, and the pod is readied.
        p.dialogue->messages().Send(loom::dialogue::MessageSender("ScoutA"), "Dead", "ScoutA");
        EXPECT_EQ(seen[i].prepared, 0);
        p.dialogue->messages().Send(loom::dialogue::MessageSender("ScoutB"), "EnterZone", "EscapeZone");
        EXPECT_EQ(seen[i].prepared, 1) << "peer " << i;
        EXPECT_EQ(seen[i].firstDeath, 1);
        p.Send("Interact", EscortQuestObjective::ESCAPE_POD_CONTROL);
    }
    // The grabber routine is started as a coroutine, so it gets frames to run before its count is
    // read.
    devices.RunFrames(2);
    EXPECT_EQ(seen[0].grabbers, 1);
    {
        auto in = devices.Enter(0);
        EXPECT_TRUE(objectives[0]->IsGrabberRoutineRunning());
        // The server's handlers are called directly to trace the count: one spawn makes 1, the
        // first kill makes 0, and the second kill has to leave it at 0.
        objectives[0]->OnSpawnedWaveEnemy();
        objectives[0]->OnKilledEnemyServerEvent("Grabber");
        objectives[0]->OnKilledEnemyServerEvent("Grabber");  // never below zero
        EXPECT_EQ(objectives[0]->_totalEnemyCount, 0);
    }
    for (size_t i = 0; i < 2; ++i) {
        auto in = devices.Enter(i);
        // Using the pod does not complete the escort; it takes the countdown message on the next
        // line, which has to complete it at once.
        EXPECT_FALSE(objectives[i]->IsQuestCompleted());
        peers[i]->Send("Common", EscortQuestObjective::ESCAPE_ZONE_FINISHED_COUNTDOWN);
        EXPECT_TRUE(objectives[i]->IsQuestCompleted());
        EXPECT_EQ(seen[i].completed, 1);
        EXPECT_EQ(seen[i].oneSurvivor, 1);
        // On the host this means that completion stopped the endless routine; on the client it
        // never ran.
        EXPECT_FALSE(objectives[i]->IsGrabberRoutineRunning());
    }
    for (size_t i = 2; i-- > 0;) {
        auto in = devices.Enter(i);
        objectives[i]->Reset();
        // The listener is removed while the peer's dialogue still exists, after Reset and before
        // the peer is destroyed on the next line.
        peers[i]->dialogue->messages().RemoveListener(pods[i].get());
        peers[i].reset();
        loom::AssetResolver::SetCurrent(nullptr);
    }
    // The hook outlives this test but captures its locals by reference, so it has to be cleared
    // before they go out of scope.
    EscortQuestObjective::serverGrabberWaves = nullptr;
}

// ---- the message adapter

struct AdapterFixture : SoloFixture {
    std::vector<std::string> published;
    std::shared_ptr<loom::CaptureLogSink> log = std::make_shared<loom::CaptureLogSink>();
    void SetUp() override {
        // The sink goes in before the adapter is created, so that whatever the adapter logs from
        // its creation on is captured.
        loom::Log::AddSink(log);
        loom::GameObject::Create("Adapter")->AddComponent<MessageSystemAdapter>();
        auto note = [this](const char* name) { return [this, name] { published.push_back(name); }; };
        peer.tokens.push_back(peer.hub->Subscribe<CreateExitPortalServerEvent>(note("portal")));
        peer.tokens.push_back(peer.hub->Subscribe<ActivateExtractionDroneEvent>(note("drone")));
        peer.tokens.push_back(peer.hub->Subscribe<ServerPauseEnemySpawnEvent>(note("pause")));
        peer.tokens.push_back(peer.hub->Subscribe<ServerResumeEnemySpawnEvent>(note("resume")));
    }
    // The log is global and shares ownership of the sink, so without this it would go on capturing
    // during later tests.
    void TearDown() override { loom::Log::RemoveSink(log); }
};

TEST_F(AdapterFixture, QuestMessagesRaiseTheMappedHubEvents) {
    // Just the integer 1 pauses the spawning. No value, another number and the text "1" all resume
    // it, so the type matters as well as the value. Names are matched by case, so the last row
    // maps to nothing and is logged as an error.
    struct Case {
        std::string parameter;
        std::vector<loom::dialogue::Value> values;
        std::vector<std::string> expected;
    } cases[] = {
        {"PauseEnemySpawnEvent", {int64_t{1}}, {"pause"}},
        {"PauseEnemySpawnEvent", {}, {"resume"}},
        {"PauseEnemySpawnEvent", {int64_t{2}}, {"resume"}},
        {"PauseEnemySpawnEvent", {std::string("1")}, {"resume"}},
        {"CreateExitPortalEvent", {}, {"portal"}},
        {"ActivateExtractionDrone", {}, {"drone"}},
        {"createExitPortalEvent", {}, {}},
    };
    for (const Case& c : cases) {
        // Cleared for each row, so that every expected list stands for one message alone.
        published.clear();
        peer.Send("MessageHub", c.parameter, c.values);
        EXPECT_EQ(published, c.expected) << c.parameter;
    }
    EXPECT_TRUE(
        log->Contains(loom::LogLevel::Error,
                      "MessageSystemAdapter: Cannot find mapping from parameter createExitPortalEvent to "
                      "MessageHub event! [Debug Info] message: MessageHub"));
}

// ---- mission control

TEST_F(AdapterFixture, MissionControlRefusesChoicesAndKeepsItsFirstInstance) {
    int exits = 0;
    peer.tokens.push_back(peer.hub->Subscribe<DialogExitEvent>([&] { ++exits; }));
    loom::dialogue::Subtitle line;
    line.speakerInfo.displayName = "Mission Control";
    line.formattedText = "Hold the zone.";
    peer.panel->ShowSubtitle(line);
    // One response is offered. It must be refused with a logged error and leave the subtitle above
    // as the one recorded line.
    peer.panel->ShowResponses(line, {loom::dialogue::Response{}}, 0.0f);
    peer.panel->Close();
    EXPECT_EQ(peer.lines, std::vector<std::string>{"Hold the zone."});
    EXPECT_EQ(exits, 1);
    EXPECT_TRUE(
        log->Contains(loom::LogLevel::Error,
                      "FairyMissionControlDialogue.ShowResponses(): Should not show responses in Mission "
                      "Control. Ignoring."));
    // A second panel is created and given a frame to start; the static instance must still be the
    // first one.
    auto* second = loom::GameObject::Create("Second")->AddComponent<FairyMissionControlDialogueUI>();
    Frames(1);
    EXPECT_EQ(FairyMissionControlDialogueUI::Instance(), peer.panel);
    (void)second;
}

// ---- the script step

TEST(QuestBuildSteps, ScriptsRunInTheSandboxOnTheAuthorityOnly) {
    auto log = std::make_shared<loom::CaptureLogSink>();
    loom::Log::AddSink(log);
    RunLuaCode step;
    step.assetName = "OpeningScripts";
    // The first script reaches for the operating system and must fail in the sandbox. The second
    // leaves a variable behind, which shows that one failure does not end the list.
    step._luaCodes = {"os.execute('touch /tmp/quest-step-must-not-run')", "Variable['ran'] = 1"};
    loom::net::InProcessNetwork net;
    loom::testing::Devices devices(2);
    std::vector<loom::net::NetworkRunner*> runners = StartPeers(devices, net);
    std::vector<std::unique_ptr<QuestPeer>> peers;
    for (size_t i = 0; i < 2; ++i) {
        auto in = devices.Enter(i);
        peers.push_back(std::make_unique<QuestPeer>());
        // Both devices run the same step object, so the runner passed in is the only thing that
        // can make the outcome differ between them.
        peers.back()->routines->StartCoroutine(step.ExecuteAsyn(nullptr, nullptr, runners[i]));
    }
    devices.RunFrames(4);
    {
        auto in = devices.Enter(0);
        // The failing script is logged by name and the next one still runs.
        EXPECT_TRUE(log->Contains(loom::LogLevel::Error, "OpeningScripts[0]"));
        EXPECT_EQ(loom::dialogue::AsInt(peers[0]->dialogue->scripts().GetVariable("ran")), 1);
    }
    {
        auto in = devices.Enter(1);
        // Nil rather than 0: the client never ran the script, so the variable was not even created
        // there.
        EXPECT_TRUE(loom::dialogue::IsNil(peers[1]->dialogue->scripts().GetVariable("ran")));
    }
    for (size_t i = 2; i-- > 0;) {
        auto in = devices.Enter(i);
        peers[i].reset();
    }
    loom::Log::RemoveSink(log);
}

}  // namespace
}  // namespace Quillmoor::Missions::testing

namespace Quillmoor::Missions::testing {
namespace {

// Reads a whole file from the content folder of the source tree. A file that does not open yields
// an empty string rather than an error, so a wrong key shows up later, when the text is parsed.
std::string ReadContent(const std::string& key) {
    std::ifstream in(std::string(QUILLMOOR_SOURCE_DIR) + "/content/" + key);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(QuestContent, TheRoundsObjectiveAssetsLoadWithTheirCounters) {
    // Has to come first, since the assets below are created by type name and those names must be
    // registered.
    RegisterQuestTypes();
    auto& types = loom::content::AssetTypes::Instance();
    const std::string base = "Data/Maps/Quests/";
    auto elimination = types.Create("EliminationQuestObjective", base + "Elimination.json",
                                    ReadContent(base + "Elimination.json"));
    auto* e = dynamic_cast<EliminationQuestObjective*>(elimination.get());
    // The cast gives null for a missing asset as well as for one of another type. ASSERT ends the
    // test there, before the pointer is used.
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->MissionLocalizationGroup, EMissionLocalizationGroup::m00g002);
    EXPECT_EQ(e->ScaledRequiredAmount(), 3);
    EXPECT_EQ(e->_currentAmountCounterName, "EliminationCurrent");
    auto collection = types.Create("MapResourceCollectionObjective", base + "Collection.json",
                                   ReadContent(base + "Collection.json"));
    auto* c = dynamic_cast<MapResourceCollectionObjective*>(collection.get());
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->_requiredItem.key(), "Data/Items/R_Velkstone.json");
    EXPECT_EQ(c->BaseRequiredAmount(), 5);
    // Its velk stones go on the map on every map, from the shipped group.
    ASSERT_EQ(c->QuestBuildStepsByMap().size(), 1u);
    EXPECT_EQ(c->QuestBuildStepsByMap()[0].MapId.PlanetID, static_cast<int32_t>(EPlanetID::ALL));
    ASSERT_EQ(c->QuestBuildStepsByMap()[0].QuestBuildSteps.size(), 1u);
    EXPECT_EQ(c->QuestBuildStepsByMap()[0].QuestBuildSteps[0].key(), base + "VelkStones.json");
    auto stones = types.Create("GenericSpawnResources", base + "VelkStones.json",
                               ReadContent(base + "VelkStones.json"));
    auto* g = dynamic_cast<GenericSpawnResources*>(stones.get());
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->_spawnOnZoneType, 0) << "over the whole map";
    EXPECT_EQ(g->_preGenResourceGroup.title, "VelkStones");
    EXPECT_EQ(g->_preGenResourceGroup.ResourcePlacerSO.key(), "Data/Maps/Built/GroundResourcePlacer.json");
    ASSERT_EQ(g->_preGenResourceGroup.PreGenResources.size(), 1u);
    const Maps::ResourceGenerator& velk = *g->_preGenResourceGroup.PreGenResources[0];
    EXPECT_EQ(velk.TotalGenerateAmount, 12);
    EXPECT_EQ(velk.AdvancedOptions.MaxRepetition, -1);
    EXPECT_EQ(velk.ResourceTemplates, (std::vector<loom::TemplateRef>{{"Templates/Resources/Stone.json"}}));
    auto escort =
        types.Create("EscortQuestObjective", base + "Escort.json", ReadContent(base + "Escort.json"));
    auto* s = dynamic_cast<EscortQuestObjective*>(escort.get());
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->_baseGrabberWave.GrabberMaxSpawnAmount, 3);
    auto scouts = types.Create("RandomlySpawnQuestNPC", base + "EscortScouts.json",
                               ReadContent(base + "EscortScouts.json"));
    auto* n = dynamic_cast<RandomlySpawnQuestNPC*>(scouts.get());
    ASSERT_NE(n, nullptr);
    EXPECT_EQ(n->GetTotalNPCAmount(), 2);
    EXPECT_EQ(n->GetNPCIDs(), (std::vector<std::string>{"ScoutA", "ScoutB"}));
    // Each scout is its own template with a profile of that id, the escort
    // quest counts its death under that id, and talking to it (its no-quest
    // conversation, in the escort's database) makes it follow.
    const auto quests = nlohmann::json::parse(ReadContent("Data/Dialogue/GeneralQuests.json"));
    // Deaths are gathered from the counters of the escort quest alone. A counter without messages
    // is read through value with an empty array as the default, because indexing a missing key of
    // a const json object is not allowed.
    std::set<std::string> countedDeaths, followScripts;
    for (const auto& quest : quests["quests"])
        if (quest["id"] == "m00g006")
            for (const auto& counter : quest["counters"])
                for (const auto& m : counter.value("messages", nlohmann::json::array()))
                    if (m["message"] == "Dead") countedDeaths.insert(m["parameter"].get<std::string>());
    // Maps each conversation title to its script. If several entries of one conversation had a
    // script, the last would replace the others.
    std::map<std::string, std::string> scripts;
    for (const auto& conversation : quests["conversations"])
        for (const auto& entry : conversation["entries"])
            if (entry.contains("script")) scripts[conversation["title"]] = entry["script"];
    for (const auto& entry : n->_spawnCharacterAgentData) {
        // Adds the scout's id to failures inside this loop, which would otherwise look the same
        // for both.
        SCOPED_TRACE(entry.NpcId);
        EXPECT_EQ(entry.CharacterAgent, entry.NpcId);
        const auto profile = nlohmann::json::parse(ReadContent("Data/NPCs/" + entry.NpcId + ".json"));
        EXPECT_EQ(profile["NpcId"], entry.NpcId);
        EXPECT_TRUE(countedDeaths.count(entry.NpcId));
        const std::string talk = profile["DefaultNoQuestsConversationPath"];
        // For ScoutA the script must be FollowPlayer('ScoutA', true). If the profile names a
        // conversation without a script, the lookup inserts an empty string, so the comparison
        // fails and does not throw.
        EXPECT_EQ(scripts[talk], "FollowPlayer('" + entry.NpcId + "', true)");
    }
}

}  // namespace
}  // namespace Quillmoor::Missions::testing
