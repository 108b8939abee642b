// A dedicated server and clients as separate processes over UDP on
// 127.0.0.1, finding each other through a directory process. A directory
// started as a service runs until SIGTERM, its log in the operator's format,
// and serves its health and figures when asked to.

#include <gtest/gtest.h>
#include <httplib.h>
#include <signal.h>

#include <chrono>
#include <cstdlib>
#include <sstream>
#include <string>
#include <thread>

#include <nlohmann/json.hpp>

#include "platform/net/testing/ChildProcesses.h"
#include "platform/testing/TempFolder.h"

#ifdef QUILLMOOR_NETPEER

namespace {

using namespace loom::net::testing;

TEST(UdpMultiProcess, ServerAndTwoClientsPlayAndLeaveAndAKilledClientLeavesTheServerRunning) {
    loom::TempFolder scratch("netpeer");
    const fs::path dir = scratch.path();
    {
        Processes procs(dir);
        fs::path portFile = dir / "directory.port";
        auto& directory = procs.Start(QUILLMOOR_NETPEER, "directory",
                                      {"directory", "--port-file", portFile.string(), "--seconds", "90"});
        ASSERT_GT(directory.pid, 0);
        ASSERT_TRUE(WaitLines(directory.out, "ready", 1)) << Read(dir / "directory.err");
        std::string where = "udp://127.0.0.1:" + Read(portFile).substr(0, Read(portFile).find('\n'));
        std::string session = "Room-" + std::to_string(getpid());

        auto& server = procs.Start(QUILLMOOR_NETPEER, "server",
                                   {"server", "--directory", where, "--session", session, "--seconds", "90"});
        ASSERT_TRUE(WaitLines(server.out, "ready", 1)) << Read(dir / "server.err");

        auto& a = procs.Start(QUILLMOOR_NETPEER, "a",
                              {"client", "--directory", where, "--session", session, "--seconds", "3"});
        auto& b = procs.Start(QUILLMOOR_NETPEER, "b",
                              {"client", "--directory", where, "--session", session, "--seconds", "3"});
        ASSERT_TRUE(Processes::WaitExit(a, 2000));
        ASSERT_TRUE(Processes::WaitExit(b, 2000));
        for (auto* c : {&a, &b}) {
            std::string out = Read(c->out);
            EXPECT_EQ(ExitCode(*c), 0) << out << Read(dir / (c == &a ? "a.err" : "b.err"));
            EXPECT_EQ(Count(out, "found " + session), 1) << out;
            // The server counted this client's input, and its state came back.
            auto at = out.find("steps ");
            ASSERT_NE(at, std::string::npos) << out;
            EXPECT_GT(std::atoi(out.c_str() + at + 6), 10) << out;
        }
        // Both left cleanly: the server saw them join and leave.
        ASSERT_TRUE(WaitLines(server.out, "left", 2)) << Read(server.out);
        EXPECT_EQ(Count(Read(server.out), "joined"), 2);

        auto& c = procs.Start(QUILLMOOR_NETPEER, "c",
                              {"client", "--directory", where, "--session", session, "--seconds", "60"});
        ASSERT_TRUE(WaitLines(c.out, "ready", 1)) << Read(dir / "c.err");
        ASSERT_TRUE(WaitLines(server.out, "joined", 3));
        kill(c.pid, SIGKILL);
        ASSERT_TRUE(Processes::WaitExit(c, 500));
        ASSERT_TRUE(WaitLines(server.out, "left", 3)) << Read(server.out);

        // Still serving: it keeps ticking after the loss.
        int alive = Count(Read(server.out), "alive");
        ASSERT_TRUE(WaitLines(server.out, "alive", alive + 2));
        EXPECT_TRUE(Processes::Running(server));

        kill(server.pid, SIGTERM);
        ASSERT_TRUE(Processes::WaitExit(server, 1000));
        EXPECT_EQ(ExitCode(server), 0) << Read(dir / "server.err");
        EXPECT_EQ(Count(Read(server.out), "bye"), 1);
        kill(directory.pid, SIGTERM);
        ASSERT_TRUE(Processes::WaitExit(directory, 1000));
    }
}

// A soak of the longest time runs its directory and room server for its
// time and a minute more.
TEST(UdpMultiProcess, TheDirectoryAndServerRunAsLongAsTheLongestSoakNeeds) {
    loom::TempFolder scratch("netpeer");
    const fs::path dir = scratch.path();
    Processes procs(dir);
    const fs::path portFile = dir / "directory.port";
    auto& directory = procs.Start(QUILLMOOR_NETPEER, "directory",
                                  {"directory", "--port-file", portFile.string(), "--seconds", "3660"});
    ASSERT_TRUE(WaitLines(directory.out, "ready", 1)) << Read(dir / "directory.err");
    const std::string where = "udp://127.0.0.1:" + Read(portFile).substr(0, Read(portFile).find('\n'));
    auto& server = procs.Start(QUILLMOOR_NETPEER, "server",
                               {"server", "--directory", where, "--session", "Long", "--seconds", "3660"});
    ASSERT_TRUE(WaitLines(server.out, "ready", 1)) << Read(dir / "server.err");
}

// The value of the figure `name` (with its labels) in a Prometheus text, -1 when missing.
double FigureOf(const std::string& text, const std::string& name) {
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);)
        if (line.rfind(name + " ", 0) == 0) return std::stod(line.substr(name.size() + 1));
    return -1;
}

