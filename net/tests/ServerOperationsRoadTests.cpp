// The executable as a dedicated server the way an operator runs it: its log
// at info as JSON lines (one object a line, with the session and room), which
// tells its settings, the directory listing, each player joining and leaving
// with its account, the round's stages, the game start and end requests and
// their answers, and never a key or a token. SIGTERM during a round stops
// new joins, ends the round once the grace period is up with its end posted
// for the players present, and exits 0; a room whose last player left ends,
// with 0 and nothing from the sanitizers, also when it left during the map's build.
// Its metrics listener answers health and figures that move during the round.
// In a fleet it tells the fleet's sidecar it is ready, pings it while it
// ticks, follows its allocation and says it shuts down when it ends.

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "net/tests/DedicatedServerRoom.h"
#include "platform/net/metrics/tests/Sidecar.h"

#if defined(QUILLMOOR_EXE) && defined(QUILLMOOR_NETCLIENT) && defined(QUILLMOOR_NETPEER)

namespace {

using namespace loom::net::testing;
using loom::net::testing::Sidecar;
using Quillmoor::Networking::testing::Contains;
using Quillmoor::Networking::testing::StartedAccounts;

// A room whose backend also answers the round ends and keeps whom they named.
struct OperatedRoom : Quillmoor::Networking::testing::DedicatedServerRoom {
    explicit OperatedRoom(const std::string& name) : DedicatedServerRoom(name) {
        id = "operated-" + std::to_string(getpid());
        auto starts = Quillmoor::Networking::testing::StartsEveryRound(gameStarts, &startedAccounts);
        backend.SetHandler([this, starts](const httplib::Request& req, httplib::Response& res) {
            if (req.path.rfind("/game/s_end/", 0) != 0) return starts(req, res);
            nlohmann::json out = nlohmann::json::object();
            const nlohmann::json sent = nlohmann::json::parse(req.body);
            for (auto& [account, details] : sent.items()) {
                out[account] = nlohmann::json::object();
                std::lock_guard<std::mutex> lock(ended.mutex);
                ended.accounts.push_back(account);
            }
            res.set_content(out.dump(), "application/json");
        });
        setenv("QUILLMOOR_LOG_FORMAT", "json", 1);
        setenv("QUILLMOOR_LOG_LEVEL", "info", 1);
    }
    ~OperatedRoom() {
        for (const char* name : {"QUILLMOOR_LOG_FORMAT", "QUILLMOOR_LOG_LEVEL", "QUILLMOOR_DRAIN_SECONDS",
                                 "QUILLMOOR_EMPTY_SECONDS", "QUILLMOOR_METRICS_PORT", "AGONES_SDK_HTTP_PORT"})
            unsetenv(name);
    }
    // The server's log lines; a line that is not a JSON object fails the test.
    std::vector<nlohmann::json> Lines() const {
        std::vector<nlohmann::json> lines;
        std::istringstream text(Read(serverLog()));
        for (std::string line; std::getline(text, line);) {
            if (line.empty()) continue;
            auto object = nlohmann::json::parse(line, nullptr, false);
            EXPECT_TRUE(object.is_object()) << "not a JSON line: " << line;
            if (object.is_object()) lines.push_back(std::move(object));
        }
        return lines;
    }
    // The first line whose message holds all of `parts`, or null.
    const nlohmann::json* Line(const std::vector<nlohmann::json>& lines,
                               std::vector<std::string> parts) const {
        for (const auto& line : lines) {
            const std::string message = line.value("message", "");
            bool all = true;
            for (const auto& part : parts) all = all && message.find(part) != std::string::npos;
            if (all) return &line;
        }
        return nullptr;
    }
    StartedAccounts ended;
};

// The value of the figure `name` in a Prometheus text, -1 when it is missing.
double FigureOf(const std::string& text, const std::string& name) {
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);)
        if (line.rfind(name + " ", 0) == 0) return std::stod(line.substr(name.size() + 1));
    return -1;
}

// The port the server's log says its metrics listener took, 0 before it says so.
int MetricsPort(const fs::path& log) {
    const std::string text = Read(log);
    const std::string said = "metrics on http://127.0.0.1:";
    const size_t at = text.find(said);
    return at == std::string::npos ? 0 : std::atoi(text.c_str() + at + said.size());
}

