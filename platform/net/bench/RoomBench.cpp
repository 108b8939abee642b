// A full mission room at 60 ticks a second: a dedicated server and four
// clients in one process, 4 players moved by input through physics, 100
// enemies whose position, velocity, health and state change every tick, a
// projectile ring store of 128 records taking 20 new shots a second, and 50
// objects that change rarely. Reports bytes per second per client (the
// runner's payload, and an estimate on the wire with datagram headers), busy
// and idle, the largest datagram, datagrams per snapshot and the share of
// snapshots a 5 % packet loss costs, the server's time per tick (mean and
// 99th percentile) and a client's cost of resimulating 12 ticks; many such rooms
// served at once over UDP (see Rooms); and the room over UDP with its clients
// on phone links (see LinkRoom): wire bytes each way, the largest UDP
// payload, fragmented snapshots, snapshot loss, how stale what the clients
// hold gets (word by word, against the server's content of every tick), and
// the memory the server's baselines take.

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <deque>
#include <functional>
#include <limits>
#include <map>
#include <optional>
#include <span>
#include <stdexcept>
#include <thread>

#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/Templates.h"
#include "platform/net/InProcessNetwork.h"
#include "platform/net/NetworkBehaviour.h"
#include "platform/net/NetworkObject.h"
#include "platform/net/NetworkRunner.h"
#include "platform/net/NetworkTransform.h"
#include "platform/net/Networked.h"
#include "platform/net/Protocol.h"
#include "platform/net/SimulationBehaviour.h"
#include "platform/net/TickPacer.h"
#include "platform/net/testing/BenchRoom.h"
#include "platform/net/testing/CountingAllocator.h"
#include "platform/net/tests/UdpTestKit.h"
#include "platform/net/udp/UdpNetwork.h"
#include "platform/physics/CircleCollider2D.h"
#include "platform/physics/Rigidbody2D.h"

using namespace loom;
using namespace loom::net;

namespace {

using testing::BenchInputFeed;
using testing::RoomMode;

// Counts what the server sends to each connection.
class CountingTransport final : public Transport {
public:
    explicit CountingTransport(std::unique_ptr<Transport> inner) : inner_(std::move(inner)) {}
    std::string address() const override { return inner_->address(); }
    ConnectionId Connect(std::string_view a) override { return inner_->Connect(a); }
    void Send(ConnectionId c, const std::vector<uint8_t>& p, Delivery d) override {
        bytes[c] += p.size();
        ++datagrams;
        largest = std::max(largest, p.size());
        if (p.size() > 3 && p[3] == static_cast<uint8_t>(protocol::Kind::Snapshot)) {
            ++snapshots, ++snapshotDatagrams, ++snapshotsTo[c];
        } else if (p.size() > 24 && p[3] == static_cast<uint8_t>(protocol::Kind::Fragment)) {
            // A set that carries a snapshot (what its first fragment starts
            // with): its first fragment counts it.
            const bool first = p[8] == 0 && p[9] == 0;
            if (first) fragmentOfSnapshot_[c] = p[23] == static_cast<uint8_t>(protocol::Kind::Snapshot);
            if (fragmentOfSnapshot_[c]) {
                ++snapshotDatagrams;
                if (first) ++snapshots, ++snapshotsTo[c];
            }
        }
        inner_->Send(c, p, d);
    }
    void Reset() {
        bytes.clear();
        largest = 0;
        datagrams = snapshots = snapshotDatagrams = 0;
    }
    void Disconnect(ConnectionId c) override { inner_->Disconnect(c); }
    bool Poll(TransportEvent& out) override { return inner_->Poll(out); }
    size_t maxPacketBytes() const override { return inner_->maxPacketBytes(); }
    size_t packetOverheadBytes() const override { return inner_->packetOverheadBytes(); }
    Transport& inner() { return *inner_; }
    std::map<ConnectionId, uint64_t> bytes, snapshotsTo;
    std::map<ConnectionId, bool> fragmentOfSnapshot_;  // the set being sent carries a snapshot
    size_t largest = 0;
    uint64_t datagrams = 0, snapshots = 0, snapshotDatagrams = 0;

private:
    std::unique_ptr<Transport> inner_;
};

class CountingNetwork final : public NetworkPlatform {
public:
    explicit CountingNetwork(std::unique_ptr<NetworkPlatform> inner) : inner_(std::move(inner)) {}
    SessionDirectory& directory() override { return inner_->directory(); }
    std::unique_ptr<Transport> CreateTransport() override {
        auto t = std::make_unique<CountingTransport>(inner_->CreateTransport());
        if (!first) first = t.get();
        return t;
    }
    NetworkPlatform& inner() { return *inner_; }
    CountingTransport* first = nullptr;  // the server's, made first

private:
    std::unique_ptr<NetworkPlatform> inner_;
};

void RegisterTemplates() {
    testing::RegisterBenchRoomTemplates();
}
void RemoveTemplates() {
    testing::RemoveBenchRoomTemplates();
}

// A server and four clients of session `name`, each runner in a scene of its
// own in `engine`; `frame` runs one frame of whatever else must go on.
struct RoomPeers {
    CountingNetwork network;
    BenchInputFeed feed;
    NetworkRunner* server = nullptr;
    std::vector<NetworkRunner*> clients;

