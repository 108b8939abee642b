// A* time per query (mean and 99th percentile) on grids with obstacles, and
// the per-tick path-finding cost while 100 agents ask for paths at once.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <random>
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Transform.h"
#include "platform/pathfinding/PathAgent.h"
#include "platform/pathfinding/PathfindingSystem.h"

using namespace loom;
using namespace loom::pathfinding;

namespace {

// Blocked unit cells: about a fifth of the map in short wall pieces.
class CellObstacles final : public IObstacleSource {
public:
    CellObstacles(int w, int h, unsigned seed) : w_(w), h_(h), blocked_(static_cast<size_t>(w * h), false) {
        std::mt19937 rng(seed);
        for (int i = 0; i < w * h / 25; ++i) {
            int x = static_cast<int>(rng() % static_cast<unsigned>(w));
            int y = static_cast<int>(rng() % static_cast<unsigned>(h));
            bool horizontal = rng() & 1u;
            for (int k = 0; k < 5; ++k) Set(horizontal ? x + k : x, horizontal ? y : y + k);
        }
    }
    bool OverlapCircle(Vector2 c, float, LayerMask) const override { return At(c); }
    bool OverlapBox(Vector2 c, Vector2, float, LayerMask) const override { return At(c); }

private:
    void Set(int x, int y) {
        if (x >= 0 && y >= 0 && x < w_ && y < h_) blocked_[static_cast<size_t>(y * w_ + x)] = true;
    }
    bool At(Vector2 c) const {
        int x = static_cast<int>(c.x), y = static_cast<int>(c.y);
        return x >= 0 && y >= 0 && x < w_ && y < h_ && blocked_[static_cast<size_t>(y * w_ + x)];
    }
    int w_, h_;
    std::vector<bool> blocked_;
};

struct World {
    explicit World(int size) {
        system = GameObject::Create("Pathfinding")->AddComponent<PathfindingSystem>();
        system->SetObstacleSource(std::make_shared<CellObstacles>(size, size, 1234));
        graph = system->AddGridGraph();
        graph->SetDimensions(size, size, 1.0f);
        graph->SetCenter({size * 0.5f, size * 0.5f, 0.0f});
        graph->collision().mask = 1u;
        system->Scan();
        // Pairs of walkable nodes in one area, far enough apart to matter.
        std::mt19937 rng(99);
        while (pairs.size() < 256) {
            GridNode& a = graph->node(static_cast<int>(rng() % static_cast<unsigned>(graph->nodeCount())));
            GridNode& b = graph->node(static_cast<int>(rng() % static_cast<unsigned>(graph->nodeCount())));
            if (PathfindingSystem::IsPathPossible(&a, &b) &&
                Vector3::Distance(a.position(), b.position()) > size * 0.3f) {
                pairs.emplace_back(a.position(), b.position());
            }
        }
    }
    Engine engine;
    PathfindingSystem* system = nullptr;
    GridGraph* graph = nullptr;
    std::vector<std::pair<Vector3, Vector3>> pairs;
};

void ReportPercentiles(benchmark::State& state, std::vector<double>& micros) {
    if (micros.empty()) return;
    std::sort(micros.begin(), micros.end());
    double sum = 0.0;
    for (double m : micros) sum += m;
    state.counters["mean_us"] = sum / static_cast<double>(micros.size());
    state.counters["p99_us"] = micros[std::min(micros.size() - 1, micros.size() * 99 / 100)];
    state.counters["max_us"] = micros.back();
}

void BM_AStarQuery(benchmark::State& state) {
    World world(static_cast<int>(state.range(0)));
    std::vector<double> micros;
    size_t i = 0;
    for (auto _ : state) {
        auto& [from, to] = world.pairs[i++ % world.pairs.size()];
        auto t0 = std::chrono::steady_clock::now();
        Path p = world.system->FindPathNow(from, to);
        auto t1 = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(p.vectorPath.data());
        if (p.error) state.SkipWithError("a pair in one area had no path");
        micros.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
    }
    ReportPercentiles(state, micros);
}
BENCHMARK(BM_AStarQuery)->Arg(256)->Arg(500)->Unit(benchmark::kMicrosecond);

// 100 agents ask for long paths in the same tick; the budget spreads the
// searches over ticks. Reports the cost of one tick and how many ticks it
// took to serve everybody.
void BM_HundredAgentsRequestAtOnce(benchmark::State& state) {
    World world(256);
    std::vector<PathAgent*> agents;
    for (int i = 0; i < 100; ++i) {
        auto* go = GameObject::Create("Agent");
        go->transform()->SetPosition(world.pairs[static_cast<size_t>(i)].first);
        auto* a = go->AddComponent<PathAgent>();
        a->SetRepathRate(0.0f);
        a->SetDestination(world.pairs[static_cast<size_t>(i)].second);
        agents.push_back(a);
    }
    std::vector<double> tickMicros;
    double ticksToServe = 0.0;
    int rounds = 0;
    for (auto _ : state) {
        for (auto* a : agents) a->SearchPath();
        int ticks = 0;
        while (world.system->pendingPathCount() > 0) {
            auto t0 = std::chrono::steady_clock::now();
            world.system->Tick();
            auto t1 = std::chrono::steady_clock::now();
            tickMicros.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
            ++ticks;
        }
        ticksToServe += ticks;
        ++rounds;
    }
    ReportPercentiles(state, tickMicros);
    state.counters["ticks_to_serve_100"] = ticksToServe / std::max(rounds, 1);
    state.counters["budget_us"] = world.system->timeBudget() * 1e6;
}
BENCHMARK(BM_HundredAgentsRequestAtOnce)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
