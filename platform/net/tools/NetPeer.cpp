// One process of a session over UDP on this machine, for the multi-process
// test, for soaks and for trying the layer by hand:
//
//   quillmoor_netpeer directory (--port-file PATH | --port P) [--host A.B.C.D] [--seconds N]
//   quillmoor_netpeer server --directory udp://127.0.0.1:P --session NAME [--port P] [--seconds N]
//                            [--room [--steer]] [--rest-at S] [--report S]
//   quillmoor_netpeer client --directory udp://127.0.0.1:P --session NAME [--seconds N]
//                            [--loss SHARE] [--latency MS] [--jitter MS] [--duplicates N] [--reorder SHARE]
//                            [--room] [--rest-at S] [--report S]
//   quillmoor_netpeer soak [--clients N] [--seconds N] [--report S] [--steer] [LINK]
//   quillmoor_netpeer attack --kind KIND --target udp://127.0.0.1:P [--from 127.0.0.2] [--count N]
//                            [--per-port K] [--every S] [--seconds N]
//                            [--directory udp://127.0.0.1:P [--session NAME | --lobby]]
//   quillmoor_netpeer status --directory udp://127.0.0.1:P
//
// The directory binds port P, or a free port that it writes to PATH, on
// 127.0.0.1 or the --host address (0.0.0.0 in a container); with
// $QUILLMOOR_METRICS_PORT it serves its health and figures
// (platform/net/metrics/MetricsEndpoint.h). A
// client's --loss, --latency, --jitter, --duplicates and --reorder simulate
// a phone's link both ways, on what it sends and on what it receives (a
// delay of latency plus up to jitter; loss, copies and late packets among
// the unreliable ones). The server serves the session and spawns an avatar
// per player; each tick it adds the player's input to the avatar's
// networked counters. A client finds the session in the lobby list, joins,
// sends input every tick, and at the end reports what the server's state of
// its avatar says. Every mode stops by itself after N seconds (default 30;
// 0, for a directory, server or client: never, as a service runs; a
// directory without --seconds runs until stopped), or on SIGTERM / SIGINT.
//
// With --room the session is the room of the room benchmark at 60 ticks a
// second (players moved through physics, 100 enemies, a projectile store,
// props; --steer: the enemies steer), with the clients' players moved by
// input. From --rest-at S seconds on, the room comes to rest and every
// second each peer prints the hash of every object's words it holds, which
// the clients' and the server's agree on once the room is still. Every
// --report seconds (default 30) the server prints its resident memory and
// what it sent, a client what it took in.
//
// soak runs a directory, a --room server and N (default 4, at most 16)
// --room clients on the given link as processes of their own for N seconds
// (at most 3600), and prints every --report seconds the server's resident
// memory and the snapshot loss, at the end the growth of the server's
// memory over the second half and whether every client ended with the
// server's state hash.
//
// attack plays one cheap way of keeping players out, on loopback only,
// bounded in count (at most 4096) and time (at most 600 seconds), from the
// source address --from (default 127.0.0.2, apart from the players on
// 127.0.0.1):
//   forged-connects  every --every seconds (default 5), --per-port (default
//                    1) forged ENet CONNECTs from each of --count ports
//   pingers          --count connections that never join and Ping once a second
//   lingerers        --count connections that send nothing
//   full-region      sessions listed at the directory --target, from
//                    connections of four listings each, until it refuses one
// With --directory and --session, a real player joins that session a
// second into the attack; with --lobby, a real lobby lists the directory's
// sessions. status prints what a directory holds: its connections and how
// full each region is (a directory prints the same whenever it changes).
//
// Output, one line each: "ready ...", "found NAME", "joined P", "left P",
// "alive TICK" (the server, once a second), "stats ...", "hash H tick T
// objects N", "steps N sum S", "probe ...", "soak ...", "attack ...", "bye".

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/Templates.h"
#include "platform/net/NetworkBehaviour.h"
#include "platform/net/NetworkObject.h"
#include "platform/net/NetworkRunner.h"
#include "platform/net/Networked.h"
#include "platform/net/TickPacer.h"
#include "platform/net/WireCounters.h"
#include "platform/net/metrics/MetricsEndpoint.h"
#include "platform/net/metrics/WireFigures.h"
#include "platform/net/testing/Attacks.h"
#include "platform/net/testing/BenchRoom.h"
#include "platform/net/udp/DirectoryService.h"
#include "platform/net/udp/UdpNetwork.h"

extern char** environ;

using namespace loom;
using namespace loom::net;

namespace {

volatile std::sig_atomic_t g_stop = 0;
void OnSignal(int) {
    g_stop = 1;
}

void Say(const std::string& line) {
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
}

std::string Fixed(double v, int decimals = 1) {
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimals, v);
    return text;
}

struct PeerInput {
    int32_t value = 0;
};

class Avatar : public NetworkBehaviour {
public:
    LOOM_COMPONENT(Avatar)
    Networked<int32_t> _network_steps{this, "_network_steps"};
    Networked<int32_t> _network_sum{this, "_network_sum"};

protected:
    void FixedUpdateNetwork() override {
        PeerInput in;
        if (HasStateAuthority() && runner()->TryGetInput(inputAuthority(), in)) {
            _network_steps = _network_steps.Get() + 1;
            _network_sum = _network_sum.Get() + in.value;
        }
    }
};

