// What every campaign chapter shares, and the swarm-extermination chapter:
// the timer text, seed texts, the chapters' tick arithmetic, the seeded
// wave schedule that repeats run for run, its limits, the countdown with
// its texts and ten-second events, the score and the quest's answers.

#include <gtest/gtest.h>

#include <set>
#include <tuple>

#include "agents/CharacterAgent.h"
#include "agents/CharacterEvents.h"
#include "agents/CharacterSpawner.h"
#include "agents/NetworkGlobal.h"
#include "agents/player/PlayerAgent.h"
#include "agents/player/PlayerControllers.h"
#include "agents/player/PlayerManager.h"
#include "campaigns/chapters/Campaign001.h"
#include "campaigns/chapters/Campaign006.h"
#include "campaigns/chapters/CampaignUtilities.h"
#include "campaigns/tests/CampaignsTestKit.h"
#include "campaigns/zones/CampaignServices.h"
#include "core/data/GearDefinitions.h"
#include "core/hub/MessageHubSingleton.h"
#include "core/hub/events/CampaignEvents.h"
#include "core/hub/events/CampaignHudEvents.h"
#include "core/hub/events/MissionEvents.h"
#include "core/hub/events/ScreenEvents.h"
#include "platform/engine/Templates.h"
#include "platform/engine/Transform.h"

