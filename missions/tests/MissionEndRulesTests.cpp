// The rules that end a round, taken one at a time: the judges' win (and the
// boss, in either order, once), the scripts' texts and scores, the weapon
// offer, the drills of a driller wave and of the m00g002 quest.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "core/data/GearDefinitions.h"
#include "core/hub/MessageHubSingleton.h"
#include "core/hub/events/BossEvents.h"
#include "core/hub/events/CampaignEvents.h"
#include "core/hub/events/CombatEvents.h"
#include "core/hub/events/MissionEvents.h"
#include "core/hub/events/ScreenEvents.h"
#include "core/util/RNG.h"
#include "maps/definitions/RoomDataSO.h"
#include "maps/definitions/WaveSO.h"
#include "maps/model/Map.h"
#include "missions/CountingObjectives.h"
#include "missions/DrillQuestManager.h"
#include "missions/EnemyGenerator.h"
#include "missions/MissionJudges.h"
#include "missions/QuestCompleteScripts.h"
#include "missions/SetupSteps.h"
#include "missions/WaveEvents.h"
#include "missions/tests/QuestTestKit.h"
#include "missions/tests/RoundTestKit.h"
#include "net/context/GameContext.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/Templates.h"
#include "platform/engine/testing/Devices.h"
#include "platform/net/InProcessNetwork.h"
#include "platform/net/NetworkObject.h"
#include "platform/net/NetworkRunner.h"

namespace Quillmoor::Missions::testing {
namespace {

using loom::net::GameMode;
using Maps::Models::GameContext;
using namespace MessageHubEvents;

// ---- the judges

struct Judge : ::testing::Test {
    // Members are destroyed in reverse order, so the network declared first outlives the devices
    // and whatever they still hold.
    loom::net::InProcessNetwork net;
    loom::testing::Devices devices{1};
    loom::net::NetworkRunner* runner = nullptr;
    IMessageHub* hub = nullptr;
    // WaveRuntimeData is built on a raw pointer to this object. It is declared before data, so it
    // is still there when the fixture lets go of data.
    Maps::WaveSO waves;
    // Null until Start has run, so AllKilled may only be called after Start.
    std::shared_ptr<WaveRuntimeData> data;
    // Counts the finished events instead of noting one in a flag, so that a win announced twice
    // shows up as 2.
    int finished = 0;
    std::vector<TemporarilyFailMissionEvent> failures;
    TokenList tokens;

