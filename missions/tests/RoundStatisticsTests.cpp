// The round's statistics and its end on a dedicated server with two
// clients: the game-end request waits for every room player's fruit, each
// peer's result carries its own counters, and a record takes only the fruit
// a record may carry.

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/boot/GameInit.h"
#include "core/hub/MessageHubSingleton.h"
#include "core/hub/events/CombatEvents.h"
#include "core/hub/events/InventoryEvents.h"
#include "core/hub/events/MissionEvents.h"
#include "maps/definitions/EnemyWaveCallbacks.h"
#include "maps/definitions/WaveSO.h"
#include "maps/resources/MapResource.h"
#include "maps/tiles/ResourceDataSO.h"
#include "missions/GameRoundManager.h"
#include "missions/tests/RoundTestKit.h"
#include "net/NetworkTemplates.h"
#include "net/RoomPlayer.h"
#include "net/Session.h"
#include "net/context/GameContext.h"
#include "platform/engine/AssetRef.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Templates.h"
#include "platform/engine/testing/Devices.h"
#include "platform/net/InProcessNetwork.h"
#include "platform/net/NetworkObject.h"
#include "platform/net/NetworkRunner.h"
#include "ui/minimap/MiniMapManager.h"

namespace Quillmoor::Missions::testing {
namespace {

using loom::net::GameMode;
using loom::net::PlayerRef;
using Maps::Models::GameContext;
using Networking::Session;
using namespace MessageHubEvents;

// These tests run a dedicated server at index 0 and two clients at 1 and 2 in one process and
// check what the round manager counts and reports. A test publishes events on one device's hub or
// calls that device's manager, runs frames so the peers exchange state, then reads the captured
// requests and results. Work on a device happens while the object returned by Enter is alive. The
// manager's static hooks are shared by all peers, so SetUp installs them and TearDown clears them.
// The last two tests need no peers and call static functions directly.
struct RoundEnd : ::testing::Test {
    loom::net::InProcessNetwork net;
    // Held by pointer so that TearDown can destroy the devices at a chosen point, before the
    // static hooks are cleared.
    std::unique_ptr<loom::testing::Devices> devices = std::make_unique<loom::testing::Devices>(3);
    std::vector<loom::net::NetworkRunner*> peers;
    std::vector<IMessageHub*> hubs;
    // Three empty lists, one per device. The 3 cannot convert implicitly to an inner vector, so
    // the braces pick the size constructor rather than a list of one element.
    std::vector<std::vector<MissionCompletedEvent>> results{3};
    struct Request {
        bool isWin;
        std::vector<APIGameRound::GameRoundDetails> records;
    };
    // One entry per call of the game-end hook, so a size of 1 proves both that the request was
    // made and that it was not repeated.
    std::vector<Request> requests;

