// A dedicated server and clients as separate processes over UDP on
// 127.0.0.1, finding each other through a directory process.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#ifdef QUILLMOOR_NETPEER

extern char** environ;

namespace {

namespace fs = std::filesystem;

// The processes of one test; whatever is still running when the test ends
// (also when it fails) is killed and reaped.
class Processes {
public:
    struct Child {
        pid_t pid = -1;
        fs::path out;
        int status = -1;
    };

    explicit Processes(fs::path dir) : dir_(std::move(dir)) {}
    ~Processes() {
        for (auto& c : children_) {
            if (c.pid > 0) {
                kill(c.pid, SIGKILL);
                waitpid(c.pid, nullptr, 0);
            }
        }
    }

    Child& Start(const std::string& name, std::vector<std::string> args) {
        Child c;
        c.out = dir_ / (name + ".out");
        std::string err = (dir_ / (name + ".err")).string();
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, c.out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        args.insert(args.begin(), QUILLMOOR_NETPEER);
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        if (posix_spawn(&c.pid, QUILLMOOR_NETPEER, &actions, nullptr, argv.data(), environ) != 0) c.pid = -1;
        posix_spawn_file_actions_destroy(&actions);
        children_.push_back(c);
        return children_.back();
    }

    // Reaps `c` if it has ended within `polls` polls; true when it has.
    static bool WaitExit(Child& c, int polls) {
        for (int i = 0; i < polls && c.pid > 0; ++i) {
            int status = 0;
            if (waitpid(c.pid, &status, WNOHANG) == c.pid) {
                c.status = status;
                c.pid = -1;
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return c.pid <= 0;
    }
    static bool Running(const Child& c) {
        int status = 0;
        return c.pid > 0 && waitpid(c.pid, &status, WNOHANG) == 0;
    }

private:
    fs::path dir_;
    std::deque<Child> children_;
};

std::string Read(const fs::path& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

int Count(const std::string& text, const std::string& line) {
    int n = 0;
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);) n += l.rfind(line, 0) == 0;
    return n;
}

// Polls until `path` holds at least `n` lines starting with `line`.
bool WaitLines(const fs::path& path, const std::string& line, int n, int polls = 1000) {
    for (int i = 0; i < polls; ++i) {
        if (Count(Read(path), line) >= n) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

int ExitCode(const Processes::Child& c) {
    return WIFEXITED(c.status) ? WEXITSTATUS(c.status) : -1;
}

TEST(UdpMultiProcess, ServerAndTwoClientsPlayAndLeaveAndAKilledClientLeavesTheServerRunning) {
    fs::path dir = fs::temp_directory_path() / ("netpeer-" + std::to_string(getpid()));
    fs::create_directories(dir);
    {
        Processes procs(dir);
        fs::path portFile = dir / "directory.port";
        auto& directory =
            procs.Start("directory", {"directory", "--port-file", portFile.string(), "--seconds", "90"});
        ASSERT_GT(directory.pid, 0);
        ASSERT_TRUE(WaitLines(directory.out, "ready", 1)) << Read(dir / "directory.err");
        std::string where = "udp://127.0.0.1:" + Read(portFile).substr(0, Read(portFile).find('\n'));
        std::string session = "Room-" + std::to_string(getpid());

        auto& server =
            procs.Start("server", {"server", "--directory", where, "--session", session, "--seconds", "90"});
        ASSERT_TRUE(WaitLines(server.out, "ready", 1)) << Read(dir / "server.err");

        auto& a = procs.Start("a", {"client", "--directory", where, "--session", session, "--seconds", "3"});
        auto& b = procs.Start("b", {"client", "--directory", where, "--session", session, "--seconds", "3"});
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

        auto& c = procs.Start("c", {"client", "--directory", where, "--session", session, "--seconds", "60"});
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
    fs::remove_all(dir);
}

}  // namespace

#endif
