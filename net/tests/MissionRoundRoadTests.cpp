// A mission room of the executable as dedicated server over UDP on
// 127.0.0.1, with two clients of ours on delayed links: one never builds its
// round (it holds the game scene without the round's objects) and is removed
// as a leaver when the stage's wait runs out; the other plays on, its
// inventory arriving only after its agent spawned, and still eats a fruit.
// Each sees its own ping change. A client without a join ticket the backend
// redeems for the room is refused at its connect, and so is an account's
// second device while its first is seated; one that claims another's address plays,
// and pays, as the account its token names; a round the backend answers as
// another account's is taken for nobody; one that claims a stronger
// record and more fruit than its account holds plays with its account's,
// and its companion grows as its profile says, not as its client claims.
// An operator's simulated link delays what the server sends, and a client
// given a malformed one refuses to start.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <set>
#include <string>
#include <thread>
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

TEST(MissionRoundRoad, AClientWithoutAJoinTicketTheBackendRedeemsIsRefusedAtOnceWithNoRoomPlayer) {
    Room room("unverified");
    struct Case {
        const char* who;
        std::string token;   // none: the client is signed out
        std::string ticket;  // its Connect's own ticket; none: the one it asks for
        int lifetime;        // of the tickets the backend issues from now on, in ms
        const char* refusal;
        const char* reason;  // the refusal the client is told
    };
    const std::vector<Case> cases = {
        {"guest", "", "", 30000, " that carried no ticket", "InvalidAuthentication"},
        {"stranger", "not-a-token-the-backend-knows", "", 30000, " that carried no ticket",
         "InvalidAuthentication"},
        {"forger", "", "JTK0000000Q", 30000, ": the backend did not redeem its ticket (not known)",
         "AuthenticationFailed"},
        {"lapsed", Quillmoor::Networking::testing::TokenOf("0xLATE"), "", 0,
         ": the backend did not redeem its ticket (expired)", "AuthenticationTicketExpired"},
    };
    {
        Processes procs(room.dir);
        ASSERT_TRUE(room.Open(procs));
        for (const auto& c : cases) {
            SCOPED_TRACE(c.who);
            room.tokens[c.who] = c.token;
            if (!c.ticket.empty()) room.joinTickets[c.who] = c.ticket;
            room.tickets.lifetimeMilliseconds = c.lifetime;
            // It claims an account the backend knows, which changes nothing.
            const auto launched = std::chrono::steady_clock::now();
            auto& client = room.Client(procs, c.who, {"--play", "1", "--walk", "0", "--account", "0xANN"});
            // The server answers as soon as the backend has: well within the
            // verifier's 5 s, with the client's own start-up on top.
            ASSERT_TRUE(WaitLines(client.out, "joined 0", 1, 400)) << room.Logs(c.who);
            EXPECT_LT(std::chrono::steady_clock::now() - launched, std::chrono::seconds(8));
            const std::string refusal = std::string("AccountVerifier: refused a connection") + c.refusal;
            EXPECT_TRUE(Contains(room.serverLog(), refusal, 100)) << Read(room.serverLog());
            EXPECT_NE(Read(room.dir / (std::string(c.who) + ".err")).find(c.reason), std::string::npos)
                << room.Logs(c.who);
            ASSERT_TRUE(Processes::WaitExit(client, 500));
            EXPECT_EQ(ExitCode(client), 1);
        }
        const std::string log = Read(room.serverLog());
        EXPECT_EQ(log.find("OnPlayerJoined"), std::string::npos) << log;
        EXPECT_EQ(log.find("JTK"), std::string::npos) << "a ticket is never logged";
        EXPECT_EQ(log.find("token-of-"), std::string::npos) << "nor a token";
        EXPECT_EQ(room.gameStarts, 0);
    }
    if (!HasFailure()) fs::remove_all(room.dir);
}

TEST(MissionRoundRoad, AClientClaimingAnothersAddressPlaysAsItsOwnAccountAndSpendsOnlyItsOwnEnergy) {
    Room room("claims");
    {
        Processes procs(room.dir);
        ASSERT_TRUE(room.Open(procs));
        const std::vector<std::string> common = {"--play",    "1", "--walk",      "0",
                                                 "--players", "2", "--game-view", "1"};
        std::vector<std::string> ann = common, mallory = common;
        ann.insert(ann.end(), {"--account", "0xANN"});
        // Signed in as 0xMAL, its device says it is 0xANN.
        mallory.insert(mallory.end(), {"--account", "0xANN"});
        room.tokens["mallory"] = Quillmoor::Networking::testing::TokenOf("0xMAL");
        room.Client(procs, "ann", ann);
        ASSERT_TRUE(WaitLines(room.out("ann"), "joined 1", 1, 1500)) << room.Logs("ann");
        room.Client(procs, "mallory", mallory);
        ASSERT_TRUE(WaitLines(room.out("mallory"), "joined 1", 1, 1500)) << room.Logs("mallory");
        EXPECT_TRUE(
            Contains(room.serverLog(),
                     "claims another address than its verified account 0xMAL; it plays as its account", 500))
            << Read(room.serverLog());

        // The round starts for the two accounts the tokens name, each once.
        ASSERT_TRUE(WaitLines(room.out("mallory"), "started", 1, 2000)) << room.Logs("mallory");
        EXPECT_EQ(room.gameStarts, 1);
        std::vector<std::string> started = room.startedAccounts.Get();
        std::sort(started.begin(), started.end());
        EXPECT_EQ(started, (std::vector<std::string>{"0xANN", "0xMAL"}));
        EXPECT_EQ(Read(room.serverLog()).find("token-of-"), std::string::npos) << "no token is logged";
    }
    if (!HasFailure()) fs::remove_all(room.dir);
}

// Two devices signed in as one account: the second is refused at its
// connect while the first is seated, and seats no room player; once the
// first has left the room (another player keeps it open), the account joins
// again.
TEST(MissionRoundRoad, ASeatedAccountsSecondConnectionIsRefusedWhileTheFirstLives) {
    Room room("twice");
    auto joins = [&] {
        const std::string log = Read(room.serverLog());
        int n = 0;
        for (size_t at = log.find("OnPlayerJoined: "); at != std::string::npos;
             at = log.find("OnPlayerJoined: ", at + 1))
            ++n;
        return n;
    };
    {
        Processes procs(room.dir);
        ASSERT_TRUE(room.Open(procs));
        // Each waits in the room for a third player who never comes.
        auto as = [](const char* account) {
            return std::vector<std::string>{"--play", "1", "--players", "3", "--account", account};
        };
        auto& first = room.Client(procs, "ann", as("0xANN"));
        ASSERT_TRUE(WaitLines(room.out("ann"), "joined 1", 1, 1500)) << room.Logs("ann");
        room.Client(procs, "ben", as("0xBEN"));
        ASSERT_TRUE(WaitLines(room.out("ben"), "joined 1", 1, 1500)) << room.Logs("ben");
        ASSERT_TRUE(Contains(room.serverLog(), "OnPlayerJoined: 1 (account 0xBEN)", 200))
            << Read(room.serverLog());

        auto& again = room.Client(procs, "ann-again", as("0xANN"));
        ASSERT_TRUE(WaitLines(room.out("ann-again"), "joined 0", 1, 1000)) << room.Logs("ann-again");
        EXPECT_NE(Read(room.dir / "ann-again.err").find("AuthenticationFailed"), std::string::npos)
            << room.Logs("ann-again");
        ASSERT_TRUE(Processes::WaitExit(again, 500));
        EXPECT_EQ(ExitCode(again), 1);
        EXPECT_EQ(joins(), 2) << Read(room.serverLog());
        EXPECT_TRUE(
            Contains(room.serverLog(), "refused a second connection of an identity already seated", 200))
            << Read(room.serverLog());
        // The first one's seat is untouched by the refusal.
        EXPECT_EQ(Count(Read(room.out("ann")), "session ended"), 0) << room.Logs("ann");

        kill(first.pid, SIGTERM);
        ASSERT_TRUE(Processes::WaitExit(first, 500));
        ASSERT_TRUE(Contains(room.serverLog(), "OnPlayerLeft: 0", 500)) << Read(room.serverLog());
        room.Client(procs, "ann-later", as("0xANN"));
        ASSERT_TRUE(WaitLines(room.out("ann-later"), "joined 1", 1, 1500)) << room.Logs("ann-later");
        EXPECT_TRUE(Contains(room.serverLog(), "OnPlayerJoined: 2 (account 0xANN)", 200))
            << Read(room.serverLog());
        EXPECT_EQ(joins(), 3) << Read(room.serverLog());
    }
    if (!HasFailure()) fs::remove_all(room.dir);
}

// The backend answers the player's round start with a round of another
// account: the server takes it for nobody and logs it; the player, never
// told of a round, does not build one and leaves the room at the stage's wait.
TEST(MissionRoundRoad, ARoundStartAnsweredForAnotherAccountIsRefusedAndThePlayerHasNoRound) {
    Room room("foreign-round");
    room.startedAccounts.AnswerAs("0xANN", "0xMAL");
    {
        Processes procs(room.dir);
        ASSERT_TRUE(room.Open(procs));
        room.Client(procs, "ann", {"--play", "1", "--walk", "0", "--game-view", "1", "--account", "0xANN"});
        EXPECT_TRUE(Contains(room.serverLog(),
                             "APIGame.TryGetAPIGameRound: the round answered for 0xANN belongs to another "
                             "account; refused",
                             2000))
            << Read(room.serverLog());
        EXPECT_EQ(room.startedAccounts.Get(), std::vector<std::string>{"0xANN"});
        ASSERT_TRUE(WaitLines(room.out("ann"), "session ended", 1, 1500)) << room.Logs("ann");
        EXPECT_EQ(Count(Read(room.out("ann")), "started"), 0) << room.Logs("ann");
        EXPECT_TRUE(Contains(room.serverLog(), "[Player:0] did not report stage 1", 10))
            << Read(room.serverLog());
    }
    if (!HasFailure()) fs::remove_all(room.dir);
}

