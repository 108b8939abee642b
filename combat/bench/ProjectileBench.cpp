// 500 live projectiles at 60 ticks a second: four spawners with 128-slot
// stores, one of them predicted by a client with input authority over it,
// and one faction spawner, all firing a kind that moves analytically from
// its record. A dedicated server and two clients (the predicting one and a
// proxy-only one) run in one engine over an in-process link with 100 ms
// each way, so the predicting client resimulates about 12 ticks a rollback.
//
// The rate the snapshots may use is the argument: within the default one,
// changes of busy spawners wait for later snapshots.
//
// Reports the server's time per tick (mean, 99th percentile), the
// predicting client's resimulation per rollback scaled to 12 ticks (mean,
// 99th percentile), the client's per-frame visual reconciliation of its five
// spawners, and the snapshot bytes per second per client.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <memory>
#include <vector>

#include "combat/bench/BenchSpread.h"
#include "combat/projectiles/ProjectileSpawner.h"
#include "combat/projectiles/ProjectileSpawnerStore.h"
#include "combat/tests/CombatTestKit.h"
#include "core/services/Global.h"
#include "core/services/Logger.h"
#include "core/services/ObjectCache.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/Templates.h"
#include "platform/net/InProcessNetwork.h"
#include "platform/net/NetworkObject.h"
#include "platform/net/NetworkRunner.h"
#include "platform/net/Protocol.h"
#include "platform/net/Transport.h"

using namespace Quillmoor;
using namespace Quillmoor::Core::Projectiles;
using namespace loom;
using namespace loom::net;

