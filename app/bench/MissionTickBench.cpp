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
//   quillmoor_mission_bench [--mission ID]... [--boss ID]... [--rooms N]
//                           [--players N] [--seconds S] [--warmup S]
//                           [--report S] [--allocation-sites F]
//
// --players N (1 to 4, default 4) has each room played by N players instead.
//
// Once every player's agent fights and the waves run, it measures S seconds
// (default 40, after a warm-up of 5) and prints, per mission, the frame's
// time (wall, and this thread's processor time) and the forward ticks of
// the mission's runner: mean, p50, p99, p99.9, max, in µs and in % of the
// 16.7 ms tick; heap allocations per frame (the process's allocator counts
// them); the resident memory; the enemies alive on average. Beside it, in
// the same frames, a bare server runner of the same build with no game
// objects (its own scene, the in-process network). The measured frames
// take three ways in turn, frame by frame (the order turning every three
// frames, so that each way meets the runner's snapshot sends, every third
// tick, as often), so that each way meets the same fight (the same waves,
// enemies and shots, within a frame or two) and the same load on the
// machine: the game's hit query; the plain walk over every
// hitbox it is checked against; and both searches on every query of the
// frame, each timed, the game going on with its own search's hits. The
// first two are reported as frames; the third compares the two searches on
// exactly the same queries against the same history (and counts queries
// whose hits differ), its frames left out of the frame figures since they
// run both. Missions default to "1-1" and "2-3" (the busiest of the
// ordinary missions by enemy count).
//
// --boss ID measures mission ID in its boss's battle: until the battle
// starts and wakes the boss, the server strikes each ordinary enemy down as
// it comes (the players fight on meanwhile); while measuring, the players'
// side is healed between frames, so the fight lasts.
//
// --rooms N serves N rooms of the mission from this one process, as a host
// of several rooms would: each room is a dedicated server's boot on a device
// of its own with its own session and four players, and one thread runs
// every room's frame in turn, paced to 60 a second. It then prints each
// room's frame and forward ticks pooled over the rooms, and the process's
// whole frame (every room's) against the 16.7 ms tick. The soak reads the
// first room's players.
//
// Where the frame goes, by layer (physics, trees, projectiles and hits,
// waves and spawns, replication, the rest): app/bench/layer_shares.py reads
// a sampled profile of a run, with the thread and the span this prints.
//
// Why a frame is slow: for each way's five longest frames it prints the
// wall and processor time, the time between the engine's phases, the heap
// allocations, the networked objects that joined or left, the wave, the lines
// logged (the latest of them too), the page faults and context switches, and
// each frame's monotonic span, for layer_shares.py --windows to split a
// sampled profile of the run frame by frame.
//
// Where the heap allocations come from: with --allocation-sites F, after
// the warm-up and before the measured frames, the rooms' next F frames
// record a call stack for every allocation, and it prints the busiest
// stacks and the functions on most of them, per frame.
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
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "agents/CharacterAgent.h"
#include "agents/Factions.h"
#include "agents/IHealth.h"
#include "app/Boot.h"
#include "app/bench/AllocationSites.h"
#include "app/tests/CannedJoinTickets.h"
#include "campaigns/bosses/BossBattleManager.h"
#include "combat/projectiles/ProjectileActionData.h"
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

// Where a room's frame goes, phase by phase of the engine's loop: hooks that
// run first and last in their phases mark the time, so each span is the part
// of the frame between two marks (a frame's several fixed steps add up).
struct FramePhases {
    enum Span { kInput, kFixedUpdates, kPhysics, kUpdates, kTicks, kLate, kLateHooks, kEndOfFrame, kSpans };
    static constexpr const char* kNames[kSpans] = {"input hooks (receive)",      "starts and fixed updates",
                                                   "fixed-step hooks (physics)", "updates",
                                                   "update hooks (ticks)",       "routines and late updates",
                                                   "late and render hooks",      "end of frame (destroys)"};
    double spans[kSpans]{};
    Clock::time_point mark;

    void Begin() {
        for (double& span : spans) span = 0;
        mark = Clock::now();
    }
    void Close(Span span) {
        const auto now = Clock::now();
        spans[span] += std::chrono::duration<double, std::micro>(now - mark).count();
        mark = now;
    }
    void Install(loom::Engine& engine) {
        auto add = [&](loom::FramePhase phase, int order, Span span) {
            engine.AddHook(
                phase, [this, span] { Close(span); }, order);
        };
        add(loom::FramePhase::Input, INT_MAX, kInput);
        add(loom::FramePhase::FixedStep, INT_MIN, kFixedUpdates);
        add(loom::FramePhase::FixedStep, INT_MAX, kPhysics);
        add(loom::FramePhase::Update, INT_MIN, kUpdates);
        add(loom::FramePhase::Update, INT_MAX, kTicks);
        add(loom::FramePhase::LateUpdate, INT_MIN, kLate);
        add(loom::FramePhase::EndOfFrame, INT_MIN, kLateHooks);
    }
};

