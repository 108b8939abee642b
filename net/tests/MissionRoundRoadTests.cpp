// A mission room of the executable as dedicated server over UDP on
// 127.0.0.1, with two clients of ours on delayed links: one never builds its
// round (it holds the game scene without the round's objects) and is removed
// as a leaver when the stage's wait runs out; the other plays on, its
// inventory arriving only after its agent spawned, and still eats a fruit.
// Each sees its own ping change. A client without an account is refused a
// round and leaves the room instead of waiting for a start that never comes.
// An operator's simulated link delays what the server sends, and a client
// given a malformed one refuses to start.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "net/tests/DedicatedServerRoom.h"

#if defined(QUILLMOOR_EXE) && defined(QUILLMOOR_NETCLIENT) && defined(QUILLMOOR_NETPEER)

namespace {

using namespace loom::net::testing;
using Quillmoor::Networking::testing::Contains;

// The values of the "own ping N" lines of `text`.
std::set<int> OwnPings(const std::string& text) {
    std::set<int> pings;
    const std::string prefix = "own ping ";
    for (size_t at = text.find(prefix); at != std::string::npos; at = text.find(prefix, at + 1))
        pings.insert(std::atoi(text.c_str() + at + prefix.size()));
    return pings;
}

// The room of session "grove-<pid>", with a short build-stage wait.
struct Room : Quillmoor::Networking::testing::DedicatedServerRoom {
    explicit Room(const std::string& name) : DedicatedServerRoom(name) {
        id = "grove-" + std::to_string(getpid());
    }
    ::testing::AssertionResult Open(Processes& procs) {
        return DedicatedServerRoom::Open(procs, {"-RoomName", "Grove", "-BuildStageWaitSeconds", "3"});
    }
};

TEST(MissionRoundRoad, ASilentClientLeavesAtTheStageLimitAndALateInventoryStillEatsAFruit) {
    Room room("missionroad");
    {
        Processes procs(room.dir);
        ASSERT_TRUE(room.Open(procs));
        const std::vector<std::string> common = {"--play", "1", "--walk",    "0",  "--players", "2",
                                                 "--ping", "1", "--latency", "20", "--jitter",  "60"};
        std::vector<std::string> ann = common, ben = common;
        ann.insert(ann.end(), {"--account", "0xANN", "--fruit-after", "2", "--game-view", "1"});
        ben.insert(ben.end(), {"--account", "0xBEN", "--silent-build", "1"});
        room.Client(procs, "ann", ann);
        ASSERT_TRUE(WaitLines(room.out("ann"), "objects", 1, 1500)) << room.Logs("ann");
        room.Client(procs, "ben", ben);
        ASSERT_TRUE(WaitLines(room.out("ben"), "objects", 1, 1500)) << room.Logs("ben");

        // Both enter the game; the silent one never reports its first stage
        // and leaves the room once the stage's 3 s are up.
        ASSERT_TRUE(WaitLines(room.out("ben"), "scene GameScene", 1, 1500)) << room.Logs("ben");
        ASSERT_TRUE(Contains(room.serverLog(), "did not report stage 0 within 3 s; it leaves the room", 1500))
            << room.Logs("ben");
        EXPECT_TRUE(WaitLines(room.out("ben"), "session ended", 1, 500)) << room.Logs("ben");
        EXPECT_TRUE(Contains(room.serverLog(), "OnPlayerLeft: 1", 200)) << Read(room.serverLog());
        EXPECT_EQ(room.gameStarts, 1);

        // The other builds on: its agent spawns, its inventory comes two
        // seconds later, and the fruit it then eats is applied by the server.
        ASSERT_TRUE(WaitLines(room.out("ann"), "agent spawned", 1, 1500)) << room.Logs("ann");
        ASSERT_TRUE(WaitLines(room.out("ann"), "fruit applied", 1, 1000)) << room.Logs("ann");
        EXPECT_NE(Read(room.out("ann")).find("fruit applied 1 remaining 1\n"), std::string::npos)
            << room.Logs("ann");
        EXPECT_EQ(Read(room.serverLog()).find("without holding one"), std::string::npos)
            << Read(room.serverLog());
        EXPECT_TRUE(WaitLines(room.out("ann"), "round started", 1, 1000)) << room.Logs("ann");

        // The pings each client sees of itself follow the server's measurements.
        for (const char* who : {"ann", "ben"})
            EXPECT_GE(OwnPings(Read(room.out(who))).size(), 2u) << who << " saw its own ping change\n"
                                                                << Read(room.out(who));
    }
    if (!HasFailure()) fs::remove_all(room.dir);
}

TEST(MissionRoundRoad, AClientWithoutAnAccountIsRefusedItsRoundAndLeavesTheRoom) {
    Room room("accountless");
    {
        Processes procs(room.dir);
        ASSERT_TRUE(room.Open(procs));
        room.Client(procs, "guest", {"--play", "1", "--walk", "0"});
        ASSERT_TRUE(WaitLines(room.out("guest"), "countdown", 1, 1500)) << room.Logs("guest");
        ASSERT_TRUE(Contains(room.serverLog(), "has no account (its room player carries no address)", 1000))
            << room.Logs("guest");
        EXPECT_TRUE(WaitLines(room.out("guest"), "session ended", 1, 1000)) << room.Logs("guest");
        EXPECT_EQ(room.gameStarts, 0) << "nothing is posted for a player without an account";
    }
    if (!HasFailure()) fs::remove_all(room.dir);
}

TEST(MissionRoundRoad, TheServerSendsThroughTheOperatorsLinkAndAClientRefusesAMalformedOne) {
    Room room("netlink");
    {
        Processes procs(room.dir);
        setenv("QUILLMOOR_NET_LINK", "latency=300", 1);
        ASSERT_TRUE(room.Open(procs));
        EXPECT_TRUE(Contains(room.serverLog(),
                             "what this process sends goes through a simulated link: latency=300", 10))
            << Read(room.serverLog());

        // A clean client: what it receives comes 300 ms late, which its
        // room player's ping (the server's measured round trip) shows.
        unsetenv("QUILLMOOR_NET_LINK");
        // It waits in the room for a second player who never comes.
        room.Client(procs, "near", {"--play", "1", "--players", "2", "--ping", "1", "--account", "0xNEAR"});
        ASSERT_TRUE(WaitLines(room.out("near"), "joined 1", 1, 1500)) << room.Logs("near");
        auto slowest = [&] {
            const std::set<int> pings = OwnPings(Read(room.out("near")));
            return pings.empty() ? 0 : *pings.rbegin();
        };
        for (int i = 0; i < 500 && slowest() < 300; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        EXPECT_GE(slowest(), 300) << room.Logs("near");

        // A typo in the setting is refused whole, naming the field.
        setenv("QUILLMOOR_NET_LINK", "loss=0.05,latncy=100", 1);
        auto& typo = room.Client(procs, "typo", {"--account", "0xTYPO"});
        ASSERT_TRUE(Processes::WaitExit(typo, 500));
        EXPECT_TRUE(WIFEXITED(typo.status) && WEXITSTATUS(typo.status) == 2) << typo.status;
        EXPECT_NE(Read(room.dir / "typo.err").find("unknown field 'latncy'"), std::string::npos)
            << Read(room.dir / "typo.err");
        EXPECT_EQ(Read(room.out("typo")).find("joined"), std::string::npos) << Read(room.out("typo"));
    }
    if (!HasFailure()) fs::remove_all(room.dir);
}

}  // namespace

#endif