    RoomPeers(Engine& engine, std::unique_ptr<NetworkPlatform> platform, const std::string& name,
              const std::function<void()>& frame)
        : network(std::move(platform)), engine_(engine) {
        for (int i = 0; i < 5; ++i) {
            Scene* scene = engine.scenes().CreateScene(name + "Peer" + std::to_string(i));
            GameObject* go = GameObject::Create("Runner", scene);
            go->AddComponent<RunnerSimulatePhysics2D>();
            auto* runner = go->AddComponent<NetworkRunner>();
            StartGameArgs args;
            args.gameMode = i == 0 ? GameMode::Server : GameMode::Client;
            args.sessionName = name;
            args.scene = scene;
            args.network = &network;
            if (i > 0) {
                runner->SetProvideInput(true);
                runner->AddCallbacks(&feed);
            }
            auto task = runner->StartGame(args);
            for (int f = 0; f < 2000 && !task.IsCompleted(); ++f) frame();
            if (!task.IsCompleted() || !task.Result().ok)
                throw std::runtime_error(name + ": peer " + std::to_string(i) + " did not start: " +
                                         (task.IsCompleted() ? task.Result().errorMessage : "no answer"));
            (i == 0 ? server : clients.emplace_back()) = runner;
        }
        for (NetworkRunner* c : clients)
            server->Spawn("BenchPlayer", {}, Quaternion::identity(), c->localPlayer());
        testing::SpawnBenchRoom(*server);
    }
    // The runners stop while the network they use still exists.
    ~RoomPeers() {
        for (NetworkRunner* c : clients) c->RemoveCallbacks(&feed);
        server->Shutdown();
        for (NetworkRunner* c : clients) c->Shutdown();
        engine_.FlushDestroyed();
    }
    Engine& engine_;
};

// One room in an engine of its own on a manual clock, over the in-process network.
struct Room {
    Engine engine;
    InProcessNetwork* net;
    std::optional<RoomPeers> peers;
    NetworkRunner* server = nullptr;
    std::vector<NetworkRunner*> clients;
    CountingTransport* counter = nullptr;

    explicit Room(double latency)
        : engine([] {
              EngineOptions o;
              o.clock = std::make_unique<ManualClock>();
              return o;
          }()) {
        Log::SetStderrEnabled(false);
        RegisterTemplates();
        auto inner = std::make_unique<InProcessNetwork>();
        net = inner.get();
        net->SetConditions({latency, 0.0, 0.0});
        peers.emplace(engine, std::move(inner), "Bench", [this] { engine.RunFrames(1, 1.0 / 60.0); });
        server = peers->server;
        clients = peers->clients;
        counter = peers->network.first;
        engine.RunFrames(120, 1.0 / 60.0);
    }
    ~Room() {
        peers.reset();
        RemoveTemplates();
    }
};

// Mean, median and 99th percentile of samples (the median is the figure
// least moved by other work on the machine).
struct Spread {
    double mean = 0, p50 = 0, p99 = 0;
};
Spread SpreadOf(std::vector<double> v) {
    if (v.empty()) return {};
    std::sort(v.begin(), v.end());
    double mean = 0;
    for (double t : v) mean += t;
    auto at = [&](double q) { return v[static_cast<size_t>(q * static_cast<double>(v.size() - 1))]; };
    return {mean / static_cast<double>(v.size()), at(0.5), at(0.99)};
}

// IPv4, UDP and ENet's protocol and command headers around one datagram.
constexpr double kDatagramOverhead = 20 + 8 + 4 + 12;

void ReportTraffic(benchmark::State& state, const CountingTransport& counter, int64_t frames) {
    double seconds = static_cast<double>(frames) / 60.0;
    uint64_t total = 0;
    for (auto& [c, b] : counter.bytes) total += b;
    double perClient = seconds > 0 ? static_cast<double>(total) / 4.0 / seconds : 0;
    double datagrams = seconds > 0 ? static_cast<double>(counter.datagrams) / 4.0 / seconds : 0;
    double perSnapshot = counter.snapshots ? static_cast<double>(counter.snapshotDatagrams) /
                                                 static_cast<double>(counter.snapshots)
                                           : 0;
    state.counters["payload_KB_per_s_per_client"] = perClient / 1000.0;
    state.counters["wire_KB_per_s_per_client"] = (perClient + datagrams * kDatagramOverhead) / 1000.0;
    state.counters["largest_datagram"] = static_cast<double>(counter.largest);
    state.counters["datagrams_per_snapshot"] = perSnapshot;
    // A snapshot is lost when any of its datagrams is.
    state.counters["snapshot_loss_at_5pct"] = 1.0 - std::pow(0.95, perSnapshot);
}

// One engine frame (one tick on every peer) of the whole room.
void RoomFrame(benchmark::State& state) {
    RoomMode().busy = true;
    Room room(0.0);
    CountingTransport* counter = room.counter;
    counter->Reset();
    uint64_t deferred = room.server->stats().objectsDeferred;
    std::vector<double> serverTick, allocations;
    serverTick.reserve(static_cast<size_t>(state.max_iterations));
    allocations.reserve(static_cast<size_t>(state.max_iterations));
    int64_t frames = 0;
    for (auto _ : state) {
        const int64_t before = testing::AllocationCount();
        room.engine.RunFrames(1, 1.0 / 60.0);
        allocations.push_back(static_cast<double>(testing::AllocationCount() - before));
        ++frames;
        const RunnerStats& s = room.server->stats();
        if (s.lastTicks > 0) serverTick.push_back(s.lastTicksSeconds / s.lastTicks);
    }
    Spread tick = SpreadOf(serverTick);
    // Heap allocations of the whole room (the server and its four clients) per frame.
    const Spread allocated = SpreadOf(allocations);
    state.counters["room_allocations_per_frame_mean"] = allocated.mean;
    state.counters["room_allocations_per_frame_p99"] = allocated.p99;
    ReportTraffic(state, *counter, frames);
    // Changed objects the byte rate left to a later snapshot.
    state.counters["objects_deferred_per_s_per_client"] =
        static_cast<double>(room.server->stats().objectsDeferred - deferred) / 4.0 /
        (static_cast<double>(frames) / 60.0);
    state.counters["server_tick_mean_us"] = tick.mean * 1e6;
    state.counters["server_tick_p50_us"] = tick.p50 * 1e6;
    state.counters["server_tick_p99_us"] = tick.p99 * 1e6;
}

// The same room with nothing changing: what keeps the connections alive.
void IdleRoomFrame(benchmark::State& state) {
    RoomMode().busy = false;
    Room room(0.0);
    room.engine.RunFrames(600, 1.0 / 60.0);  // the players have come to rest, the last changes gone out
    CountingTransport* counter = room.counter;
    counter->Reset();
    int64_t frames = 0;
    for (auto _ : state) {
        room.engine.RunFrames(1, 1.0 / 60.0);
        ++frames;
    }
    ReportTraffic(state, *counter, frames);
    RoomMode().busy = true;
}

// A client's rollback to the last confirmed state and the ticks since
// simulated again (its player body through physics, with the room around).
// At 85 ms one way a client runs about 12 ticks ahead of the newest
// snapshot it holds; the time is that of the resimulation alone.
void ClientResimulate(benchmark::State& state) {
    Room room(0.085);
    NetworkRunner* client = room.clients[0];
    uint64_t rollbacks = client->stats().rollbacks;
    int64_t ticks = 0, samples = 0;
    for (auto _ : state) {
        do {
            room.engine.RunFrames(1, 1.0 / 60.0);
        } while (client->stats().rollbacks == rollbacks);
        rollbacks = client->stats().rollbacks;
        state.SetIterationTime(client->stats().lastResimulationSeconds);
        ticks += client->stats().lastResimulatedTicks;
        ++samples;
    }
    state.counters["resimulated_ticks"] =
        samples ? static_cast<double>(ticks) / static_cast<double>(samples) : 0;
}

// N rooms served by one process, as a dedicated server hosts missions: one
// engine on the real clock paced to the tick, every room the benchmark room
// with its four clients over UDP on loopback (the clients live in the same
// process, so the frame holds their work too), and a directory service.
// Reports per room the server's time per tick (mean and 99th percentile) and
// the share of one core its ticks take; the run with one room is the baseline.
void Rooms(benchmark::State& state) {
    RoomMode().busy = true;
    Log::SetStderrEnabled(false);
    RegisterTemplates();
    // Directory calls wait for answers: the service runs on a thread of its own.
    testing::ServiceThread directory;
    {
        Engine engine;
        auto frame = [&] {
            engine.RunFrame();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        };
        std::vector<std::unique_ptr<RoomPeers>> rooms;
        for (int i = 0; i < state.range(0); ++i) {
            udp::UdpNetworkSettings settings;
            settings.directory.address = directory.address();
            rooms.push_back(std::make_unique<RoomPeers>(engine, std::make_unique<udp::UdpNetwork>(settings),
                                                        "Room" + std::to_string(i), frame));
        }
        for (int f = 0; f < 120; ++f) frame();
        std::vector<std::vector<double>> ticks(rooms.size());
        std::vector<double> busy(rooms.size());
        uint64_t deferred = 0;
        for (auto& r : rooms) deferred += r->server->stats().objectsDeferred;
        TickPacer pacer(60);
        auto started = std::chrono::steady_clock::now();
        for (auto _ : state) {
            engine.RunFrame();
            for (size_t i = 0; i < rooms.size(); ++i) {
                const RunnerStats& s = rooms[i]->server->stats();
                if (s.lastTicks == 0) continue;
                ticks[i].push_back(s.lastTicksSeconds / s.lastTicks);
                busy[i] += s.lastTicksSeconds;
            }
            pacer.Wait();
        }
        double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        std::vector<double> all;
        double share = 0, worstShare = 0;
        for (size_t i = 0; i < rooms.size(); ++i) {
            all.insert(all.end(), ticks[i].begin(), ticks[i].end());
            share += busy[i] / seconds;
            worstShare = std::max(worstShare, busy[i] / seconds);
        }
        Spread tick = SpreadOf(all);
        state.counters["rooms"] = static_cast<double>(rooms.size());
        state.counters["server_tick_mean_us"] = tick.mean * 1e6;
        state.counters["server_tick_p50_us"] = tick.p50 * 1e6;
        state.counters["server_tick_p99_us"] = tick.p99 * 1e6;
        state.counters["core_share_per_room_pct"] = 100.0 * share / static_cast<double>(rooms.size());
        state.counters["core_share_worst_room_pct"] = 100.0 * worstShare;
        uint64_t deferredAfter = 0;
        for (auto& r : rooms) deferredAfter += r->server->stats().objectsDeferred;
        state.counters["objects_deferred_per_s_per_client"] =
            static_cast<double>(deferredAfter - deferred) / 4.0 / static_cast<double>(rooms.size()) / seconds;
        rooms.clear();
        for (int f = 0; f < 10; ++f) frame();
    }
    RemoveTemplates();
}

// ---------------------------------------------------------------------------
// The room over real UDP on loopback, each client on a simulated phone
// link, on the real clock paced to the tick. Wire figures are what the
// sockets carried: every datagram's UDP payload (ENet's headers and
// commands included, as ENet bundles them) plus 28 bytes of IPv4 and UDP
// headers.

constexpr double kIpUdpHeaders = 20 + 8;

struct LinkProfile {
    const char* name;
    udp::SimulatedLink up, down;  // what the client sends, what it receives
    bool firstClientOnly = false;
};
const LinkProfile kProfiles[] = {
    {"clean", {}, {}},
    {"100+-50ms 5% loss", {0.05, 50, 100}, {0.05, 50, 100}},
    {"100+-50ms 20% loss", {0.20, 50, 100}, {0.20, 50, 100}},
    // Acknowledgements and inputs late, snapshots on time.
    {"late acks 250+-50ms up", {0, 200, 100}, {}},
    // One client's every unreliable packet three times, both ways.
    {"one client x3", {0, 0, 0, 2}, {0, 0, 0, 2}, true},
};
constexpr int kSteer = 1, kLateJoiner = 2, kAtRest = 4;

size_t ResidentBytes() {
    long pages = 0, resident = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
        std::fclose(f);
    }
    return static_cast<size_t>(resident) * static_cast<size_t>(sysconf(_SC_PAGESIZE));
}

