// quillmoor_pool: the dedicated servers of one machine, one process per room.
//
//   quillmoor_pool [--idle N] [--max M] [--prefix P] [--logs DIR] [--program PATH]
//                  [-- SERVER ARGUMENTS...]
//
// Keeps N (default 2) idle dedicated servers running, each listed at the
// directory as an open quick-match room (-QuickMatch): the executable at
// PATH (default: the quillmoor next to this program) with --headless
// -dedicatedServer -QuickMatch -session P-K (P default "pool", K counting
// from 1) and the SERVER ARGUMENTS, and this process's environment (the
// directory, backend and content settings). A server is taken once a player
// is in its room; the pool then starts a fresh one, so that N stay idle, up
// to M (default 16) servers in all. A server ends by itself after its round
// (its last player left); the pool reaps it. Each server's output goes to
// DIR/P-K.log (default: the current folder).
//
// The pool reads each server's figures: it starts it with
// QUILLMOOR_METRICS_PORT=0 (loopback), finds the port in its log, and asks
// GET /metrics for its players. A server that says no port within 60 s is
// stopped and replaced. On SIGTERM (or SIGINT) the pool passes SIGTERM to
// every server (each drains its round), waits for them, and exits 0; a
// second SIGTERM ends the servers at once. A pool that dies takes its
// servers with it (each is sent SIGTERM).

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <httplib.h>

#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/engine/Log.h"
#include "platform/net/metrics/MetricsEndpoint.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

volatile std::sig_atomic_t g_terms = 0;
void OnTerm(int) {
    g_terms = g_terms + 1;
}

struct Options {
    int idle = 2;
    int max = 16;
    std::string prefix = "pool";
    fs::path logs = ".";
    std::string program;
    std::vector<std::string> serverArgs;
};

bool ParseCount(const std::string& text, int low, int high, int& out) {
    char* end = nullptr;
    const long value = std::strtol(text.c_str(), &end, 10);
    if (text.empty() || *end != '\0' || value < low || value > high) return false;
    out = static_cast<int>(value);
    return true;
}

bool ParseOptions(int argc, char** argv, Options& o) {
    for (int i = 1; i < argc; ++i) {
        const std::string key = argv[i];
        if (key == "--") {
            for (++i; i < argc; ++i) o.serverArgs.push_back(argv[i]);
            break;
        }
        if (i + 1 >= argc) return false;
        const std::string value = argv[++i];
        if (key == "--idle") {
            if (!ParseCount(value, 0, 256, o.idle)) return false;
        } else if (key == "--max") {
            if (!ParseCount(value, 1, 1024, o.max)) return false;
        } else if (key == "--prefix") {
            // A session name's part: letters, digits and dashes only.
            if (value.empty() || value.size() > 64) return false;
            for (char c : value)
                if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-') return false;
            o.prefix = value;
        } else if (key == "--logs") {
            o.logs = value;
        } else if (key == "--program") {
            o.program = value;
        } else {
            return false;
        }
    }
    return o.max >= o.idle || o.idle == 0;
}

struct Server {
    std::string id;
    pid_t pid = -1;
    fs::path log;
    Clock::time_point started;
    int metricsPort = 0;
    bool taken = false;
};

// The port the server's log says its figures are on; 0 before it says so.
int MetricsPortOf(const fs::path& log) {
    std::ifstream in(log);
    const std::string said = "metrics on http://127.0.0.1:";
    for (std::string line; std::getline(in, line);) {
        const size_t at = line.find(said);
        if (at != std::string::npos) return std::atoi(line.c_str() + at + said.size());
    }
    return 0;
}