namespace Quillmoor::Campaigns::testing {
namespace {

using Agents::testing::kCharacter;
using Agents::testing::kGlobal;

// Minutes and seconds are formatted separately and both keep the sign of the input, as truncating
// division gives it: -75 splits into -1 and -15 and reads "-01:-15", while -5 has zero minutes and
// reads "00:-05". Two digits are a minimum width, not a limit, and minutes never roll over into
// hours, so 6000 seconds read "100:00".
TEST(CampaignUtilities, SecondsReadAsMinutesAndSecondsEachWithItsOwnSign) {
    const std::pair<int32_t, const char*> cases[] = {
        {0, "00:00"},     {5, "00:05"},   {75, "01:15"},    {599, "09:59"},
        {6000, "100:00"}, {-5, "00:-05"}, {-75, "-01:-15"},
    };
    for (const auto& [seconds, text] : cases)
        EXPECT_EQ(CampaignUtilities::ModifiedFromSecondToMinutes(seconds), text) << seconds;
}

// Comparing the size of a set of the characters with the size of the text proves that none occurs
// twice. The fixed positions checked after that pin the order too, so reordering the alphabet
// fails here even if its characters stay the same.
TEST(CampaignUtilities, SeedTextsComeFromTheNinetyTwoCharacterAlphabet) {
    EXPECT_EQ(CampaignUtilities::kSeedAlphabet.size(), 92u);
    EXPECT_EQ(std::set<char>(CampaignUtilities::kSeedAlphabet.begin(), CampaignUtilities::kSeedAlphabet.end())
                  .size(),
              92u);
    EXPECT_EQ(CampaignUtilities::kSeedAlphabet.substr(62, 4), "!@#$");
    EXPECT_EQ(CampaignUtilities::kSeedAlphabet.back(), '?');
    const std::string a = CampaignUtilities::GenerateRandomSeedString(20);
    const std::string b = CampaignUtilities::GenerateRandomSeedString(20);
    ASSERT_EQ(a.size(), 20u);
    for (char c : a) EXPECT_NE(CampaignUtilities::kSeedAlphabet.find(c), std::string_view::npos) << c;
    // Two texts of 20 characters drawn evenly from 92 could be equal only with a chance of 1 in 92
    // to the power of 20, so equality here would mean the generator repeats itself.
    EXPECT_NE(a, b);
    // A length of zero or below gives an empty text; a negative length must not reach a string
    // size, where it would turn into a huge unsigned number.
    EXPECT_EQ(CampaignUtilities::GenerateRandomSeedString(0), "");
    EXPECT_EQ(CampaignUtilities::GenerateRandomSeedString(-3), "");
}

// Both helpers round seconds times tick rate to a whole number and add one. EndTick then adds the
// start: 1000 + 30 * 60 + 1 = 2801, and 10 + 1 + 1 = 12 for 0.6 ticks.
TEST(ChapterTicks, CountsStartAtTheNextTickAndIntervalsRoundHalfToEven) {
    EXPECT_EQ(ChapterTicks::EndTick(1000, 30.0f, 60), 2801);  // the next stage of a 30-s stage
    EXPECT_EQ(ChapterTicks::EndTick(10, 2.0f, 60), 131);
    EXPECT_EQ(ChapterTicks::EndTick(10, 0.01f, 60), 12);  // 0.6 ticks round up
    // The two rows at rate 2 land exactly on a half and tell the rounding apart: 2.5 goes down to
    // 2 and gives 3, 3.5 goes up to 4 and gives 5. Plain rounding up of halves would give 4 for
    // the first. Zero seconds still give an interval of one tick, never zero.
    const std::tuple<float, int32_t, int32_t> intervals[] = {
        {0.5f, 60, 31}, {1.25f, 2, 3}, {1.75f, 2, 5}, {0.0f, 60, 1}, {2.0f, 60, 121},
    };
    for (const auto& [seconds, rate, ticks] : intervals)
        EXPECT_EQ(ChapterTicks::SpawnInterval(seconds, rate), ticks) << seconds << " s at " << rate;
}

inline constexpr const char* kChapter001 = "CampaignsTest.Campaign001";

// Four kinds of the chapter, each a stand-in object naming the spawnable
// test character, so kills score by kind.
struct Kinds {
    loom::GameObject* objects[4] = {};
    Agents::CharacterAgent* agents[4] = {};
    Kinds() {
        for (int i = 0; i < 4; ++i) {
            objects[i] = loom::GameObject::Create(kCharacter);
            objects[i]->SetActive(false);
            agents[i] = objects[i]->AddComponent<Agents::CharacterAgent>();
        }
    }
};
// Held per device: the fixture sets it on device 0 only, so the template builder has to cope with
// a null pointer elsewhere.
inline loom::DeviceValue<Kinds*> kinds;

// Builds the chapter's template for each spawn. The field values set here are the defaults that
// the tests rely on, and a test that needs other waves overwrites them after the spawn and before
// it starts the countdown.
void BuildChapter001(loom::GameObject& root) {
    root.AddComponent<loom::net::NetworkObject>();
    auto* chapter = root.AddComponent<Campaign001>();
    chapter->_currentRandomSeed = "a1B2c3D4e5F6g7H8i9J0";
    // Routes and mini bomb points share no coordinates, so a test can tell from a position alone
    // which of the two lists an enemy's place came from.
    chapter->StartToEndLocations = {{{-10, 0}, {10, 0}}, {{0, -8}, {0, 8}}};
    chapter->_minibombSpawnPositions = {{3, 3}, {-3, -3}};
    // The first number of a wave is its length in seconds, the other four are counts by kind.
    // These two waves last 10 + 5 = 15 seconds and bring 5 + 2 + 1 + 1 = 9 and then 3 enemies.
    chapter->_spawnIntervalData = {{10, 5, 2, 1, 1}, {5, 3, 0, 0, 0}};
    if (Kinds* k = kinds.Get()) {
        chapter->_smallBugAgent = k->agents[0];
        chapter->_bigBugAgent = k->agents[1];
        chapter->_squirollAgent = k->agents[2];
        chapter->_miniBombAgent = k->agents[3];
    }
}

// Keeps the parameters in order of arrival, repeats included, so comparing the whole list also
// catches an answer sent twice or too early.
struct QuestAnswers final : loom::dialogue::IMessageHandler {
    std::vector<std::string> common;
    std::vector<bool> senderIsPlayer;
    loom::Transform* player = nullptr;
    void OnMessage(const loom::dialogue::MessageArgs& args) override {
        common.push_back(args.parameter);
        senderIsPlayer.push_back(player && args.sender.object.Get() == player);
    }
};

// Runs the chapter on two devices, each with its own message system and listener. Tests drive
// device 0 by quest messages and hub events and then read the lists below, which the hub callbacks
// fill.
struct Chapter001 : ZoneFixture {
    loom::dialogue::MessageSystem messages[2];
    QuestAnswers answers[2];
    std::unique_ptr<Kinds> hostKinds;
    std::vector<std::string> timerTexts;
    std::vector<int32_t> tenSeconds;
    std::vector<Camp001_MissionFinishedEvent> finished;
    std::vector<int32_t> points;

