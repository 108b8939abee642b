// The main road across processes on 127.0.0.1: a directory, the executable as
// a dedicated server serving one room, and a client of ours joining it
// through the runner host, readying, counting down and entering the game with
// the server's game start answered by the tests' HTTPS backend.

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/engine/Application.h"
#include "platform/http/testing/LoopbackServer.h"
#include "platform/net/testing/ChildProcesses.h"
#include "platform/testing/TempFolder.h"

#include "net/tests/DedicatedServerRoom.h"

#if defined(QUILLMOOR_EXE) && defined(QUILLMOOR_NETCLIENT) && defined(QUILLMOOR_NETPEER)

namespace {

using namespace loom::net::testing;

// The two numbers that follow `prefix` at its first place in `text`, read
// with `format` (a scanf format for two doubles); empty when absent.
std::vector<double> Numbers(const std::string& text, const std::string& prefix, const char* format) {
    const size_t at = text.find(prefix);
    double a = 0, b = 0;
    if (at == std::string::npos || std::sscanf(text.c_str() + at + prefix.size(), format, &a, &b) != 2)
        return {};
    return {a, b};
}

int Occurrences(const std::string& text, const std::string& part) {
    int n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++n;
    return n;
}

// The room's poll of a log for a text, shared with the other road tests.
using Quillmoor::Networking::testing::Contains;

TEST(MainRoad, ADedicatedServerServesItsRoomToAClientAndClosesItWhenTheClientIsGone) {
    loom::TempFolder scratch("mainroad");
    const fs::path dir = scratch.path();
    // The backend the server asks for the game start of its round.
    loom::http::testing::LoopbackServer backend;
    std::atomic<int> gameStarts{0};
    backend.SetHandler(Quillmoor::Networking::testing::StartsEveryRound(gameStarts));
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
        Quillmoor::Networking::testing::SetServerSettings(dir, where, backend);
        // The target of the client's shot, to the left of where its walk ends.
        setenv("QUILLMOOR_TEST_CHARACTER_AT", "-1,3", 1);

        // The ruins' gathering quest: the other, its drills, may stand where
        // the client's walk ends on some minutes' maps and fell its new cat
        // before the shot.
        auto& server = procs.Start(QUILLMOOR_EXE, "server",
                                   {"--headless", "-dedicatedServer", "-session", id, "-RoomName", "Lounge",
                                    "-GeneralQuestId", "m00g003"});
        const fs::path serverLog = dir / "server.err";
        ASSERT_TRUE(Contains(serverLog, "GameInit.ServerInit: loaded the game-init scene", 1500))
            << Read(serverLog);
        ASSERT_TRUE(Contains(serverLog, "Starting Session '" + name + "'", 1500)) << Read(serverLog);

        setenv("QUILLMOOR_DATA_DIR", (dir / "client-data").c_str(), 1);
        setenv("QUILLMOOR_STREAMING_ASSETS",
               (fs::path(QUILLMOOR_EXE).parent_path() / "StreamingAssets").c_str(), 1);
        // The client's sign-in, which the server has the backend verify.
        setenv("QUILLMOOR_ACCESS_TOKEN", Quillmoor::Networking::testing::TokenOf("0xCLIENT").c_str(), 1);
        auto& client =
            procs.Start(QUILLMOOR_NETCLIENT, "client",
                        {"--session", id, "--seconds", "180", "--account", "0xCLIENT", "--play", "1"});
        ASSERT_TRUE(WaitLines(client.out, "objects", 1, 1500))
            << Read(client.out) << Read(dir / "client.err");
        const std::string out = Read(client.out);
        EXPECT_EQ(Count(out, "joined 1"), 1) << out;
        EXPECT_NE(out.find("\"SessionId\":\"" + id + "\",\"RoomName\":\"Lounge\""), std::string::npos) << out;
        // The session, the team manager and the client's room player.
        EXPECT_EQ(Count(out, "objects 3"), 1) << out;
        EXPECT_TRUE(Contains(serverLog, "OnPlayerJoined: 0", 100)) << Read(serverLog);
        EXPECT_TRUE(Contains(serverLog, "OnPlayerJoined Session: [Player:0]", 100)) << Read(serverLog);

        // The client readies and, as the room's host, starts the countdown; five
        // seconds on the server asks the backend with its key, the start is
        // acknowledged to the client and both enter the game.
        ASSERT_TRUE(WaitLines(client.out, "countdown", 1, 500))
            << Read(client.out) << Read(dir / "client.err");
        ASSERT_TRUE(WaitLines(client.out, "started fetched", 1, 1000))
            << Read(client.out) << Read(dir / "client.err") << Read(serverLog);
        EXPECT_EQ(gameStarts, 1);
        std::vector<loom::http::testing::RecordedRequest> starts;
        for (const auto& request : backend.Requests())
            if (request.target.rfind("/game/s_start/", 0) == 0) starts.push_back(request);
        ASSERT_EQ(starts.size(), 1u);
        EXPECT_EQ(starts[0].method, "POST");
        EXPECT_EQ(starts[0].Header("Authorization"), "server-key")
            << "the key file's line break is no part of the key";
        EXPECT_TRUE(nlohmann::json::parse(starts[0].body).contains("0xCLIENT")) << starts[0].body;
        EXPECT_TRUE(WaitLines(client.out, "scene GameScene", 1, 1000))
            << Read(client.out) << Read(dir / "client.err");
        EXPECT_TRUE(Contains(serverLog, "All clients responded to 'Loaded Addressables.'", 500))
            << Read(serverLog);
        EXPECT_TRUE(Contains(serverLog, "Quillmoor: the mission scene 'GameScene' is placed", 500))
            << Read(serverLog);
        EXPECT_EQ(Read(serverLog).find("server-key"), std::string::npos) << "the server key is never logged";

        // The round's build spawns the client's player agent on the server and
        // places it at the map's first start; the client sees it as its own,
        // walks it up for two seconds and lets it rest.
        ASSERT_TRUE(WaitLines(client.out, "agent spawned", 1, 3000))
            << Read(client.out) << Read(dir / "client.err");
        for (const fs::path& log : {serverLog, dir / "client.err"})
            EXPECT_TRUE(Contains(log, "Room data used: >>>Planet1_Ruins_Room<<<", 200)) << Read(log);
        // Both peers hold the agent data, with what the weapons refer to loaded.
        EXPECT_TRUE(Contains(serverLog, "LoadAgentDataManagerAsync: ", 200)) << Read(serverLog);
        EXPECT_TRUE(Contains(serverLog, "local weapons with their assets", 10)) << Read(serverLog);
        EXPECT_TRUE(WaitLines(client.out, "agent data loaded", 1, 200))
            << Read(client.out) << Read(dir / "client.err");
        // Armed with the shipped default weapon on the server.
        EXPECT_TRUE(
            Contains(serverLog, "Network_SetActiveWeapon: playerID: [Player:0], BaseWeaponID: 1001", 200))
            << Read(serverLog);
        ASSERT_TRUE(WaitLines(client.out, "rollbacks", 1, 500))
            << Read(client.out) << Read(dir / "client.err");
        const std::vector<double> clientAt = Numbers(Read(client.out), "agent at ", "%lf %lf");
        ASSERT_EQ(clientAt.size(), 2u) << Read(client.out);
        EXPECT_GT(clientAt[1], 1.0) << "holding W moved the agent up on the client";
        EXPECT_NEAR(clientAt[0], 0.0, 1e-3);
        const std::string out2 = Read(client.out);
        EXPECT_EQ(Read(serverLog).find("no AgentDataManager"), std::string::npos)
            << "the server built its weapon model";
        EXPECT_EQ(out2.find("\nrollbacks 0\n"), std::string::npos)
            << "the client reconciled with the server: " << out2;

        // The server's test character reaches the client; the client walks to
        // its height and shoots it with the default weapon. The server takes
        // the rolled damage off its hit points once, and the client shows the
        // hit points the server left.
        ASSERT_TRUE(WaitLines(client.out, "fired", 1, 3000)) << Read(client.out) << Read(dir / "client.err");
        const std::string shot = Read(client.out);
        EXPECT_TRUE(Contains(serverLog, "PlaceTestCharacter: the test character is at (-1.0000, 3.0000)", 10))
            << Read(serverLog);
        EXPECT_NE(shot.find("target at -1.0000 3.0000 hit points 1000\n"), std::string::npos) << shot;
        EXPECT_NE(shot.find("fired 1 with 1001\n"), std::string::npos) << shot;
        const std::vector<double> rests = Numbers(shot, "agent rests at ", "%lf %lf");
        ASSERT_EQ(rests.size(), 2u) << shot;
        EXPECT_NEAR(rests[1], 3.0, 0.3) << "at the target's height";
        const std::vector<double> taken =
            Numbers(Read(serverLog), "TestCharacterHealth: took ", "%lf damage, hit points 1000 -> %lf");
        ASSERT_EQ(taken.size(), 2u) << Read(serverLog);
        EXPECT_GT(taken[0], 0.0);
        EXPECT_EQ(taken[1], 1000.0 - taken[0]);
        EXPECT_EQ(Occurrences(Read(serverLog), "TestCharacterHealth: took "), 1) << "one shot, one hit";
        EXPECT_TRUE(
            WaitLines(client.out, "target hit points " + std::to_string(static_cast<int>(taken[1])), 1, 200))
            << Read(client.out);
        EXPECT_EQ(Count(Read(client.out), "target hit points "), 1) << Read(client.out);
        for (const fs::path& log : {serverLog, dir / "client.err"})
            EXPECT_EQ(Read(log).find("AssetRef: no asset 'Data/Characters/TestCharacter.json'"),
                      std::string::npos)
                << "both peers hold the target's definition: " << Read(log);

        // A killed client falls silent; the server's time-out drops it and the
        // room closes with its last player.
        kill(client.pid, SIGKILL);
        ASSERT_TRUE(Processes::WaitExit(client, 500));
        EXPECT_TRUE(Contains(serverLog, "OnPlayerLeft: 0", 1000)) << Read(serverLog);
        // The client's shot, on the server, read the agent's gear totals.
        EXPECT_EQ(Read(serverLog).find("Using default attack stat getter"), std::string::npos)
            << Read(serverLog);
        // Where the server last had the agent is where the client saw it rest.
        ASSERT_TRUE(Contains(serverLog, "left, its agent at", 200)) << Read(serverLog);
        const std::vector<double> serverAt = Numbers(Read(serverLog), "left, its agent at (", "%lf, %lf");
        ASSERT_EQ(serverAt.size(), 2u) << Read(serverLog);
        EXPECT_NEAR(serverAt[0], rests[0], 1e-3);
        EXPECT_NEAR(serverAt[1], rests[1], 1e-3);
        EXPECT_TRUE(Contains(serverLog, "OnShutdown: Ok", 200)) << Read(serverLog);
        EXPECT_TRUE(Contains(serverLog, "GameContext.RemoveGameSessionRunner: MainGame", 100))
            << Read(serverLog);

        kill(server.pid, SIGTERM);
        Processes::WaitExit(server, 500);
        kill(directory.pid, SIGTERM);
        Processes::WaitExit(directory, 500);
        for (const char* name : {"QUILLMOOR_DIRECTORY_URL", "QUILLMOOR_SERVER_PORT", "QUILLMOOR_API_PROD_URL",
                                 "QUILLMOOR_API_DEV_URL", "QUILLMOOR_CA_FILE", "QUILLMOOR_STREAMING_ASSETS",
                                 "QUILLMOOR_TEST_CHARACTER_AT", "QUILLMOOR_ACCESS_TOKEN"})
            unsetenv(name);
    }
}

}  // namespace

#endif