// A network that remembers the UDP endpoint it made last.
class TappedNetwork final : public NetworkPlatform {
public:
    explicit TappedNetwork(udp::UdpNetworkSettings settings) : net_(std::move(settings)) {}
    SessionDirectory& directory() override { return net_.directory(); }
    std::unique_ptr<Transport> CreateTransport() override {
        auto t = net_.CreateTransport();
        transport = dynamic_cast<udp::UdpTransport*>(t.get());
        return t;
    }
    udp::UdpTransport* transport = nullptr;

private:
    udp::UdpNetwork net_;
};

// How old the content of what a client holds is, word by word: for every
// object the server has, each of its contents and when it began; a word of a
// client's copy is as stale as the time since the server's word moved on from
// it, and the copy as stale as its oldest word. (A copy need not equal any one
// content of the server's: an object too large for a snapshot, or one held
// back by the byte rate, takes its changes in parts.)
// The server's contents are taken at every tick (a frame behind its pace runs
// several, and each may go out in a snapshot), the frame's last one after it.
class Staleness {
public:
    // The contents the server's objects have at the end of `tick`.
    void RecordServer(NetworkRunner& server, int32_t tick) {
        now_ = std::max(now_, tick);
        for (NetworkObject* o : server.objects()) {
            auto& changes = history_[o->id()];
            const std::span<const uint32_t> words = o->stateWords();
            if (changes.empty() || !std::equal(words.begin(), words.end(), changes.back().words.begin(),
                                               changes.back().words.end()))
                changes.push_back({tick, {words.begin(), words.end()}});
            while (changes.size() > 1 && changes[1].since < now_ - kKeptTicks) changes.pop_front();
        }
    }
    // The staleness, in ticks, of every object `client` holds and does not predict.
    void Sample(NetworkRunner& client, std::vector<double>& out) const {
        for (NetworkObject* o : client.objects()) {
            if (o->inputAuthority() == client.localPlayer()) continue;
            auto it = history_.find(o->id());
            if (it == history_.end()) continue;
            const auto& changes = it->second;
            const std::span<const uint32_t> held = o->stateWords();
            const std::vector<uint32_t>& newest = changes.back().words;
            if (held.size() != newest.size()) continue;
            int32_t oldest = now_;
            for (size_t i = 0; i < held.size(); ++i) {
                if (held[i] == newest[i]) continue;
                // The newest content with this word; the one after it is
                // when the server moved on. Older than the history kept
                // when never found.
                size_t k = changes.size() - 1;
                while (k > 0 && changes[k - 1].words[i] != held[i]) --k;
                oldest = std::min(oldest, changes[k].since);
            }
            out.push_back(static_cast<double>(now_ - oldest));
        }
    }

private:
    static constexpr int32_t kKeptTicks = 900;
    struct Content {
        int32_t since;
        std::vector<uint32_t> words;
    };
    int32_t now_ = 0;
    std::map<NetworkId, std::deque<Content>> history_;
};