    void SetUp() override {
        Networking::RegisterNetworkTemplates();
        auto& templates = loom::TemplateRegistry::Instance();
        // The registry is a singleton while SetUp runs once per test, so the template is
        // registered just the first time.
        if (!templates.Has("TestRoundStatistics"))
            templates.Register("TestRoundStatistics", [](loom::GameObject& root) {
                root.AddComponent<loom::net::NetworkObject>();
                root.AddComponent<GameRoundManager>();
            });
        // Searching backwards from position 0 can match only at the start: "FruitApple" is known,
        // "NotAFruit" is not, although it contains the word.
        GameRoundManager::isKnownItem = [](const std::string& id) { return id.rfind("Fruit", 0) == 0; };
        // Captures the request instead of sending it, with one record per room player in the order
        // GetRoomPlayers returns them. The hook keeps a pointer to this fixture, so it must not
        // outlive the test.
        GameRoundManager::gameEndRequest = [this](bool isWin, IGameRoundManager* manager, bool) {
            Request r{isWin, {}};
            for (const auto& [player, roomPlayer] : Session::Instance()->GetRoomPlayers()) {
                r.records.emplace_back();
                manager->UpdateGameRoundDetails(r.records.back(), isWin, player);
            }
            requests.push_back(std::move(r));
        };
        for (size_t i = 0; i < 3; ++i) {
            auto in = devices->Enter(i);
            const bool server = i == 0;
            // Set while device i is entered and before any runner starts. TearDown clears it
            // device by device in the same way.
            GameInit::links().isDedicatedServer = [server] { return server; };
            devices->engine(i).scenes().CreateScene("Main");
            auto* hub = loom::GameObject::Create("Hub")->AddComponent<MessageHubSingleton>();
            loom::GameObject::DontDestroyOnLoad(hub->gameObject());
            hubs.push_back(&hub->GetMessageHub());
            // The index is captured by value because the handler runs long after this loop
            // variable is gone.
            hubs.back()->Subscribe<MissionCompletedEvent>(
                [this, i](MissionCompletedEvent& e) { results[i].push_back(e); });
        }
        // A second loop, because StartPeer runs frames on every device while it waits. By then all
        // three devices must have their scene, hub and subscription.
        for (size_t i = 0; i < 3; ++i) {
            auto in = devices->Enter(i);
            peers.push_back(StartPeer(*devices, i, i == 0 ? GameMode::Server : GameMode::Client, net,
                                      [this] { devices->RunFrame(); }));
            // The session object is spawned as soon as the server runs, before either client
            // joins.
            if (i == 0) peers[0]->Spawn("Session");
            devices->RunFrames(5);
        }
        devices->RunFrames(30);
        {
            auto in = devices->Enter(0);
            // Only the server spawns the manager. The frames after this block let it appear on the
            // clients, where the tests look it up through On.
            peers[0]->Spawn("TestRoundStatistics");
        }
        devices->RunFrames(10);
        for (size_t i = 0; i < 3; ++i)
            if (GameRoundManager* m = On(i)) {
                auto in = devices->Enter(i);
                // Init runs on each peer that has a manager. On leaves the device again before it
                // returns, so the device has to be entered anew for this call.
                m->Init();
            }
    }
    // Takes things down in reverse: clients before the server, then the state of each device, then
    // the devices, and the shared hooks last, so that code running during shutdown still finds
    // them.
    void TearDown() override {
        // The unsigned index is tested before it is decremented, so the body sees 2, 1, 0 and the
        // loop ends without an index below zero.
        for (size_t i = 3; i-- > 0;) {
            auto in = devices->Enter(i);
            // The size check covers a device whose runner was not started, the null check a test
            // that has already shut its peer down and emptied the slot.
            if (peers.size() > i && peers[i] && peers[i]->IsValid()) peers[i]->Shutdown(true);
        }
        devices->RunFrames(3);
        for (size_t i = 3; i-- > 0;) {
            auto in = devices->Enter(i);
            GameContext::ResetForTesting();
            GameInit::links().isDedicatedServer = nullptr;
        }
        devices.reset();
        GameRoundManager::isKnownItem = nullptr;
        GameRoundManager::gameEndRequest = nullptr;
        Networking::RoomPlayer::localFruitStacks = nullptr;
    }

