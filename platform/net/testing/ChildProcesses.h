#pragma once
// Processes of a multi-process test on this machine: started with their
// output in files, polled for lines, killed and reaped when the test ends
// (also when it fails). POSIX only; every wait is bounded by its polls.

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <deque>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace loom::net::testing {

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

    // Runs `program` with `args`; its output goes to <dir>/<name>.out and .err.
    Child& Start(const std::string& program, const std::string& name, std::vector<std::string> args) {
        Child c;
        c.out = dir_ / (name + ".out");
        std::string err = (dir_ / (name + ".err")).string();
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, c.out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        args.insert(args.begin(), program);
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        if (posix_spawn(&c.pid, program.c_str(), &actions, nullptr, argv.data(), environ) != 0) c.pid = -1;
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

inline std::string Read(const fs::path& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

inline int Count(const std::string& text, const std::string& line) {
    int n = 0;
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);) n += l.rfind(line, 0) == 0;
    return n;
}

// Polls until `path` holds at least `n` lines starting with `line`.
inline bool WaitLines(const fs::path& path, const std::string& line, int n, int polls = 1000) {
    for (int i = 0; i < polls; ++i) {
        if (Count(Read(path), line) >= n) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

inline int ExitCode(const Processes::Child& c) {
    return WIFEXITED(c.status) ? WEXITSTATUS(c.status) : -1;
}

}  // namespace loom::net::testing