struct Options {
    std::string mode, directory, session = "Room", portFile, kind, target, from = "127.0.0.2",
                                 host = "127.0.0.1";
    int port = 0;
    double seconds = 30;
    bool secondsGiven = false;  // without --seconds a directory runs until stopped
    double loss = 0, reorder = 0;
    int latencyMs = 0, jitterMs = 0, duplicates = 0;
    bool room = false, steer = false, lobby = false;
    double restAt = 0, report = 30, every = 5;
    int clients = 4, count = 64, perPort = 1;
};

bool ParseOptions(int argc, char** argv, Options& o) {
    if (argc < 2) return false;
    o.mode = argv[1];
    for (int i = 2; i < argc; ++i) {
        std::string key = argv[i];
        if (key == "--room" || key == "--steer" || key == "--lobby") {
            (key == "--room" ? o.room : key == "--steer" ? o.steer : o.lobby) = true;
            continue;
        }
        if (i + 1 >= argc) return false;
        std::string value = argv[++i];
        try {
            if (key == "--directory")
                o.directory = value;
            else if (key == "--session")
                o.session = value;
            else if (key == "--port-file")
                o.portFile = value;
            else if (key == "--host")
                o.host = value;
            else if (key == "--port")
                o.port = std::stoi(value);
            else if (key == "--seconds")
                o.seconds = std::stod(value), o.secondsGiven = true;
            else if (key == "--loss")
                o.loss = std::stod(value);
            else if (key == "--latency")
                o.latencyMs = std::stoi(value);
            else if (key == "--jitter")
                o.jitterMs = std::stoi(value);
            else if (key == "--duplicates")
                o.duplicates = std::stoi(value);
            else if (key == "--reorder")
                o.reorder = std::stod(value);
            else if (key == "--rest-at")
                o.restAt = std::stod(value);
            else if (key == "--report")
                o.report = std::stod(value);
            else if (key == "--clients")
                o.clients = std::stoi(value);
            else if (key == "--kind")
                o.kind = value;
            else if (key == "--target")
                o.target = value;
            else if (key == "--from")
                o.from = value;
            else if (key == "--count")
                o.count = std::stoi(value);
            else if (key == "--per-port")
                o.perPort = std::stoi(value);
            else if (key == "--every")
                o.every = std::stod(value);
            else
                return false;
        } catch (const std::exception&) {
            return false;
        }
    }
    if (o.mode == "directory" && !o.secondsGiven) o.seconds = 0;
    // The services outlive the longest soak that starts them.
    const bool service = o.mode == "directory" || o.mode == "server" || o.mode == "client";
    const double longest = o.mode == "soak" ? 3600 : service ? 3700 : 600;
    // A soak and an attack are always bounded; a service may run until stopped.
    const bool bounded = o.mode == "soak" || o.mode == "attack";
    if (o.port < 0 || o.port > 65535 || o.seconds < 0 || (bounded && o.seconds == 0) || o.seconds > longest)
        return false;
    if (!(o.loss >= 0 && o.loss < 1) || o.latencyMs < 0 || o.latencyMs > 5000 || o.jitterMs < 0 ||
        o.jitterMs > 5000 || o.duplicates < 0 || o.duplicates > 8 || !(o.reorder >= 0 && o.reorder <= 1))
        return false;
    if (o.restAt < 0 || !(o.report >= 1) || o.clients < 1 || o.clients > 16 || o.count < 1 ||
        o.count > 4096 || o.perPort < 1 || o.perPort > 64 || !(o.every >= 0.1))
        return false;
    if (o.mode == "directory") return !o.portFile.empty() || o.port != 0;
    if (o.mode == "soak") return true;
    if (o.mode == "status") return !o.directory.empty();
    if (o.mode == "attack") return !o.kind.empty() && !o.target.empty();
    return (o.mode == "server" || o.mode == "client") && !o.directory.empty();
}

using Clock = std::chrono::steady_clock;

// No deadline for 0 seconds: the process runs until it is signalled.
Clock::time_point Deadline(double seconds) {
    if (seconds == 0) return Clock::time_point::max();
    return Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
}

bool TimeLeft(Clock::time_point end) {
    return !g_stop && Clock::now() < end;
}

double Since(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

void Frame(Engine& engine) {
    engine.RunFrame();
    std::this_thread::sleep_for(std::chrono::milliseconds(4));
}

// Resident memory of a process, in bytes (0 when it cannot be read).
size_t ResidentBytes(pid_t pid) {
    std::ifstream in("/proc/" + (pid > 0 ? std::to_string(pid) : std::string("self")) + "/status");
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("VmRSS:", 0) == 0) return static_cast<size_t>(std::atol(line.c_str() + 6)) * 1024;
    }
    return 0;
}

// Every object's id and words, in id order.
uint64_t StateHash(NetworkRunner& runner) {
    uint64_t h = 1469598103934665603ull;
    for (NetworkObject* o : runner.objects()) {
        h = (h ^ o->id()) * 1099511628211ull;
        h = (h ^ testing::WordsHash(o->stateWords())) * 1099511628211ull;
    }
    return h;
}