// Counts the lines logged, from any thread, and keeps the start of the
// latest few in room it holds (no allocation inside a measured frame).
class CountingLogSink final : public loom::LogSink {
public:
    static constexpr int kKept = 4;
    void Write(const loom::LogRecord& record) override {
        std::lock_guard lock(mutex_);
        const int64_t n = lines.fetch_add(1, std::memory_order_relaxed);
        std::snprintf(kept_[n % kKept], sizeof kept_[0], "%s%s%s", record.context.c_str(),
                      record.context.empty() ? "" : ": ", record.message.c_str());
    }
    // The lines logged since line `from` (the latest few of them), one per line, indented.
    std::string Since(int64_t from) {
        std::lock_guard lock(mutex_);
        std::string out;
        const int64_t to = lines.load();
        for (int64_t n = std::max(from, to - kKept); n < to; ++n)
            out += std::string("        log: ") + kept_[n % kKept] + "\n";
        return out;
    }
    std::atomic<int64_t> lines{0};

private:
    std::mutex mutex_;
    char kept_[kKept][160] = {};
};

// What one measured frame of a room held, to tell a slow frame's cause: the
// game's work (processor time, phases, spawns, a wave's start, log lines) or
// the machine's (wall time off this thread's processor, page faults, the
// scheduler taking the processor away).
struct FrameNote {
    double wall = 0, cpu = 0, ticks = 0, from = 0, to = 0;
    int64_t allocations = 0, logLines = 0;
    long minorFaults = 0, majorFaults = 0, voluntarySwitches = 0, involuntarySwitches = 0;
    int64_t objectChanges = 0, objectsNet = 0;
    int waveFrom = 0, waveTo = 0, room = 0, frame = 0;
    double spans[FramePhases::kSpans]{};
    // The latest lines logged in the frame (filled after it, for the longest ones).
    char logged[4 * 180] = {};
};

rusage ThreadUsage() {
    rusage u{};
    getrusage(RUSAGE_THREAD, &u);
    return u;
}