// Takes the server's contents as each tick begins, before any behaviour
// runs: those the previous tick ended with.
class TickRecorder final : public SimulationBehaviour {
public:
    const char* TypeName() const override { return "TickRecorder"; }
    int ExecutionOrder() const override { return std::numeric_limits<int>::min(); }
    Staleness* staleness = nullptr;

protected:
    void FixedUpdateNetwork() override {
        if (staleness && runner()->tick() > 1) staleness->RecordServer(*runner(), runner()->tick() - 1);
    }
};

struct Percentiles {
    double p99 = 0, max = 0;
};
Percentiles PercentilesOf(std::vector<double>& v) {
    if (v.empty()) return {};
    std::sort(v.begin(), v.end());
    return {v[static_cast<size_t>(0.99 * static_cast<double>(v.size() - 1))], v.back()};
}

void LinkRoom(benchmark::State& state) {
    const LinkProfile& profile = kProfiles[state.range(0)];
    const int flags = static_cast<int>(state.range(1));
    state.SetLabel(std::string(profile.name) + ((flags & kSteer) ? ", steering" : "") +
                   ((flags & kLateJoiner) ? ", late joiner" : "") + ((flags & kAtRest) ? ", at rest" : ""));
    RoomMode().busy = true;
    RoomMode().steer = (flags & kSteer) != 0;
    Log::SetStderrEnabled(false);
    RegisterTemplates();
    testing::ServiceThread directory;
    {
        Engine engine;
        auto frame = [&] {
            engine.RunFrame();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        };
        udp::UdpNetworkSettings plain;
        plain.directory.address = directory.address();
        CountingNetwork serverNet(std::make_unique<udp::UdpNetwork>(plain));
        std::vector<std::unique_ptr<TappedNetwork>> clientNets;
        BenchInputFeed feed;
        std::vector<NetworkRunner*> runners;
        auto start = [&](GameMode mode, NetworkPlatform& network) -> NetworkRunner* {
            Scene* scene = engine.scenes().CreateScene("Link" + std::to_string(runners.size()));
            GameObject* go = GameObject::Create("Runner", scene);
            go->AddComponent<RunnerSimulatePhysics2D>();
            auto* runner = go->AddComponent<NetworkRunner>();
            StartGameArgs args;
            args.gameMode = mode;
            args.sessionName = "Link";
            args.scene = scene;
            args.network = &network;
            args.playerCount = 5;  // room for the late joiner
            if (mode == GameMode::Client) {
                runner->SetProvideInput(true);
                runner->AddCallbacks(&feed);
            }
            auto task = runner->StartGame(args);
            for (int f = 0; f < 3000 && !task.IsCompleted(); ++f) frame();
            if (!task.IsCompleted() || !task.Result().ok)
                throw std::runtime_error(std::string("LinkRoom: a peer did not start: ") +
                                         (task.IsCompleted() ? task.Result().errorMessage : "no answer"));
            runners.push_back(runner);
            return runner;
        };
        auto clientNetwork = [&](bool shaped) -> TappedNetwork& {
            udp::UdpNetworkSettings s = plain;
            if (shaped) {
                s.transport.simulatedLoss = profile.up.loss;
                s.transport.simulatedLatencyMs = profile.up.latencyMs;
                s.transport.simulatedJitterMs = profile.up.jitterMs;
                s.transport.simulatedDuplicates = profile.up.duplicates;
                s.transport.simulatedReorder = profile.up.reorder;
                s.transport.simulatedReceive = profile.down;
            }
            clientNets.push_back(std::make_unique<TappedNetwork>(s));
            return *clientNets.back();
        };
        NetworkRunner* server = start(GameMode::Server, serverNet);
        auto* serverWire = dynamic_cast<udp::UdpTransport*>(&serverNet.first->inner());
        std::vector<NetworkRunner*> clients;
        for (int i = 0; i < 4; ++i) {
            NetworkRunner* c = start(GameMode::Client, clientNetwork(!profile.firstClientOnly || i == 0));
            server->Spawn("BenchPlayer", {}, Quaternion::identity(), c->localPlayer());
            clients.push_back(c);
        }
        testing::SpawnBenchRoom(*server);
        // Frames on the tick's pace: what the room does in that many ticks.
        auto pacedFrames = [&](int n) {
            TickPacer warmUp(60);
            for (int f = 0; f < n; ++f) {
                engine.RunFrame();
                warmUp.Wait();
            }
        };
        if (flags & kAtRest) {
            RoomMode().busy = false;
            pacedFrames(600);  // the players come to rest, the last changes go out
        }
        // What starting up sends (every object new to every client, and the
        // debt of the byte rate it leaves) is behind us before anything is
        // measured.
        pacedFrames(300);

        Staleness staleness;
        auto* recorder = server->gameObject()->AddComponent<TickRecorder>();
        recorder->staleness = &staleness;
        server->AddSimulationBehaviour(recorder);
        std::vector<double> stale, lateStale, serverTick;
        NetworkRunner* late = nullptr;
        std::optional<Task<StartGameResult>> lateJoin;
        NetworkRunner* lateRunner = nullptr;
        TappedNetwork* lateNet = nullptr;
        auto clientWire = [&](size_t i) { return clientNets[i]->transport->wire(); };
        std::vector<udp::UdpWireStats> wireBefore;
        for (size_t i = 0; i < clients.size(); ++i) wireBefore.push_back(clientWire(i));
        const RunnerStats statsBefore = server->stats();
        std::vector<uint64_t> appliedBefore, lateBefore, lackingBefore;
        for (NetworkRunner* c : clients) {
            appliedBefore.push_back(c->stats().snapshotsApplied);
            lateBefore.push_back(c->stats().snapshotsLate);
            lackingBefore.push_back(c->stats().snapshotsWithoutBaseline);
        }
        auto snapshotsTo = [&] {
            std::vector<uint64_t> out;  // the connections in the order the clients joined
            for (auto& [c, n] : serverNet.first->snapshotsTo) out.push_back(n);
            out.resize(clients.size());
            return out;
        };
        const std::vector<uint64_t> sentBefore = snapshotsTo();
        double payloadBefore = 0;
        for (auto& [c, b] : serverNet.first->bytes) payloadBefore += static_cast<double>(b);
        const uint64_t datagramsBefore = serverNet.first->datagrams;
        const size_t rssBefore = ResidentBytes();
        const size_t replicationBefore = server->replicationBytes();
        TickPacer pacer(60);
        auto started = std::chrono::steady_clock::now();
        int64_t frames = 0;
        for (auto _ : state) {
            engine.RunFrame();
            ++frames;
            const RunnerStats& s = server->stats();
            if (s.lastTicks > 0) serverTick.push_back(s.lastTicksSeconds / s.lastTicks);
            staleness.RecordServer(*server, server->tick());
            for (NetworkRunner* c : clients) staleness.Sample(*c, stale);
            if ((flags & kLateJoiner) && frames == 300) {
                // A fifth player joins the running room.
                lateNet = &clientNetwork(!profile.firstClientOnly);
                Scene* scene = engine.scenes().CreateScene("LinkLate");
                GameObject* go = GameObject::Create("Runner", scene);
                go->AddComponent<RunnerSimulatePhysics2D>();
                lateRunner = go->AddComponent<NetworkRunner>();
                StartGameArgs args;
                args.gameMode = GameMode::Client;
                args.sessionName = "Link";
                args.scene = scene;
                args.network = lateNet;
                lateJoin.emplace(lateRunner->StartGame(args));
            }
            if (lateJoin && !late && lateJoin->IsCompleted() && lateJoin->Result().ok) late = lateRunner;
            if (late) staleness.Sample(*late, lateStale);
            pacer.Wait();
        }
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        server->RemoveSimulationBehaviour(recorder);
        const RunnerStats& after = server->stats();
        const std::vector<uint64_t> sentAfter = snapshotsTo();
        double up = 0, down = 0, upDatagrams = 0;
        size_t largestDown = 0;
        for (size_t i = 0; i < clients.size(); ++i) {
            udp::UdpWireStats w = clientWire(i);
            upDatagrams += static_cast<double>(w.datagramsSent - wireBefore[i].datagramsSent);
            up += static_cast<double>(w.bytesSent - wireBefore[i].bytesSent) +
                  kIpUdpHeaders * static_cast<double>(w.datagramsSent - wireBefore[i].datagramsSent);
            down +=
                static_cast<double>(w.bytesReceived - wireBefore[i].bytesReceived) +
                kIpUdpHeaders * static_cast<double>(w.datagramsReceived - wireBefore[i].datagramsReceived);
            largestDown = std::max(largestDown, w.largestReceived);
        }
        const double perClient = static_cast<double>(clients.size()) * seconds;
        {
            // What the runner handed its transport for the clients, with the
            // headers it counts for each datagram.
            double payload = 0;
            for (auto& [c, b] : serverNet.first->bytes) payload += static_cast<double>(b);
            state.counters["runner_down_KB_per_s_per_client"] =
                (payload - payloadBefore +
                 40.0 * static_cast<double>(serverNet.first->datagrams - datagramsBefore)) /
                perClient / 1000.0;
        }
        state.counters["wire_down_KB_per_s_per_client"] = down / perClient / 1000.0;
        state.counters["wire_up_KB_per_s_per_client"] = up / perClient / 1000.0;
        state.counters["up_datagrams_per_s_per_client"] = upDatagrams / perClient;
        state.counters["largest_udp_payload_down"] = static_cast<double>(largestDown);
        state.counters["largest_udp_payload_up"] = static_cast<double>(serverWire->wire().largestReceived);
        const uint64_t sent = after.snapshotsSent - statsBefore.snapshotsSent;
        state.counters["snapshots_fragmented_pct"] =
            sent ? 100.0 * static_cast<double>(after.snapshotsFragmented - statsBefore.snapshotsFragmented) /
                       static_cast<double>(sent)
                 : 0;
        // Loss per client: the snapshots sent to it that it never took in.
        double lossAll = 0, lossFirst = 0;
        for (size_t i = 0; i < clients.size(); ++i) {
            const double to = static_cast<double>(sentAfter[i] - sentBefore[i]);
            const double took = static_cast<double>(clients[i]->stats().snapshotsApplied - appliedBefore[i]);
            const double loss = to > 0 ? 100.0 * (1.0 - took / to) : 0;
            lossAll += loss / static_cast<double>(clients.size());
            if (i == 0) lossFirst = loss;
        }
        state.counters["snapshot_loss_pct"] = lossAll;
        {
            // Of the snapshots sent, those that came too late to be drawn and
            // those coded against a baseline the client no longer held.
            double to = 0, late = 0, lacking = 0;
            for (size_t i = 0; i < clients.size(); ++i) {
                to += static_cast<double>(sentAfter[i] - sentBefore[i]);
                late += static_cast<double>(clients[i]->stats().snapshotsLate - lateBefore[i]);
                lacking +=
                    static_cast<double>(clients[i]->stats().snapshotsWithoutBaseline - lackingBefore[i]);
            }
            state.counters["snapshots_late_pct"] = to > 0 ? 100.0 * late / to : 0;
            state.counters["snapshots_without_baseline_pct"] = to > 0 ? 100.0 * lacking / to : 0;
        }
        if (profile.firstClientOnly) state.counters["snapshot_loss_first_client_pct"] = lossFirst;
        state.counters["objects_deferred_per_s_per_client"] =
            static_cast<double>(after.objectsDeferred - statsBefore.objectsDeferred) / perClient;
        constexpr double kTickMs = 1000.0 / 60.0;
        Percentiles st = PercentilesOf(stale);
        state.counters["stale_p99_ms"] = st.p99 * kTickMs;
        state.counters["stale_max_ms"] = st.max * kTickMs;
        if (flags & kLateJoiner) {
            Percentiles lj = PercentilesOf(lateStale);
            state.counters["late_joiner_stale_p99_ms"] = lj.p99 * kTickMs;
            state.counters["late_joiner_stale_max_ms"] = lj.max * kTickMs;
            state.counters["late_joiner_joined"] = late ? 1 : 0;
        }
        Spread tick = SpreadOf(serverTick);
        state.counters["server_tick_mean_us"] = tick.mean * 1e6;
        state.counters["server_tick_p99_us"] = tick.p99 * 1e6;
        state.counters["process_rss_MB_before"] = static_cast<double>(rssBefore) / 1e6;
        state.counters["process_rss_MB_after"] = static_cast<double>(ResidentBytes()) / 1e6;
        state.counters["server_replication_MB_before"] = static_cast<double>(replicationBefore) / 1e6;
        state.counters["server_replication_MB_after"] = static_cast<double>(server->replicationBytes()) / 1e6;
        for (NetworkRunner* c : clients) c->RemoveCallbacks(&feed);
        for (NetworkRunner* r : runners) r->Shutdown();
        if (lateRunner) lateRunner->Shutdown();
        engine.FlushDestroyed();
        for (int f = 0; f < 10; ++f) frame();
    }
    RoomMode() = {};
    RemoveTemplates();
}

}  // namespace

BENCHMARK(RoomFrame)->Unit(benchmark::kMicrosecond)->Iterations(1200);
BENCHMARK(IdleRoomFrame)->Unit(benchmark::kMicrosecond)->Iterations(1200);
BENCHMARK(Rooms)->Arg(1)->Arg(4)->Arg(8)->Unit(benchmark::kMicrosecond)->Iterations(600);
BENCHMARK(ClientResimulate)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(600);
// The room on phone links: a clean link, 100 +- 50 ms with 5 % and 20 %
// loss, late acknowledgements, one client's packets three times; enemies
// that steer with a late joiner; the room at rest.
BENCHMARK(LinkRoom)
    ->Args({0, 0})
    ->Args({1, 0})
    ->Args({2, 0})
    ->Args({3, 0})
    ->Args({4, 0})
    ->Args({0, kSteer | kLateJoiner})
    ->Args({1, kSteer | kLateJoiner})
    ->Args({0, kAtRest})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1500);
