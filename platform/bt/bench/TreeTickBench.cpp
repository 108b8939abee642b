// One tick of 100 behaviour trees of 15 nodes each, beside a switch that
// makes the same decisions from the same draws, measured in the same run
// ("ratio" = trees / switch, per tick of all 100). Both sides are timed one
// tick at a time with cold private caches, as in a game tick where other
// systems ran before; the warm figures (each side in a block of its own)
// are printed beside them. After the timing the draws and leaf starts of
// both sides are compared, so the switch is known to decide the same.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/bt/BehaviorManager.h"
#include "platform/bt/BehaviorTree.h"
#include "platform/bt/TaskRegistry.h"
#include "platform/bt/TreeAsset.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/SideBySide.h"

using namespace loom;
using namespace loom::bt;

namespace {

constexpr int kTrees = 100;

// The decisions both sides draw: a fixed generator per agent.
struct Dice {
    uint32_t s;
    bool OneInFour() {
        s = s * 1664525u + 1013904223u;
        return ((s >> 16) & 3u) == 0;
    }
};

// The seed of the next Chance built, and every Chance in the order built:
// a tree builds its four in the order they appear in it.
uint32_t g_seed = 1;
class Chance;
std::vector<Chance*> g_chances;
long g_treeLeafStarts = 0;

// Succeeds one time in four.
class Chance : public Conditional {
public:
    Chance() { g_chances.push_back(this); }
    TaskStatus OnUpdate() override { return dice.OneInFour() ? TaskStatus::Success : TaskStatus::Failure; }
    Dice dice{g_seed++};
};

// Runs for three ticks, then succeeds.
class Countdown : public Action {
public:
    void OnStart() override {
        left = 3;
        ++g_treeLeafStarts;
    }
    TaskStatus OnUpdate() override { return --left > 0 ? TaskStatus::Running : TaskStatus::Success; }
    int left = 0;
};

// Selector
//   Sequence [Chance, Countdown]                               attack
//   Sequence [Chance, Chance, Countdown]                       chase
//   Sequence [Countdown, Inverter [Chance], Countdown, Countdown]   search
//   Countdown                                                  idle
const char* kTree = R"({"root": {"task": "Selector", "children": [
  {"task": "Sequence", "children": [{"task": "BenchChance"}, {"task": "BenchCountdown"}]},
  {"task": "Sequence", "children": [{"task": "BenchChance"}, {"task": "BenchChance"}, {"task": "BenchCountdown"}]},
  {"task": "Sequence", "children": [{"task": "BenchCountdown"}, {"task": "Inverter", "children": [{"task": "BenchChance"}]},
                                    {"task": "BenchCountdown"}, {"task": "BenchCountdown"}]},
  {"task": "BenchCountdown"}
]}})";

// The same decisions written out: each state is the leaf that runs.
struct Machine {
    enum class State { Choose, Attack, Chase, Search1, Search2, Search3, Idle } state = State::Choose;
    int left = 0;
    Dice attackDice, chaseDice1, chaseDice2, searchDice;
    long leafStarts = 0;
    explicit Machine(uint32_t seed)
        : attackDice{seed}, chaseDice1{seed + 1}, chaseDice2{seed + 2}, searchDice{seed + 3} {}

    void Start(State s) {
        state = s;
        left = 3;
        ++leafStarts;
    }
    bool Count() { return --left > 0; }
    void Tick() {
        switch (state) {
            case State::Choose:
                if (attackDice.OneInFour()) {
                    Start(State::Attack);
                } else if (chaseDice1.OneInFour() && chaseDice2.OneInFour()) {
                    Start(State::Chase);
                } else {
                    Start(State::Search1);
                }
                Tick();
                return;
            case State::Attack:
            case State::Chase:
            case State::Idle:
                if (!Count()) state = State::Choose;
                return;
            case State::Search1:
                if (Count()) return;
                if (!searchDice.OneInFour()) {
                    Start(State::Search2);
                    Tick();
                } else {
                    Start(State::Idle);
                    Tick();
                }
                return;
            case State::Search2:
                if (Count()) return;
                Start(State::Search3);
                Tick();
                return;
            case State::Search3:
                if (!Count()) state = State::Choose;
                return;
        }
    }
};

void BM_TickOf100Trees(benchmark::State& state) {
    EngineOptions options;
    options.clock = std::make_unique<ManualClock>();
    Engine engine(std::move(options));
    TaskRegistry::Instance().Register<Chance>("BenchChance");
    TaskRegistry::Instance().Register<Countdown>("BenchCountdown");
    auto load = TreeAsset::FromString(kTree, "Bench");
    if (!load) {
        state.SkipWithError(load.error.c_str());
        return;
    }
    Scene* scene = engine.scenes().CreateScene("Bench");
    BehaviorManager* manager = BehaviorManager::ForScene(scene);
    manager->SetUpdateMode(UpdateMode::Manual);
    // Tree i draws from seeds 1000 + 4i and on, as machine i does.
    g_chances.clear();
    g_treeLeafStarts = 0;
    for (int i = 0; i < kTrees; ++i) {
        auto* tree = GameObject::Create("Enemy", scene)->AddComponent<BehaviorTree>();
        tree->SetRestartWhenComplete(true);
        tree->SetBehavior(load.asset);
        g_seed = static_cast<uint32_t>(1000 + 4 * i);
        tree->EnableBehavior();
    }
    if (g_chances.size() != 4u * kTrees) {
        state.SkipWithError("a tree did not build its four chances");
        return;
    }
    std::vector<Machine> machines;
    for (int i = 0; i < kTrees; ++i) machines.emplace_back(static_cast<uint32_t>(1000 + 4 * i));
    auto tickTrees = [&] { manager->Tick(); };
    auto tickMachines = [&] {
        for (Machine& m : machines) m.Tick();
        benchmark::ClobberMemory();
    };
    for (int i = 0; i < 10; ++i) {
        tickTrees();
        tickMachines();
    }

    SideBySide cold, warm;
    for (auto _ : state) {
        cold.Alternate(tickTrees, tickMachines, 500);
        warm.Round(tickTrees, tickMachines, 2000);
    }
    // Every decision point drew as often on both sides, and as many leaves ran.
    long machineLeafStarts = 0;
    for (int i = 0; i < kTrees; ++i) {
        const Machine& m = machines[static_cast<size_t>(i)];
        machineLeafStarts += m.leafStarts;
        auto drawn = [&](int k) { return g_chances[static_cast<size_t>(4 * i + k)]->dice.s; };
        if (drawn(0) != m.attackDice.s || drawn(1) != m.chaseDice1.s || drawn(2) != m.chaseDice2.s ||
            drawn(3) != m.searchDice.s) {
            state.SkipWithError("a tree and its switch drew differently");
            return;
        }
    }
    if (machineLeafStarts != g_treeLeafStarts) {
        state.SkipWithError("the trees and the switches ran different leaves");
        return;
    }
    state.counters["trees"] = kTrees;
    loom::SideBySide::Report(state, cold, warm);
}
BENCHMARK(BM_TickOf100Trees)->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace
