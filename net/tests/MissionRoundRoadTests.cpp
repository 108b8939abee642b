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
#include <fstream>
#include <set>
#include <string>
#include <vector>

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

// The values of the "own ping N" lines of `text`.
std::set<int> OwnPings(const std::string& text) {
    std::set<int> pings;
    const std::string prefix = "own ping ";
    for (size_t at = text.find(prefix); at != std::string::npos; at = text.find(prefix, at + 1))
        pings.insert(std::atoi(text.c_str() + at + prefix.size()));
    return pings;
}

// The executable's streaming assets with a server key beside them, as a
// deployed server holds its key.
fs::path StreamingAssetsWithServerKey(const fs::path& dir, const std::string& key) {
    const fs::path shipped = fs::path(QUILLMOOR_EXE).parent_path() / "StreamingAssets";
    const fs::path assets = dir / "server-assets";
    fs::create_directories(assets);
    for (const auto& entry : fs::directory_iterator(shipped))
        fs::create_symlink(entry.path(), assets / entry.path().filename());
    std::ofstream(assets / "SK.key") << key << "\n";
    return assets;
}

// A directory, a backend that starts every posted account's round, and the
// executable serving the room `id` with a short build-stage wait.
struct Room {
    explicit Room(const std::string& name)
        : dir(fs::temp_directory_path() / (name + "-" + std::to_string(getpid()))) {
        fs::remove_all(dir);
        fs::create_directories(dir);
        backend.SetHandler([this](const httplib::Request& req, httplib::Response& res) {
            if (req.path.rfind("/game/s_start/", 0) != 0) {
                res.status = 404;
                return;
            }
            ++gameStarts;
            nlohmann::json out = nlohmann::json::object();
            const nlohmann::json sent = nlohmann::json::parse(req.body);
            for (auto& [address, details] : sent.items())
                out[address] = {{"id", "round-" + address}, {"hasSpentEnergy", true}};
            res.set_content(out.dump(), "application/json");
        });
    }
    ~Room() {
        for (const char* name : {"QUILLMOOR_DIRECTORY_URL", "QUILLMOOR_SERVER_PORT", "QUILLMOOR_API_PROD_URL",
                                 "QUILLMOOR_API_DEV_URL", "QUILLMOOR_CA_FILE", "QUILLMOOR_STREAMING_ASSETS",
                                 "QUILLMOOR_NET_LINK"})
            unsetenv(name);
    }
    // False (with the reason in the failure) when the server did not open its session.
    ::testing::AssertionResult Open(Processes& procs) {
        const fs::path portFile = dir / "directory.port";
        procs.Start(QUILLMOOR_NETPEER, "directory",
                    {"directory", "--port-file", portFile.string(), "--seconds", "150"});
        if (!WaitLines(dir / "directory.out", "ready", 1))
            return ::testing::AssertionFailure() << Read(dir / "directory.err");
        const std::string where = "udp://127.0.0.1:" + Read(portFile).substr(0, Read(portFile).find('\n'));
        setenv("QUILLMOOR_DIRECTORY_URL", where.c_str(), 1);
        setenv("QUILLMOOR_SERVER_PORT", "0", 1);
        setenv("QUILLMOOR_DATA_DIR", (dir / "server-data").c_str(), 1);
        setenv("QUILLMOOR_API_PROD_URL", backend.baseUrl().c_str(), 1);
        setenv("QUILLMOOR_API_DEV_URL", backend.baseUrl().c_str(), 1);
        setenv("QUILLMOOR_CA_FILE", backend.certificateFile().c_str(), 1);
        setenv("QUILLMOOR_STREAMING_ASSETS", StreamingAssetsWithServerKey(dir, "server-key").c_str(), 1);
        procs.Start(QUILLMOOR_EXE, "server",
                    {"--headless", "-dedicatedServer", "-session", id, "-RoomName", "Grove",
                     "-BuildStageWaitSeconds", "3"});
        const std::string name = "PROD_" + loom::Application::version() + "_" + id;
        if (!Contains(serverLog(), "Starting Session '" + name + "'", 1500))
            return ::testing::AssertionFailure() << Read(serverLog());
        // The clients read the content as the executable does.
        setenv("QUILLMOOR_STREAMING_ASSETS",
               (fs::path(QUILLMOOR_EXE).parent_path() / "StreamingAssets").c_str(), 1);
        return ::testing::AssertionSuccess();
    }
    Processes::Child& Client(Processes& procs, const std::string& who, std::vector<std::string> args) {
        setenv("QUILLMOOR_DATA_DIR", (dir / (who + "-data")).c_str(), 1);
        args.insert(args.begin(), {"--session", id, "--seconds", "120"});
        return procs.Start(QUILLMOOR_NETCLIENT, who, args);
    }
    fs::path serverLog() const { return dir / "server.err"; }
    fs::path out(const std::string& who) const { return dir / (who + ".out"); }
    std::string Logs(const std::string& who) const {
        return Read(out(who)) + Read(dir / (who + ".err")) + "\n--- server\n" + Read(serverLog());
    }

    fs::path dir;
    std::string id = "grove-" + std::to_string(getpid());
    loom::http::testing::LoopbackServer backend;
    std::atomic<int> gameStarts{0};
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
