// The boot: analytics of a first start, both roads, the quality choice.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "core/boot/GameInit.h"
#include "core/tests/ScreenTestFixture.h"
#include "platform/engine/Application.h"
#include "platform/engine/PlayerPrefs.h"
#include "platform/engine/QualitySettings.h"

namespace Quillmoor::test {
namespace {

class RecordingGameHandler : public IGameHandler {
public:
    loom::Task<bool> TryConnectSessionAsync(GameMode mode, SessionProps props) override {
        modes.push_back(mode);
        sessions.push_back(props);
        co_return true;
    }
    std::vector<GameMode> modes;
    std::vector<SessionProps> sessions;
};

class GameInitTest : public ScreenTest {
protected:
    GameInitTest() {
        loom::PlayerPrefs::DeleteAll();
        auto& l = GameInit::links();
        l = {};
        l.forceLogEvent = [this](const std::string& key) { analytics.push_back(key); };
        l.initUserRuntimeData = [this] { steps.push_back("runtime data"); };
        l.enableIgnoreBackend = [this] { steps.push_back("ignore backend"); };
        l.gameHandler = &handler;
        l.isDedicatedServer = [this] { return server; };
        l.systemMemorySize = [] { return 8192; };
    }
    ~GameInitTest() override {
        GameInit::links() = {};
        loom::Application::SetCommandLineArgs(std::vector<std::string>{});
        loom::PlayerPrefs::DeleteAll();
    }
    GameInit* Boot() { return loom::GameObject::Create("GameInit")->AddComponent<GameInit>(); }

    bool server = false;
    RecordingGameHandler handler;
    std::vector<std::string> analytics;
    std::vector<std::string> steps;
};

TEST_F(GameInitTest, TheDeviceRoadWaitsForItsServicesAndOpensTheFirstScreen) {
    bool localizationReady = false;
    IMessageHub* localizedWith = nullptr;
    GameInit::links().localizationTablesReady = [&] { return localizationReady; };
    GameInit::links().localizationInit = [&](IMessageHub* h) { localizedWith = h; };
    Boot()->_ignoreBackend = true;
    Frames(3);
    EXPECT_EQ(steps, (std::vector<std::string>{"ignore backend", "runtime data"}));
    EXPECT_TRUE(Open().empty()) << "opened before the localization tables";
    localizationReady = true;
    Frames(3);
    EXPECT_EQ(localizedWith, hub);
    EXPECT_EQ(Open(), (std::vector<EViewLogicID>{EViewLogicID::Init}));
    EXPECT_TRUE(handler.sessions.empty());
    EXPECT_EQ(analytics, (std::vector<std::string>{"app_init", "first_app_init", "GameInit_UIServiceInit_OK",
                                                   "GameInit_OnlineServicesInit_OK", "GameInit_LocalizationInit_OK",
                                                   "first_LoadingView_start"}));
}

TEST_F(GameInitTest, OnlyTheFirstStartOfAnInstallationLogsTheFirstStartAndASecondBootObjectStepsAside) {
    GameInit* first = Boot();
    GameInit* second = Boot();
    EXPECT_EQ(analytics, (std::vector<std::string>{"app_init", "first_app_init", "app_init"}));
    EXPECT_EQ(GameInit::instance(), first);
    Frames(2);
    EXPECT_EQ(GameInit::instance(), first);
    (void)second;
    EXPECT_EQ(steps, (std::vector<std::string>{"runtime data"})) << "the second object must not start up";
}

TEST_F(GameInitTest, TheServerRoadBuildsTheSessionFromTheCommandLineAndOpensNoScreen) {
    server = true;
    struct Case {
        std::vector<std::string> args;
        std::string session, room;
        int planet, biome, limit;
    };
    const Case cases[] = {
        {{"quillmoor", "-dedicatedServer", "-session", "abc", "-RoomName", "r", "-PlanetID", "1", "-BiomeID", "2"},
         "abc", "r", 1, 2, 4},
        // An option without a value as the last argument takes its default.
        {{"-session", "abc", "-RoomName"}, "abc", "DefaultRoomName", 1, 2, 4},
        // The port takes no part in the start, whatever it holds.
        {{"-port", "many", "-PlayerLimit", "3", "-PlanetID", "-7"}, "DefaultSessionID", "DefaultRoomName", -7, 2, 3},
    };
    for (const auto& c : cases) {
        loom::Application::SetCommandLineArgs(c.args);
        RecordingGameHandler recorder;
        GameInit::links().gameHandler = &recorder;
        GameInit probe;
        ASSERT_TRUE(probe.InitializeDedicatedServer()) << c.args.front();
        ASSERT_EQ(recorder.sessions.size(), 1u);
        const auto& s = recorder.sessions[0];
        EXPECT_EQ(recorder.modes[0], GameMode::Server);
        EXPECT_EQ(s.SessionId, c.session);
        EXPECT_EQ(s.RoomName, c.room);
        EXPECT_EQ(s.PlanetId, c.planet);
        EXPECT_EQ(s.BiomeId, c.biome);
        EXPECT_EQ(s.PlayerLimit, c.limit);
        EXPECT_FALSE(s.InGame);
        EXPECT_EQ(loom::Application::targetFrameRate(), 30);
    }
    GameInit::links().gameHandler = &handler;
    loom::Application::SetCommandLineArgs(std::vector<std::string>{"-session", "abc", "-GeneralQuestId", "q7"});
    Boot();
    Frames(3);
    ASSERT_EQ(handler.sessions.size(), 1u);
    EXPECT_EQ(handler.sessions[0].QuestId, std::optional<std::string>("q7"));
    EXPECT_EQ(UIService::viewManager(), nullptr) << "the server road builds no screens";
    EXPECT_EQ(analytics, (std::vector<std::string>{"app_init", "first_app_init"}));
}

TEST_F(GameInitTest, ANumberThatIsNotWholeEndsTheServerStartWithoutASession) {
    for (const char* bad : {"one", "1.5", "", "2x", "99999999999"}) {
        loom::Application::SetCommandLineArgs(std::vector<std::string>{"-BiomeID", bad});
        GameInit probe;
        loom::ScopedLogCapture log;
        EXPECT_FALSE(probe.InitializeDedicatedServer()) << bad;
        EXPECT_TRUE(log->Contains("FormatException: -BiomeID")) << bad;
    }
    EXPECT_TRUE(handler.sessions.empty());
}

TEST_F(GameInitTest, MemoryAndTheStoredIndexChooseTheFrameRateAndQuality) {
    struct Case {
        int memory;
        std::optional<int> storedIndex;
        int frameRate;
        bool lowered;
    };
    const Case cases[] = {
        {5119, std::nullopt, 30, true}, {5119, 1, 30, true}, {5120, std::nullopt, 60, false},
        {5120, 0, 30, false},           {5120, 2, 60, false},
    };
    for (const auto& c : cases) {
        loom::PlayerPrefs::DeleteAll();
        loom::QualitySettings::SetQualityLevel(2, true);
        if (c.storedIndex) loom::PlayerPrefs::SetInt("FrameRateIndex", *c.storedIndex);
        GameInit::links().systemMemorySize = [&] { return c.memory; };
        GameInit::CheckDeviceSpecToSetupGameQuality();
        EXPECT_EQ(loom::Application::targetFrameRate(), c.frameRate) << c.memory;
        EXPECT_EQ(loom::QualitySettings::GetQualityLevel(), c.lowered ? 0 : 2) << c.memory;
        EXPECT_EQ(loom::PlayerPrefs::HasKey("QualityLevel"), c.lowered) << c.memory;
    }
}

}  // namespace
}  // namespace Quillmoor::test
