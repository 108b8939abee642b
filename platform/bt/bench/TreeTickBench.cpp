// One tick of 100 behaviour trees of 15 nodes each, beside a hand-written
// state machine that makes the same decisions, measured in the same run
// ("ratio" = trees / state machine, per tick of all 100).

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

uint32_t g_seed = 1;

// Succeeds one time in four.
class Chance : public Conditional {
public:
    TaskStatus OnUpdate() override { return dice.OneInFour() ? TaskStatus::Success : TaskStatus::Failure; }
    Dice dice{g_seed++};
};

// Runs for three ticks, then succeeds.
class Countdown : public Action {
public:
    void OnStart() override { left = 3; }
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
    explicit Machine(uint32_t seed)
        : attackDice{seed}, chaseDice1{seed + 1}, chaseDice2{seed + 2}, searchDice{seed + 3} {}

    void Start(State s) {
        state = s;
        left = 3;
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
    for (int i = 0; i < kTrees; ++i) {
        auto* tree = GameObject::Create("Enemy", scene)->AddComponent<BehaviorTree>();
        tree->SetRestartWhenComplete(true);
        tree->SetBehavior(load.asset);
        tree->EnableBehavior();
    }
    std::vector<Machine> machines;
    for (int i = 0; i < kTrees; ++i) machines.emplace_back(static_cast<uint32_t>(1000 + 4 * i));
    for (int i = 0; i < 10; ++i) manager->Tick();

    SideBySide timing;
    for (auto _ : state) {
        timing.Round([&] { manager->Tick(); },
                     [&] {
                         for (Machine& m : machines) m.Tick();
                         benchmark::ClobberMemory();
                     },
                     2000);
    }
    state.counters["trees"] = kTrees;
    state.counters["ours_us"] = timing.ours / 1000.0;
    state.counters["baseline_us"] = timing.baseline / 1000.0;
    state.counters["ratio"] = timing.ratio();
}
BENCHMARK(BM_TickOf100Trees)->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace
