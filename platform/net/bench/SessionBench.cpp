// One engine frame of a host and three clients in one process, with N
// networked objects of 64 words each that change every tick: simulation,
// snapshots, decoding and change detection on every peer.

#include <benchmark/benchmark.h>

#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/Templates.h"
#include "platform/net/InProcessNetwork.h"
#include "platform/net/NetworkBehaviour.h"
#include "platform/net/NetworkObject.h"
#include "platform/net/NetworkRunner.h"
#include "platform/net/Networked.h"

using namespace loom;
using namespace loom::net;

namespace {

// Fills the 64 words as 1 for the counter, 3 for the position and 60 for the padding. The padding
// is never written here, so it adds size but no changes.
class Mover : public NetworkBehaviour {
public:
    LOOM_COMPONENT(Mover)
    Networked<int32_t> _network_counter{this, "_network_counter"};
    Networked<Vector3> _network_position{this, "_network_position"};
    NetworkArray<int32_t, 60> _network_padding{this, "_network_padding"};
    int changes = 0;
    Mover() {
        _network_counter.OnChanged([this](int32_t, int32_t) { ++changes; });
    }

protected:
    void FixedUpdateNetwork() override {
        // Peers without authority leave the state alone, so their values come from the host's
        // snapshots.
        if (!HasStateAuthority()) return;
        _network_counter = _network_counter + 1;
        // Uses the counter just incremented: a count of 150 gives x = 1.5.
        _network_position = Vector3(static_cast<float>(_network_counter.Get()) * 0.01f, 0, 0);
    }
};

void SessionFrame(benchmark::State& state) {
    Log::SetStderrEnabled(false);
    // Declared before the engine so that it is destroyed after it, since the runners are given its
    // address.
    InProcessNetwork net;
    EngineOptions options;
    options.clock = std::make_unique<ManualClock>();
    Engine engine(std::move(options));
    TemplateRegistry::Instance().Register("Mover", [](GameObject& root) {
        root.AddComponent<NetworkObject>();
        root.AddComponent<Mover>();
    });
    std::vector<NetworkRunner*> runners;
    for (int i = 0; i < 4; ++i) {
        Scene* scene = engine.scenes().CreateScene("Peer" + std::to_string(i));
        auto* runner = GameObject::Create("Runner", scene)->AddComponent<NetworkRunner>();
        StartGameArgs args;
        args.gameMode = i == 0 ? GameMode::Host : GameMode::Client;
        args.sessionName = "Bench";
        args.scene = scene;
        args.network = &net;
        // The host starts first, and each start is pumped to completion before the next peer
        // joins.
        auto task = runner->StartGame(args);
        while (!task.IsCompleted()) engine.RunFrames(1);
        runners.push_back(runner);
    }
    for (int64_t i = 0; i < state.range(0); ++i) runners[0]->Spawn("Mover");
    // Lets the spawns reach the clients outside the timed loop.
    engine.RunFrames(10);
    for (auto _ : state) engine.RunFrames(1);  // one tick a frame at 60 ticks a second
    // Counts each object once per frame, not once per peer: 1000 iterations with 100 objects give
    // 100000 items.
    state.SetItemsProcessed(state.iterations() * state.range(0));
    // The registry outlives this call, and the function runs again for each argument.
    TemplateRegistry::Instance().Remove("Mover");
}

}  // namespace

BENCHMARK(SessionFrame)->Arg(10)->Arg(100)->Arg(400)->Unit(benchmark::kMicrosecond);
