// The main road across processes on 127.0.0.1: a directory, the executable as
// a dedicated server serving one room, and a client of ours joining it
// through the runner host.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/engine/Application.h"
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

TEST(MainRoad, ADedicatedServerServesItsRoomToAClientAndClosesItWhenTheClientIsGone) {
    fs::path dir = fs::temp_directory_path() / ("mainroad-" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    {
        Processes procs(dir);
        fs::path portFile = dir / "directory.port";
        auto& directory = procs.Start(QUILLMOOR_NETPEER, "directory",
                                      {"directory", "--port-file", portFile.string(), "--seconds", "120"});
        ASSERT_GT(directory.pid, 0);
        ASSERT_TRUE(WaitLines(directory.out, "ready", 1)) << Read(dir / "directory.err");
        const std::string where = "udp://127.0.0.1:" + Read(portFile).substr(0, Read(portFile).find('\n'));
        const std::string id = "room-" + std::to_string(getpid());
        const std::string name = "PROD_" + loom::Application::version() + "_" + id;
        setenv("QUILLMOOR_DIRECTORY_URL", where.c_str(), 1);
        setenv("QUILLMOOR_SERVER_PORT", "0", 1);
        setenv("QUILLMOOR_DATA_DIR", (dir / "server-data").c_str(), 1);

        auto& server = procs.Start(QUILLMOOR_EXE, "server",
                                   {"--headless", "-dedicatedServer", "-session", id, "-RoomName", "Lounge"});
        const fs::path serverLog = dir / "server.err";
        ASSERT_TRUE(Contains(serverLog, "GameInit.ServerInit: loaded the game-init scene", 1500)) << Read(serverLog);
        ASSERT_TRUE(Contains(serverLog, "Starting Session '" + name + "'", 1500)) << Read(serverLog);

        setenv("QUILLMOOR_DATA_DIR", (dir / "client-data").c_str(), 1);
        auto& client = procs.Start(QUILLMOOR_NETCLIENT, "client", {"--session", id, "--seconds", "60"});
        ASSERT_TRUE(WaitLines(client.out, "objects", 1, 1500)) << Read(client.out) << Read(dir / "client.err");
        const std::string out = Read(client.out);
        EXPECT_EQ(Count(out, "joined 1"), 1) << out;
        EXPECT_NE(out.find("\"SessionId\":\"" + id + "\",\"RoomName\":\"Lounge\""), std::string::npos) << out;
        // The session, the team manager and the client's room player.
        EXPECT_EQ(Count(out, "objects 3"), 1) << out;
        EXPECT_TRUE(Contains(serverLog, "OnPlayerJoined: 0", 100)) << Read(serverLog);
        EXPECT_TRUE(Contains(serverLog, "OnPlayerJoined Session: [Player:0]", 100)) << Read(serverLog);

        // A killed client falls silent; the server's time-out drops it and the
        // room closes with its last player.
        kill(client.pid, SIGKILL);
        ASSERT_TRUE(Processes::WaitExit(client, 500));
        EXPECT_TRUE(Contains(serverLog, "OnPlayerLeft: 0", 1000)) << Read(serverLog);
        EXPECT_TRUE(Contains(serverLog, "OnShutdown: Ok", 200)) << Read(serverLog);
        EXPECT_TRUE(Contains(serverLog, "GameContext.RemoveGameSessionRunner: MainGame", 100)) << Read(serverLog);

        kill(server.pid, SIGTERM);
        Processes::WaitExit(server, 500);
        kill(directory.pid, SIGTERM);
        Processes::WaitExit(directory, 500);
        unsetenv("QUILLMOOR_DIRECTORY_URL");
        unsetenv("QUILLMOOR_SERVER_PORT");
    }
    fs::remove_all(dir);
}

}  // namespace

#endif