namespace {

constexpr int kLifeTicks = 120;   // 20 units at 10 a second
constexpr int kFactionEvery = 6;  // the faction spawner's 20 live projectiles

ProjectileBase* gShot = nullptr;
// The client's render time of every spawner in the current frame.
double gRenderSeconds = 0;
NetworkRunner* gTimedRunner = nullptr;

// Fires one projectile a tick (the faction spawner one every sixth tick) on
// the peers that simulate it, and drives the spawner's hooks.
class BenchSpawnerHost final : public NetworkBehaviour {
public:
    LOOM_COMPONENT(BenchSpawnerHost)
    bool SimulateOnProxies() const override { return true; }

protected:
    void Spawned() override {
        spawner()->Local_AddProjectilePrefab(gShot);
        spawner()->OnSpawned();
    }
    void FixedUpdateNetwork() override {
        ProjectileSpawner* s = spawner();
        const bool faction = s->Store()->Capacity() == 32;
        if ((HasStateAuthority() || HasInputAuthority()) &&
            (!faction || runner()->tick() % kFactionEvery == 0)) {
            const float angle = static_cast<float>(runner()->tick() % 360) * 0.01745329f;
            s->Network_SpawnProjectile(gShot, Vector3(0, 0, 0), Vector3(std::cos(angle), std::sin(angle), 0));
        }
        s->OnFixedUpdate();
    }
    void Render() override {
        if (runner() != gTimedRunner) {
            spawner()->OnRender();
            return;
        }
        const auto start = std::chrono::steady_clock::now();
        spawner()->OnRender();
        gRenderSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }

private:
    ProjectileSpawner* spawner() const { return GetComponent<ProjectileSpawner>(); }
};

template <class Store>
void RegisterSpawner(const char* name) {
    TemplateRegistry::Instance().Register(name, [](GameObject& root) {
        root.AddComponent<NetworkObject>();
        auto* spawner = root.AddComponent<ProjectileSpawner>();
        spawner->SetStore(root.AddComponent<Store>());
        root.AddComponent<BenchSpawnerHost>();
    });
}

// Counts what the server sends to each connection.
class CountingTransport final : public Transport {
public:
    explicit CountingTransport(std::unique_ptr<Transport> inner) : inner_(std::move(inner)) {}
    std::string address() const override { return inner_->address(); }
    ConnectionId Connect(std::string_view a) override { return inner_->Connect(a); }
    void Send(ConnectionId c, const std::vector<uint8_t>& p, Delivery d) override {
        if (counting) bytes[c] += p.size();
        inner_->Send(c, p, d);
    }
    void Disconnect(ConnectionId c) override { inner_->Disconnect(c); }
    bool Poll(TransportEvent& out) override { return inner_->Poll(out); }
    std::map<ConnectionId, uint64_t> bytes;
    bool counting = false;

private:
    std::unique_ptr<Transport> inner_;
};

class CountingNetwork final : public NetworkPlatform {
public:
    explicit CountingNetwork(InProcessNetwork& inner) : inner_(inner) {}
    SessionDirectory& directory() override { return inner_.directory(); }
    std::unique_ptr<Transport> CreateTransport() override {
        auto t = std::make_unique<CountingTransport>(inner_.CreateTransport());
        if (!first) first = t.get();
        return t;
    }
    CountingTransport* first = nullptr;  // the server's, made first

private:
    InProcessNetwork& inner_;
};

using Bench::Spread;
using Bench::SpreadOf;

void BM_FiveHundredLiveProjectiles(benchmark::State& state) {
    Log::SetStderrEnabled(false);
    // The networks outlive the runners, which go with the engine.
    InProcessNetwork inner;
    inner.SetConditions({0.1, 0.0, 0.0});
    CountingNetwork network(inner);
    EngineOptions options;
    options.clock = std::make_unique<ManualClock>();
    Engine engine(std::move(options));
    GameObject::Create("Logger")->AddComponent<Logger>();
    GameObject::Create("Global")->AddComponent<Global>();
    GameObject* templates = GameObject::Create("Templates");
    GameObject::DontDestroyOnLoad(templates);
    gShot = Testing::MakeTestTemplate("BenchShot", templates->transform());
    static_cast<Testing::TestKind*>(gShot)->maxDistance = 10.0f * kLifeTicks / 60.0f;
    // Both clients' visuals come from one pool, prepared as owners do.
    Global::ObjectCache()->Prepare("BenchShot", 1200);
    RegisterSpawner<ProjectileSpawnerStore_128>("BenchSpawner128");
    RegisterSpawner<ProjectileSpawnerStore_32>("BenchFactionSpawner");

    struct Peer {
        Scene* scene;
        NetworkRunner* runner;
    };
    auto makePeer = [&](const char* name, GameMode mode) {
        Peer p{engine.scenes().CreateScene(name), nullptr};
        p.runner = GameObject::Create(std::string(name) + "Runner", p.scene)->AddComponent<NetworkRunner>();
        StartGameArgs a;
        a.gameMode = mode;
        a.sessionName = "Bench";
        a.scene = p.scene;
        a.network = &network;
        a.playerCount = 4;
        a.snapshotBytesPerSecond = static_cast<size_t>(state.range(0)) * 1000;
        if (mode == GameMode::Client) p.runner->SetProvideInput(true);
        auto task = p.runner->StartGame(a);
        for (int i = 0; i < 600 && !task.IsCompleted(); ++i) engine.RunFrames(1, 1.0 / 60.0);
        return p;
    };
    Peer server = makePeer("Server", GameMode::Server);
    Peer predicting = makePeer("Predicting", GameMode::Client);
    makePeer("Proxy", GameMode::Client);  // draws every spawner as a proxy
    gTimedRunner = predicting.runner;
    for (int i = 0; i < 4; ++i) {
        server.runner->Spawn("BenchSpawner128", {}, Quaternion::identity(),
                             i == 0 ? predicting.runner->localPlayer() : PlayerRef::None());
    }
    auto* faction = server.runner->Spawn("BenchFactionSpawner")->GetComponent<ProjectileSpawner>();
    faction->Local_AllowProxyPrediction();
    engine.RunFrames(kLifeTicks * 2, 1.0 / 60.0);  // every ring holds its steady 120 (or 20) live

    std::vector<double> serverTicks, resimulations, renders;
    double resimulatedTicks = 0;
    uint64_t rollbacks = predicting.runner->stats().rollbacks;
    network.first->bytes.clear();
    network.first->counting = true;
    int64_t frames = 0;
    for (auto _ : state) {
        const int32_t before = server.runner->tick();
        gRenderSeconds = 0;
        engine.RunFrames(1, 1.0 / 60.0);
        ++frames;
        const RunnerStats& s = server.runner->stats();
        if (server.runner->tick() == before + 1) serverTicks.push_back(s.lastTicksSeconds * 1e6);
        renders.push_back(gRenderSeconds * 1e6);
        const RunnerStats& c = predicting.runner->stats();
        if (c.rollbacks != rollbacks && c.lastResimulatedTicks > 0) {
            rollbacks = c.rollbacks;
            resimulations.push_back(c.lastResimulationSeconds * 1e6 * 12.0 / c.lastResimulatedTicks);
            resimulatedTicks += c.lastResimulatedTicks;
        }
    }
    network.first->counting = false;

    int live = 0;
    for (auto* o : server.runner->scene()->GetRootGameObjects()) {
        if (auto* sp = o->GetComponent<ProjectileSpawner>()) {
            for (int slot = 0; slot < sp->Store()->Capacity(); ++slot) {
                const ProjectileNetworkData d = sp->Store()->ReadRecord(slot);
                live += d.IsActive() && !d.IsFinished() ? 1 : 0;
            }
        }
    }
    uint64_t total = 0;
    for (auto& [connection, bytes] : network.first->bytes) total += bytes;
    const double seconds = static_cast<double>(frames) / 60.0;
    const Spread tick = SpreadOf(serverTicks), resim = SpreadOf(resimulations), render = SpreadOf(renders);
    state.counters["live_projectiles"] = live;
    state.counters["server_tick_mean_us"] = tick.mean;
    state.counters["server_tick_p99_us"] = tick.p99;
    state.counters["resim_12_ticks_mean_us"] = resim.mean;
    state.counters["resim_12_ticks_p99_us"] = resim.p99;
    state.counters["resim_ticks_per_rollback"] =
        resimulations.empty() ? 0 : resimulatedTicks / static_cast<double>(resimulations.size());
    state.counters["client_reconcile_mean_us"] = render.mean;
    state.counters["client_reconcile_p99_us"] = render.p99;
    state.counters["snapshot_KB_per_s_per_client"] =
        seconds > 0 ? static_cast<double>(total) / 2.0 / seconds / 1000.0 : 0;

    for (const char* n : {"BenchShot", "BenchSpawner128", "BenchFactionSpawner"})
        TemplateRegistry::Instance().Remove(n);
    gTimedRunner = nullptr;
}
// The argument is the snapshot byte rate per client in KB/s: the session
// default, and one that sends every change at once.
BENCHMARK(BM_FiveHundredLiveProjectiles)->Arg(16)->Arg(64)->Iterations(1800)->Unit(benchmark::kMicrosecond);

}  // namespace
