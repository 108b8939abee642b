// The dedicated server's tick while it plays a shipped mission with four
// players. This process is the server: the executable's boot on the
// dedicated-server road (App::Boot with "-dedicatedServer" and the mission
// on its command line), its frame loop paced at 60 frames a second by the
// wall clock as the executable paces it, over UDP through a directory of
// its own. Four game clients (quillmoor_netclient, separate processes) join
// the room, ready, count down, build the mission and fight: each holds its
// fire button, walks the four ways in turn and dashes every three seconds.
// A loopback backend starts their round.
//
//   quillmoor_mission_bench [--mission ID]... [--seconds S] [--warmup S]
//                           [--report S]
//
// Once every player's agent fights and the waves run, it measures S seconds
// (default 40, after a warm-up of 5) and prints, per mission, the frame's
// time (wall, and this thread's processor time) and the forward ticks of
// the mission's runner: mean, p50, p99, p99.9, max, in µs and in % of the
// 16.7 ms tick; heap allocations per frame (the process's allocator counts
// them); the resident memory; the enemies alive on average. Beside it, in
// the same frames, a bare server runner of the same build with no game
// objects (its own scene, the in-process network). The measured seconds
// alternate, five at a time, between the game's hit query and the plain
// walk over every hitbox it is checked against, each reported on its own. Missions default to
// "1-1" and "2-3" (the busiest of the ordinary missions by enemy count).
//
// Where the frame goes, by layer (physics, trees, projectiles and hits,
// waves and spawns, replication, the rest): app/bench/layer_shares.py reads
// a sampled profile of a run, with the thread and the span this prints.
//
// A soak: with --report S it also prints, every S measured seconds, the
// resident memory, the snapshot loss the players saw since the last report
// and in all, and the load average; at the end the memory's growth since
// half time. QUILLMOOR_NET_LINK (see app/README.md) puts the server and the
// players behind a simulated link, e.g. ten minutes on a phone's link:
//
//   export QUILLMOOR_NET_LINK="loss=0.05,latency=50,jitter=100"
//   quillmoor_mission_bench --mission 1-1 --seconds 600 --report 30

#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <new>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "agents/CharacterAgent.h"
#include "agents/Factions.h"
#include "agents/IHealth.h"
#include "app/Boot.h"
#include "missions/EnemyGenerator.h"
#include "net/context/GameContext.h"
#include "platform/engine/Application.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/PlayerPrefs.h"
#include "platform/engine/Scene.h"
#include "platform/engine/SceneManager.h"
#include "platform/http/testing/LoopbackServer.h"
#include "platform/net/InProcessNetwork.h"
#include "platform/net/LagCompensation.h"
#include "platform/net/NetworkObject.h"
#include "platform/net/NetworkRunner.h"
#include "platform/net/testing/ChildProcesses.h"
#include "platform/net/testing/CountingAllocator.h"