// "fill peers N/M, region NAME N/M, ...": what a directory holds.
std::string FillLine(const udp::DirectoryStatus& status) {
    std::string line = "fill peers " + std::to_string(status.peers) + "/" + std::to_string(status.maxPeers);
    for (const auto& region : status.regions)
        line += ", region " + region.name + " " + std::to_string(region.listed) + "/" +
                std::to_string(region.max);
    return line;
}

// The directory's figures for $QUILLMOOR_METRICS_PORT: written on the
// service's own loop a few times a second, served from the endpoint's
// thread, which never touches the service.
class DirectoryFigures {
public:
    explicit DirectoryFigures(const udp::DirectoryService& service) : service_(service) {
        endpoint_ = MetricsEndpoint::FromEnvironment("directory", {[this] { return Healthy(); },
                                                                   [this] {
                                                                       std::lock_guard lock(mutex_);
                                                                       return text_;
                                                                   }});
    }
    ~DirectoryFigures() { endpoint_.reset(); }
    void Sample(bool stopping) {
        if (!endpoint_) return;
        const auto now = Clock::now();
        std::lock_guard lock(mutex_);
        lastSample_ = now;
        stopping_ = stopping;
        wire_.Sample(now, WireCounters::Read());
        if (!text_.empty() && now - lastText_ < std::chrono::milliseconds(250)) return;
        lastText_ = now;
        const udp::DirectoryStatus status = service_.Status();
        const udp::DirectoryServiceStats& stats = service_.stats();
        MetricsText out;
        out.Figure("quillmoor_directory_connections", "gauge", "Connections open at the directory.",
                   status.peers);
        out.Figure("quillmoor_directory_connections_max", "gauge", "Connections the directory takes.",
                   status.maxPeers);
        out.Family("quillmoor_directory_sessions", "gauge", "Sessions listed, by region.");
        for (const auto& region : status.regions)
            out.Sample("quillmoor_directory_sessions", "region", region.name, region.listed);
        out.Figure("quillmoor_directory_users", "gauge", "Users the listed sessions say they hold.",
                   service_.concurrentUsers());
        out.Figure("quillmoor_directory_registrations_refused_total", "counter",
                   "Listings refused: over a connection's or a region's limit.", stats.registrationsRefused);
        out.Figure("quillmoor_directory_messages_dropped_total", "counter",
                   "Messages dropped: malformed, or about what is not the sender's.", stats.messagesDropped);
        out.Figure("quillmoor_directory_packets_relayed_total", "counter",
                   "Packets passed through the relay.", stats.packetsRelayed);
        out.Figure("quillmoor_directory_idle_closed_total", "counter",
                   "Connections closed for holding nothing.", stats.idleClosed);
        out.Figure("quillmoor_resident_bytes", "gauge", "Resident memory of the process.", ResidentBytes(0));
        wire_.Write(out);
        text_ = out.str();
    }

private:
    // Serving: its loop ran lately and it is not stopping.
    bool Healthy() {
        std::lock_guard lock(mutex_);
        return !text_.empty() && !stopping_ && Clock::now() - lastSample_ < std::chrono::seconds(2);
    }
    const udp::DirectoryService& service_;
    std::unique_ptr<MetricsEndpoint> endpoint_;
    std::mutex mutex_;
    std::string text_;
    Clock::time_point lastSample_{}, lastText_{};
    bool stopping_ = false;
    WireFigures wire_;
};

int RunDirectory(const Options& o) {
    udp::DirectoryServiceSettings settings;
    settings.bindHost = o.host;
    settings.port = static_cast<uint16_t>(o.port);
    udp::DirectoryService service(settings);
    if (!service.ok()) return 2;
    if (!o.portFile.empty()) {
        std::string tmp = o.portFile + ".tmp";
        std::ofstream(tmp) << service.port() << "\n";
        std::rename(tmp.c_str(), o.portFile.c_str());
    }
    Say("ready " + service.address());
    Log::Info("directory: serving on " + service.address() +
              (o.seconds == 0 ? std::string(" until SIGTERM") : " for " + Fixed(o.seconds, 0) + " s"));
    DirectoryFigures figures(service);
    auto end = Deadline(o.seconds);
    std::string lastFill;
    auto lastSaid = Clock::now();
    while (TimeLeft(end)) {
        service.Pump(20);
        figures.Sample(false);
        // How full the service is, whenever that changes (at most once a second).
        if (Clock::now() - lastSaid < std::chrono::seconds(1)) continue;
        lastSaid = Clock::now();
        const std::string fill = FillLine(service.Status());
        if (fill != lastFill) Say(fill);
        lastFill = fill;
    }
    figures.Sample(true);
    Log::Info(g_stop ? "directory: SIGTERM: stopping" : "directory: its time is up; stopping");
    Say("bye");
    return 0;
}

int RunStatus(const Options& o) {
    udp::RemoteSessionDirectory directory({o.directory, 2000});
    auto status = directory.Status();
    if (!status) {
        Say("failed: the directory at " + o.directory + " does not answer");
        return 2;
    }
    Say(FillLine(*status));
    return 0;
}

