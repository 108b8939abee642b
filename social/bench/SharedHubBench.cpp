// One shared hub of 50 clients in one process over the in-process network:
// every client spawns its hub avatar (names, icon address, state record,
// cat and companion codes) and a walking avatar it moves by input. Runs 100
// warm-up ticks, then 3,000 ticks, at 20 and at 60 ticks a second, walking
// and idle. Reports per client the bytes a second down (from the session's
// relay) and up, each as the runner's payload and as an estimate on the wire
// (with IPv4, UDP and ENet headers for each datagram), the datagrams a
// second up, the largest datagram, the master client's time per tick
// (mean, 99th percentile) beside its budget (1 ms at the 99th percentile),
// and a late joiner's full-state bytes and time. The walking runs are
// repeated five times and reported as mean, median and spread of the runs:
// the budget holds for the median, not for the best run.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <map>
#include <memory>
#include <stdexcept>

#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/Scene.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/Templates.h"
#include "platform/engine/Transform.h"
#include "platform/net/InProcessNetwork.h"
#include "platform/net/NetworkBehaviour.h"
#include "platform/net/NetworkObject.h"
#include "platform/net/NetworkRunner.h"
#include "platform/net/NetworkTransform.h"
#include "platform/net/RunnerCallbacks.h"
#include "social/hub/SocialHubPlayer.h"

using namespace loom;
using namespace loom::net;

namespace {

bool gWalking = true;
constexpr int kClients = 50;
constexpr int kWarmUpTicks = 100;
constexpr int kTicks = 3000;
// IPv4, UDP and ENet's protocol and command headers around one datagram.
constexpr double kDatagramOverhead = 20 + 8 + 4 + 12;
// The master client's tick at the 99th percentile, with fifty walking clients.
constexpr double kMasterTickP99BudgetUs = 1000;

struct Move {
    float x = 0, y = 0;
};

// The walking avatar: its own client moves it by its input.
class Walker : public NetworkBehaviour {
public:
    LOOM_COMPONENT(Walker)

protected:
    void FixedUpdateNetwork() override {
        Move in;
        if (!HasStateAuthority() || !runner()->TryGetInput(inputAuthority(), in)) return;
        Vector3 p = transform()->position();
        transform()->SetPosition(
            {p.x + in.x * 3.0f * runner()->deltaTime(), p.y + in.y * 3.0f * runner()->deltaTime(), p.z});
    }
};

struct InputFeed : RunnerCallbacks {
    void OnInput(NetworkRunner& r, NetworkInput& in) override {
        const float phase = static_cast<float>(r.localPlayer().raw);
        in.Set(gWalking ? Move{std::cos(r.tick() * 0.05f + phase), std::sin(r.tick() * 0.031f + phase)}
                        : Move{});
    }
};

// Counts what one runner's endpoint sends, by connection.
class CountingTransport final : public Transport {
public:
    explicit CountingTransport(std::unique_ptr<Transport> inner) : inner_(std::move(inner)) {}
    std::string address() const override { return inner_->address(); }
    ConnectionId Connect(std::string_view a) override { return inner_->Connect(a); }
    void Send(ConnectionId c, const std::vector<uint8_t>& p, Delivery d) override {
        bytes[c] += p.size();
        ++datagrams[c];
        total += p.size();
        ++totalDatagrams;
        largest = std::max(largest, p.size());
        inner_->Send(c, p, d);
    }
    void Reset() {
        bytes.clear();
        datagrams.clear();
        total = totalDatagrams = 0;
        largest = 0;
    }
    void Disconnect(ConnectionId c) override { inner_->Disconnect(c); }
    bool Poll(TransportEvent& out) override { return inner_->Poll(out); }
    std::map<ConnectionId, uint64_t> bytes, datagrams;
    uint64_t total = 0, totalDatagrams = 0;
    size_t largest = 0;

private:
    std::unique_ptr<Transport> inner_;
};

class CountingNetwork final : public NetworkPlatform {
public:
    SessionDirectory& directory() override { return inner_.directory(); }
    std::unique_ptr<Transport> CreateTransport() override {
        auto t = std::make_unique<CountingTransport>(inner_.CreateTransport());
        transports.push_back(t.get());
        return t;
    }
    std::vector<CountingTransport*> transports;  // in the order the runners started

private:
    InProcessNetwork inner_;
};

void RegisterTemplates() {
    auto& reg = TemplateRegistry::Instance();
    if (reg.Has("BenchHubAvatar")) return;
    reg.Register("BenchHubAvatar", [](GameObject& root) {
        root.AddComponent<NetworkObject>();
        root.AddComponent<Quillmoor::SocialHubPlayer>();
    });
    reg.Register("BenchHubWalker", [](GameObject& root) {
        root.AddComponent<NetworkObject>();
        root.AddComponent<NetworkTransform>();
        root.AddComponent<Walker>();
    });
}

struct Hub {
    Engine engine;
    CountingNetwork network;
    InputFeed feed;
    std::vector<NetworkRunner*> clients;
    int tickRate;