namespace {

using namespace loom::net::testing;
using Clock = std::chrono::steady_clock;
constexpr double kTickUs = 1e6 / 60.0;

double ThreadSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// The clock a profile's samples carry (perf record -k CLOCK_MONOTONIC).
double MonotonicSeconds() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

struct Figures {
    double mean = 0, p50 = 0, p99 = 0, p999 = 0, max = 0;
    size_t n = 0;
};

Figures Of(std::vector<double> v) {
    Figures f;
    if (v.empty()) return f;
    std::sort(v.begin(), v.end());
    double sum = 0;
    for (double x : v) sum += x;
    auto at = [&](double q) { return v[static_cast<size_t>(q * static_cast<double>(v.size() - 1))]; };
    f = {sum / static_cast<double>(v.size()), at(0.5), at(0.99), at(0.999), v.back(), v.size()};
    return f;
}

void Row(const char* what, const Figures& f) {
    std::printf("  %-34s mean %8.1f  p50 %8.1f  p99 %8.1f  p99.9 %8.1f  max %8.1f us  (n %zu)\n", what,
                f.mean, f.p50, f.p99, f.p999, f.max, f.n);
    std::printf("  %-34s mean %7.2f%%  p50 %7.2f%%  p99 %7.2f%%  p99.9 %7.2f%%  max %7.2f%% of 16.7 ms\n", "",
                100 * f.mean / kTickUs, 100 * f.p50 / kTickUs, 100 * f.p99 / kTickUs, 100 * f.p999 / kTickUs,
                100 * f.max / kTickUs);
}

long ResidentKb() {
    std::ifstream in("/proc/self/statm");
    long pages = 0, resident = 0;
    in >> pages >> resident;
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

// The process's own memory (heap and stacks, no mapped files), which the
// kernel does not take back while the process lives.
long AnonymousKb() {
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("RssAnon:", 0) == 0) return std::atol(line.c_str() + 8);
    return 0;
}

// The executable's streaming assets with a server key beside them, as a
// deployed server holds its key.
fs::path AssetsWithServerKey(const fs::path& dir) {
    const fs::path shipped = QUILLMOOR_STREAMING_ASSETS_DIR;
    const fs::path assets = dir / "assets";
    fs::create_directories(assets);
    for (const auto& entry : fs::directory_iterator(shipped))
        fs::create_symlink(entry.path(), assets / entry.path().filename());
    std::ofstream(assets / "SK.key") << "bench-server-key\n";
    return assets;
}

// What one player's runner took in, from its latest "snapshots" line.
struct Seen {
    double applied = 0, late = 0, newest = 0, withoutBaseline = 0;
};
Seen SeenBy(const fs::path& out) {
    const std::string text = Read(out);
    const size_t at = text.rfind("\nsnapshots applied ");
    Seen seen;
    if (at == std::string::npos ||
        std::sscanf(text.c_str() + at, "\nsnapshots applied %lf late %lf newest %lf without_baseline %lf",
                    &seen.applied, &seen.late, &seen.newest, &seen.withoutBaseline) != 4)
        return {};
    return seen;
}

int HostileAlive(loom::Scene* scene) {
    int n = 0;
    if (!scene) return 0;
    for (auto* agent : scene->FindObjectsOfType<Quillmoor::Agents::CharacterAgent>()) {
        auto* member = agent->FactionMember();
        auto* health = agent->GetHealth();
        if (agent->runner() && member && member->IsHostileToPlayers() && health && !health->IsDead()) ++n;
    }
    return n;
}

// The hitboxes of the round's networked objects now.
int HitboxesOf(loom::net::NetworkRunner& runner) {
    int n = 0;
    for (auto* object : runner.objects())
        if (auto* root = object->gameObject()->GetComponent<loom::net::HitboxRoot>())
            n += static_cast<int>(root->hitboxes().size());
    return n;
}

bool RunMission(const std::string& mission, double seconds, double warmup, double report,
                const fs::path& dir) {
    fs::create_directories(dir);
    loom::http::testing::LoopbackServer backend;
    backend.SetHandler([](const httplib::Request& req, httplib::Response& res) {
        // The server verifies each player's token: "bench-" and the account.
        if (req.path == "/profile/game") {
            const std::string token = req.get_header_value("Authorization");
            if (token.rfind("bench-", 0) != 0) {
                res.status = 401;
                return;
            }
            const std::string account = token.substr(6);
            res.set_content(
                nlohmann::json{{"address", account}, {"username", account}, {"display_name", account}}.dump(),
                "application/json");
            return;
        }
        if (req.path.rfind("/game/s_start/", 0) != 0) {
            res.set_content("{}", "application/json");
            return;
        }
        nlohmann::json out = nlohmann::json::object();
        const nlohmann::json sent = nlohmann::json::parse(req.body, nullptr, false);
        if (!sent.is_object()) {
            res.status = 400;
            return;
        }
        for (auto& [address, details] : sent.items())
            out[address] = {{"id", "round-" + address}, {"hasSpentEnergy", true}};
        res.set_content(out.dump(), "application/json");
    });
    Processes procs(dir);
    const fs::path portFile = dir / "directory.port";
    procs.Start(
        QUILLMOOR_NETPEER, "directory",
        {"directory", "--port-file", portFile.string(), "--seconds", std::to_string(int(seconds + 400))});
    if (!WaitLines(dir / "directory.out", "ready", 1)) {
        std::fprintf(stderr, "the directory did not start: %s\n", Read(dir / "directory.err").c_str());
        return false;
    }
    const std::string where = "udp://127.0.0.1:" + Read(portFile).substr(0, Read(portFile).find('\n'));
    const std::string session = "bench-" + mission + "-" + std::to_string(getpid());
    setenv("QUILLMOOR_DIRECTORY_URL", where.c_str(), 1);
    setenv("QUILLMOOR_SERVER_PORT", "0", 1);
    setenv("QUILLMOOR_API_PROD_URL", backend.baseUrl().c_str(), 1);
    setenv("QUILLMOOR_API_DEV_URL", backend.baseUrl().c_str(), 1);
    setenv("QUILLMOOR_CA_FILE", backend.certificateFile().c_str(), 1);
    setenv("QUILLMOOR_STREAMING_ASSETS", AssetsWithServerKey(dir).c_str(), 1);

    // The server: this process, booted as the executable boots a dedicated server.
    auto logSink = std::make_shared<loom::FileLogSink>((dir / "server.log").string());
    loom::Log::AddSink(logSink);
    loom::Log::SetStderrEnabled(false);
    loom::Application::SetPersistentDataPath((dir / "server-data").string());
    loom::PlayerPrefs::Reload();
    loom::Application::SetCommandLineArgs(
        std::vector<std::string>{"quillmoor", "--headless", "-dedicatedServer", "-session", session,
                                 "-RoomName", "Bench", "-MissionID", mission});
    bool ok = false;
    {
        loom::Engine engine;
        Quillmoor::App::Boot();
        auto next = Clock::now();
        auto frame = [&] {
            engine.RunFrame();
            next += std::chrono::microseconds(16667);
            const auto now = Clock::now();
            if (next < now) next = now;
            std::this_thread::sleep_until(next);
        };
        loom::net::NetworkRunner* runner = nullptr;
        auto running = [&] {
            return Quillmoor::Maps::Models::GameContext::TryGetGameSessionRunner(
                       Quillmoor::EGameSessionType::MainGame, runner) &&
                   runner && runner->IsRunning();
        };
        for (int i = 0; i < 60 * 60 && !running(); ++i) frame();
        if (!running()) {
            std::fprintf(stderr, "%s: the server's session did not start (see %s)\n", mission.c_str(),
                         (dir / "server.log").c_str());
        } else {
            std::vector<Processes::Child*> players;
            for (int i = 0; i < 4; ++i) {
                const std::string who = "player" + std::to_string(i);
                setenv("QUILLMOOR_DATA_DIR", (dir / (who + "-data")).c_str(), 1);
                setenv("QUILLMOOR_ACCESS_TOKEN", ("bench-0xBENCH" + std::to_string(i)).c_str(), 1);
                players.push_back(&procs.Start(
                    QUILLMOOR_NETCLIENT, who,
                    {"--session", session, "--seconds", std::to_string(int(seconds + warmup + 240)),
                     "--account", "0xBENCH" + std::to_string(i), "--play", "1", "--players", "4",
                     "--game-view", "1", "--fight", "1"}));
            }
            auto fighting = [&] {
                for (int i = 0; i < 4; ++i)
                    if (Count(Read(dir / ("player" + std::to_string(i) + ".out")), "fighting") < 1)
                        return false;
                auto* waves = Quillmoor::Missions::EnemyGenerator::Instance();
                return waves && waves->server_waveRuntimeData != nullptr;
            };
            bool ready = false;
            for (int i = 0; i < 60 * 180 && !(ready = fighting()); ++i) frame();
            if (!ready) {
                std::fprintf(stderr, "%s: the players did not all reach the fight (see %s)\n",
                             mission.c_str(), dir.c_str());
            } else {
                // The bare runner: a server session with nothing in it, in a scene of its own.
                loom::net::InProcessNetwork bareNetwork;
                loom::Scene* bareScene = engine.scenes().CreateScene("BareTick");
                auto* bare = loom::GameObject::Create("BareRunner", bareScene)
                                 ->AddComponent<loom::net::NetworkRunner>();
                loom::net::StartGameArgs args;
                args.gameMode = loom::net::GameMode::Server;
                args.sessionName = "BareTick";
                args.scene = bareScene;
                args.network = &bareNetwork;
                args.playerCount = 4;
                auto started = bare->StartGame(args);
                for (int i = 0; i < 60 * 10 && !started.IsCompleted(); ++i) frame();
                for (int i = 0; i < static_cast<int>(warmup * 60); ++i) frame();
                // Two ways of the hit query in turns of five seconds, so both
                // meet the same fight and the same load on the machine: the
                // search the game uses, and the plain walk over every hitbox.
                struct Side {
                    std::vector<double> wall, cpu, ticks, bareTicks, allocations;
                    double enemies = 0, hitboxes = 0;
                    int enemySamples = 0;
                } sides[2];
                const int frames = static_cast<int>(seconds * 60);
                // Held before the measurement, so that a soak's memory is the server's alone.
                for (Side& side : sides)
                    for (auto* v : {&side.wall, &side.cpu, &side.ticks, &side.bareTicks, &side.allocations})
                        v->reserve(static_cast<size_t>(frames / 2 + 300));
                // The soak's reports: snapshot loss from what each player took
                // in against the ticks its newest snapshots advanced by (a
                // snapshot every few ticks while the round is busy); late ones
                // count as lost.
                const int reportFrames = static_cast<int>(report * 60);
                // The game keeps the runner's default snapshot rate.
                const double interval = 60.0 / loom::net::StartGameArgs{}.snapshotRate;
                const double sentBefore = static_cast<double>(runner->stats().snapshotsSent);
                const double fragmentedBefore = static_cast<double>(runner->stats().snapshotsFragmented);
                std::vector<Seen> first(4), previous(4);
                long halfRss = 0, lastRss = 0, halfAnonymous = 0, lastAnonymous = 0;
                auto soakReport = [&](int at) {
                    double took = 0, expected = 0, tookAll = 0, expectedAll = 0;
                    for (int p = 0; p < 4; ++p) {
                        const Seen now = SeenBy(dir / ("player" + std::to_string(p) + ".out"));
                        if (previous[p].newest > 0) {
                            took += now.applied - now.late - (previous[p].applied - previous[p].late);
                            expected += (now.newest - previous[p].newest) / interval;
                        }
                        tookAll += now.applied - now.late - (first[p].applied - first[p].late);
                        expectedAll += (now.newest - first[p].newest) / interval;
                        previous[p] = now;
                    }
                    lastRss = ResidentKb();
                    lastAnonymous = AnonymousKb();
                    if (halfRss == 0 && at >= frames / 2) {
                        halfRss = lastRss;
                        halfAnonymous = lastAnonymous;
                    }
                    auto share = [](double t, double e) { return e > 0 ? 100.0 * (1.0 - t / e) : 0.0; };
                    const double sent = static_cast<double>(runner->stats().snapshotsSent) - sentBefore;
                    const double fragmented =
                        static_cast<double>(runner->stats().snapshotsFragmented) - fragmentedBefore;
                    std::printf(
                        "  soak %4.0f s: resident memory %ld KB (%ld KB its own), snapshot loss %.2f %% "
                        "since the last "
                        "report, %.2f %% in all; %.2f %% sent fragmented; load average %s\n",
                        at / 60.0, lastRss, lastAnonymous, share(took, expected), share(tookAll, expectedAll),
                        sent > 0 ? 100.0 * fragmented / sent : 0.0,
                        Read("/proc/loadavg").substr(0, 14).c_str());
                    std::fflush(stdout);
                };
                if (reportFrames > 0)
                    for (int p = 0; p < 4; ++p)
                        first[p] = previous[p] = SeenBy(dir / ("player" + std::to_string(p) + ".out"));
                int measured = 0;
                const double measuredFrom = MonotonicSeconds();
                for (int i = 0; i < frames && running(); ++i, ++measured) {
                    if (reportFrames > 0 && i > 0 && i % reportFrames == 0) soakReport(i);
                    const int way = (i / 300) % 2;
                    Side& side = sides[way];
                    runner->lagCompensation().SetReferenceSearch(way == 1);
                    const int64_t allocatedBefore = loom::net::testing::AllocationCount();
                    const double cpu0 = ThreadSeconds();
                    const auto t0 = Clock::now();
                    engine.RunFrame();
                    const auto t1 = Clock::now();
                    side.cpu.push_back((ThreadSeconds() - cpu0) * 1e6);
                    side.wall.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
                    side.allocations.push_back(
                        static_cast<double>(loom::net::testing::AllocationCount() - allocatedBefore));
                    if (runner->stats().lastTicks > 0)
                        side.ticks.push_back(runner->stats().lastTicksSeconds * 1e6);
                    if (bare->IsRunning() && bare->stats().lastTicks > 0)
                        side.bareTicks.push_back(bare->stats().lastTicksSeconds * 1e6);
                    if (i % 60 == 0) {
                        side.enemies += HostileAlive(runner->scene());
                        side.hitboxes += HitboxesOf(*runner);
                        ++side.enemySamples;
                    }
                    next += std::chrono::microseconds(16667);
                    const auto now = Clock::now();
                    if (next < now) next = now;
                    std::this_thread::sleep_until(next);
                }
                const double measuredTo = MonotonicSeconds();
                if (reportFrames > 0) {
                    soakReport(measured);
                    // The server's own count beside the players' (the last second
                    // of theirs not yet said).
                    double tookAll = 0, withoutBaseline = 0;
                    for (int p = 0; p < 4; ++p) {
                        tookAll += previous[p].applied - first[p].applied;
                        withoutBaseline += previous[p].withoutBaseline - first[p].withoutBaseline;
                    }
                    const double sent = static_cast<double>(runner->stats().snapshotsSent) - sentBefore;
                    std::printf(
                        "  soak: the server sent %.0f snapshots, the players took in %.0f (%.2f %% not; %.0f "
                        "dropped "
                        "against a baseline they no longer held)\n",
                        sent, tookAll, sent > 0 ? 100.0 * (1.0 - tookAll / sent) : 0.0, withoutBaseline);
                    auto growth = [](long from, long to) {
                        return from > 0 ? 100.0 * (to - from) / from : 0.0;
                    };
                    std::printf(
                        "  soak: resident memory %ld KB at half time, %ld KB at the end (%+.1f %%); its "
                        "own %ld KB, %ld KB (%+.1f %%)\n",
                        halfRss, lastRss, growth(halfRss, lastRss), halfAnonymous, lastAnonymous,
                        growth(halfAnonymous, lastAnonymous));
                }
                if (running()) runner->lagCompensation().SetReferenceSearch(false);
                std::printf("mission %s, 4 players, %d frames at 60 a second (load average at the end: %s)\n",
                            mission.c_str(), measured, Read("/proc/loadavg").substr(0, 14).c_str());
                for (int way = 0; way < 2; ++way) {
                    const Side& side = sides[way];
                    std::printf(" %s\n", way == 0
                                             ? "hit query: the indexed search (the game's)"
                                             : "hit query: the plain walk over every hitbox (reference)");
                    Row("frame, wall", Of(side.wall));
                    Row("frame, this thread's processor", Of(side.cpu));
                    Row("mission runner's forward ticks", Of(side.ticks));
                    Row("bare runner's forward ticks", Of(side.bareTicks));
                    const Figures a = Of(side.allocations);
                    std::printf("  %-34s mean %8.1f  p50 %8.1f  p99 %8.1f  max %8.1f\n",
                                "heap allocations per frame", a.mean, a.p50, a.p99, a.max);
                    const double samples = std::max(1, side.enemySamples);
                    std::printf("  %-34s enemies %.1f, hitboxes %.1f\n", "the round holds (mean)",
                                side.enemies / samples, side.hitboxes / samples);
                }
                std::printf("  %-34s %ld KB\n", "resident memory", ResidentKb());
                // For a profile of the same run (app/bench/layer_shares.py).
                std::printf("  %-34s thread %ld, monotonic %.6f to %.6f s\n", "measured frames",
                            static_cast<long>(gettid()), measuredFrom, measuredTo);
                // The players' own word that they fought: the shots each weapon confirmed.
                std::string shots;
                for (int i = 0; i < 4; ++i) {
                    const std::string out = Read(dir / ("player" + std::to_string(i) + ".out"));
                    const size_t at = out.rfind("\nfired ");
                    shots +=
                        " " + (at == std::string::npos ? std::string("?")
                                                       : out.substr(at + 7, out.find('\n', at + 1) - at - 7));
                }
                std::printf("  %-34s%s\n\n", "shots the players' weapons fired", shots.c_str());
                std::fflush(stdout);
                ok = measured == frames;
                auto stopped = bare->Shutdown();
                for (int i = 0; i < 30 && !stopped.IsCompleted(); ++i) frame();
            }
            for (auto* p : players)
                if (p->pid > 0) kill(p->pid, SIGTERM);
            for (int i = 0; i < 30; ++i) frame();
            for (auto* p : players) Processes::WaitExit(*p, 250);
        }
        Quillmoor::App::Shutdown();
    }
    loom::Log::RemoveSink(logSink);
    for (const char* name :
         {"QUILLMOOR_DIRECTORY_URL", "QUILLMOOR_SERVER_PORT", "QUILLMOOR_API_PROD_URL",
          "QUILLMOOR_API_DEV_URL", "QUILLMOOR_CA_FILE", "QUILLMOOR_STREAMING_ASSETS", "QUILLMOOR_DATA_DIR"})
        unsetenv(name);
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> missions;
    double seconds = 40, warmup = 5, report = 0;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string key = argv[i];
        if (key == "--mission") missions.push_back(argv[i + 1]);
        if (key == "--seconds") seconds = std::atof(argv[i + 1]);
        if (key == "--warmup") warmup = std::atof(argv[i + 1]);
        if (key == "--report") report = std::atof(argv[i + 1]);
    }
    if (missions.empty()) missions = {"1-1", "2-3"};
    const fs::path root = fs::temp_directory_path() / ("quillmoor-mission-bench-" + std::to_string(getpid()));
    bool ok = true;
    // The boot's registrations are once per process, as a deployed server
    // serves one room: each mission of several runs in a process of its own.
    if (missions.size() > 1) {
        for (const std::string& m : missions) {
            std::vector<std::string> args = {argv[0],
                                             "--mission",
                                             m,
                                             "--seconds",
                                             std::to_string(seconds),
                                             "--warmup",
                                             std::to_string(warmup),
                                             "--report",
                                             std::to_string(report)};
            std::vector<char*> raw;
            for (auto& a : args) raw.push_back(a.data());
            raw.push_back(nullptr);
            pid_t child = -1;
            int status = 0;
            ok = posix_spawn(&child, argv[0], nullptr, nullptr, raw.data(), environ) == 0 &&
                 waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0 && ok;
        }
        return ok ? 0 : 1;
    }
    ok = RunMission(missions[0], seconds, warmup, report, root / missions[0]);
    if (ok) fs::remove_all(root);
    return ok ? 0 : 1;
}
