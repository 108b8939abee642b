/*
 * Spawns the backend binary as a child with its output sent to a file and reaps it with waitpid,
 * so a test sees a real process with its own exit code. Start asks for port 0 and learns the
 * chosen port from a file the program writes, so port() and baseUrl() are of use only after Start
 * has returned true. A pid_ above 0 means a child still to be reaped; End, shared by Kill, Stop
 * and the destructor, sets it back to -1.
 */
#pragma once
// quillmoor_devbackend run as a child process on a data folder: started,
// waited for until it listens, stopped by SIGTERM or killed.

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace Quillmoor::DevBackend::testing {

class DevBackendProgram {
public:
    // Runs the program with `args` to its end; its standard output.
    static std::string RunToEnd(const std::vector<std::string>& args, int* exitCode = nullptr) {
        const std::string out =
            std::filesystem::temp_directory_path() / ("devbackend-out-" + std::to_string(getpid()));
        pid_t pid = Spawn(args, out);
        int status = 0;
        waitpid(pid, &status, 0);
        // A child ended by a signal has no exit code and reads as -1, the same as in End.
        if (exitCode) *exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        std::ifstream in(out);
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::filesystem::remove(out);
        return text;
    }

    // Starts it listening on a free port; false when it did not within a while.
    bool Start(const std::string& data, std::vector<std::string> more = {}) {
        portFile_ = data + "/port";
        // A port file left by an earlier run on this folder would be read at once as the new port.
        std::filesystem::remove(portFile_);
        std::vector<std::string> args = {"--port", "0", "--data", data, "--port-file", portFile_};
        args.insert(args.end(), more.begin(), more.end());
        pid_ = Spawn(args, data + "/devbackend.log");
        // 3000 tries 10 ms apart: about 30 seconds. While the file is missing or empty the read
        // fails and the loop goes on.
        for (int i = 0; i < 3000; ++i) {
            std::ifstream in(portFile_);
            if (in >> port_ && port_ > 0) return true;
            int status = 0;
            // The program ended before it listened. It is reaped here, so pid_ is cleared and End
            // has nothing left to signal.
            if (waitpid(pid_, &status, WNOHANG) == pid_) {
                pid_ = -1;
                return false;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }
    int port() const { return port_; }
    std::string baseUrl() const { return "https://127.0.0.1:" + std::to_string(port_); }

    // SIGKILL: no chance to finish anything.
    void Kill() { End(SIGKILL); }
    // SIGTERM; the exit code.
    int Stop() { return End(SIGTERM); }
    ~DevBackendProgram() { End(SIGTERM); }

private:
    static pid_t Spawn(const std::vector<std::string>& args, const std::string& output) {
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, output.c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0600);
        // Has to follow the open: stderr then copies the descriptor that already points to the
        // file.
        posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
        std::string binary = QUILLMOOR_DEVBACKEND;
        // argv takes writable pointers; these strings own the characters until the spawn returns.
        std::vector<std::string> copy = args;
        std::vector<char*> argv{binary.data()};
        for (auto& a : copy) argv.push_back(a.data());
        argv.push_back(nullptr);
        pid_t pid = -1;
        posix_spawn(&pid, binary.c_str(), &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        return pid;
    }
    int End(int signal) {
        // Nothing started, or already reaped. Going on with -1 would make kill() signal every
        // process this user may signal.
        if (pid_ <= 0) return -1;
        kill(pid_, signal);
        int status = 0;
        waitpid(pid_, &status, 0);
        pid_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    pid_t pid_ = -1;
    int port_ = 0;
    std::string portFile_;
};

}  // namespace Quillmoor::DevBackend::testing