struct ServerCallbacks : RunnerCallbacks {
    std::map<int32_t, NetworkObject*> avatars;
    std::string avatar = "Avatar";
    void OnPlayerJoined(NetworkRunner& runner, PlayerRef player) override {
        Say("joined " + std::to_string(player.raw));
        avatars[player.raw] = runner.Spawn(avatar, {}, Quaternion::identity(), player);
    }
    void OnPlayerLeft(NetworkRunner& runner, PlayerRef player) override {
        Say("left " + std::to_string(player.raw));
        auto it = avatars.find(player.raw);
        if (it != avatars.end()) {
            if (it->second) runner.Despawn(it->second);
            avatars.erase(it);
        }
    }
};

struct ClientCallbacks : RunnerCallbacks {
    std::string wanted;
    bool found = false;
    bool shutDown = false;
    bool room = false;
    testing::BenchInputFeed feed;
    int lists = 0;
    size_t listed = 0;
    void OnSessionListUpdated(NetworkRunner&, const std::vector<SessionInfo>& list) override {
        ++lists;
        listed = list.size();
        for (auto& s : list) found = found || s.name == wanted;
    }
    void OnInput(NetworkRunner& r, NetworkInput& input) override {
        if (room)
            feed.OnInput(r, input);
        else
            input.Set(PeerInput{1});
    }
    void OnShutdown(NetworkRunner&, ShutdownReason reason) override {
        shutDown = true;
        Say(std::string("shutdown ") + ToString(reason));
    }
};

template <class T>
bool Await(Engine& engine, Task<T>& task, Clock::time_point end) {
    while (!task.IsCompleted() && TimeLeft(end)) Frame(engine);
    return task.IsCompleted();
}

// Finds `session` in the lobby list of `network`; false when it is not listed in time.
bool FindInLobby(Engine& engine, Scene* scene, udp::UdpNetwork& network, ClientCallbacks& callbacks,
                 Clock::time_point end) {
    auto lobby = GameObject::Create("Lobby", scene)->AddComponent<NetworkRunner>();
    lobby->AddCallbacks(&callbacks);
    auto joined = lobby->JoinSessionLobby(SessionLobby::ClientServer, {}, &network);
    if (!Await(engine, joined, end) || !joined.Result().ok) {
        lobby->RemoveCallbacks(&callbacks);
        return false;
    }
    while (!callbacks.found && TimeLeft(end)) Frame(engine);
    lobby->RemoveCallbacks(&callbacks);
    auto stop = lobby->Shutdown();
    return callbacks.found;
}

