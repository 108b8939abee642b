// Routes that depend on where they run: the host-only room reports and the
// local player's death on a host and a client as separate devices, the
// backend calls of the tutorial reward claim against a loopback backend, and
// the frame-rate logger.

#include <array>
#include <atomic>
#include <memory>

#include "analytics/FPSLoggerManager.h"
#include "analytics/tests/AnalyticsTestFixture.h"
#include "backend/client/API.h"
#include "backend/player/UserRuntimeData.h"
#include "core/boot/SessionProps.h"
#include "core/data/CharacterDefinitions.h"
#include "core/hub/events/AnalyticsEvents.h"
#include "core/hub/events/CombatEvents.h"
#include "core/hub/events/MissionEvents.h"
#include "core/hub/events/MissionTelemetryEvents.h"
#include "core/hub/events/SessionEvents.h"
#include "core/net/PlayerManager.h"
#include "net/context/GameContext.h"
#include "platform/engine/Time.h"
#include "platform/engine/testing/Devices.h"
#include "platform/http/HttpClient.h"
#include "platform/http/testing/LoopbackServer.h"
#include "platform/net/InProcessNetwork.h"
#include "platform/net/NetworkRunner.h"

namespace Quillmoor::Analytics::test {
namespace {

using Maps::Models::GameContext;

std::vector<std::string> Keys(const std::vector<AnalyticsCall>& calls) {
    std::vector<std::string> keys;
    for (const auto& c : calls) keys.push_back(c.key);
    return keys;
}

// What the boot gives one device of the multi-peer test: hub, routines,
// its own sink and the manager with its providers.
struct PeerDevice {
    std::shared_ptr<RecordingAnalyticsSink> sink = std::make_shared<RecordingAnalyticsSink>();
    IMessageHub* hub = nullptr;
    loom::Handle<loom::net::NetworkRunner> main, home;

