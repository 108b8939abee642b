// A dedicated server's team room over UDP on 127.0.0.1, joined by clients of
// ours in other processes that type a code: a wrong code of the same hint is
// refused at the connect, the right one (typed in lower case) seats its
// player, and once one host gave five wrong codes within a minute its next
// Connect is refused before anything it carries is read. The server's log
// never holds the code.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "net/MatchmakingUtilities.h"
#include "net/tests/DedicatedServerRoom.h"

#if defined(QUILLMOOR_EXE) && defined(QUILLMOOR_NETCLIENT) && defined(QUILLMOOR_NETPEER)

namespace {

using namespace loom::net::testing;
using Quillmoor::Networking::MatchmakingUtilities;
using Quillmoor::Networking::testing::Contains;
using Quillmoor::Networking::testing::DedicatedServerRoom;

TEST(TeamRoomRoad, AWrongCodeIsRefusedTheRightOneJoinsAndAHostsSixthWrongCodeIsRefusedUnread) {
    DedicatedServerRoom room("teamroomroad");
    room.seconds = 60;
    Processes procs(room.dir);
    setenv("QUILLMOOR_TEAM_ROOM_CODE", "AB3XK9", 1);
    const auto opened = room.Open(procs, {"-RoomName", "Lounge"});
    unsetenv("QUILLMOOR_TEAM_ROOM_CODE");
    ASSERT_TRUE(opened);
    ASSERT_TRUE(Contains(room.serverLog(), "the room is a team room, listed as", 200))
        << Read(room.serverLog());
    // AAAEJ2 shares the hint of AB3XK9: only the server's comparison tells them apart.
    ASSERT_EQ(MatchmakingUtilities::TeamRoomHint("AAAEJ2"), MatchmakingUtilities::TeamRoomHint("AB3XK9"));

    auto wrong = [&](int n) {
        const std::string who = "wrong" + std::to_string(n);
        room.Client(procs, who, {"--account", "0xBEN", "--room-code", "AAAEJ2"});
        EXPECT_TRUE(WaitLines(room.out(who), "joined 0", 1, 1500)) << room.Logs(who);
    };
    wrong(1);
    EXPECT_TRUE(Contains(room.serverLog(), "a wrong team-room code", 200)) << Read(room.serverLog());
    EXPECT_FALSE(Contains(room.serverLog(), "verified account 0xBEN", 1));

    // The right code, as a player types it, seats its player; it stays.
    room.Client(procs, "right", {"--account", "0xANN", "--room-code", "ab3xk9"});
    ASSERT_TRUE(WaitLines(room.out("right"), "joined 1", 1, 1500)) << room.Logs("right");
    EXPECT_TRUE(Contains(room.serverLog(), "AccountVerifier: verified account 0xANN", 200))
        << Read(room.serverLog());

    // Four more wrong codes from this host bar it; the sixth is not read.
    for (int n = 2; n <= 5; ++n) wrong(n);
    EXPECT_TRUE(Contains(room.serverLog(), "it is barred for ten minutes", 200)) << Read(room.serverLog());
    EXPECT_FALSE(Contains(room.serverLog(), "refused a connection from a barred host", 1));
    wrong(6);
    EXPECT_TRUE(Contains(room.serverLog(), "refused a connection from a barred host", 200))
        << Read(room.serverLog());
    EXPECT_FALSE(Contains(room.serverLog(), "verified account 0xBEN", 1));

    const std::string log = Read(room.serverLog());
    for (const char* code : {"AB3XK9", "ab3xk9", "AAAEJ2"})
        EXPECT_EQ(log.find(code), std::string::npos) << "a typed code is never logged: " << code;
}

}  // namespace

#endif
