// The dedicated server's road in process, booted as the executable boots it
// with "-dedicatedServer" and a room on its command line: its boot installs
// every link the server road needs, the room's server session starts (its
// lobby waits for players) and no screen opens. The server writes the game's
// warnings by default.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "analytics/AnalyticsSink.h"
#include "app/Boot.h"
#include "app/tests/PumpFrames.h"
#include "backend/client/API.h"
#include "core/services/Logger.h"
#include "core/wiring/RequiredLink.h"
#include "net/context/GameContext.h"
#include "platform/engine/Application.h"
#include "platform/engine/Clock.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/PlayerPrefs.h"
#include "platform/http/testing/LoopbackServer.h"
#include "platform/net/NetworkRunner.h"

namespace {

using namespace Quillmoor;

class ServerRoadBoot : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = "/tmp/quillmoor-server-road-boot-XXXXXX";
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        folder_ = pattern;
        loom::Application::SetPersistentDataPath(folder_);
        loom::PlayerPrefs::Reload();
        loom::http::Client::Shared().SetCaFile(backend.certificateFile());
        APIs::API::ResetForTests();
        APIs::API::SetBaseURLs(backend.baseUrl(), backend.baseUrl());
        backend.SetHandler([](const httplib::Request&, httplib::Response& res) {
            res.set_content("{}", "application/json");
        });
        analytics = std::make_shared<Analytics::RecordingAnalyticsSink>();
        Analytics::AnalyticsSinks::Set(analytics);
        loom::Application::SetCommandLineArgs(std::vector<std::string>{"quillmoor", "-dedicatedServer",
                                                                       "-session", "abc", "-RoomName", "r",
                                                                       "-PlanetID", "1", "-BiomeID", "2"});
    }
    void TearDown() override {
        App::Shutdown();
        loom::Application::SetCommandLineArgs(std::vector<std::string>{});
        loom::http::Client::Shared().SetCaFile("");
        APIs::API::ResetForTests();
        loom::PlayerPrefs::DeleteAll();
        loom::Application::SetPersistentDataPath("");
        std::filesystem::remove_all(folder_);
    }

    bool Pump(const std::function<bool()>& done, int frames = 3000) {
        return test::PumpFrames(engine, done, frames, 1.0 / 30.0);
    }

    static loom::EngineOptions Options() {
        loom::EngineOptions o;
        o.clock = std::make_unique<loom::ManualClock>();
        // The server switch is read once per device: this engine is a device
        // of its own, so the phone roads of this process keep theirs.
        o.separateDevice = true;
        return o;
    }

    loom::Engine engine{Options()};
    loom::http::testing::LoopbackServer backend;
    std::shared_ptr<Analytics::RecordingAnalyticsSink> analytics;
    std::string folder_;
};

TEST_F(ServerRoadBoot, TheServerInstallsItsLinksAndStartsTheRoomsSessionWithoutAScreen) {
    loom::ScopedLogCapture log;
    App::Boot();
    EXPECT_EQ(Wiring::Describe(Wiring::UnsetAtBoot(Wiring::Road::Server)), "")
        << "the server's boot installs them";
    EXPECT_EQ(Logger::Threshold(), ELogThreshold::Info) << "a dedicated server shows its health";

    loom::net::NetworkRunner* runner = nullptr;
    ASSERT_TRUE(Pump([&] {
        return Maps::Models::GameContext::TryGetGameSessionRunner(EGameSessionType::MainGame, runner) &&
               runner && runner->IsRunning();
    }));
    EXPECT_EQ(runner->gameMode(), loom::net::GameMode::Server);
    const std::string& session = runner->sessionInfo().name;
    EXPECT_TRUE(session.starts_with("PROD_") && session.ends_with("_abc")) << session;

    // A server opens no screen.
    for (const auto& call : analytics->calls) EXPECT_NE(call.key, "first_LoadingView_start");
    // Its log carries the game's warnings in the usual form.
    Logger::LogWarning("a warning an operator should see", ELogCategory::Game);
    Logger::Log("a detail line", ELogCategory::Game);
    EXPECT_TRUE(log->Contains(loom::LogLevel::Warning, "[Game][Warning] a warning an operator should see"));
    EXPECT_FALSE(log->Contains("a detail line")) << "detail lines wait for verbose";
}

}  // namespace