// The players in the server's room by its figures; -1 when it does not answer.
int PlayersOf(int port) {
    httplib::Client client("127.0.0.1", port);
    client.set_connection_timeout(0, 300'000);
    client.set_read_timeout(1, 0);
    auto answer = client.Get("/metrics");
    if (!answer || answer->status != 200) return -1;
    return static_cast<int>(loom::net::SampleValue(answer->body, "quillmoor_players").value_or(-1));
}

class Pool {
public:
    explicit Pool(Options options) : o_(std::move(options)) {}

    int Run() {
        loom::Log::Info("pool: keeping " + std::to_string(o_.idle) + " idle servers, at most " +
                        std::to_string(o_.max) + " in all, of " + o_.program);
        int termsSeen = 0;
        while (g_terms == termsSeen) {
            Reap();
            Watch();
            while (Idle() < o_.idle && static_cast<int>(servers_.size()) < o_.max && Start()) {
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(250));
        }
        termsSeen = g_terms;
        loom::Log::Info("pool: SIGTERM: stopping " + std::to_string(servers_.size()) +
                        " servers (each drains its round)");
        for (const Server& s : servers_) kill(s.pid, SIGTERM);
        while (!servers_.empty()) {
            if (g_terms != termsSeen) {
                loom::Log::Warning("pool: a second SIGTERM: ending the servers at once");
                for (const Server& s : servers_) kill(s.pid, SIGKILL);
                termsSeen = g_terms;
            }
            Reap();
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        loom::Log::Info("pool: every server ended; stopping");
        return 0;
    }

private:
    int Idle() const {
        int idle = 0;
        for (const Server& s : servers_) idle += !s.taken;
        return idle;
    }

    bool Start() {
        Server s;
        s.id = o_.prefix + "-" + std::to_string(++started_);
        s.log = o_.logs / (s.id + ".log");
        std::vector<std::string> args = {o_.program,    "--headless", "-dedicatedServer",
                                         "-QuickMatch", "-session",   s.id};
        args.insert(args.end(), o_.serverArgs.begin(), o_.serverArgs.end());
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        // Its environment is the pool's, with its figures on a port of its own.
        std::vector<std::string> env;
        for (char** e = environ; *e; ++e)
            if (std::strncmp(*e, "QUILLMOOR_METRICS_", 18) != 0) env.push_back(*e);
        env.push_back("QUILLMOOR_METRICS_PORT=0");
        env.push_back("QUILLMOOR_METRICS_HOST=127.0.0.1");
        std::vector<char*> envp;
        for (auto& e : env) envp.push_back(e.data());
        envp.push_back(nullptr);
        const int log = open(s.log.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0640);
        if (log < 0) {
            loom::Log::Error("pool: cannot open " + s.log.string() + ": " + std::strerror(errno));
            return false;
        }
        const pid_t pool = getpid();
        s.pid = fork();
        if (s.pid == 0) {
            // A pool that dies, even killed, takes its servers with it: each
            // drains as on the operator's SIGTERM.
            prctl(PR_SET_PDEATHSIG, SIGTERM);
            if (getppid() != pool) _exit(1);
            dup2(log, STDOUT_FILENO);
            dup2(log, STDERR_FILENO);
            execve(o_.program.c_str(), argv.data(), envp.data());
            _exit(127);
        }
        close(log);
        if (s.pid < 0) {
            loom::Log::Error(std::string("pool: cannot start a server: ") + std::strerror(errno));
            return false;
        }
        s.started = Clock::now();
        loom::Log::Info("pool: started server " + s.id + " (pid " + std::to_string(s.pid) + "), log " +
                        s.log.string());
        servers_.push_back(std::move(s));
        return true;
    }

    void Reap() {
        for (auto it = servers_.begin(); it != servers_.end();) {
            int status = 0;
            if (waitpid(it->pid, &status, WNOHANG) != it->pid) {
                ++it;
                continue;
            }
            const std::string how = WIFEXITED(status) ? "exit " + std::to_string(WEXITSTATUS(status))
                                                      : "signal " + std::to_string(WTERMSIG(status));
            loom::Log::Info("pool: server " + it->id + " ended (" + how + ")" +
                            (it->taken ? "" : " before it was taken"));
            it = servers_.erase(it);
        }
    }

    void Watch() {
        for (Server& s : servers_) {
            if (s.taken) continue;
            if (!s.metricsPort) s.metricsPort = MetricsPortOf(s.log);
            if (!s.metricsPort) {
                if (Clock::now() - s.started > std::chrono::seconds(60)) {
                    loom::Log::Warning("pool: server " + s.id + " says no metrics port in 60 s; stopping it");
                    kill(s.pid, SIGTERM);
                    s.taken = true;  // it no longer counts as idle; it is reaped when it ends
                }
                continue;
            }
            if (PlayersOf(s.metricsPort) > 0) {
                s.taken = true;
                loom::Log::Info("pool: server " + s.id + " is taken");
            }
        }
    }

    Options o_;
    std::vector<Server> servers_;
    int started_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
    Options options;
    if (!ParseOptions(argc, argv, options)) {
        std::fprintf(stderr,
                     "usage: quillmoor_pool [--idle N] [--max M] [--prefix P] [--logs DIR] [--program PATH] "
                     "[-- SERVER ARGUMENTS...]\n");
        return 2;
    }
    if (options.program.empty()) options.program = (fs::path(argv[0]).parent_path() / "quillmoor").string();
    if (const std::string complaints = loom::Log::ConfigureFromEnvironment(loom::LogLevel::Info);
        !complaints.empty())
        loom::Log::Error("pool: " + complaints.substr(0, complaints.size() - 1));
    if (access(options.program.c_str(), X_OK) != 0) {
        loom::Log::Error("pool: " + options.program + " is not a program this user can run");
        return 2;
    }
    struct sigaction term {};
    term.sa_handler = OnTerm;
    sigaction(SIGTERM, &term, nullptr);
    sigaction(SIGINT, &term, nullptr);
    return Pool(std::move(options)).Run();
}