    void SetUp() override {
        auto& templates = loom::TemplateRegistry::Instance();
        // SetUp runs again for each test of the fixture while the registry is shared through
        // Instance, so the template is registered only the first time.
        if (!templates.Has("TestJudgeAndWaves"))
            templates.Register("TestJudgeAndWaves", [](loom::GameObject& root) {
                root.AddComponent<loom::net::NetworkObject>();
                root.AddComponent<EnemyGenerator>();
                root.AddComponent<GeneralMissionManager>();
            });
        auto in = devices.Enter(0);
        devices.engine(0).scenes().CreateScene("Main");
        auto* owner = loom::GameObject::Create("Hub")->AddComponent<MessageHubSingleton>();
        loom::GameObject::DontDestroyOnLoad(owner->gameObject());
        hub = &owner->GetMessageHub();
        // Both subscriptions are made before the judge is spawned, so an event it published while
        // starting would be counted too.
        tokens.push_back(hub->Subscribe<MissionFinishedEvent>([this] { ++finished; }));
        tokens.push_back(hub->Subscribe<TemporarilyFailMissionEvent>(
            [this](TemporarilyFailMissionEvent& e) { failures.push_back(e); }));
        runner = StartPeer(devices, 0, GameMode::Single, net, [this] { devices.RunFrame(); });
        runner->Spawn("TestJudgeAndWaves");
        // A few frames let the spawned generator and judge start before a test publishes to them.
        devices.RunFrames(3);
    }
    void TearDown() override {
        auto in = devices.Enter(0);
        // The handlers capture this fixture, so they are removed before the shutdown can publish
        // anything more. The context is reset last, after the two frames that let the shutdown
        // finish.
        hub->Unsubscribe(tokens);
        runner->Shutdown(true);
        devices.RunFrames(2);
        GameContext::ResetForTesting();
    }
    // The generator starts a schedule, with or without a boss.
    void Start(bool hasBoss) {
        auto in = devices.Enter(0);
        // The flag is set before the runtime data is built from waves, so the data sees the right
        // value from the beginning.
        waves.HasBoss = hasBoss;
        data = std::make_shared<WaveRuntimeData>(&waves, 0, false);
        // The generator gets its data before the started event goes out, so a handler that reads
        // the data through the generator finds this schedule and not the previous one.
        EnemyGenerator::Instance()->server_waveRuntimeData = data;
        hub->Publish<ServerEnemyGeneratorStartedEvent>();
    }
    void AllKilled() {
        auto in = devices.Enter(0);
        // Kills are reported through the current schedule's own event, whereas the boss's death
        // goes over the hub. The judge has to join two separate sources, and this is why their
        // order matters.
        data->OnAllEnemiesKilled.Raise();
    }
    void BossDead() {
        auto in = devices.Enter(0);
        hub->Publish<BossDeadEvent>();
    }
};

// With a boss both reports are needed, without one the kills suffice. The case of two all-killed
// reports expects 1, so a second report must not start a second win.
TEST_F(Judge, AllKilledAndTheBossInEitherOrderWinOnce3SecondsLater) {
    struct Case {
        const char* name;
        bool hasBoss;
        std::vector<char> reports;  // 'k' all killed, 'b' boss dead
        int wins;
    };
    const Case cases[] = {
        {"no boss: the kills alone", false, {'k'}, 1},
        {"a boss still alive", true, {'k'}, 0},
        {"boss first", true, {'b', 'k'}, 1},
        {"boss last", true, {'k', 'b'}, 1},
        {"two all-killed reports", false, {'k', 'k'}, 1},
    };
    for (const Case& c : cases) {
        finished = 0;
        // This schedule only gives the restart something to clear. The one started after the
        // restart is the one that the reports act on, with fresh runtime data.
        Start(c.hasBoss);
        {
            auto in = devices.Enter(0);
            hub->Publish<RestartQuestEvent>();  // a clean judge for each case
        }
        Start(c.hasBoss);
        // Reports are raised in the listed order with no frame between them, so {'b', 'k'} and
        // {'k', 'b'} differ in order alone.
        for (char r : c.reports) r == 'k' ? AllKilled() : BossDead();
        // The two runs bracket the delay: 170 frames must end before 3 s and 190 after it. At 60
        // frames a second that is about 2.83 s and 3.17 s, so a change of frame rate needs new
        // counts.
        devices.RunFrames(170);
        EXPECT_EQ(finished, 0) << c.name << ": not before 3 s";
        devices.RunFrames(20);
        EXPECT_EQ(finished, c.wins) << c.name;
    }
}

TEST_F(Judge, ARestartCancelsAWaitingWinAndADyingPlayerIsATemporaryFailureNamingThem) {
    Start(false);
    AllKilled();
    // 60 frames are well inside the delay, so the win is pending and not yet announced when the
    // restart comes.
    devices.RunFrames(60);
    {
        auto in = devices.Enter(0);
        hub->Publish<RestartQuestEvent>();
        // Only one peer runs here, so player 3 can reach the failure only by being copied from
        // this event.
        hub->Publish(PlayerDyingServerEvent{loom::net::PlayerRef::FromIndex(3)});
    }
    // Together with the earlier 60 this makes 260 frames, well past the 190 after which the test
    // above sees a win. A win that was merely delayed would be caught.
    devices.RunFrames(200);
    EXPECT_EQ(finished, 0);
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_EQ(failures[0].Player, loom::net::PlayerRef::FromIndex(3));
    // The same event also carries a fallen tower, so the flag has to tell a dying player apart
    // from that.
    EXPECT_FALSE(failures[0].IsTowerFallen);
}

// ---- the scripts' texts and results

TEST(QuestCompleteRules, RoundTimesRoundHalvesToEvenAsMinutesAndSeconds) {
    struct Case {
        float seconds;
        const char* text;
    };
    // 59.5 lies between 59 and 60 and goes to the even 60, shown as 01:00, while 58.5 goes down to
    // 58. Minutes are not carried into hours, so 6000 s reads 100:00. Negative and NaN times both
    // give 00:00.
    const Case cases[] = {{59.5f, "01:00"},  {58.5f, "00:58"},
                          {125.0f, "02:05"}, {6000.0f, "100:00"},
                          {-3.0f, "00:00"},  {std::numeric_limits<float>::quiet_NaN(), "00:00"}};
    for (const Case& c : cases) EXPECT_EQ(QuestCompleteSteps::RoundTimeText(c.seconds), c.text) << c.seconds;
}

// The time passed is 100 - 16.8 = 83.2 s, which counts as 84 in the score: 500 + 84 + 60 = 644.
// The text is not rounded up and keeps seconds and milliseconds, 83:200.
TEST(QuestCompleteRules, ChapterTwoScoresItsBaseTheRoundedUpTimeAndTheHealthLeft) {
    Camp002_MissionFinishedEvent e;
    e.Score = 500;
    e.RemainingHealthPercentage = 60;
    e.StartTime = 16.8f;
    const ViewInfo info = Campaign002QuestComplete::Result(e, 100.0);  // 83.2 s later
    // any_cast needs the exact stored type and throws otherwise, as at does for a missing key.
    // These lines therefore fix the names and types of the entries as well as their values.
    EXPECT_EQ(std::any_cast<int32_t>(info.at("TotalTime")), 84);
    EXPECT_EQ(std::any_cast<int32_t>(info.at("TotalScore")), 644);
    EXPECT_EQ(std::any_cast<int32_t>(info.at("BaseScore")), 500);
    EXPECT_EQ(std::any_cast<std::string>(info.at("TimePassed")), "83:200");
    EXPECT_EQ(std::any_cast<std::string>(info.at("QuestID")), "camp002");
}

// ---- the weapon offer

TEST(WeaponOffer, OwnedWeaponsFirstTheEquippedSkippedAfterTheFirstSelectionThreeAtMost) {
    // Owns every weapon of the test. The unique_ptr elements keep each weapon at its address while
    // the vector grows, so the raw pointers handed out earlier stay valid.
    std::vector<std::unique_ptr<BaseWeaponSO>> store;
    auto weapon = [&store](int32_t id) {
        store.push_back(std::make_unique<BaseWeaponSO>());
        store.back()->baseWeaponID = id;
        return static_cast<const BaseWeaponSO*>(store.back().get());
    };
    std::vector<const BaseWeaponSO*> owned10;
    for (int32_t id = 1; id <= 10; ++id) owned10.push_back(weapon(id));
    // Two separate objects with the same id, to show that entries are not merged by id.
    const BaseWeaponSO* seven = weapon(7);
    const BaseWeaponSO* sevenAgain = weapon(7);
    struct Case {
        const char* name;
        std::vector<const BaseWeaponSO*> list;
        std::vector<const BaseWeaponSO*> owned;
        uint16_t primary;
        bool first;
        std::vector<int32_t> ids;
    };
    // In the first case the owned weapons are 1 and 2. The primary 1 is skipped, 2 leads, and 3
    // and 4 fill the offer. Weapon 2 is in both lists yet comes once. With first set, 1 is allowed
    // and the same rules give 1, 3, 4. Ten owned weapons less the primary already exceed three, so
    // 11 and 12 never get a place.
    const Case cases[] = {
        {"later selection skips the primary",
         {owned10[0], owned10[1], weapon(3), weapon(4)},
         {owned10[0], owned10[1]},
         1,
         false,
         {2, 3, 4}},
        {"the first selection may offer it",
         {owned10[0], weapon(3), weapon(4)},
         {owned10[0]},
         1,
         true,
         {1, 3, 4}},
        {"ten owned leave no room for others", {weapon(11), weapon(12)}, owned10, 1, false, {2, 3, 4}},
        {"two entries of one id can both come", {seven, sevenAgain, weapon(8)}, {}, 0, false, {7, 7, 8}},
        {"fewer candidates, a shorter offer", {weapon(5)}, {}, 0, false, {5}},
    };
    for (const Case& c : cases) {
        SelectWeaponWaveEvent offer;
        offer._weaponSOList = c.list;
        const auto options = offer.Options(c.owned, c.primary, 0, c.first, nullptr);
        // Ids are compared as an ordered list, so the test fixes the order of the offer as well as
        // its content.
        std::vector<int32_t> ids;
        for (const auto* w : options) ids.push_back(w->baseWeaponID);
        EXPECT_EQ(ids, c.ids) << c.name;
    }
}

// ---- where the wave events act

struct RecordingBattle final : IBossBattleManager {
    // Holds the calls in the order they came. Init and PostInit leave no entry, so the test says
    // nothing about them.
    std::vector<std::string> calls;
    void Init(Maps::BossRoomDataSO*, Agents::CharacterData*, Agents::CharacterAgent*, const std::string&,
              float) override {}
    void PostInit() override {}
    void InitWaveBattle(Agents::CharacterData*, Agents::CharacterAgent*, const std::string&, bool,
                        float) override {
        calls.push_back("init");
    }
    void TriggerBossBattle() override { calls.push_back("trigger"); }
};

// The same two event objects are executed on both peers, as a wave would run them, and the
// differences must come from the runner passed in and the device entered.
TEST(WaveEvents, ABossWaveActsOnTheHostOnlyAndAWeaponWaveWithoutALocalAgentOffersNothing) {
    loom::net::InProcessNetwork net;
    loom::testing::Devices devices(2);
    // All vectors are sized up front: the hub handlers refer to their elements and Current points
    // into battles, and growth would move them.
    std::vector<RecordingBattle> battles(2);
    std::vector<std::vector<std::string>> warnings(2);
    std::vector<int> offers(2, 0);
    std::vector<TokenList> tokens(2);
    std::vector<IMessageHub*> hubs;
    for (size_t i = 0; i < 2; ++i) {
        auto in = devices.Enter(i);
        auto* owner = loom::GameObject::Create("Hub")->AddComponent<MessageHubSingleton>();
        loom::GameObject::DontDestroyOnLoad(owner->gameObject());
        hubs.push_back(&owner->GetMessageHub());
        tokens[i].push_back(hubs[i]->Subscribe<ShowWarningPopupEvent>(
            [&warnings, i](ShowWarningPopupEvent& e) { warnings[i].push_back(e.Content); }));
        tokens[i].push_back(hubs[i]->Subscribe<EnterWeaponSelectionEvent>([&offers, i] { ++offers[i]; }));
        // Current has to be kept per device. If it were one shared pointer, the second pass would
        // replace the host's entry and battles[0] would stay empty below.
        IBossBattleManager::Current = &battles[i];
    }
    std::vector<loom::net::NetworkRunner*> runners = StartPeers(devices, net);
    BossBattleWaveEvent boss;
    SelectWeaponWaveEvent weapons;
    Maps::WaveData wave;
    for (size_t i = 0; i < 2; ++i) {
        auto in = devices.Enter(i);
        boss.Local_Execute(runners[i], nullptr, wave);
        weapons.Local_Execute(runners[i], nullptr, wave);
    }
    // Comparing the whole list checks the order too: the battle is initialised before it is
    // triggered.
    EXPECT_EQ(battles[0].calls, (std::vector<std::string>{"init", "trigger"}));
    EXPECT_TRUE(battles[1].calls.empty()) << "nothing on a client";
    EXPECT_EQ(warnings[0].size(), 1u) << "no cutscene: the host's own warning";
    EXPECT_TRUE(warnings[1].empty());
    EXPECT_EQ(offers, (std::vector<int>{0, 0})) << "no local agent to arm";
    for (size_t i = 0; i < 2; ++i) {
        auto in = devices.Enter(i);
        // Handlers and Current refer to locals of this test, so both are detached on each device
        // before its runner shuts down.
        hubs[i]->Unsubscribe(tokens[i]);
        IBossBattleManager::Current = nullptr;
        runners[i]->Shutdown(true);
        GameContext::ResetForTesting();
    }
}

// ---- the drills of a driller wave

struct Drills : ::testing::Test {
    loom::testing::Devices devices{1};
    std::unique_ptr<Maps::Map> map;
    void SetUp() override {
        auto in = devices.Enter(0);
        map = GroundMap(8, 8);
        // The three positions are at least 2 apart in squared distance, which leaves room for the
        // 0.5 threshold used to tell them apart.
        map->PositionListsInfo["Drills"] = std::make_shared<Maps::PositionListInfo>(
            std::vector<loom::Vector3>{{1, 1, 2}, {2, 2, 2}, {3, 3, 2}});
        // The context is given a plain pointer. The fixture owns the map, and TearDown resets the
        // context while the map still exists.
        GameContext::SetCurrentMap(map.get());
    }
    void TearDown() override {
        auto in = devices.Enter(0);
        GameContext::ResetForTesting();
    }
};

TEST_F(Drills, FiveAskedOnThreePositionsGiveThreeAndAFreedPositionIsTakenAgain) {
    auto in = devices.Enter(0);
    SpawnDrillerWaveEvent event;
    event._numberOfDrills = 5;
    event._drillerSpawnPositionsKey = "Drills";
    // Outlives a single event: taken positions and the id count live here, so later events of the
    // same round continue from it.
    SpawnDrillerWaveEvent::RuntimeData round;
    {
        loom::ScopedLogCapture capture;
        // Asking for 5 with 3 positions is no error. The number is cut to 3 and an info line tells
        // of it.
        event.Server_Execute(round);
        EXPECT_TRUE(capture->Contains(loom::LogLevel::Info, "Max drill count (3) reached!"));
    }
    ASSERT_EQ(round.SpawnedDrills.size(), 3u);
    for (size_t i = 0; i < 3; ++i) EXPECT_EQ(round.SpawnedDrills[i].Id, static_cast<int32_t>(i) + 1);
    // Distinct positions.
    for (size_t i = 0; i < 3; ++i)
        for (size_t j = i + 1; j < 3; ++j)
            EXPECT_GT(
                (round.SpawnedDrills[i].SpawnPosition - round.SpawnedDrills[j].SpawnPosition).sqrMagnitude(),
                0.5f);
    // The second drill dies; a later event of the round shares the record.
    const loom::Vector3 freed = round.SpawnedDrills[1].SpawnPosition;
    // Removing the entry is what frees the position, since events look at the drills still in the
    // record.
    round.SpawnedDrills.erase(round.SpawnedDrills.begin() + 1);
    SpawnDrillerWaveEvent another;
    // Two of the three positions are still held, so one drill has a single place to go and the
    // result does not depend on a random pick.
    another._numberOfDrills = 1;
    another._drillerSpawnPositionsKey = "Drills";
    another.Server_Execute(round);
    ASSERT_EQ(round.SpawnedDrills.size(), 3u);
    // The record held two drills before this spawn, so an id taken from its size would be 3 and
    // clash with the living third drill.
    EXPECT_EQ(round.SpawnedDrills.back().Id, 4) << "ids never go back";
    EXPECT_LT((round.SpawnedDrills.back().SpawnPosition - freed).sqrMagnitude(), 1e-10f);
}

TEST_F(Drills, AMissingOrEmptyListSpawnsNothingWithAnError) {
    auto in = devices.Enter(0);
    // A key that exists with no positions under it, as opposed to the key Nope, which the map does
    // not have. Each has its own message.
    map->PositionListsInfo["Empty"] = std::make_shared<Maps::PositionListInfo>();
    struct Case {
        const char* key;
        const char* error;
    };
    for (const Case& c :
         {Case{"Nope", "does not have key Nope"}, Case{"Empty", "no drill spawn positions available"}}) {
        SpawnDrillerWaveEvent event;
        event._drillerSpawnPositionsKey = c.key;
        SpawnDrillerWaveEvent::RuntimeData round;
        // A new capture for each case, opened before the event runs, so one case's error cannot
        // satisfy the other.
        loom::ScopedLogCapture capture;
        event.Server_Execute(round);
        EXPECT_TRUE(round.SpawnedDrills.empty()) << c.key;
        EXPECT_TRUE(capture->Contains(loom::LogLevel::Error, c.error)) << c.key;
    }
}

// ---- the m00g002 drills

TEST(DrillQuest, EveryPeerMarksTheSameCellsOnlyTheHostSpawnsAndADeadDrillFreesItsCell) {
    loom::net::InProcessNetwork net;
    loom::testing::Devices devices(3);
    std::vector<loom::net::NetworkRunner*> runners = StartPeers(devices, net);
    std::vector<std::unique_ptr<QuestPeer>> peers;
    std::vector<std::unique_ptr<Maps::Map>> maps;
    std::vector<M00G002Manager*> managers;
    Maps::RoomDataSO room;
    EliminationQuestObjective objective;
    objective._baseRequiredAmount = 3;
    std::vector<std::function<void()>> despawns;
    // The spawn hook is not told which peer calls it, so the test sets this index before it lets a
    // peer run.
    size_t current = 0;
    std::vector<int> spawned(3, 0);
    // Stands in for the network spawn. It keeps each despawn callback so that the test can end a
    // drill's life by hand, and it returns true to report success.
    M00G002Manager::serverSpawn = [&](const std::string&, loom::Vector3, std::function<void()> onDespawned) {
        ++spawned[current];
        despawns.push_back(std::move(onDespawned));
        return true;
    };
    for (size_t i = 0; i < 3; ++i) {
        auto in = devices.Enter(i);
        peers.push_back(std::make_unique<QuestPeer>());
        maps.push_back(GroundMap(16, 16));
        maps.back()->RoomData = &room;
        // The room is shared by all three maps, so the cells are written once, in the first pass,
        // before any peer's routine starts and reads them.
        if (i == 0) {
            // Six candidate cells on the ground layer, as world positions.
            Maps::MapValueList positions;
            // The x values are 2, 4, 6, 8, 10 and 12 at y 5, all inside the 16 by 16 map and never
            // adjacent, so 1 by 1 drills cannot block each other.
            for (int k = 0; k < 6; ++k) positions.push_back(maps[0]->Grid->CellToWorld({2 + 2 * k, 5, 2}));
            room.ExtraInfo[M00G002Manager::QuestInfo::KEY] = positions;
        }
        // Every peer gets the same seed right before its manager starts. The peers exchange no
        // list of cells here, so equal choices rest on equal random sequences.
        Common::Services::RNG::Set("drill-seed");
        managers.push_back(loom::GameObject::Create("M00G002")->AddComponent<M00G002Manager>());
        managers.back()->_drillPrefab = "Drill";
        // Set before the routine starts, so a spawn in its very first step is already counted for
        // the right peer.
        current = i;
        peers.back()->routines->StartCoroutine(
            managers.back()->ExecuteAsyn(maps.back().get(), &objective, runners[i]));
    }
    // Devices are stepped one by one instead of all together, so that current matches the device
    // that is running.
    for (int f = 0; f < 3; ++f)
        for (size_t i = 0; i < 3; ++i) {
            current = i;
            devices.RunDeviceFrames(i, 1);
        }
    // The objective asks for 3, so three of the six candidates are used. With all six taken, equal
    // lists would prove little about the shared choice.
    ASSERT_EQ(managers[0]->PlacedCells().size(), 3u);
    EXPECT_EQ(managers[1]->PlacedCells(), managers[0]->PlacedCells());
    EXPECT_EQ(managers[2]->PlacedCells(), managers[0]->PlacedCells());
    EXPECT_EQ(spawned, (std::vector<int>{3, 0, 0}));
    {
        auto in = devices.Enter(0);
        // The first placed cell is matched with the first despawn callback, which relies on drills
        // being spawned in the order their cells were placed.
        const loom::Vector3Int cell = managers[0]->PlacedCells()[0];
        std::optional<Maps::PlacedObjectData> again;
        EXPECT_FALSE(maps[0]->TryPlaceObjectAtPosition(1, 1, cell, again, false))
            << "taken while the drill lives";
        ASSERT_EQ(despawns.size(), 3u);
        despawns[0]();
        EXPECT_TRUE(maps[0]->TryPlaceObjectAtPosition(1, 1, cell, again, false)) << "freed when it goes";
    }
    // The hook is static and captures locals of this test by reference, so it must be cleared
    // before they go out of scope.
    M00G002Manager::serverSpawn = nullptr;
    for (size_t i = 0; i < 3; ++i) {
        auto in = devices.Enter(i);
        // Each peer is destroyed while its own device is entered, and before that device's context
        // is reset.
        peers[i].reset();
        GameContext::ResetForTesting();
    }
}

TEST(DrillQuest, ARoomWithoutTheQuestInformationPlacesNothing) {
    loom::testing::Devices devices(1);
    auto in = devices.Enter(0);
    auto map = GroundMap(8, 8);
    // ExtraInfo is left empty, so the lookup of the quest's key fails.
    Maps::RoomDataSO room;
    room.assetName = "Plain";
    map->RoomData = &room;
    auto* manager = loom::GameObject::Create("M00G002")->AddComponent<M00G002Manager>();
    EliminationQuestObjective objective;
    // Opened before the routine is created, so the error is caught whichever step logs it.
    loom::ScopedLogCapture capture;
    auto routine = manager->ExecuteAsyn(map.get(), &objective, nullptr);
    manager->StartCoroutine(std::move(routine));
    // The routine needs frames to run; the empty result is only meaningful together with the
    // logged error, which shows that it got as far as the lookup.
    devices.RunFrames(2);
    EXPECT_TRUE(manager->PlacedCells().empty());
    EXPECT_TRUE(capture->Contains(loom::LogLevel::Error, "does not contain key m00g002_info"));
    GameContext::ResetForTesting();
}

}  // namespace
}  // namespace Quillmoor::Missions::testing