// A UDP port of 127.0.0.1 that nothing holds now.
int FreeUdpPort() {
    const int fd = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    const bool bound = fd >= 0 && bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
                       getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) == 0;
    if (fd >= 0) close(fd);
    return bound ? ntohs(address.sin_port) : 0;
}

// No key, no token, in any line of the server's log.
void ExpectNoSecret(const std::string& log) {
    for (const char* secret : {"server-key", "token-of-", "hunter2-in-clear"})
        EXPECT_EQ(log.find(secret), std::string::npos) << secret << " is in the server's log";
}

TEST(ServerOperationsRoad, SigtermDuringARoundPostsItsEndAfterTheGraceAndTheJsonLogTellsTheRound) {
    OperatedRoom room("operated");
    setenv("QUILLMOOR_DRAIN_SECONDS", "2", 1);
    setenv("QUILLMOOR_METRICS_PORT", "0", 1);
    // A fleet's sidecar whose record passes a free port through: the server
    // binds it and the directory lists it there.
    loom::net::testing::Sidecar sidecar;
    ASSERT_GT(sidecar.port, 0);
    sidecar.address = "127.0.0.1";
    sidecar.gamePort = FreeUdpPort();
    ASSERT_GT(sidecar.gamePort, 0);
    setenv("AGONES_SDK_HTTP_PORT", std::to_string(sidecar.port).c_str(), 1);
    {
        Processes procs(room.dir);
        // A credential an operator left on the command line is masked in the
        // settings line like any other.
        ASSERT_TRUE(room.Open(procs, {"-RoomName", "Grove", "-backendPassword=hunter2-in-clear"}));
        Processes::Child& server = *room.server;
        room.Client(
            procs, "ann",
            {"--account", "0xANN", "--play", "1", "--walk", "0", "--players", "1", "--game-view", "1"});
        ASSERT_TRUE(WaitLines(room.out("ann"), "round started", 1, 3000)) << room.Logs("ann");
        EXPECT_EQ(room.startedAccounts.Get(), std::vector<std::string>{"0xANN"});

        // Health and figures while the round runs; the figures move.
        const int port = MetricsPort(room.serverLog());
        ASSERT_GT(port, 0) << Read(room.serverLog());
        httplib::Client metrics("127.0.0.1", port);
        auto health = metrics.Get("/healthz");
        ASSERT_TRUE(health) << "the listener answers";
        EXPECT_EQ(health->status, 200) << health->body;
        auto first = metrics.Get("/metrics");
        ASSERT_TRUE(first && first->status == 200);
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        auto second = metrics.Get("/metrics");
        ASSERT_TRUE(second && second->status == 200);
        EXPECT_GT(FigureOf(second->body, "quillmoor_ticks_total"),
                  FigureOf(first->body, "quillmoor_ticks_total"))
            << second->body;
        EXPECT_GT(FigureOf(second->body, "quillmoor_packets_received_total"),
                  FigureOf(first->body, "quillmoor_packets_received_total"));
        EXPECT_GT(FigureOf(second->body, "quillmoor_snapshots_sent_total"),
                  FigureOf(first->body, "quillmoor_snapshots_sent_total"));
        EXPECT_EQ(FigureOf(second->body, "quillmoor_players"), 1);
        EXPECT_EQ(FigureOf(second->body, "quillmoor_rooms"), 1);
        EXPECT_GT(FigureOf(second->body, "quillmoor_tick_seconds_count"), 0);
        EXPECT_GT(FigureOf(second->body, "quillmoor_resident_bytes"), 1e6);
        EXPECT_GT(FigureOf(second->body, "quillmoor_bytes_sent_total"),
                  FigureOf(first->body, "quillmoor_bytes_sent_total"));
        EXPECT_GT(FigureOf(second->body, "quillmoor_datagrams_received_total"),
                  FigureOf(first->body, "quillmoor_datagrams_received_total"));
        EXPECT_EQ(FigureOf(second->body, "quillmoor_connections_refused_total{reason=\"session_full\"}"), 0);
        EXPECT_EQ(second->body.find("0xANN"), std::string::npos) << "no account in a figure";

        // The fleet: ready before its first ping, pinged while it ticks, and
        // it follows the allocation of its server.
        EXPECT_TRUE(Sidecar::Within(3000, [&] { return sidecar.Calls().size() >= 2; }));
        sidecar.allocate = true;
        EXPECT_TRUE(Sidecar::Within(3000, [&] {
            return Read(room.serverLog()).find("the fleet says the server is Allocated") != std::string::npos;
        })) << Read(room.serverLog());
        // Nothing else is served, and nothing is written.
        struct Asked {
            const char* method;
            const char* path;
            int status;
        };
        for (const Asked& a : {Asked{"POST", "/metrics", 405}, Asked{"DELETE", "/healthz", 405},
                               Asked{"GET", "/", 404}, Asked{"GET", "/metricsx", 404}}) {
            auto answer = std::string(a.method) == "GET"    ? metrics.Get(a.path)
                          : std::string(a.method) == "POST" ? metrics.Post(a.path, "x", "text/plain")
                                                            : metrics.Delete(a.path);
            ASSERT_TRUE(answer) << a.method << " " << a.path;
            EXPECT_EQ(answer->status, a.status) << a.method << " " << a.path;
        }

        kill(server.pid, SIGTERM);
        // Draining is not healthy: the orchestrator sends no one new.
        bool unhealthy = false;
        for (int i = 0; i < 100 && !unhealthy; ++i) {
            auto answer = metrics.Get("/healthz");
            unhealthy = answer && answer->status == 503;
            if (!unhealthy) std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        EXPECT_TRUE(unhealthy) << "a draining server is not healthy";
        ASSERT_TRUE(Processes::WaitExit(server, 1500)) << "the drain ends within its grace\n"
                                                       << Read(room.serverLog());
        EXPECT_EQ(ExitCode(server), 0) << Read(room.serverLog());
        const auto calls = sidecar.Calls();
        ASSERT_GE(calls.size(), 3u);
        EXPECT_EQ(calls.front(), "/ready");
        EXPECT_EQ(calls[1], "/health");
        EXPECT_EQ(calls.back(), "/shutdown") << "the fleet is told once its round is over";
        {
            std::lock_guard<std::mutex> lock(room.ended.mutex);
            EXPECT_EQ(room.ended.accounts, std::vector<std::string>{"0xANN"}) << "the round's end is posted";
        }

        const auto lines = room.Lines();
        ASSERT_FALSE(lines.empty());
        for (const auto& line : lines) {
            EXPECT_FALSE(line.value("time", "").empty()) << line.dump();
            EXPECT_FALSE(line.value("level", "").empty()) << line.dump();
            EXPECT_EQ(line.value("session", ""), room.id) << line.dump();
            EXPECT_EQ(line.value("room", ""), "Grove") << line.dump();
        }
        // Each story in the order an operator reads it.
        const std::vector<std::vector<std::vector<std::string>>> stories = {
            {{"dedicated server", "starting", "-session " + room.id, "-backendPassword=***",
              "server key present"},
             {"the server is published at udp://127.0.0.1:" + std::to_string(sidecar.gamePort)},
             {"is listed at the directory"},
             {"OnPlayerJoined", "(account 0xANN)"},
             {"API.ServerlessGameStart: posting for 1 account (0xANN)"},
             {"API.ServerlessGameStart: answered for 1 account (0xANN)"}},
            {{"every player finished stage 0"}},
            {{"SIGTERM: draining: the session takes no new players and is no longer listed"},
             {"the round ends as lost"},
             {"API.ServerlessGameEnd: posting for 1 account (0xANN)"},
             {"API.ServerlessGameEnd: answered for 1 account (0xANN)"},
             {"drained: the round ended and its end is posted; exiting"}},
        };
        for (const auto& story : stories) {
            const nlohmann::json* previous = nullptr;
            for (const auto& parts : story) {
                const nlohmann::json* line = room.Line(lines, parts);
                ASSERT_NE(line, nullptr) << "no line says " << parts.front() << "\n"
                                         << Read(room.serverLog());
                if (previous) {
                    EXPECT_GT(line, previous) << parts.front() << " comes after " << previous->dump();
                }
                previous = line;
            }
        }
        EXPECT_EQ(room.Line(lines, {"is listed at the directory"})->value("component", ""), "NetworkRunner");
        ExpectNoSecret(Read(room.serverLog()));
    }
    if (!HasFailure()) fs::remove_all(room.dir);
}

TEST(ServerOperationsRoad, AServerWhoseLastPlayerLeftLogsTheLeaveAndEnds) {
    OperatedRoom room("emptied");
    setenv("QUILLMOOR_EMPTY_SECONDS", "1", 1);
    unsetenv("QUILLMOOR_LOG_FORMAT");
    room.seconds = 8;
    {
        Processes procs(room.dir);
        ASSERT_TRUE(room.Open(procs, {}));
        Processes::Child& server = *room.server;
        room.Client(procs, "ben", {"--account", "0xBEN"});
        ASSERT_TRUE(WaitLines(room.out("ben"), "joined 1", 1, 1500)) << room.Logs("ben");
        // The client goes after its seconds; the server follows a second later.
        ASSERT_TRUE(Processes::WaitExit(server, 1500)) << Read(room.serverLog());
        EXPECT_EQ(ExitCode(server), 0);
        const std::string log = Read(room.serverLog());
        EXPECT_NE(log.find("(account 0xBEN)"), std::string::npos) << log;
        const size_t left = log.find("OnPlayerLeft: ");
        ASSERT_NE(left, std::string::npos) << log;
        EXPECT_NE(log.substr(left, log.find('\n', left) - left).find("(account 0xBEN)"), std::string::npos)
            << log;
        EXPECT_NE(log.find("the last player left 1 s ago; the server ends", left), std::string::npos) << log;
        // Text lines carry their time too.
        EXPECT_EQ(log.substr(left - 9, 9), "Z [Info] ") << log;
        ExpectNoSecret(log);
    }
    if (!HasFailure()) fs::remove_all(room.dir);
}

// The only player of a room leaves while the server builds the round's map,
// or once the round runs: either way the room closes with it, the map's build
// stops with the round that ran it, and the server ends a second later with 0
// and nothing from the sanitizers in its output.
TEST(ServerOperationsRoad, AServerWhoseOnlyPlayerLeftDuringTheMapBuildOrTheRoundEndsCleanly) {
    struct Case {
        const char* what;
        // The line (of the server, else of the client) at which the player leaves.
        const char* serverSays;
        const char* clientSays;
    };
    for (const Case& c : {Case{"during the map build", "Start Generating Terrain", nullptr},
                          Case{"during the round", nullptr, "round started"}}) {
        SCOPED_TRACE(c.what);
        OperatedRoom room(std::string("left-") + (c.serverSays ? "building" : "playing"));
        setenv("QUILLMOOR_EMPTY_SECONDS", "1", 1);
        unsetenv("QUILLMOOR_LOG_FORMAT");
        {
            Processes procs(room.dir);
            ASSERT_TRUE(room.Open(procs, {"-RoomName", "Grove"}));
            Processes::Child& server = *room.server;
            Processes::Child& ann = room.Client(
                procs, "ann",
                {"--account", "0xANN", "--play", "1", "--walk", "0", "--players", "1", "--game-view", "1"});
            if (c.serverSays) {
                ASSERT_TRUE(Contains(room.serverLog(), c.serverSays, 3000)) << room.Logs("ann");
            } else {
                ASSERT_TRUE(WaitLines(room.out("ann"), c.clientSays, 1, 3000)) << room.Logs("ann");
            }
            kill(ann.pid, SIGTERM);
            ASSERT_TRUE(Processes::WaitExit(ann, 500)) << room.Logs("ann");
            ASSERT_TRUE(Processes::WaitExit(server, 1500)) << Read(room.serverLog());
            EXPECT_EQ(ExitCode(server), 0) << Read(room.serverLog());
            const std::string log = Read(room.serverLog());
            for (const char* report : {"Sanitizer", "runtime error:"})
                EXPECT_EQ(log.find(report), std::string::npos) << log;
            const size_t left = log.find("OnPlayerLeft: ");
            ASSERT_NE(left, std::string::npos) << log;
            EXPECT_NE(log.find("the last player left 1 s ago; the server ends", left), std::string::npos)
                << log;
            if (c.serverSays) {
                // It left before the terrain was done, and the build went with the round.
                EXPECT_LT(log.find(c.serverSays), left) << log;
                EXPECT_EQ(log.find("Build Step completed: Late GenerateTerrianStep."), std::string::npos)
                    << log;
            } else {
                EXPECT_NE(log.find("Build Step completed: Late GenerateTerrianStep."), std::string::npos)
                    << log;
            }
        }
        if (!HasFailure()) fs::remove_all(room.dir);
    }
}

}  // namespace

#endif