TEST(MissionRoundRoad, AForgedRecordAndHandOverLeaveTheAgentAndTheFruitAtTheAccounts) {
    Room room("forged");
    // Cat Corvo (1003) and a Musket (11036) at level 3.
    room.holdings.Set(
        "0xFORGE",
        {.cat = 1003, .weapon = 11036, .weaponLevel = 3, .strength = 12, .valorLevel = 7, .fruit = 3});
    {
        Processes procs(room.dir);
        ASSERT_TRUE(room.Open(procs));
        room.Client(procs, "forger",
                    {"--play", "1", "--walk", "0", "--game-view", "1", "--account", "0xFORGE",
                     "--fruit-after", "1", "--claim-beyond", "1"});
        ASSERT_TRUE(WaitLines(room.out("forger"), "claimed", 1, 1500)) << room.Logs("forger");
        const std::string account = "record cat 1003 valor 7 strength 12 weapon 11036 level 3";
        EXPECT_NE(Read(room.out("forger")).find(account + "\n"), std::string::npos) << room.Logs("forger");
        EXPECT_TRUE(Contains(room.serverLog(),
                             "asked for weapons no weapon set of account 0xFORGE holds; refused", 500))
            << Read(room.serverLog());
        EXPECT_TRUE(Contains(room.serverLog(),
                             "claims levels or stats its account 0xFORGE does not hold; it plays with the "
                             "inventory's",
                             500))
            << Read(room.serverLog());

        // The server's agent is as strong as the account.
        ASSERT_TRUE(WaitLines(room.out("forger"), "agent spawned", 1, 2000)) << room.Logs("forger");
        EXPECT_TRUE(
            Contains(room.serverLog(), "strength 12 tech 4 occult 5 agility 6 vitality 10 resilience 8", 500))
            << Read(room.serverLog());

        // It eats one of the three fruit its account holds, not of the 9,999 it claimed.
        ASSERT_TRUE(WaitLines(room.out("forger"), "fruit applied", 1, 1000)) << room.Logs("forger");
        EXPECT_NE(Read(room.out("forger")).find("fruit applied 1 remaining 2\n"), std::string::npos)
            << room.Logs("forger");
        EXPECT_TRUE(
            Contains(room.serverLog(), "handed over the items its client counts; it holds its account's", 10))
            << Read(room.serverLog());

        // Every record the client was given is its account's.
        const std::string out = Read(room.out("forger"));
        for (size_t at = out.find("record "); at != std::string::npos; at = out.find("record ", at + 1)) {
            const std::string line = out.substr(at, out.find('\n', at) - at);
            if (line.find("record cat -1 ") == 0 || line.find("record cat 0 ") == 0) continue;  // none yet
            EXPECT_EQ(line, account);
        }
        const std::string log = Read(room.serverLog());
        for (const char* forged : {"strength 9999", "level 255"})
            EXPECT_EQ(log.find(forged), std::string::npos) << forged;
    }
    if (!HasFailure()) fs::remove_all(room.dir);
}

TEST(MissionRoundRoad, TheCompanionIsAsGrownAsItsProfileSaysNotAsItsClientClaims) {
    Room room("companion");
    // 300 experience is level 3 of the shipped table (250 to 449); the
    // 1,000,000 the client claims would be its top level.
    room.holdings.Set("0xBEAN", {.cat = 1003, .companionExp = 300});
    {
        Processes procs(room.dir);
        ASSERT_TRUE(room.Open(procs));
        // It waits for a second player, so it claims and stays in the room.
        room.Client(procs, "bean",
                    {"--play", "1", "--players", "2", "--account", "0xBEAN", "--claim-beyond", "1"});
        ASSERT_TRUE(WaitLines(room.out("bean"), "claimed", 1, 1500)) << room.Logs("bean");
        ASSERT_TRUE(WaitLines(room.out("bean"), "companion level ", 1, 500)) << room.Logs("bean");
        // Give a wrongly taken claim the time to arrive.
        std::this_thread::sleep_for(std::chrono::seconds(2));
        const std::string out = Read(room.out("bean"));
        EXPECT_EQ(Count(out, "companion level "), 1) << out;
        EXPECT_NE(out.find("companion level 3\n"), std::string::npos) << room.Logs("bean");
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