// The longest frames, with what each held, and the windows of a sampled
// profile that cover them (app/bench/layer_shares.py --windows).
void PrintLongest(std::vector<FrameNote> notes, size_t count) {
    if (notes.empty()) return;
    size_t over = 0, overOffProcessor = 0;
    for (const FrameNote& n : notes) {
        if (n.wall <= 0.25 * kTickUs) continue;
        ++over;
        if (n.cpu < 0.5 * n.wall) ++overOffProcessor;
    }
    std::printf(
        "  frames above 25 %% of the tick: %zu of %zu; of them %zu spent less than half their wall time on "
        "this thread's processor\n",
        over, notes.size(), overOffProcessor);
    count = std::min(count, notes.size());
    std::partial_sort(notes.begin(), notes.begin() + static_cast<long>(count), notes.end(),
                      [](const FrameNote& a, const FrameNote& b) { return a.wall > b.wall; });
    std::string windows;
    for (size_t i = 0; i < count; ++i) {
        const FrameNote& n = notes[i];
        std::printf(
            "  #%zu frame %d%s: wall %.1f us, processor %.1f us, forward ticks %.1f us; %lld allocations; "
            "objects %lld joined or left (net %+lld); wave %d%s%d; %lld log lines; page faults %ld minor "
            "%ld major; switches %ld voluntary %ld involuntary\n",
            i + 1, n.frame, n.room > 0 ? (" room " + std::to_string(n.room)).c_str() : "", n.wall, n.cpu,
            n.ticks, static_cast<long long>(n.allocations), static_cast<long long>(n.objectChanges),
            static_cast<long long>(n.objectsNet), n.waveFrom, n.waveFrom == n.waveTo ? "=" : "->", n.waveTo,
            static_cast<long long>(n.logLines), n.minorFaults, n.majorFaults, n.voluntarySwitches,
            n.involuntarySwitches);
        std::string shares;
        for (int s = 0; s < FramePhases::kSpans; ++s) {
            char part[96];
            std::snprintf(part, sizeof part, "%s%s %.0f us", s ? ", " : "", FramePhases::kNames[s],
                          n.spans[s]);
            shares += part;
        }
        std::printf("      %s\n%s", shares.c_str(), n.logged);
        char window[64];
        std::snprintf(window, sizeof window, "%s%.6f:%.6f", i ? "," : "", n.from, n.to);
        windows += window;
    }
    std::printf("  %-34s --windows %s\n", "longest frames, monotonic", windows.c_str());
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

// The hitboxes of the round's networked objects now.
int HitboxesOf(loom::net::NetworkRunner& runner) {
    int n = 0;
    for (auto* object : runner.objects())
        if (auto* root = object->gameObject()->GetComponent<loom::net::HitboxRoot>())
            n += static_cast<int>(root->hitboxes().size());
    return n;
}

// What one way of the hit query met, pooled over the rooms.
struct Side {
    std::vector<double> wall, cpu, ticks, bareTicks, allocations, process;
    // With both searches: each one's time per room frame, on the same queries.
    std::vector<double> searchUs, referenceUs;
    int64_t queries = 0, differing = 0;
    std::vector<FrameNote> notes;
    double enemies = 0, hitboxes = 0;
    int enemySamples = 0;
};

// One room: a dedicated server's boot on a device of its own, with its session and its players.
struct Room {
    std::string session, prefix;
    std::unique_ptr<loom::Engine> engine;
    loom::net::NetworkRunner* runner = nullptr;
    std::vector<Processes::Child*> players;
    FramePhases phases;

    bool Running() {
        loom::Engine::Scope scope(*engine);
        return Quillmoor::Maps::Models::GameContext::TryGetGameSessionRunner(
                   Quillmoor::EGameSessionType::MainGame, runner) &&
               runner && runner->IsRunning();
    }
    fs::path Out(const fs::path& dir, int player) const {
        return dir / (prefix + "player" + std::to_string(player) + ".out");
    }
};

// The characters of a round: hostile ones and the players' side.
std::vector<Quillmoor::Agents::CharacterAgent*> Characters(loom::Scene* scene, bool hostile) {
    std::vector<Quillmoor::Agents::CharacterAgent*> out;
    if (!scene) return out;
    for (auto* agent : scene->FindObjectsOfType<Quillmoor::Agents::CharacterAgent>()) {
        auto* member = agent->FactionMember();
        auto* health = agent->GetHealth();
        if (agent->runner() && member && member->IsHostileToPlayers() == hostile && health &&
            !health->IsDead())
            out.push_back(agent);
    }
    return out;
}

// A hit no ordinary enemy survives.
Quillmoor::Core::Projectiles::DamageActionData Lethal() {
    Quillmoor::Core::Projectiles::DamageActionData hit;
    hit.FinalPotency = 100000;
    hit.FinalDamageMultiplier = 1.0f;
    hit.WeaponDamageType = Quillmoor::Core::Projectiles::EWeaponDamageType::Bullet;
    return hit;
}

bool RunMission(const std::string& mission, int roomCount, int playerCount, bool boss, double seconds,
                double warmup, double report, int siteFrames, const fs::path& dir) {
    fs::create_directories(dir);
    loom::http::testing::LoopbackServer backend;
    backend.SetHandler([](const httplib::Request& req, httplib::Response& res) {
        // A player's token is "bench-" and its account. Its device asks for a
        // join ticket for the room, which the room's server redeems with its
        // key for the player's profile, as against the shipped backend; the
        // ticket names the account, since the bench forges nothing.
        const std::string credential = req.get_header_value("Authorization");
        if (req.path == "/game/join_ticket") {
            if (credential.rfind("bench-", 0) != 0) {
                res.status = 401;
                return;
            }
            res.set_content(
                nlohmann::json{{"ticket", "ticket-" + credential.substr(6)}, {"expires_at", 0}}.dump(),
                "application/json");
            return;
        }
        if (req.path.rfind("/game/s_", 0) == 0 && credential != "bench-server-key") {
            res.status = 401;
            return;
        }
        if (Quillmoor::Testing::AnswerJoinTicket(req, res)) return;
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
        {"directory", "--port-file", portFile.string(), "--seconds", std::to_string(int(seconds + 600))});
    if (!WaitLines(dir / "directory.out", "ready", 1)) {
        std::fprintf(stderr, "the directory did not start: %s\n", Read(dir / "directory.err").c_str());
        return false;
    }
    const std::string where = "udp://127.0.0.1:" + Read(portFile).substr(0, Read(portFile).find('\n'));
    setenv("QUILLMOOR_DIRECTORY_URL", where.c_str(), 1);
    setenv("QUILLMOOR_SERVER_PORT", "0", 1);
    setenv("QUILLMOOR_API_PROD_URL", backend.baseUrl().c_str(), 1);
    setenv("QUILLMOOR_API_DEV_URL", backend.baseUrl().c_str(), 1);
    setenv("QUILLMOOR_CA_FILE", backend.certificateFile().c_str(), 1);
    setenv("QUILLMOOR_STREAMING_ASSETS", AssetsWithServerKey(dir).c_str(), 1);

    // The servers: this process, each room booted as the executable boots a
    // dedicated server, on a device of its own, all on this one thread.
    auto logSink = std::make_shared<loom::FileLogSink>((dir / "server.log").string());
    loom::Log::AddSink(logSink);
    auto logLines = std::make_shared<CountingLogSink>();
    loom::Log::AddSink(logLines);
    loom::Log::SetStderrEnabled(false);
    bool ok = false;
    {
        std::vector<Room> rooms(static_cast<size_t>(roomCount));
        for (int r = 0; r < roomCount; ++r) {
            Room& room = rooms[static_cast<size_t>(r)];
            room.session = "bench-" + mission + "-" + std::to_string(getpid()) + "-" + std::to_string(r);
            room.prefix = roomCount > 1 ? "room" + std::to_string(r) + "-" : "";
            loom::EngineOptions options;
            options.separateDevice = true;
            room.engine = std::make_unique<loom::Engine>(std::move(options));
            loom::Engine::Scope scope(*room.engine);
            loom::Application::SetPersistentDataPath((dir / (room.prefix + "server-data")).string());
            loom::PlayerPrefs::Reload();
            loom::Application::SetCommandLineArgs(std::vector<std::string>{
                "quillmoor", "--headless", "-dedicatedServer", "-session", room.session, "-RoomName",
                "Bench" + std::to_string(r), "-MissionID", mission});
            Quillmoor::App::Boot();
            room.phases.Install(*room.engine);
        }
        auto next = Clock::now();
        auto pace = [&] {
            next += std::chrono::microseconds(16667);
            const auto now = Clock::now();
            if (next < now) next = now;
            std::this_thread::sleep_until(next);
        };
        auto frame = [&] {
            for (Room& room : rooms) room.engine->RunFrame();
            pace();
        };
        auto all = [&](auto&& each) {
            for (Room& room : rooms)
                if (!each(room)) return false;
            return true;
        };
        auto running = [&] { return all([](Room& room) { return room.Running(); }); };
        for (int i = 0; i < 60 * 60 && !running(); ++i) frame();
        if (!running()) {
            std::fprintf(stderr, "%s: a server's session did not start (see %s)\n", mission.c_str(),
                         (dir / "server.log").c_str());
        } else {
            for (int r = 0; r < roomCount; ++r) {
                Room& room = rooms[static_cast<size_t>(r)];
                for (int i = 0; i < playerCount; ++i) {
                    const std::string who = room.prefix + "player" + std::to_string(i);
                    const std::string account = "0xBENCH" + std::to_string(r * 4 + i);
                    setenv("QUILLMOOR_DATA_DIR", (dir / (who + "-data")).c_str(), 1);
                    setenv("QUILLMOOR_ACCESS_TOKEN", ("bench-" + account).c_str(), 1);
                    room.players.push_back(&procs.Start(
                        QUILLMOOR_NETCLIENT, who,
                        {"--session", room.session, "--seconds", std::to_string(int(seconds + warmup + 400)),
                         "--account", account, "--play", "1", "--players", std::to_string(playerCount),
                         "--game-view", "1", "--fight", "1"}));
                }
            }
            auto fighting = [&](Room& room) {
                for (int i = 0; i < playerCount; ++i)
                    if (Count(Read(room.Out(dir, i)), "fighting") < 1) return false;
                loom::Engine::Scope scope(*room.engine);
                auto* waves = Quillmoor::Missions::EnemyGenerator::Instance();
                return waves && waves->server_waveRuntimeData != nullptr;
            };
            bool ready = false;
            for (int i = 0; i < 60 * 240 && !(ready = all(fighting)); ++i) frame();
            // A boss fight: the server strikes the ordinary waves down as
            // they come, until the boss's battle starts and wakes it.
            auto battle = [](Room& room) {
                loom::Engine::Scope scope(*room.engine);
                return Quillmoor::Campaigns::BossBattleManager::Instance();
            };
            auto bossAwake = [&](Room& room) {
                auto* fight = battle(room);
                if (!fight || !fight->IsBattleStarted()) return false;
                for (const auto& agent : fight->BossCharacterAgents())
                    if (auto* a = agent.Get(); a && a->GetHealth() && a->GetHealth()->IsDamageable())
                        return true;
                return false;
            };
            if (ready && boss) {
                ready = false;
                for (int i = 0; i < 60 * 240 && !(ready = all(bossAwake)); ++i) {
                    for (Room& room : rooms) {
                        auto* fight = battle(room);
                        if (!fight || fight->IsBattleStarted()) continue;
                        loom::Engine::Scope scope(*room.engine);
                        for (auto* enemy : Characters(room.runner->scene(), true))
                            if (enemy->GetHealth()->IsDamageable())
                                enemy->GetHealth()->Network_DealDamage(Lethal());
                    }
                    frame();
                }
            }
            // Between measured frames in a boss fight: the players' side healed,
            // so the fight goes on for the whole measurement.
            auto heal = [&](Room& room) {
                if (!boss) return;
                loom::Engine::Scope scope(*room.engine);
                for (auto* own : Characters(room.runner->scene(), false))
                    own->GetHealth()->Network_Heal(own->GetHealth()->RuntimeMaxHP());
            };
            if (!ready) {
                std::fprintf(stderr, "%s: the players did not all reach the %s (see %s)\n", mission.c_str(),
                             boss ? "boss" : "fight", dir.c_str());
            } else {
                Room& first = rooms.front();
                loom::net::NetworkRunner* runner = first.runner;
                // The bare runner: a server session with nothing in it, in a scene of its own.
                loom::net::InProcessNetwork bareNetwork;
                loom::net::NetworkRunner* bare = nullptr;
                loom::Task<loom::net::StartGameResult> started;
                {
                    loom::Engine::Scope scope(*first.engine);
                    loom::Scene* bareScene = first.engine->scenes().CreateScene("BareTick");
                    bare = loom::GameObject::Create("BareRunner", bareScene)
                               ->AddComponent<loom::net::NetworkRunner>();
                    loom::net::StartGameArgs args;
                    args.gameMode = loom::net::GameMode::Server;
                    args.sessionName = "BareTick";
                    args.scene = bareScene;
                    args.network = &bareNetwork;
                    args.playerCount = 4;
                    started = bare->StartGame(args);
                }
                for (int i = 0; i < 60 * 10 && !started.IsCompleted(); ++i) frame();
                for (int i = 0; i < static_cast<int>(warmup * 60); ++i) {
                    for (Room& room : rooms) heal(room);
                    frame();
                }
                if (siteFrames > 0) {
                    loom::bench::AllocationSites sites(static_cast<size_t>(siteFrames) * rooms.size() * 2000);
                    for (int i = 0; i < siteFrames; ++i) {
                        for (Room& room : rooms) heal(room);
                        for (Room& room : rooms) {
                            sites.Start();
                            room.engine->RunFrame();
                            sites.Stop();
                        }
                        pace();
                    }
                    sites.Print(siteFrames * roomCount, 30, stdout);
                }
                // Three ways in turn, frame by frame (see the top): the search
                // the game uses, the plain walk over every hitbox, and both on
                // the same queries.
                constexpr int kWays = 3, kBoth = 2;
                Side sides[kWays];
                const int frames = static_cast<int>(seconds * 60);
                // Held before the measurement, so that a soak's memory is the server's alone.
                for (Side& side : sides) {
                    for (auto* v : {&side.wall, &side.cpu, &side.ticks, &side.allocations, &side.searchUs,
                                    &side.referenceUs})
                        v->reserve(static_cast<size_t>(frames / kWays + 300) * rooms.size());
                    for (auto* v : {&side.bareTicks, &side.process})
                        v->reserve(static_cast<size_t>(frames / kWays + 300));
                    side.notes.reserve(static_cast<size_t>(frames / kWays + 300) * rooms.size());
                }
                // The soak's reports (the first room's): snapshot loss from
                // what each player took in against the ticks its newest
                // snapshots advanced by (a snapshot every few ticks while the
                // round is busy); late ones count as lost.
                const int reportFrames = static_cast<int>(report * 60);
                // The game keeps the runner's default snapshot rate.
                const double interval = 60.0 / loom::net::StartGameArgs{}.snapshotRate;
                const double sentBefore = static_cast<double>(runner->stats().snapshotsSent);
                const double fragmentedBefore = static_cast<double>(runner->stats().snapshotsFragmented);
                std::vector<Seen> firstSeen(static_cast<size_t>(playerCount)), previous(firstSeen);
                long halfRss = 0, lastRss = 0, halfAnonymous = 0, lastAnonymous = 0;
                auto soakReport = [&](int at) {
                    double took = 0, expected = 0, tookAll = 0, expectedAll = 0;
                    for (int p = 0; p < playerCount; ++p) {
                        const Seen now = SeenBy(first.Out(dir, p));
                        if (previous[p].newest > 0) {
                            took += now.applied - now.late - (previous[p].applied - previous[p].late);
                            expected += (now.newest - previous[p].newest) / interval;
                        }
                        tookAll += now.applied - now.late - (firstSeen[p].applied - firstSeen[p].late);
                        expectedAll += (now.newest - firstSeen[p].newest) / interval;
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
                    for (int p = 0; p < playerCount; ++p)
                        firstSeen[p] = previous[p] = SeenBy(first.Out(dir, p));
                int measured = 0;
                const double measuredFrom = MonotonicSeconds();
                for (int i = 0; i < frames && running(); ++i, ++measured) {
                    if (reportFrames > 0 && i > 0 && i % reportFrames == 0) soakReport(i);
                    // The runner sends snapshots every third tick: the ways
                    // turn one place further every three frames, so that each
                    // meets the frames that send as often as the others do.
                    const int way = (i + i / kWays) % kWays;
                    Side& side = sides[way];
                    const auto processFrom = Clock::now();
                    for (Room& room : rooms) {
                        loom::net::LagCompensation& hitQuery = room.runner->lagCompensation();
                        loom::net::LagCompensation::SearchComparison compared;
                        hitQuery.SetReferenceSearch(way == 1);
                        hitQuery.CompareSearches(way == kBoth ? &compared : nullptr);
                        FrameNote note;
                        note.room = static_cast<int>(&room - rooms.data());
                        note.frame = i;
                        note.objectChanges = static_cast<int64_t>(room.runner->objectSetVersion());
                        note.objectsNet = static_cast<int64_t>(room.runner->objects().size());
                        {
                            loom::Engine::Scope scope(*room.engine);
                            note.waveFrom = Quillmoor::Missions::EnemyGenerator::WaveIndex();
                        }
                        const rusage usage0 = ThreadUsage();
                        note.logLines = logLines->lines.load();
                        note.from = MonotonicSeconds();
                        const int64_t allocatedBefore = loom::net::testing::AllocationCount();
                        const double cpu0 = ThreadSeconds();
                        const auto t0 = Clock::now();
                        room.phases.Begin();
                        room.engine->RunFrame();
                        room.phases.Close(FramePhases::kEndOfFrame);
                        const auto t1 = Clock::now();
                        note.to = MonotonicSeconds();
                        const int64_t linesBefore = note.logLines;
                        note.logLines = logLines->lines.load() - note.logLines;
                        const rusage usage1 = ThreadUsage();
                        note.minorFaults = usage1.ru_minflt - usage0.ru_minflt;
                        note.majorFaults = usage1.ru_majflt - usage0.ru_majflt;
                        note.voluntarySwitches = usage1.ru_nvcsw - usage0.ru_nvcsw;
                        note.involuntarySwitches = usage1.ru_nivcsw - usage0.ru_nivcsw;
                        hitQuery.CompareSearches(nullptr);
                        if (way == kBoth) {
                            side.searchUs.push_back(compared.searchSeconds * 1e6);
                            side.referenceUs.push_back(compared.referenceSeconds * 1e6);
                            side.queries += compared.queries;
                            side.differing += compared.differing;
                            continue;
                        }
                        side.cpu.push_back((ThreadSeconds() - cpu0) * 1e6);
                        side.wall.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
                        side.allocations.push_back(
                            static_cast<double>(loom::net::testing::AllocationCount() - allocatedBefore));
                        if (room.runner->stats().lastTicks > 0)
                            side.ticks.push_back(room.runner->stats().lastTicksSeconds * 1e6);
                        if (note.logLines > 0)
                            std::snprintf(note.logged, sizeof note.logged, "%s",
                                          logLines->Since(linesBefore).c_str());
                        note.wall = side.wall.back();
                        note.cpu = side.cpu.back();
                        note.allocations = static_cast<int64_t>(side.allocations.back());
                        note.ticks = room.runner->stats().lastTicks > 0 ? side.ticks.back() : 0;
                        note.objectChanges =
                            static_cast<int64_t>(room.runner->objectSetVersion()) - note.objectChanges;
                        note.objectsNet =
                            static_cast<int64_t>(room.runner->objects().size()) - note.objectsNet;
                        {
                            loom::Engine::Scope scope(*room.engine);
                            note.waveTo = Quillmoor::Missions::EnemyGenerator::WaveIndex();
                        }
                        std::copy(std::begin(room.phases.spans), std::end(room.phases.spans), note.spans);
                        side.notes.push_back(note);
                    }
                    if (way != kBoth) {
                        side.process.push_back(
                            std::chrono::duration<double, std::micro>(Clock::now() - processFrom).count());
                        if (bare->IsRunning() && bare->stats().lastTicks > 0)
                            side.bareTicks.push_back(bare->stats().lastTicksSeconds * 1e6);
                    }
                    // Once a second, each way in one of three frames in a row.
                    if (i % 60 < kWays) {
                        for (Room& room : rooms) {
                            loom::Engine::Scope scope(*room.engine);
                            side.enemies +=
                                static_cast<double>(Characters(room.runner->scene(), true).size());
                            side.hitboxes += HitboxesOf(*room.runner);
                        }
                        ++side.enemySamples;
                    }
                    for (Room& room : rooms) heal(room);
                    pace();
                }
                const double measuredTo = MonotonicSeconds();
                if (reportFrames > 0) {
                    soakReport(measured);
                    // The server's own count beside the players' (the last second
                    // of theirs not yet said).
                    double tookAll = 0, withoutBaseline = 0;
                    for (int p = 0; p < playerCount; ++p) {
                        tookAll += previous[p].applied - firstSeen[p].applied;
                        withoutBaseline += previous[p].withoutBaseline - firstSeen[p].withoutBaseline;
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
                const bool allRunning = running();
                for (Room& room : rooms) {
                    if (room.runner && allRunning) {
                        room.runner->lagCompensation().SetReferenceSearch(false);
                        room.runner->lagCompensation().CompareSearches(nullptr);
                    }
                }
                std::string bosses;
                if (boss) {
                    int standing = 0;
                    for (Room& room : rooms) standing += bossAwake(room) ? 1 : 0;
                    bosses = ", the boss's battle on (" + std::to_string(standing) + " of " +
                             std::to_string(roomCount) + " rooms' bosses standing at the end)";
                }
                std::printf(
                    "mission %s%s, %d room%s of %d player%s in this process, %d frames at 60 a second (load "
                    "average at the end: %s)\n",
                    mission.c_str(), bosses.c_str(), roomCount, roomCount > 1 ? "s" : "", playerCount,
                    playerCount > 1 ? "s" : "", measured, Read("/proc/loadavg").substr(0, 14).c_str());
                for (int way = 0; way < kBoth; ++way) {
                    const Side& side = sides[way];
                    std::printf(" %s\n", way == 0
                                             ? "hit query: the indexed search (the game's)"
                                             : "hit query: the plain walk over every hitbox (reference)");
                    Row(roomCount > 1 ? "a room's frame, wall" : "frame, wall", Of(side.wall));
                    Row(roomCount > 1 ? "a room's frame, thread's processor"
                                      : "frame, this thread's processor",
                        Of(side.cpu));
                    Row(roomCount > 1 ? "a room's runner's forward ticks" : "mission runner's forward ticks",
                        Of(side.ticks));
                    if (roomCount > 1) Row("the process's frame (every room)", Of(side.process));
                    Row("bare runner's forward ticks", Of(side.bareTicks));
                    const Figures a = Of(side.allocations);
                    std::printf(
                        "  %-34s mean %8.1f  p50 %8.1f  p99 %8.1f  max %8.1f\n",
                        roomCount > 1 ? "heap allocations per room frame" : "heap allocations per frame",
                        a.mean, a.p50, a.p99, a.max);
                    const double samples = std::max(1, side.enemySamples) * roomCount;
                    std::printf("  %-34s enemies %.1f, hitboxes %.1f\n",
                                roomCount > 1 ? "a room holds (mean)" : "the round holds (mean)",
                                side.enemies / samples, side.hitboxes / samples);
                    PrintLongest(side.notes, 5);
                }
                {
                    const Side& both = sides[kBoth];
                    std::printf(
                        " hit query: both searches on the same queries (every third frame, not in the "
                        "frames above)\n");
                    const Figures search = Of(both.searchUs), reference = Of(both.referenceUs);
                    Row(roomCount > 1 ? "indexed search, per room frame" : "indexed search, per frame",
                        search);
                    Row(roomCount > 1 ? "plain walk, per room frame" : "plain walk, per frame", reference);
                    const double roomFrames = std::max<double>(1, static_cast<double>(both.searchUs.size()));
                    const double samples = std::max(1, both.enemySamples) * roomCount;
                    std::printf(
                        "  %-34s %.1f queries per frame; plain walk / indexed %.2fx in the mean; %lld of "
                        "%lld queries' hits differ; enemies %.1f, hitboxes %.1f\n",
                        "", static_cast<double>(both.queries) / roomFrames,
                        search.mean > 0 ? reference.mean / search.mean : 0.0,
                        static_cast<long long>(both.differing), static_cast<long long>(both.queries),
                        both.enemies / samples, both.hitboxes / samples);
                }
                std::printf("  %-34s %ld KB\n", "resident memory", ResidentKb());
                // For a profile of the same run (app/bench/layer_shares.py).
                std::printf("  %-34s thread %ld, monotonic %.6f to %.6f s\n", "measured frames",
                            static_cast<long>(gettid()), measuredFrom, measuredTo);
                // The players' own word that they fought: the shots each weapon confirmed.
                std::string shots;
                for (const Room& room : rooms) {
                    for (int i = 0; i < playerCount; ++i) {
                        const std::string out = Read(room.Out(dir, i));
                        const size_t at = out.rfind("\nfired ");
                        shots += " " + (at == std::string::npos
                                            ? std::string("?")
                                            : out.substr(at + 7, out.find('\n', at + 1) - at - 7));
                    }
                    if (roomCount > 1) shots += " |";
                }
                std::printf("  %-34s%s\n\n", "shots the players' weapons fired", shots.c_str());
                std::fflush(stdout);
                ok = measured == frames;
                loom::Task<void> stopped;
                {
                    loom::Engine::Scope scope(*first.engine);
                    stopped = bare->Shutdown();
                }
                for (int i = 0; i < 30 && !stopped.IsCompleted(); ++i) frame();
            }
            for (Room& room : rooms)
                for (auto* p : room.players)
                    if (p->pid > 0) kill(p->pid, SIGTERM);
            for (int i = 0; i < 30; ++i) frame();
            for (Room& room : rooms)
                for (auto* p : room.players) Processes::WaitExit(*p, 250);
        }
        for (Room& room : rooms) {
            loom::Engine::Scope scope(*room.engine);
            Quillmoor::App::Shutdown();
        }
        while (!rooms.empty()) rooms.pop_back();
    }
    loom::Log::RemoveSink(logSink);
    loom::Log::RemoveSink(logLines);
    for (const char* name :
         {"QUILLMOOR_DIRECTORY_URL", "QUILLMOOR_SERVER_PORT", "QUILLMOOR_API_PROD_URL",
          "QUILLMOOR_API_DEV_URL", "QUILLMOOR_CA_FILE", "QUILLMOOR_STREAMING_ASSETS", "QUILLMOOR_DATA_DIR"})
        unsetenv(name);
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    // Each run: a mission, and whether it is measured in its boss's battle.
    std::vector<std::pair<std::string, bool>> runs;
    double seconds = 40, warmup = 5, report = 0;
    int rooms = 1, players = 4, siteFrames = 0;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string key = argv[i];
        if (key == "--mission") runs.emplace_back(argv[i + 1], false);
        if (key == "--boss") runs.emplace_back(argv[i + 1], true);
        if (key == "--seconds") seconds = std::atof(argv[i + 1]);
        if (key == "--warmup") warmup = std::atof(argv[i + 1]);
        if (key == "--report") report = std::atof(argv[i + 1]);
        if (key == "--rooms") rooms = std::max(1, std::atoi(argv[i + 1]));
        if (key == "--players") players = std::clamp(std::atoi(argv[i + 1]), 1, 4);
        if (key == "--allocation-sites") siteFrames = std::max(0, std::atoi(argv[i + 1]));
    }
    if (runs.empty()) runs = {{"1-1", false}, {"2-3", false}};
    const fs::path root = fs::temp_directory_path() / ("quillmoor-mission-bench-" + std::to_string(getpid()));
    bool ok = true;
    // A process's first boot sets up what every later one shares: each run
    // of several starts in a process of its own, as a deployed server does.
    if (runs.size() > 1) {
        for (const auto& [mission, boss] : runs) {
            std::vector<std::string> args = {argv[0],
                                             boss ? "--boss" : "--mission",
                                             mission,
                                             "--rooms",
                                             std::to_string(rooms),
                                             "--players",
                                             std::to_string(players),
                                             "--seconds",
                                             std::to_string(seconds),
                                             "--warmup",
                                             std::to_string(warmup),
                                             "--report",
                                             std::to_string(report),
                                             "--allocation-sites",
                                             std::to_string(siteFrames)};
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
    const auto& [mission, boss] = runs.front();
    ok = RunMission(mission, rooms, players, boss, seconds, warmup, report, siteFrames, root / mission);
    if (ok) fs::remove_all(root);
    return ok ? 0 : 1;
}