// The sum of a figure over all its labels.
double SumOf(const std::string& text, const std::string& name) {
    double sum = 0;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);)
        if (line.rfind(name + "{", 0) == 0) sum += std::stod(line.substr(line.rfind(' ') + 1));
    return sum;
}

TEST(UdpMultiProcess, ADirectoryStartedWithoutATimeServesUntilSigtermAndLogsJsonLines) {
    loom::TempFolder scratch("netpeer");
    const fs::path dir = scratch.path();
    Processes procs(dir);
    setenv("QUILLMOOR_LOG_FORMAT", "json", 1);
    setenv("QUILLMOOR_METRICS_PORT", "0", 1);
    auto& directory =
        procs.Start(QUILLMOOR_NETPEER, "directory", {"directory", "--port-file", (dir / "port").string()});
    unsetenv("QUILLMOOR_LOG_FORMAT");
    unsetenv("QUILLMOOR_METRICS_PORT");
    ASSERT_TRUE(WaitLines(directory.out, "ready", 1)) << Read(dir / "directory.err");
    const std::string where =
        "udp://127.0.0.1:" + Read(dir / "port").substr(0, Read(dir / "port").find('\n'));
    auto& server = procs.Start(QUILLMOOR_NETPEER, "server",
                               {"server", "--directory", where, "--session", "Listed", "--seconds", "30"});
    ASSERT_TRUE(WaitLines(server.out, "ready", 1)) << Read(dir / "server.err");

    // Its figures: the listed session in its region, and the wire moving.
    const std::string log = Read(dir / "directory.err");
    const std::string said = "metrics on http://127.0.0.1:";
    ASSERT_NE(log.find(said), std::string::npos) << log;
    httplib::Client metrics("127.0.0.1", std::atoi(log.c_str() + log.find(said) + said.size()));
    std::string text;
    for (int i = 0; i < 100 && SumOf(text, "quillmoor_directory_sessions") != 1; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        auto answer = metrics.Get("/metrics");
        ASSERT_TRUE(answer && answer->status == 200);
        text = answer->body;
    }
    EXPECT_EQ(SumOf(text, "quillmoor_directory_sessions"), 1) << text;
    EXPECT_GE(FigureOf(text, "quillmoor_directory_connections"), 1) << text;
    EXPECT_GT(FigureOf(text, "quillmoor_datagrams_received_total"), 0) << text;
    EXPECT_GT(FigureOf(text, "quillmoor_bytes_sent_total"), 0) << text;
    EXPECT_EQ(FigureOf(text, "quillmoor_directory_registrations_refused_total"), 0) << text;
    EXPECT_EQ(FigureOf(text, "quillmoor_connections_refused_total{reason=\"half_open\"}"), 0) << text;
    EXPECT_EQ(text.find("Listed"), std::string::npos) << "no session name in a figure";
    auto health = metrics.Get("/healthz");
    ASSERT_TRUE(health);
    EXPECT_EQ(health->status, 200);
    kill(server.pid, SIGTERM);
    ASSERT_TRUE(Processes::WaitExit(server, 1000));

    std::this_thread::sleep_for(std::chrono::seconds(1));
    ASSERT_TRUE(Processes::Running(directory)) << Read(dir / "directory.err");
    kill(directory.pid, SIGTERM);
    ASSERT_TRUE(Processes::WaitExit(directory, 250)) << "a directory stops on SIGTERM";
    EXPECT_EQ(ExitCode(directory), 0);
    EXPECT_TRUE(WaitLines(directory.out, "bye", 1, 1));

    // Every line of its log is one JSON object with its time; the first and
    // last say how long it serves and why it stopped.
    std::vector<std::string> messages;
    std::istringstream lines(Read(dir / "directory.err"));
    for (std::string line; std::getline(lines, line);) {
        const auto object = nlohmann::json::parse(line, nullptr, false);
        ASSERT_TRUE(object.is_object()) << line;
        EXPECT_FALSE(object.value("time", "").empty()) << line;
        EXPECT_EQ(object.value("component", ""), "directory") << line;
        messages.push_back(object.value("message", ""));
    }
    ASSERT_GE(messages.size(), 3u);
    EXPECT_NE(messages.front().find(" until SIGTERM"), std::string::npos) << messages.front();
    EXPECT_NE(messages[1].find("directory: metrics on http://127.0.0.1:"), std::string::npos) << messages[1];
    EXPECT_EQ(messages.back(), "directory: SIGTERM: stopping");
}

}  // namespace

#endif
