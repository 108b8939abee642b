// Server time of one simulation tick of a mission scene with 100 character
// agents: NetworkGlobal's fan-out (services, idle behaviour trees, path
// agents) and every character's component hooks and state machines. Each
// frame runs exactly one tick; the runner's wall time of that tick is one
// sample. Reports the mean and the 99th percentile in microseconds.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <numeric>
#include <string>
#include <vector>

#include "agents/AgentDirection.h"
#include "agents/AgentFSM.h"
#include "agents/AgentServices.h"
#include "agents/CharacterAgent.h"
#include "agents/CharacterSpawner.h"
#include "agents/Factions.h"
#include "agents/NetworkGlobal.h"
#include "core/hub/MessageHubSingleton.h"
#include "core/services/Global.h"
#include "core/util/CoroutineHelper.h"
#include "platform/bt/BehaviorManager.h"
#include "platform/bt/BehaviorTree.h"
#include "platform/bt/TaskRegistry.h"
#include "platform/bt/TreeAsset.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/Templates.h"
#include "platform/net/InProcessNetwork.h"
#include "platform/net/NetworkObject.h"
#include "platform/net/NetworkRunner.h"
#include "platform/net/testing/SoloRunner.h"
#include "platform/pathfinding/PathAgent.h"
#include "platform/pathfinding/PathfindingSystem.h"

using namespace Quillmoor;
using namespace Quillmoor::Agents;