int RunSession(const Options& o) {
    udp::UdpNetworkSettings settings;
    settings.directory.address = o.directory;
    if (o.mode == "server") settings.transport.port = static_cast<uint16_t>(o.port);
    if (o.mode == "client") {
        settings.transport.simulatedLoss = o.loss;
        settings.transport.simulatedLatencyMs = static_cast<uint32_t>(o.latencyMs);
        settings.transport.simulatedJitterMs = static_cast<uint32_t>(o.jitterMs);
        settings.transport.simulatedDuplicates = static_cast<uint32_t>(o.duplicates);
        settings.transport.simulatedReorder = o.reorder;
        settings.transport.simulatedReceive =
            settings.transport.simulatedReorder > 0 || o.loss > 0 || o.latencyMs > 0 || o.jitterMs > 0 ||
                    o.duplicates > 0
                ? udp::SimulatedLink{o.loss, static_cast<uint32_t>(o.latencyMs),
                                     static_cast<uint32_t>(o.jitterMs), static_cast<uint32_t>(o.duplicates),
                                     o.reorder}
                : udp::SimulatedLink{};
    }
    udp::UdpNetwork network(settings);
    Engine engine;
    Scene* scene = engine.scenes().CreateScene("Session");
    TemplateRegistry::Instance().Register("Avatar", [](GameObject& root) {
        root.AddComponent<NetworkObject>();
        root.AddComponent<Avatar>();
    });
    if (o.room) {
        testing::RegisterBenchRoomTemplates();
        testing::RoomMode().steer = o.steer;
    }
    const auto started = Clock::now();
    auto end = Deadline(o.seconds);

    StartGameArgs args;
    args.sessionName = o.session;
    args.scene = scene;
    args.network = &network;
    args.tickRate = o.room ? 60 : 30;

    // The room comes to rest at --rest-at; from then on the state hash once a second.
    double lastReport = 0, lastHash = 0;
    auto atRest = [&] { return o.restAt > 0 && Since(started) >= o.restAt; };
    auto hashes = [&](NetworkRunner& runner) {
        if (!atRest()) return;
        testing::RoomMode().busy = false;
        // The players take a few seconds to stop.
        if (Since(started) < o.restAt + 6 || Since(started) - lastHash < 1.0) return;
        lastHash = Since(started);
        Say("hash " + std::to_string(StateHash(runner)) + " tick " + std::to_string(runner.tick()) +
            " objects " + std::to_string(runner.objects().size()));
    };

    if (o.mode == "server") {
        ServerCallbacks callbacks;
        if (o.room) callbacks.avatar = "BenchPlayer";
        GameObject* go = GameObject::Create("Server", scene);
        if (o.room) go->AddComponent<RunnerSimulatePhysics2D>();
        auto runner = go->AddComponent<NetworkRunner>();
        runner->AddCallbacks(&callbacks);
        // A silent client is given up soon, so a killed one leaves quickly.
        runner->SetConnectionTimeout(2.0);
        args.gameMode = GameMode::Server;
        auto task = runner->StartGame(args);
        if (!Await(engine, task, end) || !task.Result().ok) {
            Say("failed " + (task.IsCompleted() ? task.Result().errorMessage : std::string("time")));
            return 2;
        }
        if (o.room) testing::SpawnBenchRoom(*runner);
        Say("ready " + runner->localAddress());
        double lastAlive = 0;
        // One frame per tick, nothing drawn.
        TickPacer pacer(args.tickRate);
        while (TimeLeft(end) && runner->IsRunning()) {
            engine.RunFrame();
            pacer.Wait();
            if (engine.clock().Now() - lastAlive >= 1.0) {
                lastAlive = engine.clock().Now();
                Say("alive " + std::to_string(runner->tick()));
            }
            if (o.room && Since(started) - lastReport >= o.report) {
                lastReport = Since(started);
                const RunnerStats& s = runner->stats();
                Say("stats seconds " + Fixed(lastReport, 0) + " rss_mb " +
                    Fixed(static_cast<double>(ResidentBytes(0)) / 1e6) + " sent " +
                    std::to_string(s.snapshotsSent) + " fragmented " + std::to_string(s.snapshotsFragmented) +
                    " deferred " + std::to_string(s.objectsDeferred) + " replication_mb " +
                    Fixed(static_cast<double>(runner->replicationBytes()) / 1e6));
            }
            if (o.room) hashes(*runner);
        }
        bool running = runner->IsRunning();
        runner->RemoveCallbacks(&callbacks);
        auto stop = runner->Shutdown();
        Frame(engine);
        Say("bye");
        return running ? 0 : 3;
    }

    ClientCallbacks callbacks;
    callbacks.wanted = o.session;
    callbacks.room = o.room;
    if (!FindInLobby(engine, scene, network, callbacks, end)) {
        Say("failed not listed");
        return 2;
    }
    Say("found " + o.session);
    GameObject* go = GameObject::Create("Client", scene);
    if (o.room) go->AddComponent<RunnerSimulatePhysics2D>();
    auto runner = go->AddComponent<NetworkRunner>();
    runner->AddCallbacks(&callbacks);
    runner->SetProvideInput(true);
    args.gameMode = GameMode::Client;
    auto task = runner->StartGame(args);
    if (!Await(engine, task, end) || !task.Result().ok) {
        Say("failed " + (task.IsCompleted() ? task.Result().errorMessage : std::string("time")));
        return 2;
    }
    Say("ready " + std::to_string(runner->localPlayer().raw));
    while (TimeLeft(end) && runner->IsRunning()) {
        if (o.room) {
            // At the tick rate, as a phone draws.
            engine.RunFrame();
            std::this_thread::sleep_for(std::chrono::microseconds(16667));
            if (Since(started) - lastReport >= o.report) {
                lastReport = Since(started);
                const RunnerStats& s = runner->stats();
                Say("stats seconds " + Fixed(lastReport, 0) + " applied " +
                    std::to_string(s.snapshotsApplied) + " newest " + std::to_string(s.newestSnapshotTick) +
                    " without_baseline " + std::to_string(s.snapshotsWithoutBaseline) + " rollbacks " +
                    std::to_string(s.rollbacks));
            }
            hashes(*runner);
        } else {
            Frame(engine);
        }
    }
    int32_t steps = 0, sum = 0;
    for (NetworkObject* obj : runner->objects()) {
        if (obj->inputAuthority() != runner->localPlayer()) continue;
        if (auto* avatar = obj->GetComponent<Avatar>()) {
            steps = avatar->_network_steps.Get();
            sum = avatar->_network_sum.Get();
        }
    }
    if (!o.room) Say("steps " + std::to_string(steps) + " sum " + std::to_string(sum));
    bool running = runner->IsRunning();
    runner->RemoveCallbacks(&callbacks);
    auto stop = runner->Shutdown();
    Frame(engine);
    Say("bye");
    return running && (o.room || steps > 0) ? 0 : 3;
}

// ---------------------------------------------------------------------------
// soak

struct Child {
    pid_t pid = -1;
    std::filesystem::path out;
};

Child Spawn(const std::filesystem::path& dir, const std::string& name, std::vector<std::string> args) {
    Child c;
    c.out = dir / (name + ".out");
    const std::string err = (dir / (name + ".err")).string();
    char self[4096] = {};
    ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0) return c;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, c.out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    args.insert(args.begin(), self);
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    if (posix_spawn(&c.pid, self, &actions, nullptr, argv.data(), environ) != 0) c.pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return c;
}

std::vector<std::string> Lines(const std::filesystem::path& path, const std::string& start) {
    std::ifstream in(path);
    std::vector<std::string> out;
    for (std::string line; std::getline(in, line);)
        if (line.rfind(start, 0) == 0) out.push_back(line);
    return out;
}

// The number after the word `key` in a line.
double Field(const std::string& line, const std::string& key) {
    std::istringstream in(line);
    std::vector<std::string> words;
    for (std::string w; in >> w;) words.push_back(w);
    for (size_t i = 0; i + 1 < words.size(); ++i)
        if (words[i] == key) return std::atof(words[i + 1].c_str());
    return 0;
}

