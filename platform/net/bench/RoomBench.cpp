// A full mission room at 60 ticks a second: a dedicated server and four
// clients in one process, 4 players moved by input through physics, 100
// enemies whose position, velocity, health and state change every tick, a
// projectile ring store of 128 records taking 20 new shots a second, and 50
// objects that change rarely. Reports bytes per second per client (the
// runner's payload, and an estimate on the wire with datagram headers), busy
// and idle, the largest datagram, datagrams per snapshot and the share of
// snapshots a 5 % packet loss costs, the server's time per tick (mean and
// 99th percentile) and a client's cost of resimulating 12 ticks.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <map>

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
    SessionDirectory& directory() override { return net.directory(); }
    std::unique_ptr<Transport> CreateTransport() override {
        auto t = std::make_unique<CountingTransport>(net.CreateTransport());
        if (!first) first = t.get();
        return t;
    }
    InProcessNetwork net;
    CountingTransport* first = nullptr;  // the server's, made first
};

struct InputFeed : RunnerCallbacks {
    void OnInput(NetworkRunner& r, NetworkInput& in) override {
        in.Set(gBusy ? Move{std::cos(r.tick() * 0.05f), std::sin(r.tick() * 0.031f)} : Move{});
    }
};

struct Room {
    CountingNetwork network;
    Engine engine;
    InputFeed feed;
    NetworkRunner* server = nullptr;
    std::vector<NetworkRunner*> clients;

    Room(double latency)
        : engine([] {
              EngineOptions o;
              o.clock = std::make_unique<ManualClock>();
              return o;
          }()) {
        Log::SetStderrEnabled(false);
        network.net.SetConditions({latency, 0.0, 0.0});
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
        for (int i = 0; i < 5; ++i) {
            Scene* scene = engine.scenes().CreateScene("Peer" + std::to_string(i));
            GameObject* go = GameObject::Create("Runner", scene);
            go->AddComponent<RunnerSimulatePhysics2D>();
            auto* runner = go->AddComponent<NetworkRunner>();
            StartGameArgs args;
            args.gameMode = i == 0 ? GameMode::Server : GameMode::Client;
            args.sessionName = "Bench";
            args.scene = scene;
            args.network = &network;
            if (i > 0) {
                runner->SetProvideInput(true);
                runner->AddCallbacks(&feed);
            }
            auto task = runner->StartGame(args);
            for (int f = 0; f < 120 && !task.IsCompleted(); ++f) engine.RunFrames(1, 1.0 / 60.0);
            (i == 0 ? server : clients.emplace_back()) = runner;
        }
        for (NetworkRunner* c : clients) server->Spawn("BenchPlayer", {}, Quaternion::identity(), c->localPlayer());
        for (int i = 0; i < 100; ++i) server->Spawn("BenchEnemy");
        server->Spawn("BenchStore");
        for (int i = 0; i < 50; ++i) server->Spawn("BenchProp");
        engine.RunFrames(120, 1.0 / 60.0);
    }
    ~Room() {
        for (NetworkRunner* c : clients) c->RemoveCallbacks(&feed);
        for (const char* n : {"BenchPlayer", "BenchEnemy", "BenchStore", "BenchProp"})
            TemplateRegistry::Instance().Remove(n);
    }
};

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
    CountingTransport* counter = room.network.first;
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
    std::sort(serverTick.begin(), serverTick.end());
    double mean = 0;
    for (double t : serverTick) mean += t;
    mean = serverTick.empty() ? 0 : mean / static_cast<double>(serverTick.size());
    double p99 = serverTick.empty() ? 0 : serverTick[static_cast<size_t>(0.99 * (serverTick.size() - 1))];
    ReportTraffic(state, *counter, frames);
    // Changed objects the byte rate left to a later snapshot.
    state.counters["objects_deferred_per_s_per_client"] =
        static_cast<double>(room.server->stats().objectsDeferred - deferred) / 4.0 / (static_cast<double>(frames) / 60.0);
    state.counters["server_tick_mean_us"] = mean * 1e6;
    state.counters["server_tick_p99_us"] = p99 * 1e6;
}

// The same room with nothing changing: what keeps the connections alive.
void IdleRoomFrame(benchmark::State& state) {
    gBusy = false;
    Room room(0.0);
    room.engine.RunFrames(600, 1.0 / 60.0);  // the players have come to rest, the last changes gone out
    CountingTransport* counter = room.network.first;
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

}  // namespace

BENCHMARK(RoomFrame)->Unit(benchmark::kMicrosecond)->Iterations(1200);
BENCHMARK(IdleRoomFrame)->Unit(benchmark::kMicrosecond)->Iterations(1200);
BENCHMARK(ClientResimulate)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(600);