    // Returns the manager that device i sees, or null if it has none. The entry ends on return, so
    // a caller that needs the device for the call itself must enter it too.
    GameRoundManager* On(size_t i) {
        auto in = devices->Enter(i);
        return GameRoundManager::Instance();
    }
    PlayerRef LocalOf(size_t i) { return peers[i]->localPlayer(); }
    // Takes temporaries and named events alike. Inside, the event has a name and is passed on as
    // an lvalue, which handlers taking a non-const reference can bind to.
    void Publish(size_t i, auto&& event) {
        auto in = devices->Enter(i);
        hubs[i]->Publish(event);
    }
    // Reports the end of the round from device i with the given fruit. One static hook serves all
    // peers and each call replaces it, so it is set right before the update that belongs to it.
    void EndOn(size_t i, bool isWin, std::vector<Networking::RoomPlayer::FruitStack> fruits) {
        auto in = devices->Enter(i);
        Networking::RoomPlayer::localFruitStacks = [fruits] { return fruits; };
        On(i)->UpdateGameEndData(isWin);
    }
};

TEST_F(RoundEnd, TheRequestWaitsForEveryFruitReportAndEachPeerGetsItsOwnCounters) {
    ASSERT_NE(On(0), nullptr);
    ASSERT_NE(On(1), nullptr);
    ASSERT_NE(On(2), nullptr);
    const PlayerRef a = LocalOf(1), b = LocalOf(2);
    // The server's figures: two kills and a death for a, one kill for b;
    // a kill by nobody counts for nobody; a dash counts its start and end.
    Publish(0, KilledEnemyServerEvent{{}, "Driller", "E1", a});
    Publish(0, KilledEnemyServerEvent{{}, "Driller", "E1", a});
    Publish(0, KilledEnemyServerEvent{{}, "Bug", "E2", b});
    // This kill stays out of the round's totals as well: the records below still show three kills
    // and a single E2.
    Publish(0, KilledEnemyServerEvent{{}, "Bug", "E2", PlayerRef::None()});
    Publish(0, PlayerDyingServerEvent{a});
    Publish(0, DashEvent{true, 1.0f, b});
    Publish(0, DashEvent{false, 1.0f, b});
    // The event names no player, and its count of 1 appears in both players' records.
    Publish(0, MiniMapToggleEvent{true});
    {
        auto in = devices->Enter(0);
        Maps::WaveSO waves;
        waves.TotalWaveCountWithoutBoss = 2;
        // The wave count has to arrive before the failures. With two waves the valid indices are 0
        // and 1, so the failure at 1 gives the list {0, 1}.
        Maps::EnemyWaveCallbacks::OnNormalWaveSetupCallback.Get().Raise(&waves);
        On(0)->CountTemporaryFailure(1);
        On(0)->CountTemporaryFailure(5);  // outside the waves: ignored
        On(0)->CountWatchedAd();
    }
    // Just these 30 frames enter the expected time, which goes from -1 to -0.5. The frames SetUp
    // ran before Init do not count, and the tolerance of 0.02 is a little over one frame.
    devices->RunFrames(30);
    {
        auto in = devices->Enter(0);
        On(0)->Server_SetMissionCompletedTime();
        const float completed = On(0)->MissionCompletedTime;
        // The round time starts at -1 and grows by the frame time: 30 frames.
        EXPECT_NEAR(completed, -1.0f + 30.0f / 60.0f, 0.02f);
        devices->RunFrames(5);
        On(0)->Server_SetMissionCompletedTime();  // later calls keep the first time
        EXPECT_EQ(On(0)->MissionCompletedTime, completed);
    }
    EXPECT_EQ(On(1)->CurrentAccumulatedGameRoundTime, -1.0f);  // clients do not count

    EndOn(0, false, {});
    // Of these three stacks only the apples survive: 10000 is one above the largest accepted
    // quantity, which the plums of the other client reach, and the last id is not a known item.
    EndOn(1, false, {{"FruitApple", 3}, {"FruitPear", 10000}, {"NotAFruit", 1}});
    devices->RunFrames(20);
    EXPECT_TRUE(requests.empty()) << "one room player has not reported";
    EndOn(2, false, {{"FruitPlum", 9999}});
    devices->RunFrames(20);
    ASSERT_EQ(requests.size(), 1u);
    // Two records for three peers, as the dedicated server has no room player of its own.
    ASSERT_EQ(requests[0].records.size(), 2u);

    // The pointers lead into the captured request, so its records must not be added to or moved
    // while this map is in use.
    std::map<int32_t, const APIGameRound::GameRoundDetails*> byPlayer;
    {
        auto in = devices->Enter(0);
        const auto players = Session::Instance()->GetRoomPlayers();
        // Record k belongs to player k because the hook walked the same list. This holds as long
        // as nobody joins or leaves between the request and this lookup.
        for (size_t k = 0; k < players.size(); ++k) byPlayer[players[k].first.raw] = &requests[0].records[k];
    }
    // A missing player makes at() throw, where the index operator would insert a null pointer to
    // be dereferenced.
    const auto& ra = *byPlayer.at(a.raw);
    const auto& rb = *byPlayer.at(b.raw);
    // These figures belong to the round, so both records carry the same values whoever caused
    // them.
    for (const auto* r : {&ra, &rb}) {
        EXPECT_FALSE(r->isWin);
        EXPECT_EQ(r->numKilledEnemies, 3);
        EXPECT_EQ(r->killedEnemies, (std::map<std::string, int32_t>{{"E1", 2}, {"E2", 1}}));
        EXPECT_EQ(r->watchedAd, 1);
        EXPECT_EQ(r->failedTimes, 2);  // one more than the adverts for a loss
        EXPECT_EQ(r->failedWaves, (std::vector<int32_t>{0, 1}));
        EXPECT_EQ(r->gameEndedPlayerHealth, -1);  // no agents in this round
        EXPECT_EQ(r->questCompletionCount, 1);
        EXPECT_EQ(r->turnOnMiniMapCount, 1);
    }
    EXPECT_EQ(ra.dashCount, 0);
    EXPECT_EQ(rb.dashCount, 2);
    // Only known fruit with a quantity a record may carry.
    ASSERT_TRUE(ra.fruit.has_value());
    EXPECT_EQ(ra.fruit->size(), 1u);
    EXPECT_EQ(ra.fruit->at("FruitApple").quantity, 3);
    EXPECT_EQ(rb.fruit->at("FruitPlum").quantity, 9999);

    // Each peer's result screen shows its own counters; the server has none.
    for (size_t i = 0; i < 3; ++i) ASSERT_EQ(results[i].size(), 1u) << "peer " << i;
    EXPECT_EQ(results[0][0].playerLootPageData.KillEnemyCount, 0);
    EXPECT_EQ(results[1][0].playerLootPageData.KillEnemyCount, 2);
    EXPECT_EQ(results[1][0].playerLootPageData.DeathCount, 1);
    EXPECT_EQ(results[2][0].playerLootPageData.KillEnemyCount, 1);
    EXPECT_FALSE(results[1][0].isWin);
}

TEST_F(RoundEnd, ARestartKeepsTheRoundFiguresButClearsThePlayersCounters) {
    const PlayerRef a = LocalOf(1);
    Publish(0, KilledEnemyServerEvent{{}, "Driller", "E1", a});
    Publish(0, DashEvent{true, 1.0f, a});
    {
        auto in = devices->Enter(0);
        // Sets up one wave without going through the callback, which makes index 0 the only valid
        // one for the failure that follows.
        On(0)->OnNormalWaveSetup(1);
        On(0)->CountTemporaryFailure(0);
        On(0)->CountWatchedAd();
        On(0)->Restart();
        // The dash and the kill published above were a's, so the zero here and the empty
        // dictionary below show that Restart cleared them, while the advert and the failed wave
        // stay.
        EXPECT_EQ(On(0)->DashCount(a), 0);
        EXPECT_TRUE(On(0)->killedEnemiesDictionary.empty());
        EXPECT_EQ(On(0)->WatchedAdCount(), 1);
        EXPECT_EQ(On(0)->FailedWaves(), std::vector<int32_t>{1});
        EXPECT_EQ(On(0)->MissionCompletedTime, -1.0f);
        APIGameRound::GameRoundDetails won;
        On(0)->UpdateGameRoundDetails(won, true, a);
        EXPECT_EQ(won.failedTimes, 1);  // equal to the adverts for a win
    }
}

// A player who leaves before reporting no longer holds the end of the round.
TEST_F(RoundEnd, ALeaverReleasesTheWait) {
    EndOn(0, true, {});
    EndOn(1, true, {{"FruitApple", 1}});
    devices->RunFrames(20);
    EXPECT_TRUE(requests.empty());
    {
        auto in = devices->Enter(2);
        peers[2]->Shutdown(true);
        peers[2] = nullptr;  // the runner goes with its session
    }
    // Gives the departure time to reach the server, which then stops waiting for the report that
    // will not come.
    devices->RunFrames(60);
    ASSERT_EQ(requests.size(), 1u);
    // The leaver is gone from the room players when the request is built, so only the first client
    // has a record.
    EXPECT_EQ(requests[0].records.size(), 1u);
    EXPECT_TRUE(requests[0].isWin);
}

// The state authority hands each collection to the item ledger before it
// counts it, so a quest asked then still reads the count from before the
// collection, as a device's inventory does when it takes the quest's share.
// A client hands nothing over.
TEST_F(RoundEnd, TheServerHandsACollectionOverBeforeItCountsIt) {
    // Finds the pear under its key and type, and answers null for anything else. It does not own
    // the item, which lives in the test below.
    struct PearResolver final : loom::AssetResolver {
        ItemDataSO* pear = nullptr;
        void* Resolve(std::type_index type, std::string_view key) override {
            return type == std::type_index(typeid(ItemDataSO*)) && key == "FruitPear" ? pear : nullptr;
        }
    };
    ItemDataSO pear;
    pear.itemId = "FruitPear";
    PearResolver resolver;
    resolver.pear = &pear;
    Maps::ResourceDataSO bush;
    Maps::ItemDrop drop;
    drop.itemData = loom::AssetRef<ItemDataSO>("FruitPear");
    drop.ItemCount = 2;
    bush.ItemDrops.push_back(drop);
    std::vector<int32_t> countsSeen;
    // The hook reads the collected count at the moment of the handover, which is what reveals the
    // order. It refers to locals of this test and is therefore cleared before the test ends.
    GameRoundManager::serverCreditCollection = [&](loom::net::NetworkRunner& runner, const std::string& kind,
                                                   const Maps::ResourceDataSO* resource) {
        EXPECT_EQ(&runner, peers[0]);
        EXPECT_EQ(kind, "SpaceRuinsCrop");
        EXPECT_EQ(resource, &bush);
        countsSeen.push_back(GameRoundManager::Instance()->GetCollectedItemsCountByEveryone("FruitPear"));
    };
    CollectedResourceLocalEvent collected;
    collected.ResourceType = MapResourceType::SpaceRuinsCrop;
    collected.ResourceData = &bush;
    Publish(1, collected);
    EXPECT_TRUE(countsSeen.empty()) << "a client's collection is no ledger's";
    auto in = devices->Enter(0);
    loom::AssetResolver::SetCurrent(&resolver);
    // Two passes, because a first count of zero would prove little. Starting from 0, the hook sees
    // 0 and then 2, while the count itself goes to 2 and then 4.
    for (int round = 0; round < 2; ++round) {
        const int32_t before = On(0)->GetCollectedItemsCountByEveryone("FruitPear");
        Publish(0, collected);
        EXPECT_EQ(countsSeen.size(), static_cast<size_t>(round + 1));
        // The expectation above does not stop the test, and back() on an empty vector is
        // undefined.
        if (!countsSeen.empty()) {
            EXPECT_EQ(countsSeen.back(), before) << "handed over before the count";
        }
        EXPECT_EQ(On(0)->GetCollectedItemsCountByEveryone("FruitPear"), before + 2);
    }
    GameRoundManager::serverCreditCollection = nullptr;
    // The round's list holds the pear, which goes with this test.
    GameRoundManager::Local_OnGameSessionStart();
    loom::AssetResolver::SetCurrent(nullptr);
}

// A player's record counts the resources the server's ledger says it got,
// and the items of their drops it kept; without that answer, everything
// anybody in the room collected, and no items (the backend goes by kinds).
TEST_F(RoundEnd, ARecordCountsThePlayersOwnCollectedResourcesWhereTheServerKeepsThem) {
    const PlayerRef a = LocalOf(1), b = LocalOf(2);
    // Published on the server without naming a collector, so these add up for the whole room: two
    // VelkStone and one Glass.
    for (MapResourceType type :
         {MapResourceType::VelkStone, MapResourceType::VelkStone, MapResourceType::Glass}) {
        CollectedResourceLocalEvent collected;
        collected.ResourceType = type;
        Publish(0, collected);
    }
    const std::map<std::string, int32_t> everyone{{"VelkStone", 2}, {"Glass", 1}};
    struct Case {
        const char* what;
        bool installed;
        std::map<std::string, int32_t> forA, forB;
        // An empty optional means that no ledger answered, an empty map that the ledger answered
        // with no items. The two cases below tell them apart.
        std::optional<std::map<std::string, int32_t>> itemsA, itemsB;
    };
    const std::map<std::string, int32_t> keptByA{{"R_Velkstone", 1}, {"R_Glass", 1}};
    // The case without a ledger relies on both hooks being null, so each pass clears them at its
    // end.
    for (const Case& c : {Case{"no ledger", false, everyone, everyone, std::nullopt, std::nullopt},
                          Case{"a's own; b came late",
                               true,
                               {{"VelkStone", 1}},
                               {},
                               keptByA,
                               std::map<std::string, int32_t>{}}}) {
        if (c.installed) {
            GameRoundManager::serverCollectedItems =
                [&](loom::net::NetworkRunner&,
                    PlayerRef player) -> std::optional<std::map<std::string, int32_t>> {
                return player == a ? keptByA : std::map<std::string, int32_t>{};
            };
            GameRoundManager::serverCollectedResources =
                [&](loom::net::NetworkRunner& runner,
                    PlayerRef player) -> std::optional<std::map<std::string, int32_t>> {
                EXPECT_EQ(&runner, peers[0]);
                // The ledger credits a with one stone although the room collected two, so the
                // record can match only if it takes the ledger's figure.
                if (player == a) return std::map<std::string, int32_t>{{"VelkStone", 1}};
                return std::map<std::string, int32_t>{};
            };
        }
        auto in = devices->Enter(0);
        APIGameRound::GameRoundDetails forA, forB;
        // A record filled before says nothing of its items this time.
        forB.collectedItems = keptByA;
        On(0)->UpdateGameRoundDetails(forA, true, a);
        On(0)->UpdateGameRoundDetails(forB, true, b);
        EXPECT_EQ(forA.collectedResources, c.forA) << c.what;
        EXPECT_EQ(forB.collectedResources, c.forB) << c.what;
        EXPECT_EQ(forA.collectedItems, c.itemsA) << c.what;
        EXPECT_EQ(forB.collectedItems, c.itemsB) << c.what;
        GameRoundManager::serverCollectedResources = nullptr;
        GameRoundManager::serverCollectedItems = nullptr;
    }
    // Starts the session's collected figures afresh so that the stones and glass counted here do
    // not reach a later test.
    GameRoundManager::Local_OnGameSessionStart();
}

TEST(RoundStatistics, MinutesAndSecondsKeepTwoDigitsWithoutFoldingHours) {
    EXPECT_EQ(GameRoundManager::ModifiedFromSecondToMinutes(125), "02:05");
    EXPECT_EQ(GameRoundManager::ModifiedFromSecondToMinutes(59), "00:59");
    // An hour stays in the minutes: 3600 seconds are 60 minutes and 0 seconds, not one hour.
    EXPECT_EQ(GameRoundManager::ModifiedFromSecondToMinutes(3600), "60:00");
}

TEST(RoundStatistics, AReportedFruitTableIsCutToWhatARecordMayCarry) {
    // This test has no fixture, so it installs the item check itself and clears it at the end.
    GameRoundManager::isKnownItem = [](const std::string& id) { return id.rfind("Fruit", 0) == 0; };
    std::map<std::string, ResourceInventoryItemQuantity> reported;
    // Makes 70 distinct valid ids, Fruit100 to Fruit169. That is six more than the 64 entries a
    // table may keep, so the limit itself is put to the test.
    for (int i = 0; i < 70; ++i) reported["Fruit" + std::to_string(100 + i)].quantity = 1;
    reported["FruitNegative"].quantity = -1;
    reported["Unknown"].quantity = 1;
    const auto kept = GameRoundManager::SanitizedFruit(reported);
    EXPECT_EQ(kept.size(), 64u);
    EXPECT_EQ(kept.count("FruitNegative"), 0u);
    EXPECT_EQ(kept.count("Unknown"), 0u);
    GameRoundManager::isKnownItem = nullptr;
}

}  // namespace
}  // namespace Quillmoor::Missions::testing