    void Boot() {
        auto* hubObject = loom::GameObject::Create("Hub");
        hub = &hubObject->AddComponent<MessageHubSingleton>()->GetMessageHub();
        hubObject->AddComponent<CoroutineHelper>();
        AnalyticsSinks::Set(sink);
        RemoteConfigSource::SetCurrent(std::make_shared<InMemoryRemoteConfig>());
        JsonAnalyticsProvider::SuperEarlyIndependentInitAnalytic();
        auto* root = loom::GameObject::Create("AnalyticsManager");
        for (int i = 0; i < 2; ++i) {
            auto* child = loom::GameObject::Create(i == 0 ? "Parameter" : "Json");
            child->transform()->SetParent(root->transform());
            if (i == 0) {
                child->AddComponent<ParameterAnalyticsProvider>();
            } else {
                child->AddComponent<JsonAnalyticsProvider>();
            }
        }
        root->AddComponent<AnalyticsManager>();
    }
    std::vector<std::string> Sent() const {
        std::vector<std::string> keys;
        for (const auto& c : sink->Of("parameter")) {
            if (c.operation == "event") keys.push_back(c.key);
        }
        return keys;
    }
};

loom::Task<loom::net::StartGameResult> StartRunner(loom::Handle<loom::net::NetworkRunner>& runner,
                                                   const char* scene, loom::net::GameMode mode,
                                                   loom::net::InProcessNetwork& network) {
    loom::Scene* s = loom::Engine::Current().scenes().CreateScene(scene);
    runner = loom::GameObject::Create("Runner", s)->AddComponent<loom::net::NetworkRunner>();
    loom::net::StartGameArgs args;
    args.gameMode = mode;
    args.sessionName = mode == loom::net::GameMode::Single ? std::string("Home") + scene : "Room";
    args.scene = s;
    args.network = &network;
    args.playerCount = 4;
    return runner->StartGame(args);
}

TEST(AnalyticsRoutingPeers, RoomReportsGoOutOnTheHostOnlyAndEachDeviceReportsOnlyItsOwnPlayersDeath) {
    loom::Log::SetStderrEnabled(false);
    loom::net::InProcessNetwork network;  // machine-wide: outlives the devices
    loom::testing::Devices devices(2);
    std::array<PeerDevice, 2> peers;
    for (size_t i = 0; i < 2; ++i) {
        auto in = devices.Enter(i);
        peers[i].Boot();
        // Both also hold a single-player home runner, which is the server of its own session.
        auto home = StartRunner(peers[i].home, i == 0 ? "HostHome" : "ClientHome",
                                loom::net::GameMode::Single, network);
        auto main = StartRunner(peers[i].main, i == 0 ? "HostRoom" : "ClientRoom",
                                i == 0 ? loom::net::GameMode::Host : loom::net::GameMode::Client, network);
        for (int f = 0; f < 300 && !(home.IsCompleted() && main.IsCompleted()); ++f) devices.RunFrame();
        ASSERT_TRUE(home.IsCompleted() && home.Result().ok) << "device " << i;
        ASSERT_TRUE(main.IsCompleted() && main.Result().ok) << "device " << i;
        GameContext::AddGameSessionRunner(EGameSessionType::HomeSpace, peers[i].home.Get());
        GameContext::AddGameSessionRunner(EGameSessionType::MainGame, peers[i].main.Get());
    }
    devices.RunFrames(30);
    const PlayerRef hostPlayer = peers[0].main->localPlayer();
    const PlayerRef clientPlayer = peers[1].main->localPlayer();
    ASSERT_NE(hostPlayer, clientPlayer);

    for (size_t i = 0; i < 2; ++i) {
        auto in = devices.Enter(i);
        peers[i].sink->calls.clear();
        peers[i].hub->Publish(RoomStartedEvent{2});
        peers[i].hub->Publish(RoomEndedEvent{2});
        peers[i].hub->Publish(MessageHubEvents::PlayerDyingServerEvent{
            clientPlayer == peers[i].main->localPlayer() ? hostPlayer : clientPlayer});
        peers[i].hub->Publish(MessageHubEvents::PlayerDyingServerEvent{peers[i].main->localPlayer()});
    }
    // The host hears both deaths and reports its own; the client reports the
    // rooms nowhere, and a death only of its own player.
    EXPECT_EQ(peers[0].Sent(), (std::vector<std::string>{"room_started", "room_ended", "player_killed"}));
    EXPECT_EQ(peers[1].Sent(), (std::vector<std::string>{"player_killed"}));
    for (size_t i = 0; i < 2; ++i) {
        auto in = devices.Enter(i);
        peers[i].sink->calls.clear();
        GameContext::RemoveGameSessionRunner(EGameSessionType::MainGame);
        peers[i].hub->Publish(MessageHubEvents::PlayerDyingServerEvent{peers[i].main->localPlayer()});
        EXPECT_TRUE(peers[i].Sent().empty()) << "no main-game runner, no death of this device's player";
    }
    loom::Log::SetStderrEnabled(true);
}

// The signed-in player with a tutorial save at `state`.
void SignIn(EOnboardingState state) {
    if (!UserRuntimeData::Instance.get()) UserRuntimeData::Initialize();
    APIProfile profile;
    profile.skipTutorial = TutorialSave{false, state};
    UserRuntimeData::Instance->playerProfile.UpdateAPIProfile(profile);
}

class AnalyticsBackendCallTest : public AnalyticsTest {
protected:
    ~AnalyticsBackendCallTest() override { UserRuntimeData::Shutdown(); }
    std::vector<std::string> Sent() const { return Keys(Events("parameter")); }
};

TEST_F(AnalyticsBackendCallTest,
       ACallAnsweredInTwoSecondsGivesStartLoadingAndEndAndAHungCallStopsAtEighteen) {
    CreateManager();
    SignIn(EOnboardingState::ClaimTutorialReward);
    loom::http::testing::LoopbackServer server;
    loom::http::Client::Shared().SetCaFile(server.certificateFile());
    APIs::API::SetBaseURLs(server.baseUrl(), "");
    std::atomic<bool> answer{false};
    server.SetHandler([&](const httplib::Request&, httplib::Response& res) {
        while (!answer) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        res.set_content("{}", "application/json");
    });
    hub->Publish<TutorialRewardClaimCheckAPIStartEvent>();
    EXPECT_TRUE(AnalyticsManager::TutorialRewardClaimAPICheckStart());

    auto call = APIs::API::Fetch("/game/claim-tutorial-cat", "POST", "{}", nullptr, "", "");
    engine.RunFrames(20, 0.1);  // 2 s of the manual clock, the backend still silent
    answer = true;
    ASSERT_TRUE(loom::http::testing::PumpUntil(engine, [&] { return call.IsCompleted(); }));
    engine.RunFrames(20, 0.1);  // the reporter wakes once more, finds no entry and ends
    EXPECT_EQ(Sent(), (std::vector<std::string>{"tutorial_004_api_start", "tutorial_004_api_loading_0",
                                                "tutorial_004_api_end"}));

    // A call whose end never comes: 0 to 18 in steps of 3, and no more; a
    // second loading event while it runs starts no second reporter.
    sink->calls.clear();
    hub->Publish(APICallLoadingEvent{server.baseUrl() + "/game/start"});
    hub->Publish(APICallLoadingEvent{server.baseUrl() + "/game/start"});
    engine.RunFrames(300, 0.1);
    std::vector<std::string> expected;
    for (int s = 0; s <= 18; s += 3) expected.push_back("tutorial_006_api_loading_" + std::to_string(s));
    EXPECT_EQ(Sent(), expected);
    // The reporter dropped its entry: a later loading starts afresh from 0,
    // and an end that comes late still reports.
    sink->calls.clear();
    hub->Publish(APICallEndEvent{server.baseUrl() + "/game/start"});
    hub->Publish(APICallLoadingEvent{server.baseUrl() + "/game/start"});
    EXPECT_EQ(Sent(), (std::vector<std::string>{"tutorial_006_api_end", "tutorial_006_api_loading_0"}));

    // The same address called again right after its end: the old reporter
    // must not report the new call, which has its own.
    sink->calls.clear();
    engine.RunFrames(10, 0.1);
    hub->Publish(APICallEndEvent{server.baseUrl() + "/game/start"});
    hub->Publish(APICallLoadingEvent{server.baseUrl() + "/game/start"});
    engine.RunFrames(35, 0.1);  // the old reporter wakes at 3 s, the new one at 4 s
    EXPECT_EQ(Sent(), (std::vector<std::string>{"tutorial_006_api_end", "tutorial_006_api_loading_0",
                                                "tutorial_006_api_loading_3"}));

    // After the window, and with the onboarding completed, nothing.
    hub->Publish<TutorialRewardClaimCheckAPIEndEvent>();
    engine.RunFrames(200, 0.1);
    sink->calls.clear();
    auto late = APIs::API::Fetch("/game/start", "POST", "{}", nullptr, "", "");
    ASSERT_TRUE(loom::http::testing::PumpUntil(engine, [&] { return late.IsCompleted(); }));
    hub->Publish<TutorialRewardClaimCheckAPIStartEvent>();
    SignIn(EOnboardingState::Completed);
    hub->Publish(APICallStartEvent{"/game/start"});
    hub->Publish(APICallLoadingEvent{server.baseUrl() + "/game/start"});
    engine.RunFrames(40, 0.1);
    EXPECT_TRUE(Sent().empty());
}

// The local player's weapon, as the player-character subsystem answers it.
struct OnePlayer : IPlayerManager {
    int PlayerAgentCount() const override { return 1; }
    std::optional<uint16_t> LocalPlayerPrimaryWeaponID() const override { return 12; }
};

class FrameRateTest : public AnalyticsTest {
protected:
    FrameRateTest() {
        PlayerManager::Set(&player);
        UserRuntimeData::Initialize();
        cat.id = 3;
        UserRuntimeData::Instance->playerProfile.SelectCatByCharacterInstanceID("cat-3", &cat);
        auto props = std::make_shared<SessionProps>();
        props->MissionId = "1-2";
        props->PlanetId = 1;
        GameContext::SetSessionProps(props);
        CreateManager();
        logger = loom::GameObject::Create("FPSLogger")->AddComponent<FPSLoggerManager>();
        tokens.push_back(hub->Subscribe<FPSBelowTargetEvent>([this](FPSBelowTargetEvent& e) {
            heard.push_back(e.EventKey + " " + e.MapID + " " + e.WeaponID + " " + e.CatID + " @" +
                            std::to_string(loom::Time::frameCount()));
        }));
    }
    ~FrameRateTest() override {
        hub->Unsubscribe(tokens);
        PlayerManager::Set(nullptr);
        UserRuntimeData::Shutdown();
        GameContext::ResetForTesting();
        loom::Application::SetTargetFrameRate(-1);
    }
    OnePlayer player;
    CatCharacterSO cat;
    FPSLoggerManager* logger = nullptr;
    TokenList tokens;
    std::vector<std::string> heard;
};

TEST_F(FrameRateTest,
       ASteadyTwentyFiveAtTargetSixtyReportsEachThresholdOnceOnConsecutiveFramesAfterFiveSeconds) {
    loom::Application::SetTargetFrameRate(60);
    hub->Publish<LoadGameCompleteEvent>();
    engine.RunFrames(124, 0.04);  // 4.96 s: still waiting
    EXPECT_TRUE(heard.empty());
    const int64_t waited = loom::Time::frameCount();
    engine.RunFrames(10, 0.04);
    ASSERT_EQ(heard.size(), 3u);
    EXPECT_TRUE(heard[0].starts_with("fps_below_30 1_2 12 C_3 @")) << heard[0];
    EXPECT_EQ(heard[1].substr(0, 12), "fps_below_40");
    EXPECT_EQ(heard[2].substr(0, 12), "fps_below_50");
    const auto frameOf = [](const std::string& h) { return std::stoll(h.substr(h.find('@') + 1)); };
    EXPECT_GT(frameOf(heard[0]), waited);
    EXPECT_LE(frameOf(heard[0]), waited + 3);
    EXPECT_EQ(frameOf(heard[1]), frameOf(heard[0]) + 1);
    EXPECT_EQ(frameOf(heard[2]), frameOf(heard[1]) + 1);
    // The routing adds the maps entered so far.
    const auto fps = Events("parameter");
    ASSERT_EQ(fps.size(), 3u);
    EXPECT_EQ(fps[0].parameters.back(), (AnalyticsParam{"consecutive_games_played", int64_t{0}}));

    // A second map reports nothing again; a paused frame reports nothing.
    hub->Publish<LoadGameCompleteEvent>();
    engine.RunFrames(200, 0.04);
    engine.RunFrames(5, 0.0);
    EXPECT_EQ(heard.size(), 3u);
}

TEST_F(FrameRateTest, ThresholdsFollowTheTargetAndASocialHubConnectionStopsTheLoggerForGood) {
    struct Case {
        int target;
        double fps;
        std::vector<std::string> keys;
    };
    for (const Case& c : {Case{60, 45, {"fps_below_50"}}, Case{60, 32, {"fps_below_40", "fps_below_50"}},
                          Case{30, 15, {"fps_below_20"}}, Case{30, 5, {"fps_below_10", "fps_below_20"}}}) {
        auto* fresh = loom::GameObject::Create("FPSLogger")->AddComponent<FPSLoggerManager>();
        loom::Object::Destroy(logger->gameObject());
        logger = fresh;
        heard.clear();
        loom::Application::SetTargetFrameRate(c.target);
        hub->Publish<LoadGameCompleteEvent>();
        engine.RunFrames(static_cast<int>(8 * c.fps), 1.0 / c.fps);
        std::vector<std::string> keys;
        for (const auto& h : heard) keys.push_back(h.substr(0, h.find(' ')));
        EXPECT_EQ(keys, c.keys) << "target " << c.target << " at " << c.fps;
    }

    // Connected to the social hub while a map's start was still waiting:
    // neither that map nor any later load is sampled.
    auto* fresh = loom::GameObject::Create("FPSLogger")->AddComponent<FPSLoggerManager>();
    loom::Object::Destroy(logger->gameObject());
    logger = fresh;
    heard.clear();
    loom::Application::SetTargetFrameRate(60);
    hub->Publish<LoadGameCompleteEvent>();
    engine.RunFrames(50, 0.04);
    hub->Publish(ConnectSocialHubEvent{});
    engine.RunFrames(200, 0.04);
    hub->Publish<LoadGameCompleteEvent>();
    engine.RunFrames(200, 0.04);
    EXPECT_TRUE(heard.empty());
    EXPECT_FALSE(logger->isInitialized());

    // Sampling when the connection comes: it stops, keeping no old map's ids.
    fresh = loom::GameObject::Create("FPSLogger")->AddComponent<FPSLoggerManager>();
    loom::Object::Destroy(logger->gameObject());
    logger = fresh;
    hub->Publish<LoadGameCompleteEvent>();
    engine.RunFrames(300, 1.0 / 45);
    ASSERT_EQ(heard.size(), 1u);
    hub->Publish(ConnectSocialHubEvent{});
    engine.RunFrames(150, 1.0 / 25);
    EXPECT_EQ(heard.size(), 1u);

    // No mission id: an error and no sampling.
    GameContext::SetSessionProps(nullptr);
    logger->Init("");
    EXPECT_TRUE(
        log->Contains(loom::LogLevel::Error, "FPSLoggerManager Init: _currentMapID is null or empty!"));
}

TEST_F(FrameRateTest, TestModeStepsThroughItsRatesFiveSecondsEach) {
    logger->_isTesting = true;
    loom::Application::SetTargetFrameRate(60);
    hub->Publish<LoadGameCompleteEvent>();
    engine.RunFrames(60 * 45, 1.0 / 60);
    std::vector<std::string> keys;
    for (const auto& h : heard) keys.push_back(h.substr(0, h.find(' ')));
    // The start set the target to the first rate, 60: then 49, 39 and 29
    // each report one threshold, 19 and 9 none left.
    EXPECT_EQ(keys, (std::vector<std::string>{"fps_below_50", "fps_below_40", "fps_below_30"}));
    EXPECT_EQ(loom::Application::targetFrameRate(), 60);
    EXPECT_TRUE(log->Contains("FPSLoggerManager Update: FPS=9"));
    EXPECT_FALSE(log->Contains("FPSLoggerManager Update: FPS=0")) << "past the end it stays on the last rate";
}

}  // namespace
}  // namespace Quillmoor::Analytics::test
