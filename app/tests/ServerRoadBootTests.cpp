// The dedicated server's road in process, booted as the executable boots it
// with "-dedicatedServer" and a room on its command line: its boot installs
// every link the server road needs, the room's server session starts (its
// lobby waits for players) and no screen opens. The server writes the game's
// warnings by default.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "analytics/AnalyticsSink.h"
#include "app/Boot.h"
#include "app/tests/CannedJoinTickets.h"
#include "app/tests/PumpFrames.h"
#include "backend/client/API.h"
#include "core/services/Logger.h"
#include "core/wiring/RequiredLink.h"
#include "net/PlayerVerification.h"
#include "net/context/GameContext.h"
#include "platform/engine/Application.h"
#include "platform/engine/Clock.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/PlayerPrefs.h"
#include "platform/http/testing/LoopbackServer.h"
#include "platform/net/NetworkRunner.h"
#include "platform/net/udp/DirectoryService.h"
#include "platform/net/udp/UdpNetwork.h"

#include <nlohmann/json.hpp>

namespace {

using namespace Quillmoor;

// The engine runs on a manual clock, so game time moves only as Pump steps it. SetUp prepares the
// folder, the backend and the arguments but doesn't boot: the test calls App::Boot itself, so that
// it can start its log capture first.
class ServerRoadBoot : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = "/tmp/quillmoor-server-road-boot-XXXXXX";
        // mkdtemp writes the folder's real name over the six X's in place, so the path is taken
        // from pattern only after this call.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        folder_ = pattern;
        loom::Application::SetPersistentDataPath(folder_);
        loom::PlayerPrefs::Reload();
        // The loopback backend presents a certificate of its own, which the shared client has to
        // be told to accept before a request is made.
        loom::http::Client::Shared().SetCaFile(backend.certificateFile());
        APIs::API::ResetForTests();
        APIs::API::SetBaseURLs(backend.baseUrl(), backend.baseUrl());
        // Whatever the boot asks for, it gets a valid but empty JSON object, so no answer here can
        // supply data a check relies on.
        backend.SetHandler([](const httplib::Request&, httplib::Response& res) {
            res.set_content("{}", "application/json");
        });
        // The fixture and the sink registry hold the same recorder, which lets the test read the
        // calls after the boot.
        analytics = std::make_shared<Analytics::RecordingAnalyticsSink>();
        Analytics::AnalyticsSinks::Set(analytics);
        // The arguments must stand before App::Boot. The value after -session comes back as the
        // end of the session's name: "abc" gives a name ending in "_abc".
        loom::Application::SetCommandLineArgs(std::vector<std::string>{"quillmoor", "-dedicatedServer",
                                                                       "-session", "abc", "-RoomName", "r",
                                                                       "-PlanetID", "1", "-BiomeID", "2"});
    }
    // The app shuts down first, while its arguments, backend and folder still exist. The
    // preferences are deleted before the data path is cleared, and the folder goes last, once
    // nothing points at it.
    void TearDown() override {
        App::Shutdown();
        loom::Application::SetCommandLineArgs(std::vector<std::string>{});
        loom::http::Client::Shared().SetCaFile("");
        APIs::API::ResetForTests();
        loom::PlayerPrefs::DeleteAll();
        loom::Application::SetPersistentDataPath("");
        std::filesystem::remove_all(folder_);
    }

    // Steps frames until `done` holds or the limit is reached. The default limit is 3000 frames of
    // 1/30 s, which is 100 seconds of game time.
    bool Pump(const std::function<bool()>& done, int frames = 3000) {
        return test::PumpFrames(engine, done, frames, 1.0 / 30.0);
    }

    // Static because the engine member's initializer calls it while the fixture is still being
    // constructed.
    static loom::EngineOptions Options() {
        loom::EngineOptions o;
        o.clock = std::make_unique<loom::ManualClock>();
        // The server switch is read once per device: this engine is a device
        // of its own, so the phone roads of this process keep theirs.
        o.separateDevice = true;
        return o;
    }

    // Declared first, so it is built before the other members and destroyed after them.
    loom::Engine engine{Options()};
    loom::http::testing::LoopbackServer backend;
    std::shared_ptr<Analytics::RecordingAnalyticsSink> analytics;
    std::string folder_;
};

