// A full mission room at 60 ticks a second: a dedicated server and four
// clients in one process, 4 players moved by input through physics, 100
// enemies whose position, velocity, health and state change every tick, a
// projectile ring store of 128 records taking 20 new shots a second, and 50
// objects that change rarely. Reports bytes per second per client (the
// runner's payload, and an estimate on the wire with datagram headers), busy
// and idle, the largest datagram, datagrams per snapshot and the share of
// snapshots a 5 % packet loss costs, the server's time per tick (mean and
// 99th percentile) and a client's cost of resimulating 12 ticks; and many such rooms
// served at once over UDP (see Rooms).

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <optional>
#include <stdexcept>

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
#include "platform/net/TickPacer.h"
#include "platform/net/tests/UdpTestKit.h"
#include "platform/net/udp/UdpNetwork.h"
#include "platform/physics/CircleCollider2D.h"
#include "platform/physics/Rigidbody2D.h"

using namespace loom;
using namespace loom::net;

namespace {

// Off: nothing in the room changes (enemies, shots and props hold still).
bool gBusy = true;

struct Move {
    float x = 0, y = 0;
};

class Player : public NetworkBehaviour {
public:
    LOOM_COMPONENT(Player)

protected:
    void FixedUpdateNetwork() override {
        Move in;
        if (runner()->TryGetInput(inputAuthority(), in))
            GetComponent<physics::Rigidbody2D>()->AddForce(Vector2(in.x, in.y) * 20.0f);
    }
};

class Enemy : public NetworkBehaviour {
public:
    LOOM_COMPONENT(Enemy)
    Networked<Vector2> _network_position{this, "_network_position"};
    Networked<Vector2> _network_velocity{this, "_network_velocity"};
    Networked<int32_t> _network_health{this, "_network_health", 1000};
    Networked<int32_t> _network_state{this, "_network_state"};

protected:
    void FixedUpdateNetwork() override {
        if (!HasStateAuthority() || !gBusy) return;
        int32_t t = runner()->tick();
        _network_velocity = Vector2(std::sin(t * 0.01f), std::cos(t * 0.013f));
        _network_position = _network_position.Get() + _network_velocity.Get() * runner()->deltaTime();
        _network_health = 1000 - t % 1000;
        _network_state = t % 7;
    }
};

struct ProjectileRecord {  // 24 words, as the game's projectile data
    int32_t words[24];
};

class ProjectileStore : public NetworkBehaviour {
public:
    LOOM_COMPONENT(ProjectileStore)
    NetworkArray<ProjectileRecord, 128> _network_ring{this, "_network_ring"};
    Networked<int32_t> _network_next{this, "_network_next"};

protected:
    void FixedUpdateNetwork() override {
        if (!HasStateAuthority() || !gBusy || runner()->tick() % 3 != 0) return;  // 20 shots a second
        ProjectileRecord r{};
        for (int i = 0; i < 24; ++i) r.words[i] = runner()->tick() * 31 + i;
        _network_ring.Set(_network_next, r);
        _network_next = (_network_next + 1) % 128;
    }
};

class Prop : public NetworkBehaviour {
public:
    LOOM_COMPONENT(Prop)
    Networked<int32_t> _network_value{this, "_network_value"};

protected:
    void FixedUpdateNetwork() override {
        if (HasStateAuthority() && gBusy && runner()->tick() % 600 == 0) _network_value = _network_value + 1;
    }
};

// Counts what the server sends to each connection.
class CountingTransport final : public Transport {
public:
    explicit CountingTransport(std::unique_ptr<Transport> inner) : inner_(std::move(inner)) {}
    std::string address() const override { return inner_->address(); }
    ConnectionId Connect(std::string_view a) override { return inner_->Connect(a); }
    void Send(ConnectionId c, std::vector<uint8_t> p, Delivery d) override {
        bytes[c] += p.size();
        ++datagrams;
        largest = std::max(largest, p.size());
        if (p.size() > 3 && p[3] == static_cast<uint8_t>(protocol::Kind::Snapshot)) {
            ++snapshots, ++snapshotDatagrams;
        } else if (p.size() > 12 && p[3] == static_cast<uint8_t>(protocol::Kind::Fragment) && !(p[7] & 0x80)) {
            // An unreliable set carries a snapshot; its first fragment counts it.
            ++snapshotDatagrams;
            if (p[8] == 0 && p[9] == 0) ++snapshots;
        }
        inner_->Send(c, std::move(p), d);
    }
    void Reset() {
        bytes.clear();
        largest = 0;
        datagrams = snapshots = snapshotDatagrams = 0;
    }
    void Disconnect(ConnectionId c) override { inner_->Disconnect(c); }
    bool Poll(TransportEvent& out) override { return inner_->Poll(out); }
    std::map<ConnectionId, uint64_t> bytes;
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

struct InputFeed : RunnerCallbacks {
    void OnInput(NetworkRunner& r, NetworkInput& in) override {
        in.Set(gBusy ? Move{std::cos(r.tick() * 0.05f), std::sin(r.tick() * 0.031f)} : Move{});
    }
};

void RegisterTemplates() {
    auto& reg = TemplateRegistry::Instance();
    reg.Register("BenchPlayer", [](GameObject& root) {
        root.AddComponent<NetworkObject>();
        auto* b = root.AddComponent<physics::Rigidbody2D>();
        b->SetGravityScale(0);
        b->SetDrag(5);
        root.AddComponent<physics::CircleCollider2D>()->SetRadius(0.4f);
        root.AddComponent<NetworkRigidbody2D>();
        root.AddComponent<Player>();
    });
    reg.Register("BenchEnemy", [](GameObject& root) {
        root.AddComponent<NetworkObject>();
        root.AddComponent<Enemy>();
    });
    reg.Register("BenchStore", [](GameObject& root) {
        root.AddComponent<NetworkObject>();
        root.AddComponent<ProjectileStore>();
    });
    reg.Register("BenchProp", [](GameObject& root) {
        root.AddComponent<NetworkObject>();
        root.AddComponent<Prop>();
    });
}

void RemoveTemplates() {
    for (const char* n : {"BenchPlayer", "BenchEnemy", "BenchStore", "BenchProp"})
        TemplateRegistry::Instance().Remove(n);
}

// A server and four clients of session `name`, each runner in a scene of its
// own in `engine`; `frame` runs one frame of whatever else must go on.
struct RoomPeers {
    CountingNetwork network;
    InputFeed feed;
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
        for (NetworkRunner* c : clients) server->Spawn("BenchPlayer", {}, Quaternion::identity(), c->localPlayer());
        for (int i = 0; i < 100; ++i) server->Spawn("BenchEnemy");
        server->Spawn("BenchStore");
        for (int i = 0; i < 50; ++i) server->Spawn("BenchProp");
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
    gBusy = true;
    Room room(0.0);
    CountingTransport* counter = room.counter;
    counter->Reset();
    uint64_t deferred = room.server->stats().objectsDeferred;
    std::vector<double> serverTick;
    int64_t frames = 0;
    for (auto _ : state) {
        room.engine.RunFrames(1, 1.0 / 60.0);
        ++frames;
        const RunnerStats& s = room.server->stats();
        if (s.lastTicks > 0) serverTick.push_back(s.lastTicksSeconds / s.lastTicks);
    }
    Spread tick = SpreadOf(serverTick);
    ReportTraffic(state, *counter, frames);
    // Changed objects the byte rate left to a later snapshot.
    state.counters["objects_deferred_per_s_per_client"] =
        static_cast<double>(room.server->stats().objectsDeferred - deferred) / 4.0 / (static_cast<double>(frames) / 60.0);
    state.counters["server_tick_mean_us"] = tick.mean * 1e6;
    state.counters["server_tick_p50_us"] = tick.p50 * 1e6;
    state.counters["server_tick_p99_us"] = tick.p99 * 1e6;
}

// The same room with nothing changing: what keeps the connections alive.
void IdleRoomFrame(benchmark::State& state) {
    gBusy = false;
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
    gBusy = true;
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
    state.counters["resimulated_ticks"] = samples ? static_cast<double>(ticks) / static_cast<double>(samples) : 0;
}

// N rooms served by one process, as a dedicated server hosts missions: one
// engine on the real clock paced to the tick, every room the benchmark room
// with its four clients over UDP on loopback (the clients live in the same
// process, so the frame holds their work too), and a directory service.
// Reports per room the server's time per tick (mean and 99th percentile) and
// the share of one core its ticks take; the run with one room is the baseline.
void Rooms(benchmark::State& state) {
    gBusy = true;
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

}  // namespace

BENCHMARK(RoomFrame)->Unit(benchmark::kMicrosecond)->Iterations(1200);
BENCHMARK(IdleRoomFrame)->Unit(benchmark::kMicrosecond)->Iterations(1200);
BENCHMARK(Rooms)->Arg(1)->Arg(4)->Arg(8)->Unit(benchmark::kMicrosecond)->Iterations(600);
BENCHMARK(ClientResimulate)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(600);
