// The lag-compensated hit query as a mission's server asks it: 26 moving
// characters of four hitboxes each (a body box, a head box, two circles;
// 104 in all) on a dedicated server with one remote player, and 500 box
// sweeps a tick, half as the present (the enemies' shots) and half as the
// remote player saw the world (its shots). Each tick the same sweeps go
// through the indexed search and through the reference walk over every
// hitbox, in turns (which goes first alternates, so neither always finds
// the caches warm). Reports the time per query of each, their ratio, the
// hits per tick (the same for both, or the run fails) and heap allocations
// per query, counted by the process's allocator.

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <new>
#include <random>
#include <stdexcept>
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/Templates.h"
#include "platform/engine/Transform.h"
#include "platform/net/InProcessNetwork.h"
#include "platform/net/LagCompensation.h"
#include "platform/net/NetworkBehaviour.h"
#include "platform/net/NetworkObject.h"
#include "platform/net/NetworkRunner.h"
#include "platform/net/NetworkTransform.h"
#include "platform/net/RunnerCallbacks.h"
#include "platform/net/testing/CountingAllocator.h"

using namespace loom;
using namespace loom::net;

namespace {

// Derives its position from the tick and the object's id instead of adding up steps, so a given
// tick always puts a character in the same place, and different ids keep the characters apart.
class BenchWanderer : public NetworkBehaviour {
public:
    LOOM_COMPONENT(BenchWanderer)

protected:
    void FixedUpdateNetwork() override {
        // At tick 100, id 3 gives t = 5, so x = 12 sin(4.5), about -11.7, and y = 12 cos(2.5),
        // about -9.6.
        const float t = static_cast<float>(runner()->tick()) * 0.02f + static_cast<float>(object()->id());
        transform()->SetPosition({12.0f * std::sin(t * 0.9f), 12.0f * std::cos(t * 0.5f), 0});
    }
};

struct NoInput : RunnerCallbacks {
    void OnInput(NetworkRunner&, NetworkInput& input) override { input.Set(int32_t{0}); }
};

void RegisterTemplates() {
    auto& registry = TemplateRegistry::Instance();
    // The registry outlives one call of the benchmark, and the library may call it more than once.
    if (registry.Has("LagBench.Character")) return;
    registry.Register("LagBench.Character", [](GameObject& root) {
        root.AddComponent<NetworkObject>();
        root.AddComponent<NetworkTransform>();
        root.AddComponent<BenchWanderer>();
        root.AddComponent<HitboxRoot>();
        root.AddComponent<Hitbox>()->boxExtents = {0.4f, 0.6f, 0};
        const Vector3 offsets[3] = {{0, 0.8f, 0}, {-0.3f, -0.6f, 0}, {0.3f, -0.6f, 0}};
        for (int i = 0; i < 3; ++i) {
            // Parented to the root, so the part moves along when BenchWanderer moves the
            // character. Its place on the body comes from the hitbox offset.
            GameObject* part = GameObject::Create("Part", root.scene());
            part->transform()->SetParent(root.transform());
            auto* h = part->AddComponent<Hitbox>();
            h->offset = offsets[i];
            if (i == 0) {
                h->boxExtents = {0.25f, 0.25f, 0};
            } else {
                h->type = HitboxType::Sphere;
                h->sphereRadius = 0.2f;
            }
        }
    });
}

// One query, drawn once and then given to both searches. The remote flag picks whose view of the
// world it is asked in.
struct Sweep {
    Vector3 centre;
    Quaternion turn;
    bool remote;
};

void BM_LagCompensatedQuery(benchmark::State& state) {
    Log::SetStderrEnabled(false);
    RegisterTemplates();
    // Declared before the engine and so destroyed after it, because the runners are handed a
    // pointer to this network.
    InProcessNetwork network;
    network.SetConditions({0.08, 0.01, 0.0});
    EngineOptions options;
    // Simulated time moves only by what RunFrames is given, so the room's pace does not depend on
    // how long the searches take.
    options.clock = std::make_unique<ManualClock>();
    Engine engine(std::move(options));
    NoInput input;
    // Starts one runner in a scene of its own and runs frames until it has joined, since the start
    // completes only as the engine advances. It gives up after 600 frames, ten simulated seconds,
    // and throws rather than measure a room without its peers.
    auto start = [&](const char* name, GameMode mode) {
        Scene* scene = engine.scenes().CreateScene(name);
        auto* runner = GameObject::Create(std::string(name) + "Runner", scene)->AddComponent<NetworkRunner>();
        StartGameArgs args;
        args.gameMode = mode;
        args.sessionName = "LagBench";
        args.scene = scene;
        args.network = &network;
        args.playerCount = 4;
        if (mode == GameMode::Client) {
            runner->SetProvideInput(true);
            runner->AddCallbacks(&input);
        }
        auto task = runner->StartGame(args);
        for (int i = 0; i < 600 && !task.IsCompleted(); ++i) engine.RunFrames(1, 1.0 / 60.0);
        if (!task.IsCompleted() || !task.Result().ok) throw std::runtime_error("the session did not start");
        return runner;
    };
    // The server comes first, so that the session exists when the client asks for it by name.
    NetworkRunner* server = start("Server", GameMode::Server);
    NetworkRunner* client = start("Client", GameMode::Client);
    for (int i = 0; i < 26; ++i) server->Spawn("LagBench.Character");
    // Two simulated seconds pass before timing, so the first sweeps do not meet characters that
    // have only just spawned.
    engine.RunFrames(120, 1.0 / 60.0);
    const PlayerRef remote = client->localPlayer();
    LagCompensation& search = server->lagCompensation();

    // A fixed seed repeats the same sweeps from run to run, which keeps the figures comparable.
    std::mt19937 rng(97);
    // Reaches a little past the 12 units the characters wander, so sweeps cover their whole area
    // and its edge.
    std::uniform_real_distribution<float> across(-13.0f, 13.0f), angle(-180.0f, 180.0f);
    std::vector<Sweep> sweeps(500);
    std::vector<LagCompensatedHit> hits;
    double seconds[2] = {0, 0};
    int64_t hitCount[2] = {0, 0}, allocations[2] = {0, 0}, queries = 0, ticks = 0;
    for (auto _ : state) {
        engine.RunFrames(1, 1.0 / 60.0);
        // Drawn outside the timed part, and once for both searches; the hit totals could not be
        // compared otherwise. Odd entries are the remote ones, 250 of the 500.
        for (size_t i = 0; i < sweeps.size(); ++i) {
            sweeps[i] = {{across(rng), across(rng), 0}, Quaternion::Euler(0, 0, angle(rng)), i % 2 == 1};
        }
        for (int turn = 0; turn < 2; ++turn) {
            // Tick 0 runs side 0 then 1, tick 1 runs side 1 then 0.
            const int side = (turn + static_cast<int>(ticks)) % 2;  // 0 indexed, 1 reference
            search.SetReferenceSearch(side == 1);
            // Allocations and time are read around the whole batch, not each query, so the cost of
            // reading the clock is spread over 500 queries.
            const int64_t allocatedBefore = loom::net::testing::AllocationCount();
            const auto t0 = std::chrono::steady_clock::now();
            for (const Sweep& s : sweeps) {
                hitCount[side] += search.OverlapBox(s.centre, {0.3f, 0.1f, 0}, s.turn,
                                                    s.remote ? remote : PlayerRef::None(), hits);
            }
            seconds[side] += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
            allocations[side] += loom::net::testing::AllocationCount() - allocatedBefore;
        }
        // On even ticks the reference search ran last; without this the next engine frame would
        // run with it still switched on.
        search.SetReferenceSearch(false);
        // Counts the batch once although it ran twice, since each side's totals are divided by its
        // own queries.
        queries += static_cast<int64_t>(sweeps.size());
        ++ticks;
    }
    if (hitCount[0] != hitCount[1]) state.SkipWithError("the two searches found different hits");
    // 26 characters times four hitboxes, written out by hand: change it together with the spawn
    // count or the template.
    state.counters["hitboxes"] = 104;
    state.counters["queries_per_tick"] = static_cast<double>(sweeps.size());
    // Over 600 ticks there are 300,000 queries a side, so 0.15 s in total would read as 500 ns.
    state.counters["indexed_ns_per_query"] = seconds[0] * 1e9 / static_cast<double>(queries);
    state.counters["reference_ns_per_query"] = seconds[1] * 1e9 / static_cast<double>(queries);
    // Above 1 the indexed search is the faster one.
    state.counters["reference_over_indexed"] = seconds[0] > 0 ? seconds[1] / seconds[0] : 0;
    state.counters["indexed_us_per_tick"] = seconds[0] * 1e6 / static_cast<double>(ticks);
    state.counters["reference_us_per_tick"] = seconds[1] * 1e6 / static_cast<double>(ticks);
    state.counters["hits_per_tick"] = static_cast<double>(hitCount[0]) / static_cast<double>(ticks);
    state.counters["indexed_allocs_per_query"] =
        static_cast<double>(allocations[0]) / static_cast<double>(queries);
    state.counters["reference_allocs_per_query"] =
        static_cast<double>(allocations[1]) / static_cast<double>(queries);
}
// The fixed count gives every run the same 600 ticks. The library's own time per iteration also
// holds the engine frame and both searches, so the cost of a query is read from the counters.
BENCHMARK(BM_LagCompensatedQuery)->Iterations(600)->Unit(benchmark::kMillisecond);

}  // namespace