TEST_F(ServerRoadBoot, TheServerInstallsItsLinksAndStartsTheRoomsSessionWithoutAScreen) {
    // The capture opens before the boot so that it covers the boot's own lines as well.
    loom::ScopedLogCapture log;
    App::Boot();
    // Comparing the description with an empty text, rather than counting, makes a failure print
    // the links that are unset.
    EXPECT_EQ(Wiring::Describe(Wiring::UnsetAtBoot(Wiring::Road::Server)), "")
        << "the server's boot installs them";
    EXPECT_EQ(Logger::Threshold(), ELogThreshold::Info) << "a dedicated server shows its health";

    loom::net::NetworkRunner* runner = nullptr;
    // The session isn't expected to be up when Boot returns, so frames are pumped until the lookup
    // succeeds and the runner reports that it is running. The lambda fills `runner` by reference,
    // and the checks below use it.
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

namespace {

using namespace Quillmoor;

// Two rooms served from one process, as a host of several rooms serves them:
// each room is the dedicated server's boot on a device of its own, with its
// own launch arguments, over UDP through one directory, which lists one
// session per connection. Each room starts on its own network (a
// connection of its own) and seats the player who joins it with a ticket
// for it, as the account the backend names.
class ServerRoomsInOneProcess : public ::testing::Test {
protected:
    void SetUp() override {
        loom::net::udp::DirectoryServiceSettings settings;
        // With one listing per connection, two rooms sharing a connection could not both be
        // listed. The test's wait for both rooms therefore also shows that each has its own.
        settings.maxListingsPerConnection = 1;
        directory = std::make_unique<loom::net::udp::DirectoryService>(settings);
        ASSERT_TRUE(directory->ok()) << "the directory binds a port";
        // The directory is pumped on its own thread, so it keeps answering while the test thread
        // is busy booting a room or sleeping between frames.
        directoryThread = std::thread([this] {
            while (!stopDirectory) directory->Pump(2);
        });
        std::string pattern = "/tmp/quillmoor-server-rooms-XXXXXX";
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        folder = pattern;
        // The shipped streaming assets with the servers' key beside them.
        const std::filesystem::path shipped = loom::Application::streamingAssetsPath();
        const std::filesystem::path assets = folder / "assets";
        std::filesystem::create_directories(assets);
        // Links let the key sit beside the shipped assets without writing to the shipped folder.
        // Removing the test folder later deletes the links, not what they point to.
        for (const auto& entry : std::filesystem::directory_iterator(shipped))
            std::filesystem::create_symlink(entry.path(), assets / entry.path().filename());
        std::ofstream(assets / "SK.key") << "server-key\n";
        backend.SetHandler([](const httplib::Request& req, httplib::Response& res) {
            // A ticket names its account; the servers redeem it with their key.
            if (req.path.rfind("/game/s_", 0) == 0 && req.get_header_value("Authorization") != "server-key") {
                res.status = 401;
                return;
            }
            // The helper returns true once it has answered a ticket request itself. Other requests
            // fall through to the empty object.
            if (Quillmoor::Testing::AnswerJoinTicket(req, res)) return;
            res.set_content("{}", "application/json");
        });
        const std::string where = directory->address();
        // Both rooms share these process-wide values, so they are set before a room boots. Port
        // "0" leaves the choice of a free port to the system, which keeps the two rooms from
        // colliding on one number.
        for (const auto& [name, value] : std::vector<std::pair<const char*, std::string>>{
                 {"QUILLMOOR_DIRECTORY_URL", where},
                 {"QUILLMOOR_SERVER_PORT", "0"},
                 {"QUILLMOOR_API_PROD_URL", backend.baseUrl()},
                 {"QUILLMOOR_API_DEV_URL", backend.baseUrl()},
                 {"QUILLMOOR_CA_FILE", backend.certificateFile()},
                 {"QUILLMOOR_STREAMING_ASSETS", assets.string()}})
            setenv(name, value.c_str(), 1);
        loom::http::Client::Shared().SetCaFile(backend.certificateFile());
    }
    void TearDown() override {
        // Rooms shut down last to first, each inside its own engine's scope so that the calls
        // reach that device. The test and the decrement share one expression because the index is
        // unsigned: two rooms give 1 then 0, and none gives no pass.
        for (size_t i = rooms.size(); i-- > 0;) {
            loom::Engine::Scope scope(*rooms[i]);
            App::Shutdown();
            loom::Application::SetCommandLineArgs(std::vector<std::string>{});
        }
        players.clear();
        rooms.clear();
        for (const char* name : {"QUILLMOOR_DIRECTORY_URL", "QUILLMOOR_SERVER_PORT", "QUILLMOOR_API_PROD_URL",
                                 "QUILLMOOR_API_DEV_URL", "QUILLMOOR_CA_FILE", "QUILLMOOR_STREAMING_ASSETS"})
            unsetenv(name);
        loom::http::Client::Shared().SetCaFile("");
        APIs::API::ResetForTests();
        // The directory stops only after the players and rooms are gone. The flag is set before
        // the join, or the loop would never end. The joinable check covers a SetUp that failed
        // before the thread started.
        stopDirectory = true;
        if (directoryThread.joinable()) directoryThread.join();
        std::filesystem::remove_all(folder);
    }

    // Unlike the first fixture's engine, this one is given no manual clock.
    static std::unique_ptr<loom::Engine> Device() {
        loom::EngineOptions o;
        o.separateDevice = true;
        return std::make_unique<loom::Engine>(std::move(o));
    }
    // Every device's frame, paced near 60 a second, until `done` (at most `frames`).
    bool Frames(const std::function<bool()>& done, int frames) {
        // The condition is checked before each round of frames and once more after the last, so a
        // result that the final frame brings still counts.
        for (int i = 0; i < frames; ++i) {
            if (done()) return true;
            for (auto& engine : rooms) engine->RunFrame();
            for (auto& engine : players) engine->RunFrame();
            std::this_thread::sleep_for(std::chrono::milliseconds(4));
        }
        return done();
    }
    // Looks the runner up inside the room's own scope, since the lookup takes no engine. Returns
    // null until the session runs, so callers can use it as a condition. The pointer is borrowed
    // and must not be kept past the room's engine.
    loom::net::NetworkRunner* RoomRunner(size_t room) {
        loom::Engine::Scope scope(*rooms[room]);
        loom::net::NetworkRunner* runner = nullptr;
        return Maps::Models::GameContext::TryGetGameSessionRunner(EGameSessionType::MainGame, runner) &&
                       runner && runner->IsRunning()
                   ? runner
                   : nullptr;
    }

    std::unique_ptr<loom::net::udp::DirectoryService> directory;
    std::thread directoryThread;
    std::atomic<bool> stopDirectory{false};
    std::filesystem::path folder;
    loom::http::testing::LoopbackServer backend;
    std::vector<std::unique_ptr<loom::Engine>> rooms, players;
};

TEST_F(ServerRoomsInOneProcess, EachRoomServesOnItsOwnNetworkAndSeatsItsOwnPlayer) {
    // Each pass enters the new device's scope before it touches the API, the arguments or the
    // boot, so the second room's "room1" doesn't replace the first room's "room0".
    for (int r = 0; r < 2; ++r) {
        rooms.push_back(Device());
        loom::Engine::Scope scope(*rooms.back());
        APIs::API::ResetForTests();
        APIs::API::SetBaseURLs(backend.baseUrl(), backend.baseUrl());
        loom::Application::SetCommandLineArgs(std::vector<std::string>{
            "quillmoor", "--headless", "-dedicatedServer", "-session", "room" + std::to_string(r),
            "-RoomName", "Room" + std::to_string(r), "-PlanetID", "1", "-BiomeID", "2"});
        App::Boot();
    }
    // The limit is 1800 rounds, and the 4 ms sleeps alone make that at least 7.2 seconds of real
    // time.
    ASSERT_TRUE(Frames([&] { return RoomRunner(0) && RoomRunner(1); }, 60 * 30))
        << "both rooms' sessions start, each listed through its own connection";
    std::string sessions[2];
    for (size_t r = 0; r < 2; ++r) {
        sessions[r] = RoomRunner(r)->sessionInfo().name;
        EXPECT_TRUE(sessions[r].ends_with("_room" + std::to_string(r)))
            << "its own launch arguments: " << sessions[r];
    }

    // A player for each room, each on a network of its own, with a ticket for its account.
    std::vector<std::unique_ptr<loom::net::udp::UdpNetwork>> networks;
    loom::net::NetworkRunner* clients[2] = {};
    std::vector<loom::Task<loom::net::StartGameResult>> starts;
    for (size_t r = 0; r < 2; ++r) {
        players.push_back(Device());
        loom::Engine::Scope scope(*players.back());
        loom::net::udp::UdpNetworkSettings settings;
        settings.directory.address = std::getenv("QUILLMOOR_DIRECTORY_URL");
        networks.push_back(std::make_unique<loom::net::udp::UdpNetwork>(settings));
        loom::Scene* scene = players.back()->scenes().CreateScene("Client");
        clients[r] = loom::GameObject::Create("Player", scene)->AddComponent<loom::net::NetworkRunner>();
        loom::net::StartGameArgs args;
        args.gameMode = loom::net::GameMode::Client;
        args.sessionName = sessions[r];
        args.scene = scene;
        args.network = networks.back().get();
        // The ticket carries the account it stands for: player 0 presents "ticket-0xROOM0" and is
        // expected to be seated as "0xROOM0".
        args.credentials = Networking::EncodeConnectCredentials({"ticket-0xROOM" + std::to_string(r), ""});
        // The start is only kept here, not waited for. It completes while Frames runs the rooms
        // and the players together.
        starts.push_back(clients[r]->StartGame(args));
    }
    // Lists the verified accounts in a room, leaving out players whose identity is still empty. A
    // room without a running session gives an empty list.
    auto seatedAs = [&](size_t r) {
        std::vector<std::string> out;
        if (auto* runner = RoomRunner(r)) {
            loom::Engine::Scope scope(*rooms[r]);
            for (loom::net::PlayerRef p : runner->activePlayers()) {
                const std::string who = runner->VerifiedIdentity(p);
                if (!who.empty()) out.push_back(who);
            }
        }
        return out;
    };
    // A finished start doesn't prove a seat, so the wait also needs a verified identity in each
    // room. If a join fails, its seat stays empty and the wait runs out.
    ASSERT_TRUE(Frames(
        [&] {
            return starts[0].IsCompleted() && starts[1].IsCompleted() && !seatedAs(0).empty() &&
                   !seatedAs(1).empty();
        },
        60 * 30));
    for (size_t r = 0; r < 2; ++r) {
        EXPECT_TRUE(starts[r].IsCompleted() && starts[r].Result().ok) << "player " << r << " joins";
        // Comparing the whole list catches a missing player, a wrong account and an extra player
        // alike.
        EXPECT_EQ(seatedAs(r), std::vector<std::string>{"0xROOM" + std::to_string(r)})
            << "room " << r << " seats its own player only";
    }
    for (size_t r = 0; r < 2; ++r) {
        loom::Engine::Scope scope(*players[r]);
        (void)clients[r]->Shutdown(true);
    }
    // The condition is never true, so exactly ten rounds run, giving the shutdowns begun above
    // frames to proceed in.
    Frames([] { return false; }, 10);
    // The players go before the test returns, because their runners were given raw pointers to the
    // networks, which are locals of this test.
    players.clear();
}

}  // namespace