    explicit Hub(int rate)
        : engine([] {
              EngineOptions o;
              o.clock = std::make_unique<ManualClock>();
              return o;
          }()),
          tickRate(rate) {
        Log::SetStderrEnabled(false);
        RegisterTemplates();
    }
    ~Hub() {
        for (NetworkRunner* c : clients) {
            c->RemoveCallbacks(&feed);
            c->Shutdown();
        }
        engine.FlushDestroyed();
    }
    void Frame() { engine.RunFrames(1, 1.0 / tickRate); }

    NetworkRunner* Join(int index) {
        Scene* scene = engine.scenes().CreateScene("Client" + std::to_string(index));
        auto* runner = GameObject::Create("Runner", scene)->AddComponent<NetworkRunner>();
        runner->SetProvideInput(true);
        runner->AddCallbacks(&feed);
        StartGameArgs args;
        args.gameMode = GameMode::Shared;
        args.sessionName = "Bench_SocialHub_0";
        args.scene = scene;
        args.network = &network;
        args.tickRate = tickRate;
        args.playerCount = kClients;
        auto task = runner->StartGame(args);
        for (int f = 0; f < 4000 && !task.IsCompleted(); ++f) Frame();
        if (!task.IsCompleted() || !task.Result().ok)
            throw std::runtime_error("client " + std::to_string(index) + " did not start");
        clients.push_back(runner);
        const std::string name = "player" + std::to_string(index);
        runner->Spawn("BenchHubAvatar", {}, Quaternion::identity(), runner->localPlayer(),
                      [&name](NetworkRunner&, NetworkObject& o) {
                          auto* avatar = o.gameObject()->GetComponent<Quillmoor::SocialHubPlayer>();
                          avatar->SetNames(name, "Player " + name);
                          avatar->SetImageUrl("https://img.example.org/cats/" + name + ".png");
                          Quillmoor::PlayerMirelDisplayData look;
                          look.B = "B3", look.E = "E2", look.HH = "HH1", look.T = "T4";
                          avatar->SetCatTraits(look);
                          Quillmoor::PlayerSableBeanDisplayData bean;
                          bean.B = "B1", bean.F = "F2";
                          avatar->SetBean(bean, 3);
                      });
        runner->Spawn("BenchHubWalker",
                      {static_cast<float>(index % 10), static_cast<float>(index / 10), 2.0f},
                      Quaternion::identity(), runner->localPlayer());
        return runner;
    }
};

struct Spread {
    double mean = 0, p99 = 0;
};
Spread SpreadOf(std::vector<double> v) {
    if (v.empty()) return {};
    std::sort(v.begin(), v.end());
    double sum = 0;
    for (double t : v) sum += t;
    return {sum / static_cast<double>(v.size()),
            v[static_cast<size_t>(0.99 * static_cast<double>(v.size() - 1))]};
}

// range(0): ticks a second; range(1): 1 walking, 0 idle.
void SharedHub50(benchmark::State& state) {
    const int rate = static_cast<int>(state.range(0));
    gWalking = state.range(1) != 0;
    for (auto _ : state) {
        Hub hub(rate);
        for (int i = 0; i < kClients - 1; ++i) hub.Join(i);
        for (int t = 0; t < kWarmUpTicks; ++t) hub.Frame();
        NetworkRunner* master = hub.clients.front();
        if (!master->isSharedModeMasterClient())
            throw std::runtime_error("the first client is not the master");
        for (CountingTransport* t : hub.network.transports) t->Reset();
        std::vector<double> masterTicks;
        for (int t = 0; t < kTicks; ++t) {
            hub.Frame();
            const RunnerStats& s = master->stats();
            if (s.lastTicks > 0) masterTicks.push_back(s.lastTicksSeconds / s.lastTicks);
        }
        const double seconds = static_cast<double>(kTicks) / rate;
        CountingTransport* relay = hub.network.transports.front();
        double down = 0, up = 0, downDatagrams = 0, upDatagrams = 0;
        size_t largest = 0;
        for (auto& [c, b] : relay->bytes) down += static_cast<double>(b);
        for (auto& [c, n] : relay->datagrams) downDatagrams += static_cast<double>(n);
        const double receivers = static_cast<double>(std::max<size_t>(1, relay->bytes.size()));
        down /= receivers;
        downDatagrams /= receivers;
        for (size_t i = 1; i < hub.network.transports.size(); ++i) {
            up += static_cast<double>(hub.network.transports[i]->total);
            upDatagrams += static_cast<double>(hub.network.transports[i]->totalDatagrams);
        }
        const double senders = static_cast<double>(hub.network.transports.size() - 1);
        up /= senders;
        upDatagrams /= senders;
        for (CountingTransport* t : hub.network.transports) largest = std::max(largest, t->largest);
        const Spread tick = SpreadOf(masterTicks);

        // The fiftieth client joins now: what the relay sends it until it
        // holds every avatar, and how long that takes.
        relay->Reset();
        const auto joinStart = std::chrono::steady_clock::now();
        NetworkRunner* late = hub.Join(kClients - 1);
        int frames = 0;
        while (late->objects().size() < static_cast<size_t>(2 * kClients) && frames < 2000) {
            hub.Frame();
            ++frames;
        }
        const double joinSeconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - joinStart).count();
        uint64_t joinBytes = 0;
        for (auto& [c, b] : relay->bytes) joinBytes = std::max(joinBytes, b);

        state.counters["down_B_per_s_per_client"] = down / seconds;
        state.counters["up_B_per_s_per_client"] = up / seconds;
        state.counters["wire_down_B_per_s_per_client"] = (down + downDatagrams * kDatagramOverhead) / seconds;
        state.counters["wire_up_B_per_s_per_client"] = (up + upDatagrams * kDatagramOverhead) / seconds;
        state.counters["up_datagrams_per_s_per_client"] = upDatagrams / seconds;
        state.counters["largest_datagram_B"] = static_cast<double>(largest);
        state.counters["master_tick_mean_us"] = tick.mean * 1e6;
        state.counters["master_tick_p99_us"] = tick.p99 * 1e6;
        state.counters["master_tick_p99_budget_us"] = kMasterTickP99BudgetUs;
        state.counters["master_tick_p99_within"] = tick.p99 * 1e6 <= kMasterTickP99BudgetUs ? 1 : 0;
        state.counters["late_join_full_state_B"] = static_cast<double>(joinBytes);
        state.counters["late_join_ticks"] = frames;
        state.counters["late_join_wall_ms"] = joinSeconds * 1e3;
        state.counters["late_join_objects"] = static_cast<double>(late->objects().size());
    }
}
BENCHMARK(SharedHub50)
    ->Args({20, 1})
    ->Args({60, 1})
    ->Iterations(1)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(SharedHub50)->Args({20, 0})->Args({60, 0})->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
