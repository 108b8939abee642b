// A mission on the dedicated server across processes on 127.0.0.1: the
// executable serves a room whose mission comes from its launch setting, a
// client of ours joins it, readies and counts down; both build the mission's
// map from its documents and start its round together.

#include <gtest/gtest.h>

#include <string>

#include "net/tests/DedicatedServerRoom.h"

#if defined(QUILLMOOR_EXE) && defined(QUILLMOOR_NETCLIENT) && defined(QUILLMOOR_NETPEER)

namespace {

using namespace loom::net::testing;
using Quillmoor::Networking::testing::Contains;
using Quillmoor::Networking::testing::DedicatedServerRoom;

TEST(MissionRoad, ADedicatedServerStartsTheMissionOfItsLaunchSettingWithAClient) {
    DedicatedServerRoom room("missionroad");
    room.id = "mission-" + std::to_string(getpid());
    {
        Processes procs(room.dir);
        // The burrow mission: its map is the quickest of the nine to build.
        ASSERT_TRUE(room.Open(procs, {"-RoomName", "Burrow", "-MissionID", "1-5"}));
        const fs::path serverLog = room.serverLog();
        auto& client =
            room.Client(procs, "client", {"--account", "0xCLIENT", "--play", "1", "--game-view", "1"});
        ASSERT_TRUE(WaitLines(client.out, "objects", 1, 1500)) << room.Logs("client");
        // The room's properties carry the mission to the client.
        EXPECT_NE(Read(client.out).find("\"MissionId\":\"1-5\""), std::string::npos) << Read(client.out);
        ASSERT_TRUE(WaitLines(client.out, "scene GameScene", 1, 2000)) << room.Logs("client");
        // Both peers build the mission's map with its room, wait for each
        // other's loading and start the round together.
        for (const fs::path& log : {serverLog, room.dir / "client.err"}) {
            EXPECT_TRUE(Contains(log, "Room data used: >>>Mission_1-5_Room<<<", 3000)) << Read(log);
            EXPECT_TRUE(Contains(log, "NetGameManager: StartGame.", 3000)) << Read(log);
        }
        EXPECT_TRUE(WaitLines(client.out, "round started", 1, 1500)) << Read(client.out);

        kill(client.pid, SIGKILL);
        ASSERT_TRUE(Processes::WaitExit(client, 500));
        EXPECT_TRUE(Contains(serverLog, "OnPlayerLeft: 0", 1000)) << Read(serverLog);
    }
    if (!HasFailure()) fs::remove_all(room.dir);
}

}  // namespace

#endif