int RunSoak(const Options& o) {
    namespace fs = std::filesystem;
    const fs::path dir = fs::temp_directory_path() / ("quillmoor-soak-" + std::to_string(getpid()));
    fs::create_directories(dir);
    std::vector<Child> children;
    auto stopAll = [&] {
        for (Child& c : children) {
            if (c.pid > 0) kill(c.pid, SIGTERM);
        }
        for (Child& c : children) {
            if (c.pid > 0) waitpid(c.pid, nullptr, 0);
        }
    };
    auto fail = [&](const std::string& why) {
        Say("soak failed: " + why + " (logs in " + dir.string() + ")");
        stopAll();
        return 2;
    };
    const auto begun = Clock::now();
    const fs::path portFile = dir / "directory.port";
    // Everyone outlives the clients' time, so the last state is compared
    // while every player is still in the room.
    const std::string longer = Fixed(o.seconds + 60, 0);
    children.push_back(
        Spawn(dir, "directory", {"directory", "--port-file", portFile.string(), "--seconds", longer}));
    for (int i = 0; i < 500 && !fs::exists(portFile); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    if (!fs::exists(portFile)) return fail("the directory did not start");
    std::ifstream portIn(portFile);
    int port = 0;
    portIn >> port;
    const std::string where = "udp://127.0.0.1:" + std::to_string(port);
    // The room comes to rest for the last 14 seconds, on every peer at once:
    // long enough for the players to stop and the last changes to reach
    // everyone. Each peer counts from its own start.
    const double restFromBegin = std::max(1.0, o.seconds - 14) + 2;
    const auto serverStart = Clock::now();
    std::vector<std::string> serverArgs = {"server",   "--directory", where,       "--session",
                                           "Soak",     "--room",      "--seconds", longer,
                                           "--report", "1",           "--rest-at", Fixed(restFromBegin, 1)};
    if (o.steer) serverArgs.push_back("--steer");
    children.push_back(Spawn(dir, "server", serverArgs));
    const Child server = children.back();
    for (int i = 0; i < 1000 && Lines(server.out, "ready").empty(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    if (Lines(server.out, "ready").empty()) return fail("the server did not start");
    std::vector<Child> clients;
    for (int i = 0; i < o.clients; ++i) {
        const double offset = std::chrono::duration<double>(Clock::now() - serverStart).count();
        std::vector<std::string> args = {
            "client",   "--directory", where,       "--session",
            "Soak",     "--room",      "--seconds", Fixed(o.seconds, 0),
            "--report", "1",           "--rest-at", Fixed(std::max(0.5, restFromBegin - offset), 1)};
        const std::pair<const char*, std::string> link[] = {{"--loss", Fixed(o.loss, 3)},
                                                            {"--latency", std::to_string(o.latencyMs)},
                                                            {"--jitter", std::to_string(o.jitterMs)},
                                                            {"--duplicates", std::to_string(o.duplicates)},
                                                            {"--reorder", Fixed(o.reorder, 3)}};
        for (auto& [k, v] : link) args.insert(args.end(), {k, v});
        children.push_back(Spawn(dir, "client" + std::to_string(i), args));
        clients.push_back(children.back());
    }
    Say("soak: " + std::to_string(o.clients) + " clients, loss " + Fixed(o.loss * 100) + " %, latency " +
        std::to_string(o.latencyMs) + " + up to " + std::to_string(o.jitterMs) + " ms each way, " +
        std::to_string(o.duplicates) + " extra copies, " + Fixed(o.reorder * 100) + " % late, " +
        Fixed(o.seconds, 0) + " s (at rest for the last 14); logs in " + dir.string());
    // Snapshot loss from what each client saw: a snapshot every 3 ticks (20
    // a second at 60 ticks) while the room is busy, so the ticks between
    // the newest ones it took in say how many were sent.
    struct Seen {
        double applied = 0, newest = 0;
    };
    auto seen = [&](const Child& c) {
        const auto l = Lines(c.out, "stats");
        return l.empty() ? Seen{} : Seen{Field(l.back(), "applied"), Field(l.back(), "newest")};
    };
    std::vector<Seen> first(clients.size()), previous(clients.size());
    double halfRss = 0, lastRss = 0;
    double nextReport = o.report;
    const auto started = Clock::now();
    auto report = [&](bool busy) {
        const auto serverStats = Lines(server.out, "stats");
        const std::string s = serverStats.empty() ? std::string() : serverStats.back();
        double took = 0, expected = 0, tookAll = 0, expectedAll = 0;
        for (size_t i = 0; i < clients.size(); ++i) {
            Seen now = seen(clients[i]);
            if (first[i].newest == 0) first[i] = now;
            if (previous[i].newest > 0 && busy) {
                took += now.applied - previous[i].applied;
                expected += (now.newest - previous[i].newest) / 3.0;
            }
            tookAll += now.applied - first[i].applied;
            expectedAll += (now.newest - first[i].newest) / 3.0;
            previous[i] = now;
        }
        const double rss = static_cast<double>(ResidentBytes(server.pid)) / 1e6;
        lastRss = rss;
        if (halfRss == 0 && Since(started) >= o.seconds / 2) halfRss = rss;
        const double sent = Field(s, "sent");
        Say("soak " + Fixed(Since(started), 0) + " s: server rss " + Fixed(rss) + " MB (replication " +
            Fixed(Field(s, "replication_mb")) + " MB), snapshot loss " +
            (expected > 0 ? Fixed(100.0 * (1.0 - took / expected)) + " % since the last report, "
                          : std::string()) +
            Fixed(expectedAll > 0 ? 100.0 * (1.0 - tookAll / expectedAll) : 0) + " % in all; fragmented " +
            Fixed(sent > 0 ? 100.0 * Field(s, "fragmented") / sent : 0, 2) + " %");
    };
    const double busyUntil = restFromBegin - std::chrono::duration<double>(started - begun).count();
    while (!g_stop && Since(started) < o.seconds) {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        if (Since(started) < nextReport) continue;
        nextReport += o.report;
        report(Since(started) < busyUntil);
    }
    if (!g_stop) report(false);
    // Every client's last hash against the server's of the nearest tick
    // (the room is still, so every tick holds the same).
    bool exact = true;
    const auto serverHashes = Lines(server.out, "hash");
    for (const Child& c : clients) {
        const auto h = Lines(c.out, "hash");
        if (h.empty() || serverHashes.empty()) {
            exact = false;
            continue;
        }
        const double tick = Field(h.back(), "tick");
        const std::string* nearest = &serverHashes.front();
        for (const std::string& line : serverHashes)
            if (std::abs(Field(line, "tick") - tick) < std::abs(Field(*nearest, "tick") - tick))
                nearest = &line;
        if (nearest->substr(0, nearest->find(" tick")) != h.back().substr(0, h.back().find(" tick")))
            exact = false;
    }
    if (halfRss > 0)
        Say("soak: server rss " + Fixed(halfRss) + " MB at half time, " + Fixed(lastRss) +
            " MB at the end (" + (lastRss >= halfRss ? "+" : "") +
            Fixed(100.0 * (lastRss - halfRss) / halfRss) + " %)");
    Say(exact ? "soak: exact, every client ends with the server's state hash"
              : "soak: NOT exact, a client's state hash differs from the server's");
    stopAll();
    std::error_code ignored;
    if (exact) fs::remove_all(dir, ignored);
    Say("bye");
    return exact ? 0 : 3;
}

// ---------------------------------------------------------------------------
// attack

// A real player joining `session` through the directory while the attack
// runs; reports how long it took or why it failed.
struct Probe {
    udp::UdpNetwork network;
    Engine engine;
    Scene* scene = nullptr;
    NetworkRunner* runner = nullptr;
    std::optional<Task<StartGameResult>> task;
    Clock::time_point started;
    bool reported = false;

    explicit Probe(const std::string& directory)
        : network([&] {
              udp::UdpNetworkSettings s;
              s.directory.address = directory;
              return s;
          }()) {
        scene = engine.scenes().CreateScene("Probe");
    }
};

int RunAttack(const Options& o) {
    const bool region = o.kind == "full-region";
    auto target = testing::LoopbackTarget(o.target);
    auto from = testing::LoopbackSource(o.from);
    if (!target || !from) {
        std::fprintf(stderr, "attack: the target and the source must be loopback addresses (127.0.0.0/8)\n");
        return 64;
    }
    const auto started = Clock::now();
    auto end = Deadline(o.seconds);
    if (region) {
        // Four listings a connection, as many connections as it takes.
        std::vector<std::unique_ptr<udp::RemoteSessionDirectory>> owners;
        int listed = 0;
        ShutdownReason refused = ShutdownReason::Ok;
        while (TimeLeft(end) && listed < o.count && refused == ShutdownReason::Ok) {
            if (listed % 4 == 0)
                owners.push_back(std::make_unique<udp::RemoteSessionDirectory>(
                    udp::RemoteDirectorySettings{o.target, 2000}));
            SessionListing l;
            l.info.isValid = true;
            l.info.name = "Filler " + std::to_string(listed);
            l.info.region = owners.back()->defaultRegion();
            l.info.maxPlayers = 4;
            l.address = "udp://127.0.0.1:9";
            refused = owners.back()->Register(l);
            if (refused == ShutdownReason::Ok) ++listed;
        }
        Say("attack full-region: " + std::to_string(listed) + " sessions listed from " +
            std::to_string(owners.size()) + " connections" +
            (refused != ShutdownReason::Ok ? std::string(", then refused: ") + ToString(refused)
                                           : std::string()));
        while (TimeLeft(end)) {
            for (auto& d : owners) d->Pump(0);
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        Say("bye");
        return 0;
    }
    std::unique_ptr<testing::ForgedConnects> forged;
    std::unique_ptr<testing::EnetCrowd> crowd;
    if (o.kind == "forged-connects") {
        forged = std::make_unique<testing::ForgedConnects>(*from, *target, o.count, o.perPort);
    } else if (o.kind == "pingers" || o.kind == "lingerers") {
        crowd = std::make_unique<testing::EnetCrowd>(*from, *target, static_cast<size_t>(o.count));
    } else {
        std::fprintf(stderr, "attack: unknown kind '%s'\n", o.kind.c_str());
        return 64;
    }
    std::unique_ptr<Probe> probe;
    std::unique_ptr<ClientCallbacks> lobbyCallbacks;
    NetworkRunner* lobby = nullptr;
    double nextRound = 0, lastSay = 0;
    while (TimeLeft(end)) {
        const double now = Since(started);
        if (forged && now >= nextRound) {
            forged->Round();
            nextRound = now + o.every;
        }
        if (crowd) crowd->Pump(o.kind == "pingers");
        if (!o.directory.empty() && now >= 1.0 && !probe) {
            probe = std::make_unique<Probe>(o.directory);
            probe->started = Clock::now();
            Engine::Scope scope(probe->engine);
            GameObject* go = GameObject::Create(o.lobby ? "Lobby" : "Player", probe->scene);
            if (o.lobby) {
                lobbyCallbacks = std::make_unique<ClientCallbacks>();
                lobby = go->AddComponent<NetworkRunner>();
                lobby->AddCallbacks(lobbyCallbacks.get());
                probe->task.emplace(lobby->JoinSessionLobby(SessionLobby::ClientServer, {}, &probe->network));
            } else {
                probe->runner = go->AddComponent<NetworkRunner>();
                StartGameArgs args;
                args.gameMode = GameMode::Client;
                args.sessionName = o.session;
                args.scene = probe->scene;
                args.network = &probe->network;
                args.tickRate = 30;
                probe->task.emplace(probe->runner->StartGame(args));
            }
        }
        if (probe && !probe->reported) {
            Engine::Scope scope(probe->engine);
            probe->engine.RunFrame();
            const double waited = Since(probe->started);
            if (o.lobby) {
                // The lobby is served once a list reaches it.
                if (lobbyCallbacks->lists > 0) {
                    Say("probe lobby listed " + std::to_string(lobbyCallbacks->listed) + " sessions in " +
                        Fixed(waited * 1000, 0) + " ms");
                    probe->reported = true;
                } else if (probe->task->IsCompleted() && !probe->task->Result().ok) {
                    Say("probe failed: " + std::string(ToString(probe->task->Result().shutdownReason)) + " " +
                        probe->task->Result().errorMessage);
                    probe->reported = true;
                } else if (waited > 20) {
                    Say("probe failed: no list in 20 s");
                    probe->reported = true;
                }
            } else if (probe->task->IsCompleted()) {
                const StartGameResult r = probe->task->Result();
                Say(r.ok ? "probe joined in " + Fixed(waited * 1000, 0) + " ms"
                         : "probe failed: " + std::string(ToString(r.shutdownReason)) + " " + r.errorMessage);
                probe->reported = true;
            } else if (waited > 20) {
                Say("probe failed: no answer in 20 s");
                probe->reported = true;
            }
        }
        if (now - lastSay >= 5) {
            lastSay = now;
            if (forged)
                Say("attack forged-connects: " + std::to_string(forged->sent()) + " sent from " +
                    std::to_string(forged->ports()) + " ports, " +
                    Fixed(static_cast<double>(forged->bytes()) / std::max(now, 1.0)) + " B/s");
            if (crowd)
                Say("attack " + o.kind + ": " + std::to_string(crowd->connected()) + " of " +
                    std::to_string(crowd->size()) + " connected");
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    if (probe) {
        Engine::Scope scope(probe->engine);
        if (lobby) lobby->RemoveCallbacks(lobbyCallbacks.get());
        if (probe->runner) probe->runner->Shutdown();
        if (lobby) lobby->Shutdown();
        probe->engine.RunFrame();
    }
    Say("bye");
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    Options o;
    if (!ParseOptions(argc, argv, o)) {
        std::fprintf(
            stderr,
            "usage: quillmoor_netpeer directory (--port-file PATH | --port P) [--seconds N; unset or 0: "
            "until stopped]\n"
            "       quillmoor_netpeer server|client --directory udp://HOST:PORT --session NAME "
            "[--port P] [--seconds N] [--room [--steer]] [--rest-at S] [--report S]\n"
            "       (a client also: [--loss SHARE] [--latency MS] [--jitter MS] [--duplicates N] "
            "[--reorder SHARE])\n"
            "       quillmoor_netpeer soak [--clients N] [--seconds N] [--report S] [--steer] "
            "[the client's link options]\n"
            "       quillmoor_netpeer attack --kind forged-connects|pingers|lingerers|full-region "
            "--target udp://127.0.0.1:PORT [--from 127.0.0.2] [--count N] [--per-port K] [--every S] "
            "[--seconds N] [--directory udp://HOST:PORT (--session NAME | --lobby)]\n"
            "       quillmoor_netpeer status --directory udp://HOST:PORT\n");
        return 64;
    }
    // The directory is a service: its log is at info unless the operator says otherwise.
    if (o.mode == "directory") {
        const std::string complaints = Log::ConfigureFromEnvironment(LogLevel::Info);
        if (!complaints.empty()) Log::Error("directory: " + complaints.substr(0, complaints.size() - 1));
    }
    std::signal(SIGTERM, OnSignal);
    std::signal(SIGINT, OnSignal);
    std::signal(SIGPIPE, SIG_IGN);
    if (o.mode == "directory") return RunDirectory(o);
    if (o.mode == "soak") return RunSoak(o);
    if (o.mode == "attack") return RunAttack(o);
    if (o.mode == "status") return RunStatus(o);
    return RunSession(o);
}