namespace {

constexpr int kCharacters = 100;

// An idle leaf: the tree keeps running it.
class Idle : public loom::bt::Action {
public:
    loom::bt::TaskStatus OnUpdate() override { return loom::bt::TaskStatus::Running; }
};

// A movement component whose hooks do no work beyond counting ticks, so a sample holds the cost of
// calling them and not of moving anyone.
class Component final : public loom::Component, public ICharacterMovement {
public:
    void OnBeforeSpawned(AgentSpawnData&) override {}
    void OnLateBeforeSpawned(AgentSpawnData&) override {}
    void OnSpawned(bool) override {}
    void OnFixedUpdate() override { ++ticks; }
    void OnRender() override {}
    void OnDespawned() override {}
    int ticks = 0;
};

// An AI cat's attack: it drives the cat's state machines, collecting every
// other tick so the machines work each tick.
class CatAttack final : public loom::Component, public ICharacterAttack, public ICatCharacterAttack {
public:
    void OnBeforeSpawned(AgentSpawnData&) override {}
    void OnLateBeforeSpawned(AgentSpawnData&) override {}
    void OnSpawned(bool) override { fsm()->OnSpawned(); }
    void OnFixedUpdate() override {
        // Starts false, so the first tick sends StartCollecting, the second StopCollecting, and so
        // on: one event in each tick.
        collecting = !collecting;
        fsm()->Network_TriggerEvent(collecting ? EAgentFSMEvent::StartCollecting
                                               : EAgentFSMEvent::StopCollecting);
    }
    void OnRender() override { fsm()->OnRender(); }
    void OnDespawned() override {}
    void TriggerEvent(std::string_view) override {}
    ICatDisplay* CatDisplay() override { return nullptr; }
    IAgentBeingRevivedController* BeingRevivedController() override { return nullptr; }
    AgentFSM* fsm() { return gameObject()->GetComponent<AgentFSM>(); }
    bool collecting = false;
};

// Read by the character template while it builds an object, so it must be loaded before the first
// character spawns.
std::shared_ptr<const loom::bt::TreeAsset> g_tree;

void RegisterTemplates() {
    auto& registry = loom::TemplateRegistry::Instance();
    // Both templates are registered together, so one check covers both. If the benchmark runs
    // again in this process, the earlier lambda still picks up the newly loaded tree, because it
    // reads g_tree when it builds a character.
    if (registry.Has("Bench.Character")) return;
    registry.Register("Bench.Character", [](loom::GameObject& root) {
        root.AddComponent<loom::net::NetworkObject>();
        root.AddComponent<Component>();
        root.AddComponent<CatAttack>();
        auto* direction = root.AddComponent<AgentDirection>();
        auto* fsm = root.AddComponent<AgentFSM>();
        root.AddComponent<FactionMember>()->SetDesignTimeFaction(ShippedFaction(EDesignTimeFaction::Enemy));
        auto* agent = root.AddComponent<CharacterAgent>();
        // The agent and its state machine point at each other, so both components have to exist
        // before either is wired.
        agent->SetAgentFSM(fsm);
        fsm->SetAgent(agent);
        fsm->SetAgentDirection(direction);
        auto* tree = root.AddComponent<loom::bt::BehaviorTree>();
        tree->SetBehavior(g_tree);
        root.AddComponent<loom::pathfinding::PathAgent>();
    });
    registry.Register("Bench.Global", [](loom::GameObject& root) {
        root.AddComponent<loom::net::NetworkObject>();
        auto* global = root.AddComponent<Networking::NetworkGlobal>();
        // The spawner sits on a child of the global's own object and so comes into the scene with
        // it. The spawn loop below reaches it through NetworkGlobal, not by a search.
        auto* spawner = loom::GameObject::Create("CharacterSpawner", &root)->AddComponent<CharacterSpawner>();
        spawner->SetPlayerFaction(ShippedFaction(EDesignTimeFaction::Player));
        global->SetCharacterSpawner(spawner);
    });
}

void BM_NetworkGlobalTickWith100Characters(benchmark::State& state) {
    loom::Log::SetStderrEnabled(false);
    loom::EngineOptions options;
    options.clock = std::make_unique<loom::ManualClock>();
    loom::Engine engine(std::move(options));
    loom::bt::TaskRegistry::Instance().Register<Idle>("BenchIdle");
    auto load = loom::bt::TreeAsset::FromString(R"({"root": {"task": "BenchIdle"}})", "Idle");
    // SkipWithError records the error but does not leave the function, hence the return after it
    // here and below.
    if (!load) {
        state.SkipWithError(load.error.c_str());
        return;
    }
    g_tree = load.asset;
    RegisterTemplates();

    loom::GameObject::Create("Hub")
        ->AddComponent<MessageHubSingleton>()
        ->gameObject()
        ->AddComponent<CoroutineHelper>();
    auto* services = loom::GameObject::Create("Services");
    // Global is constructed with the faction manager, so the manager is added and filled first.
    auto* factions = services->AddComponent<FactionManager>();
    factions->SetDesignTimeFactions(ShippedDesignTimeFactions());
    services->AddComponent<Global>(factions);
    loom::Scene* scene = engine.scenes().CreateScene("Mission");
    loom::GameObject::Create("Pathfinding", scene)->AddComponent<loom::pathfinding::PathfindingSystem>();
    // Declared after the engine and therefore destroyed before it.
    loom::net::InProcessNetwork network;
    loom::net::NetworkRunner* runner = loom::net::testing::StartSoloRunner(engine, scene, network);
    if (!runner) {
        state.SkipWithError("the runner did not start");
        return;
    }
    runner->Spawn("Bench.Global");
    // Gives the global's object time to wake and publish its spawner: the loop below calls
    // straight through CharacterSpawner(), which must not be null by then.
    engine.RunFrames(2, 1.0 / 60.0);
    for (int i = 0; i < kCharacters; ++i) {
        auto request = std::make_shared<AgentSpawnData>();
        // A grid of ten by ten, one unit apart: character 37 stands at x 7, y 3. The integer
        // division picks the row.
        request->WithSpawnPosition({static_cast<float>(i % 10), static_cast<float>(i / 10), 2.0f});
        CharacterAgent* character =
            Networking::NetworkGlobal::CharacterSpawner()->SpawnCharacter("Bench.Character", request);
        if (!character) {
            state.SkipWithError("a character did not spawn");
            return;
        }
        character->gameObject()->GetComponent<loom::bt::BehaviorTree>()->EnableBehavior();
    }
    // Half a second of simulated time outside the timed loop, so that the work of spawning and
    // starting the trees stays out of the samples.
    engine.RunFrames(30, 1.0 / 60.0);

    std::vector<double> samples;
    for (auto _ : state) {
        const int32_t before = runner->tick();
        engine.RunFrames(1, 1.0 / 60.0);
        // A frame that ran no tick or more than one is dropped, since its time would not be that
        // of a single tick. Seconds become microseconds here.
        if (runner->tick() == before + 1) samples.push_back(runner->stats().lastTicksSeconds * 1e6);
    }
    if (samples.empty()) {
        state.SkipWithError("no single-tick frame");
        return;
    }
    std::sort(samples.begin(), samples.end());
    const double mean =
        std::accumulate(samples.begin(), samples.end(), 0.0) / static_cast<double>(samples.size());
    // The index is rounded down: 600 samples give 594, the 595th smallest, which leaves five
    // slower ones above it. A single sample gives index 0.
    const double p99 = samples[std::min(samples.size() - 1, samples.size() * 99 / 100)];
    state.counters["characters"] = kCharacters;
    state.counters["tick_mean_us"] = mean;
    state.counters["tick_p99_us"] = p99;
    // Should equal the character count; a lower figure means that some trees stopped and the tick
    // times cover less work.
    state.counters["trees_running"] = loom::bt::BehaviorManager::ForScene(scene)->runningCount();
    // The runner is shut down while the engine can still run frames, before the network and the
    // engine go out of scope.
    runner->Shutdown(false);
    engine.RunFrames(2, 1.0 / 60.0);
}
// The fixed count bounds the samples at 600. The time the library prints for an iteration spans a
// whole frame, so the tick counters are the figures to compare.
BENCHMARK(BM_NetworkGlobalTickWith100Characters)->Unit(benchmark::kMillisecond)->Iterations(600);

}  // namespace
