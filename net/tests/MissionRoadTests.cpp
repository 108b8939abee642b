// A mission on the dedicated server across processes on 127.0.0.1: the
// executable serves a room whose mission comes from its launch setting, a
// client of ours joins it, readies and counts down; both build the mission's
// map from its documents and start its round together.

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/engine/Application.h"
#include "platform/http/testing/LoopbackServer.h"
#include "platform/net/testing/ChildProcesses.h"

#if defined(QUILLMOOR_EXE) && defined(QUILLMOOR_NETCLIENT) && defined(QUILLMOOR_NETPEER)

namespace {

using namespace loom::net::testing;

bool Contains(const fs::path& path, const std::string& text, int polls) {
    for (int i = 0; i < polls; ++i) {
        if (Read(path).find(text) != std::string::npos) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

TEST(MissionRoad, ADedicatedServerStartsTheMissionOfItsLaunchSettingWithAClient) {
    fs::path dir = fs::temp_directory_path() / ("missionroad-" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    // The backend the server asks for the game start of its round.
    loom::http::testing::LoopbackServer backend;
    backend.SetHandler([](const httplib::Request& req, httplib::Response& res) {
        if (req.path.rfind("/game/s_start/", 0) != 0) {
            res.status = 404;
            return;
        }
        nlohmann::json out = nlohmann::json::object();
        const nlohmann::json sent = nlohmann::json::parse(req.body);
        for (auto& [address, details] : sent.items())
            out[address] = {{"id", "round-" + address}, {"hasSpentEnergy", true}};
        res.set_content(out.dump(), "application/json");
    });
    {
        Processes procs(dir);
        const fs::path portFile = dir / "directory.port";
        auto& directory = procs.Start(QUILLMOOR_NETPEER, "directory",
                                      {"directory", "--port-file", portFile.string(), "--seconds", "120"});
        ASSERT_GT(directory.pid, 0);
        ASSERT_TRUE(WaitLines(directory.out, "ready", 1)) << Read(dir / "directory.err");
        const std::string where = "udp://127.0.0.1:" + Read(portFile).substr(0, Read(portFile).find('\n'));
        const std::string id = "mission-" + std::to_string(getpid());
        setenv("QUILLMOOR_DIRECTORY_URL", where.c_str(), 1);
        setenv("QUILLMOOR_SERVER_PORT", "0", 1);
        setenv("QUILLMOOR_DATA_DIR", (dir / "server-data").c_str(), 1);
        setenv("QUILLMOOR_API_PROD_URL", backend.baseUrl().c_str(), 1);
        setenv("QUILLMOOR_API_DEV_URL", backend.baseUrl().c_str(), 1);
        setenv("QUILLMOOR_CA_FILE", backend.certificateFile().c_str(), 1);
        // A deployed server holds its key beside its assets.
        const fs::path shipped = fs::path(QUILLMOOR_EXE).parent_path() / "StreamingAssets";
        const fs::path assets = dir / "server-assets";
        fs::create_directories(assets);
        for (const auto& entry : fs::directory_iterator(shipped))
            fs::create_symlink(entry.path(), assets / entry.path().filename());
        std::ofstream(assets / "SK.key") << "server-key\n";
        setenv("QUILLMOOR_STREAMING_ASSETS", assets.c_str(), 1);

        // The burrow mission: its map is the quickest of the nine to build.
        auto& server = procs.Start(
            QUILLMOOR_EXE, "server",
            {"--headless", "-dedicatedServer", "-session", id, "-RoomName", "Burrow", "-MissionID", "1-5"});
        const fs::path serverLog = dir / "server.err";
        ASSERT_TRUE(Contains(serverLog, "Starting Session", 1500)) << Read(serverLog);

        setenv("QUILLMOOR_DATA_DIR", (dir / "client-data").c_str(), 1);
        setenv("QUILLMOOR_STREAMING_ASSETS", shipped.c_str(), 1);
        auto& client =
            procs.Start(QUILLMOOR_NETCLIENT, "client",
                        {"--session", id, "--seconds", "120", "--account", "0xCLIENT", "--play", "1", "--game-view", "1"});
        ASSERT_TRUE(WaitLines(client.out, "objects", 1, 1500))
            << Read(client.out) << Read(dir / "client.err");
        // The room's properties carry the mission to the client.
        EXPECT_NE(Read(client.out).find("\"MissionId\":\"1-5\""), std::string::npos) << Read(client.out);
        ASSERT_TRUE(WaitLines(client.out, "scene GameScene", 1, 2000))
            << Read(client.out) << Read(dir / "client.err");
        // Both peers build the mission's map with its room, wait for each
        // other's loading and start the round together.
        for (const fs::path& log : {serverLog, dir / "client.err"}) {
            EXPECT_TRUE(Contains(log, "Room data used: >>>Mission_1-5_Room<<<", 3000)) << Read(log);
            EXPECT_TRUE(Contains(log, "NetGameManager: StartGame.", 3000)) << Read(log);
        }
        EXPECT_TRUE(WaitLines(client.out, "round started", 1, 1500)) << Read(client.out);

        kill(client.pid, SIGKILL);
        ASSERT_TRUE(Processes::WaitExit(client, 500));
        EXPECT_TRUE(Contains(serverLog, "OnPlayerLeft: 0", 1000)) << Read(serverLog);
        kill(server.pid, SIGTERM);
        Processes::WaitExit(server, 500);
        kill(directory.pid, SIGTERM);
        Processes::WaitExit(directory, 500);
        for (const char* name : {"QUILLMOOR_DIRECTORY_URL", "QUILLMOOR_SERVER_PORT", "QUILLMOOR_API_PROD_URL",
                                 "QUILLMOOR_API_DEV_URL", "QUILLMOOR_CA_FILE", "QUILLMOOR_STREAMING_ASSETS",
                                 "QUILLMOOR_DATA_DIR"})
            unsetenv(name);
    }
    fs::remove_all(dir);
}

}  // namespace

#endif