    void SetUp() override {
        auto& registry = loom::TemplateRegistry::Instance();
        // The registry is shared by all tests of the process, so the template is registered by
        // whichever test comes first and found by the rest.
        if (!registry.Has(kChapter001)) registry.Register(kChapter001, BuildChapter001);
        ZoneFixture::SetUp();
        Spawn(0, kGlobal);
        // The guard makes one peer the current device until the end of the loop body, so each peer
        // gets its own message system rather than both writing to the same place.
        for (size_t peer : {0u, 1u}) {
            auto in = devices->Enter(peer);
            questMessages = &messages[peer];
            messages[peer].AddListener(&answers[peer], "Common");
        }
        auto in = devices->Enter(0);
        hostKinds = std::make_unique<Kinds>();
        // Must be set before a chapter is spawned, because the template builder reads it to fill
        // in the four enemy agents.
        kinds = hostKinds.get();
        auto* hub = MessageHubSingleton::Instance();
        // The subscriptions go to the hub of device 0, which is still entered here, so the lists
        // record what happens on the host.
        hub->Subscribe<Camp001_TimerUpdateEvent>(
            [this](const Camp001_TimerUpdateEvent& e) { timerTexts.push_back(e.TimeRemaining); });
        hub->Subscribe<Camp001_PassEvery10Second>(
            [this](const Camp001_PassEvery10Second& e) { tenSeconds.push_back(e.TimePassed); });
        hub->Subscribe<Camp001_MissionFinishedEvent>(
            [this](const Camp001_MissionFinishedEvent& e) { finished.push_back(e); });
        hub->Subscribe<Camp001_KilledEnemyUpdatePointEvent>(
            [this](const Camp001_KilledEnemyUpdatePointEvent& e) { points.push_back(e.Points); });
    }
    // The message systems and the kinds are members of the fixture and die with it, so the
    // pointers to them are cleared on both devices first.
    void TearDown() override {
        for (size_t peer : {0u, 1u}) {
            auto in = devices->Enter(peer);
            questMessages = nullptr;
            kinds = nullptr;
        }
    }
    // Returns device 0's component after a few frames have passed since the spawn. Callers enter
    // device 0 again before they use it, since the guard here ends with the method.
    Campaign001* SpawnChapter() {
        auto* object = Spawn(0, kChapter001);
        devices->RunFrames(3);
        auto in = devices->Enter(0);
        return object->gameObject()->GetComponent<Campaign001>();
    }
    // Sends a cue the way the quest does. The chapter takes its cues from the "Tutorial" message
    // type; the same parameter under another type does not start it.
    void Tell(const char* parameter) {
        auto in = devices->Enter(0);
        messages[0].Send("Quest", "Tutorial", parameter);
    }
    // Unlike Tell, this does not enter a device: the caller does so first and stays entered while
    // it reads the returned list.
    const std::vector<Agents::CharacterAgent*>& HostCharacters() {
        return Networking::NetworkGlobal::CharacterSpawner()->Local_GetAllCharacterAgents();
    }
};

// (tick after the start, x, y) of every enemy as it appears on the host.
using SpawnRecord = std::vector<std::tuple<int32_t, float, float>>;

TEST_F(Chapter001, OneSeedGivesTheSameTicksRoutesAndMiniBombPointsInEveryRun) {
    auto run = [&] {
        Campaign001* chapter = SpawnChapter();
        int32_t start = 0;
        {
            auto in = devices->Enter(0);
            // Ticks are recorded relative to this one, taken before the start cue. The second run
            // begins at a later absolute tick, and only relative ticks can match the first run's.
            start = peers[0].runner->tick();
        }
        Tell("StartSwarmExtermination");
        SpawnRecord seen;
        std::set<const Agents::CharacterAgent*> known;
        // 16 seconds at 60 frames each, one more than the 15 seconds of both waves, so the last
        // spawn is seen too.
        for (int f = 0; f < 60 * 16; ++f) {
            devices->RunFrame();
            auto in = devices->Enter(0);
            // The set's insert reports true only for an agent not met before, so each enemy is
            // recorded once, with its position in the frame in which it first shows up.
            for (Agents::CharacterAgent* agent : HostCharacters())
                if (known.insert(agent).second) {
                    const loom::Vector3 p = agent->transform()->position();
                    seen.emplace_back(peers[0].runner->tick() - start, p.x, p.y);
                }
        }
        auto in = devices->Enter(0);
        EXPECT_EQ(chapter->CurrentAliveEnemies(), 12);
        // The second run starts with an empty set of known agents, so any character left over
        // would be recorded as a new spawn and spoil the comparison. The old chapter goes as well,
        // or it would hear the next start cue too.
        Networking::NetworkGlobal::CharacterSpawner()->Network_DespawnAllCharacters();
        peers[0].runner->Despawn(chapter->object());
        return seen;
    };
    const SpawnRecord first = run();
    devices->RunFrames(5);
    const SpawnRecord second = run();
    ASSERT_EQ(first.size(), 12u) << "9 of the first wave and 3 of the second";
    EXPECT_EQ(first, second);
    // Every bug starts at a route end, every mini bomb at one of its points.
    int miniBombPoints = 0;
    for (const auto& [tick, x, y] : first) {
        // Comparing floats exactly works here because the configured coordinates are small whole
        // numbers, which a float holds without error.
        const bool routeEnd = (std::abs(x) == 10 && y == 0) || (x == 0 && std::abs(y) == 8);
        const bool bombPoint = std::abs(x) == 3 && std::abs(y) == 3;
        EXPECT_TRUE(routeEnd || bombPoint) << x << "," << y;
        miniBombPoints += bombPoint;
        EXPECT_GE(tick, 1);
    }
    // Just one of the twelve enemies is a mini bomb: the first wave has one and the second has
    // none.
    EXPECT_EQ(miniBombPoints, 1);
}

// The limit is per kind and in whole numbers: 10 seconds at rate 60 are 601 ticks, and a quarter
// of that is 150. One kind above it refuses the whole wave, so in the third case the 3 small bugs
// are dropped along with the 151 of another kind.
TEST_F(Chapter001, AWaveWithMoreOfAKindThanAQuarterOfItsTicksSchedulesNothing) {
    Campaign001* chapter = SpawnChapter();
    auto in = devices->Enter(0);
    const std::tuple<SpawnIntervalData, size_t, size_t> cases[] = {
        {{10, 150, 0, 0, 0}, 150, 0},  // 601 ticks: at most 150 of a kind
        {{10, 151, 2, 0, 0}, 0, 0},    // the whole wave is refused
        {{10, 3, 0, 0, 151}, 0, 0},
        {{10, 0, 150, 0, 0}, 0, 150},
    };
    for (const auto& [wave, small, big] : cases) {
        // ScheduleWave adds to the queues, so entries of an earlier case would be counted in the
        // next one. The accessor gives a const view, but the chapter itself is not const, so
        // casting that away to clear the queue is allowed.
        for (int32_t id = 0; id < 4; ++id)
            const_cast<std::deque<EnemySpawnTickData>&>(chapter->SpawnQueue(id)).clear();
        chapter->ScheduleWave(wave, 500, 60);
        EXPECT_EQ(chapter->SpawnQueue(0).size(), small) << wave.NumberOfSmallBug;
        EXPECT_EQ(chapter->SpawnQueue(1).size(), big);
        for (const auto& entry : chapter->SpawnQueue(0)) {
            // Both ends belong to the wave: 500 to 1100 inclusive are its 601 ticks.
            EXPECT_GE(entry.SpawnTick, 500);
            EXPECT_LE(entry.SpawnTick, 1100);
        }
    }
}

TEST_F(Chapter001, TheCountdownCountsDownEverySecondThenFinishesTheChapterAndKillsScoreByKind) {
    Campaign001* chapter = SpawnChapter();
    {
        auto in = devices->Enter(0);
        // Waves without enemies leave a pure countdown of 30 + 15 = 45 seconds, so the kills
        // reported below are the only ones that score.
        chapter->_spawnIntervalData = {{30, 0, 0, 0, 0}, {15, 0, 0, 0, 0}};
    }
    Tell("StartSwarmExtermination");
    // 200 steps of 0.1 s bring the countdown to about 20 seconds, so the kills fall in the middle
    // of it.
    devices->RunFrames(10 * 20, 0.1);
    {
        auto in = devices->Enter(0);
        // Kills of every kind: the mini bomb scores nothing and is not counted.
        for (int32_t id : {0, 1, 2, 3, 2}) chapter->OnEnemyDead(id);
        // The event carries the running total, not the gain: 1 for kind 0, 3 more for kind 1, 5
        // more for kind 2, nothing for kind 3, then 5 again. A kill worth nothing still publishes,
        // hence the repeated 9.
        EXPECT_EQ(points, (std::vector<int32_t>{1, 4, 9, 9, 14}));
        EXPECT_EQ(chapter->EnemyKilledCounter(),
                  (std::map<std::string, int32_t>{
                      {"bigbug", 1}, {"minibomb", 0}, {"smallbug", 1}, {"squiroll", 2}}));
    }
    devices->RunFrames(10 * 30, 0.1);
    // Both ends are announced, so 45 seconds give 46 texts, and the text at index n shows 45 - n
    // seconds: index 15 reads "00:30".
    ASSERT_EQ(timerTexts.size(), 46u);
    EXPECT_EQ(timerTexts.front(), "00:45");
    EXPECT_EQ(timerTexts[15], "00:30");
    EXPECT_EQ(timerTexts.back(), "00:00");
    // The end at 45 seconds is no multiple of ten and adds no event of its own.
    EXPECT_EQ(tenSeconds, (std::vector<int32_t>{10, 20, 30, 40}));
    ASSERT_EQ(finished.size(), 1u);
    EXPECT_TRUE(finished[0].IsCompleted);
    EXPECT_EQ(finished[0].TimePassed, "00:45");
    EXPECT_EQ(finished[0].EnemyKilledCounter.at("squiroll"), 2);
    EXPECT_EQ(answers[0].common, std::vector<std::string>{"SwarmExterminationFinished"});
}

TEST_F(Chapter001, AGameCompletedDuringTheCountdownEndsItOnceNotCompleted) {
    Campaign001* chapter = SpawnChapter();
    Tell("StartSwarmExtermination");
    devices->RunFrames(30, 0.1);
    {
        auto in = devices->Enter(0);
        EXPECT_TRUE(chapter->IsCountdownRunning());
        EXPECT_FALSE(chapter->IsCurrentWaveCompleted()) << "the first wave is scheduled";
        MessageHubSingleton::Instance()->Publish(MessageHubEvents::GameCompleteEvent(false));
        // No frame runs between the publish and this check, so the countdown has to stop inside
        // the event handler and not at the next tick.
        EXPECT_FALSE(chapter->IsCountdownRunning());
    }
    // Wrapped in a lambda called on the spot, so that the device guard is released before the
    // frames below run.
    const size_t before = [&] {
        auto in = devices->Enter(0);
        return HostCharacters().size();
    }();
    // 20 more seconds are longer than both waves together, so a countdown that had merely been
    // paused would show up as a second finish or as new enemies.
    devices->RunFrames(200, 0.1);
    ASSERT_EQ(finished.size(), 1u);
    EXPECT_FALSE(finished[0].IsCompleted);
    // The count is one at the start and grows by one for each of the 3 seconds run: 4.
    EXPECT_EQ(finished[0].TimePassed, "00:04") << "the first second counts at the start";
    EXPECT_TRUE(answers[0].common.empty());
    auto in = devices->Enter(0);
    EXPECT_EQ(HostCharacters().size(), before) << "no spawning after the end";
}

// A client of a dedicated server runs its own countdown and also hears the
// server's verdict: whichever comes first finishes the chapter, and the
// result screen opens once.
TEST_F(Chapter001, TheServersWinFinishesTheChapterCompletedOnceBeforeOrAfterTheOwnEnd) {
    Campaign001* chapter = SpawnChapter();
    {
        auto in = devices->Enter(0);
        chapter->_spawnIntervalData = {{3, 0, 0, 0, 0}};
    }
    auto win = [&] {
        auto in = devices->Enter(0);
        MessageHubSingleton::Instance()->Publish(MessageHubEvents::GameCompleteEvent(true));
    };
    // The own countdown ends first, then the verdict arrives.
    Tell("StartSwarmExtermination");
    // 6 seconds are enough for the 3-second countdown to run out by itself before the verdict
    // comes.
    devices->RunFrames(60, 0.1);
    ASSERT_EQ(finished.size(), 1u);
    EXPECT_TRUE(finished[0].IsCompleted);
    win();
    EXPECT_EQ(finished.size(), 1u) << "no second result screen";
    // A new countdown, and the verdict arrives while it runs.
    Tell("StartSwarmExtermination");
    devices->RunFrames(10, 0.1);
    win();
    {
        auto in = devices->Enter(0);
        EXPECT_FALSE(chapter->IsCountdownRunning());
    }
    // Long enough for the stopped countdown to have run out once more, which would have added a
    // third result and a second answer to the quest.
    devices->RunFrames(60, 0.1);
    ASSERT_EQ(finished.size(), 2u);
    EXPECT_TRUE(finished[1].IsCompleted);
    EXPECT_EQ(answers[0].common, std::vector<std::string>{"SwarmExterminationFinished"})
        << "only the countdown that ran out tells the quest";
}

// With spawns only on the exact pending tick, ticks that pass while no
// countdown runs would leave the queue's head behind for good.
TEST_F(Chapter001, SpawnsOverdueWhileTheCountdownWasStoppedComeAtTheRestart) {
    Campaign001* chapter = SpawnChapter();
    Tell("StartSwarmExtermination");
    // Stops the chapter almost at once, so that part of the first wave is still waiting in the
    // queues.
    devices->RunFrames(2);
    {
        auto in = devices->Enter(0);
        ASSERT_FALSE(chapter->IsCurrentWaveCompleted());
        MessageHubSingleton::Instance()->Publish(MessageHubEvents::GameCompleteEvent(false));
    }
    // 11 seconds outlast the 10 seconds of the first wave, so the tick of each entry still queued
    // from it has passed.
    devices->RunFrames(60 * 11);
    {
        auto in = devices->Enter(0);
        EXPECT_LT(chapter->MinSpawnTick(), peers[0].runner->tick()) << "overdue";
    }
    Tell("StartSwarmExtermination");
    devices->RunFrames(3);
    auto in = devices->Enter(0);
    // Either nothing is queued or the earliest entry lies in the future; an entry at or before the
    // current tick would mean that an overdue spawn was left behind.
    EXPECT_TRUE(chapter->IsCurrentWaveCompleted() || chapter->MinSpawnTick() > peers[0].runner->tick());
    // At least 9 rather than exactly 9, which leaves room for spawns that the restart itself
    // brings.
    EXPECT_GE(HostCharacters().size(), 9u) << "the whole first wave is out";
}

TEST_F(Chapter001, TheQuestsLessonsAnswerOnTheirCueAndOtherMessagesChangeNothing) {
    Campaign001* chapter = SpawnChapter();
    {
        auto in = devices->Enter(0);
        messages[0].Send("Quest", "EnterZone", "TutorialDestination");
        messages[0].Send("Quest", "Common", "StartSwarmExtermination");
        EXPECT_FALSE(chapter->IsCountdownRunning());
        // The test's own "Common" message above also reached the listener, so it is removed before
        // the chapter's answers are counted.
        answers[0].common.clear();
    }
    // The two lessons wait side by side for different things: one for an attack press, the other
    // for time to pass. Each answers with the parameter that started it.
    Tell("Shoot");
    Tell("StartPrepareTime");
    {
        auto in = devices->Enter(0);
        auto* hub = MessageHubSingleton::Instance();
        hub->Publish(Agents::AttackPressedEvent{"w"});
        hub->Publish(Agents::AttackPressedEvent{"w"});
    }
    EXPECT_EQ(answers[0].common, std::vector<std::string>{"Shoot"}) << "the first press only";
    // 4.8 seconds, just short of the 5; the 4 steps further down bring it to 5.2, so the answer
    // must fall between the two checks.
    devices->RunFrames(48, 0.1);
    EXPECT_EQ(answers[0].common.size(), 1u) << "the preparation lasts 5 s";
    devices->RunFrames(4, 0.1);
    EXPECT_EQ(answers[0].common, (std::vector<std::string>{"Shoot", "StartPrepareTime"}));
}

// The calls the loadout makes, in order.
struct RecordingLoadout final : Agents::IAgentWeaponController, Agents::IAgentSkillController {
    // Each call is kept as text with its arguments, so a single comparison checks which calls were
    // made, with which ids and levels, and in what order. The overrides with empty bodies leave no
    // trace here.
    std::vector<std::string> calls;
    void Network_SetNewPrimaryWeaponAndMainSkill(uint16_t id, uint8_t level) override {
        calls.push_back("primary " + std::to_string(id) + "@" + std::to_string(level));
    }
    void Network_SetPrimaryWeaponAsDefaultAndActiveWeapon() override { calls.push_back("default"); }
    void Network_SetNewAugmentSkillWeaponAndAugmentSkill(uint16_t id, uint8_t level) override {
        calls.push_back("augment " + std::to_string(id) + "@" + std::to_string(level));
    }
    Core::Weapons::NetworkGear Network_PrimaryWeapon() const override { return {}; }
    Core::Weapons::NetworkGear Network_AugmentSkillWeapon() const override { return {}; }
    void AddDisableSource(uint8_t) override {}
    void RemoveDisableSource(uint8_t) override {}
    void Network_SetSkill(ESkillType slot, int32_t id) override {
        calls.push_back("skill " + std::to_string(static_cast<int>(slot)) + "=" + std::to_string(id));
    }
    void Network_ResetAllSkillCooldownAndStack() override {}
    void Local_ForceInitializePlayerUI() override {}
};

inline constexpr const char* kPlayerManager = "CampaignsTest.ChapterPlayerManager";
inline constexpr const char* kChapter006 = "CampaignsTest.Campaign006";

// Gives device 0 a local player whose controllers only record. The player is a plain object made
// on the spot, and assigning it to the player manager is what lets the loadout code find it.
struct ChapterLoadouts : ZoneFixture {
    RecordingLoadout controllers;
    loom::GameObject* playerObject = nullptr;
    void SetUp() override {
        auto& registry = loom::TemplateRegistry::Instance();
        if (!registry.Has(kPlayerManager))
            registry.Register(kPlayerManager, [](loom::GameObject& root) {
                root.AddComponent<loom::net::NetworkObject>();
                root.AddComponent<Agents::PlayerManager>();
            });
        if (!registry.Has(kChapter006))
            registry.Register(kChapter006, [](loom::GameObject& root) {
                root.AddComponent<loom::net::NetworkObject>();
                root.AddComponent<Campaign006>();
            });
        ZoneFixture::SetUp();
        Spawn(0, kPlayerManager);
        devices->RunFrames(3);
        auto in = devices->Enter(0);
        playerObject = loom::GameObject::Create("LocalPlayer");
        auto* player = playerObject->AddComponent<Agents::PlayerAgent>();
        // One recorder stands in for both the weapon and the skill controller, so calls to either
        // land in the same list and their order relative to each other can be checked.
        player->SetControllers(&controllers, &controllers, nullptr, nullptr, nullptr);
        Agents::PlayerManager::Instance()->AssignLocalPlayer(peers[0].runner->localPlayer(), player);
    }
};

TEST_F(ChapterLoadouts, TheLoadoutEquipsOnlyTheConfiguredPartsInItsOrder) {
    BaseWeaponSO primary, augment;
    primary.baseWeaponID = 11048;
    augment.baseWeaponID = 21;
    GearSkillSO skill;
    skill.gearSkillID = 77;
    // A null part is skipped without a call. The primary weapon brings two calls, the equip and
    // then making it the default, and both come before the augment and the skill. Weapons are
    // equipped at level 0.
    const std::pair<ChapterLoadout, std::vector<std::string>> cases[] = {
        {{nullptr, &primary, nullptr, nullptr}, {"primary 11048@0", "default"}},
        {{nullptr, &primary, &augment, &skill}, {"primary 11048@0", "default", "augment 21@0", "skill 2=77"}},
        {{nullptr, nullptr, nullptr, nullptr}, {}},
    };
    auto in = devices->Enter(0);
    for (const auto& [loadout, calls] : cases) {
        // The recorder is shared by the cases, so it is emptied first; otherwise the calls of one
        // case would be compared with the next.
        controllers.calls.clear();
        ChapterFrame::EquipLocalPlayer(loadout);
        EXPECT_EQ(controllers.calls, calls);
    }
}

TEST_F(ChapterLoadouts, TheSixthChapterEquipsOnTheGameViewAndOnlyLogsACompletedGame) {
    BaseWeaponSO primary;
    primary.baseWeaponID = 5;
    auto* chapter = Spawn(0, kChapter006)->gameObject()->GetComponent<Campaign006>();
    devices->RunFrames(2);
    auto in = devices->Enter(0);
    auto* hub = MessageHubSingleton::Instance();
    hub->Publish(GameViewCreatedEvent{});
    EXPECT_TRUE(controllers.calls.empty()) << "nothing configured, nothing changes";
    // Set only after the first event, so the same chapter shows both outcomes: the weapon is read
    // when the event arrives, not when the chapter is spawned.
    chapter->_baseWeaponSO = &primary;
    hub->Publish(GameViewCreatedEvent{});
    hub->Publish(MessageHubEvents::GameCompleteEvent(true));
    // The round's loading end equips players only where no cat is the
    // device's own (a dedicated server): this device's cat is equipped once.
    hub->Publish(MessageHubEvents::GameManagerCompletedLoadingEvent{});
    // A single pair of calls after three events: the game view equips, while the completed game
    // and the end of loading add nothing.
    EXPECT_EQ(controllers.calls, (std::vector<std::string>{"primary 5@0", "default"}));
}

}  // namespace
}  // namespace Quillmoor::Campaigns::testing
