// The forest's boss mission played to its end on the dedicated server over
// UDP: the executable serves the mission of its launch setting and one
// scripted client of ours joins, readies and starts it. Won: a strong cat
// clears the waves, the boss comes in its battle, and once it is down the
// battle closes once and the judge declares the win. Lost: a new player's
// cat walks unarmed into the enemies until it and the room's AI cat have
// fallen, and the judge declares the loss.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "net/tests/DedicatedServerRoom.h"

#if defined(QUILLMOOR_EXE) && defined(QUILLMOOR_NETCLIENT) && defined(QUILLMOOR_NETPEER)

namespace {

using namespace loom::net::testing;
using Quillmoor::Networking::testing::DedicatedServerRoom;
using Quillmoor::Networking::testing::kSeasonedHoldings;
using Quillmoor::Networking::testing::LastNumbered;

struct BossRun {
    const char* name;
    bool won;
};

// How often `text` holds `part`, anywhere in a line.
int TimesLogged(const std::string& text, const std::string& part) {
    int n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

class BossMissionPlay : public ::testing::TestWithParam<BossRun> {
protected:
    void PlayToTheVerdict();
};

void BossMissionPlay::PlayToTheVerdict() {
    const BossRun run = GetParam();
    DedicatedServerRoom room("bossmission");
    room.id = std::string("boss-") + run.name + "-" + std::to_string(getpid());
    room.seconds = 150;
    // A seasoned cat: each blow fells a wave enemy, and the waves' blows
    // barely scratch it.
    if (run.won) room.holdings.Set("0xBOSS", kSeasonedHoldings);
    {
        Processes procs(room.dir);
        ASSERT_TRUE(room.Open(procs, {"-RoomName", "Boss", "-MissionID", "1-6"}));
        room.Client(procs, "player",
                    {"--play", "1", "--game-view", "1", "--players", "1", "--account", "0xBOSS", "--script",
                     run.won ? "fight" : "fall"});
        ASSERT_TRUE(WaitLines(room.out("player"), "agent spawned", 1, 60 * 50)) << room.Logs("player");
        ASSERT_TRUE(WaitLines(room.out("player"), "game ", 1, 50 * 100)) << room.Logs("player");
        // A fallen cat says so within its script's next step.
        if (!run.won) {
            EXPECT_TRUE(WaitLines(room.out("player"), "agent down", 1, 50 * 5)) << room.Logs("player");
        }
        const std::string out = Read(room.out("player"));
        const std::string server = Read(room.serverLog());
        EXPECT_EQ(Count(out, run.won ? "game won" : "game lost"), 1) << out;
        EXPECT_EQ(Count(out, run.won ? "game lost" : "game won"), 0) << out;
        // The map placed its boss battle on the server, so the wave's boss
        // could fight in it.
        EXPECT_EQ(TimesLogged(server, "is not a registered template"), 0) << server;
        const int bossDowns = TimesLogged(server, "just killed an enemy named Bushi-bushi.");
        if (run.won) {
            // The boss reached the client as a hostile, fell to it once, and
            // every enemy the client saw went down.
            EXPECT_EQ(TimesLogged(out, " Boss.BushiBushi\n"), 1) << out;
            EXPECT_EQ(bossDowns, 1) << server;
            EXPECT_EQ(LastNumbered(out, "enemy down "), LastNumbered(out, "enemy seen ")) << out;
            // Nor did its cat read fallen, not even in the frames between
            // its spawn and the first snapshot that holds it.
            EXPECT_EQ(Count(out, "agent down"), 0) << out;
        } else {
            EXPECT_EQ(bossDowns, 0) << server;
        }
    }
    if (!HasFailure()) fs::remove_all(room.dir);
}

std::string BossRunName(const ::testing::TestParamInfo<BossRun>& info) {
    return info.param.name;
}

// Both verdicts, in every run of the tests.
class BossMissionRoad : public BossMissionPlay {};
TEST_P(BossMissionRoad, TheDedicatedServerPlaysTheForestsBossMissionToItsVerdict) {
    PlayToTheVerdict();
}
INSTANTIATE_TEST_SUITE_P(OneClient, BossMissionRoad,
                         ::testing::Values(BossRun{"Lost", false}, BossRun{"Won", true}), BossRunName);

}  // namespace

#endif
