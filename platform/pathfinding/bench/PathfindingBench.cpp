// A* time per query (mean and 99th percentile) on grids with obstacles, the
// search beside a flat-array A* with the octile estimate on the same grid and
// ends (measured in the same run; "ratio" = ours / flat), the per-tick
// path-finding cost while 100 agents ask for paths at once or every tick, and
// the renumbering after a crate breaks or comes back on a grid of the largest
// shipped mission's size beside a numbering of the whole grid.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <queue>
#include <random>
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/SideBySide.h"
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

// The plain form: walkable flags in one array, the eight neighbours found by
// offsets, corners never cut, the octile estimate, a binary heap.
class FlatAStar {
public:
    explicit FlatAStar(const GridGraph& graph) : w_(graph.scannedWidth()), h_(graph.scannedDepth()) {
        open_.resize(static_cast<size_t>(w_ * h_));
        for (int i = 0; i < w_ * h_; ++i) open_[static_cast<size_t>(i)] = graph.node(i).walkable();
        g_.assign(open_.size(), 0.0f);
        parent_.assign(open_.size(), -1);
        seen_.assign(open_.size(), 0);
        closed_.assign(open_.size(), 0);
    }
    // The path's cost, or a negative number when there is none.
    float Find(int from, int to, std::vector<int>& path) {
        ++round_;
        const int tx = to % w_, tz = to / w_;
        auto estimate = [&](int x, int z) {
            int dx = std::abs(x - tx), dz = std::abs(z - tz);
            return static_cast<float>(std::max(dx, dz) - std::min(dx, dz)) +
                   kDiagonal * static_cast<float>(std::min(dx, dz));
        };
        using Entry = std::pair<float, int>;
        std::priority_queue<Entry, std::vector<Entry>, std::greater<Entry>> heap;
        g_[static_cast<size_t>(from)] = 0.0f;
        parent_[static_cast<size_t>(from)] = -1;
        seen_[static_cast<size_t>(from)] = round_;
        heap.push({estimate(from % w_, from / w_), from});
        while (!heap.empty()) {
            int cur = heap.top().second;
            heap.pop();
            if (closed_[static_cast<size_t>(cur)] == round_) continue;
            closed_[static_cast<size_t>(cur)] = round_;
            if (cur == to) {
                path.clear();
                for (int n = to; n >= 0; n = parent_[static_cast<size_t>(n)]) path.push_back(n);
                std::reverse(path.begin(), path.end());
                return g_[static_cast<size_t>(to)];
            }
            const int x = cur % w_, z = cur / w_;
            for (int d = 0; d < 8; ++d) {
                const int nx = x + kDx[d], nz = z + kDz[d];
                if (!Open(nx, nz)) continue;
                if (d >= 4 && (!Open(nx, z) || !Open(x, nz))) continue;
                const size_t ni = static_cast<size_t>(nz * w_ + nx);
                if (closed_[ni] == round_) continue;
                const float g = g_[static_cast<size_t>(cur)] + (d >= 4 ? kDiagonal : 1.0f);
                if (seen_[ni] == round_ && g >= g_[ni]) continue;
                seen_[ni] = round_;
                g_[ni] = g;
                parent_[ni] = cur;
                heap.push({g + estimate(nx, nz), static_cast<int>(ni)});
            }
        }
        return -1.0f;
    }

private:
    static constexpr int kDx[8] = {1, 0, -1, 0, 1, -1, -1, 1};
    static constexpr int kDz[8] = {0, 1, 0, -1, 1, 1, -1, -1};
    static constexpr float kDiagonal = 1.41421356f;
    bool Open(int x, int z) const {
        return x >= 0 && z >= 0 && x < w_ && z < h_ && open_[static_cast<size_t>(z * w_ + x)];
    }
    int w_, h_;
    uint32_t round_ = 0;
    std::vector<uint8_t> open_;
    std::vector<float> g_;
    std::vector<int> parent_;
    std::vector<uint32_t> seen_, closed_;
};

float PathCost(const GridGraph& graph, const std::vector<int>& nodes) {
    float cost = 0.0f;
    for (size_t i = 1; i < nodes.size(); ++i)
        cost += Vector3::Distance(graph.node(nodes[i - 1]).position(), graph.node(nodes[i]).position());
    return cost;
}

void BM_SearchBesideFlatAStar(benchmark::State& state) {
    World world(static_cast<int>(state.range(0)));
    GridGraph& graph = *world.graph;
    FlatAStar flat(graph);
    PathSearch search;
    std::vector<double> ours, base;
    std::vector<int> flatPath;
    size_t i = 0;
    for (auto _ : state) {
        auto& [fromPos, toPos] = world.pairs[i++ % world.pairs.size()];
        const int from = graph.GetNearest(fromPos)->index(), to = graph.GetNearest(toPos)->index();
        const double t0 = ThreadCpuNanos();
        search.Begin(graph, from, to);
        search.Step(1 << 30);
        std::vector<int> path = search.Result();
        const double t1 = ThreadCpuNanos();
        float flatCost = flat.Find(from, to, flatPath);
        const double t2 = ThreadCpuNanos();
        if (path.empty() || std::fabs(PathCost(graph, path) - flatCost) > 1e-3f * flatCost) {
            state.SkipWithError("the searches disagree on the shortest path's cost");
            break;
        }
        ours.push_back((t1 - t0) / 1000.0);
        base.push_back((t2 - t1) / 1000.0);
    }
    auto summary = [](std::vector<double>& v, double& mean, double& p99) {
        std::sort(v.begin(), v.end());
        double sum = 0.0;
        for (double x : v) sum += x;
        mean = v.empty() ? 0.0 : sum / static_cast<double>(v.size());
        p99 = v.empty() ? 0.0 : v[std::min(v.size() - 1, v.size() * 99 / 100)];
    };
    double om, op, bm, bp;
    summary(ours, om, op);
    summary(base, bm, bp);
    state.counters["ours_mean_us"] = om;
    state.counters["flat_mean_us"] = bm;
    state.counters["ratio_mean"] = bm > 0 ? om / bm : 0.0;
    state.counters["ours_p99_us"] = op;
    state.counters["flat_p99_us"] = bp;
    state.counters["ratio_p99"] = bp > 0 ? op / bp : 0.0;
}
BENCHMARK(BM_SearchBesideFlatAStar)->Arg(256)->Arg(500)->Unit(benchmark::kMicrosecond)->Iterations(512);

// 100 agents at the bench's starts, each with its end as destination.
std::vector<PathAgent*> HundredAgents(World& world) {
    std::vector<PathAgent*> agents;
    for (int i = 0; i < 100; ++i) {
        auto* go = GameObject::Create("Agent");
        go->transform()->SetPosition(world.pairs[static_cast<size_t>(i)].first);
        auto* a = go->AddComponent<PathAgent>();
        a->SetRepathRate(0.0f);
        a->SetDestination(world.pairs[static_cast<size_t>(i)].second);
        agents.push_back(a);
    }
    return agents;
}

// 100 agents ask for long paths in the same tick; the budget spreads the
// searches over ticks. Every round puts each agent back at one end of its
// pair and sends it to the other, the ends swapped from round to round, so
// every round serves 100 long searches. Reports the cost of one tick against
// the budget and how many ticks it took to serve everybody.
void BM_HundredAgentsRequestAtOnce(benchmark::State& state) {
    World world(256);
    std::vector<PathAgent*> agents = HundredAgents(world);
    std::vector<double> tickMicros;
    double ticksToServe = 0.0, agentsOnly = 0.0;
    int rounds = 0;
    for (auto _ : state) {
        const bool back = rounds % 2 == 1;
        for (size_t k = 0; k < agents.size(); ++k) {
            const auto& [from, to] = world.pairs[k];
            agents[k]->transform()->SetPosition(back ? to : from);
            agents[k]->SetDestination(back ? from : to);
            agents[k]->SearchPath();
        }
        int ticks = 0;
        while (world.system->pendingPathCount() > 0) {
            auto t0 = std::chrono::steady_clock::now();
            world.system->Tick();
            auto t1 = std::chrono::steady_clock::now();
            tickMicros.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
            ++ticks;
        }
        for (PathAgent* a : agents) {
            if (!a->hasPath()) state.SkipWithError("an agent was left without a path");
        }
        // A tick with nothing to search: what the agents' own steps cost,
        // which the search budget does not cover.
        auto t0 = std::chrono::steady_clock::now();
        world.system->Tick();
        auto t1 = std::chrono::steady_clock::now();
        agentsOnly += std::chrono::duration<double, std::micro>(t1 - t0).count();
        ticksToServe += ticks;
        ++rounds;
    }
    const double budget = world.system->timeBudget() * 1e6;
    double over = 0.0;
    for (double t : tickMicros) over += t > budget ? 1.0 : 0.0;
    ReportPercentiles(state, tickMicros);
    state.counters["ticks_to_serve_100"] = ticksToServe / std::max(rounds, 1);
    state.counters["budget_us"] = budget;
    state.counters["agents_only_us"] = agentsOnly / std::max(rounds, 1);
    state.counters["share_over_budget"] = over / static_cast<double>(std::max<size_t>(tickMicros.size(), 1));
}
BENCHMARK(BM_HundredAgentsRequestAtOnce)->Unit(benchmark::kMillisecond);

// 100 agents ask again in every tick while their requests wait: reports the
// ticks until each of them had a path at least once.
void BM_HundredAgentsRequestEveryTick(benchmark::State& state) {
    World world(256);
    std::vector<PathAgent*> agents = HundredAgents(world);
    double ticksToServe = 0.0;
    int rounds = 0;
    for (auto _ : state) {
        std::vector<bool> served(agents.size(), false);
        size_t left = agents.size();
        int ticks = 0;
        while (left > 0 && ticks < 10000) {
            for (auto* a : agents) a->SearchPath();
            world.system->Tick();
            ++ticks;
            for (size_t k = 0; k < agents.size(); ++k) {
                if (!served[k] && agents[k]->hasPath()) {
                    served[k] = true;
                    --left;
                }
            }
        }
        if (left > 0) state.SkipWithError("an agent was never served");
        ticksToServe += ticks;
        ++rounds;
    }
    state.counters["ticks_until_all_served"] = ticksToServe / std::max(rounds, 1);
    state.counters["budget_us"] = world.system->timeBudget() * 1e6;
}
BENCHMARK(BM_HundredAgentsRequestEveryTick)->Unit(benchmark::kMillisecond)->Iterations(1);

// A grid the size of the largest shipped mission's (500 × 500 tiles, two
// nodes a tile along each axis and four on each side beyond), walled as
// CellObstacles walls it, with crates of two by two nodes on open ground
// that break and come back. Each crate's update is renumbered as the game
// renumbers it, then the whole grid is numbered again, as every update was
// before, from the same state: "update_*" is the first, "whole_grid" the
// second, both processor time per update, mean and max. The area counts of
// the two must agree.
class CratesOnCells final : public IObstacleSource {
public:
    CratesOnCells(int size, unsigned seed)
        : walls_(size, size, seed), size_(size), cells_(static_cast<size_t>(size * size), 0) {}
    bool OverlapCircle(Vector2 c, float r, LayerMask layers) const override {
        return walls_.OverlapCircle(c, r, layers) || Crate(c);
    }
    bool OverlapBox(Vector2 c, Vector2 s, float a, LayerMask layers) const override {
        return walls_.OverlapBox(c, s, a, layers) || Crate(c);
    }
    void Place(size_t k, bool stand) {
        const auto [x, y] = crates[k];
        for (int dy = 0; dy < 2; ++dy)
            for (int dx = 0; dx < 2; ++dx) cells_[static_cast<size_t>((y + dy) * size_ + x + dx)] = stand;
    }
    std::vector<std::pair<int, int>> crates;  // lower corner, in cells

private:
    bool Crate(Vector2 c) const {
        const int x = static_cast<int>(c.x), y = static_cast<int>(c.y);
        return x >= 0 && y >= 0 && x < size_ && y < size_ && cells_[static_cast<size_t>(y * size_ + x)];
    }
    CellObstacles walls_;
    int size_;
    std::vector<uint8_t> cells_;
};

void BM_CrateBreaksAndComesBack(benchmark::State& state) {
    constexpr int kSize = 500 * 2 + 8;
    auto source = std::make_shared<CratesOnCells>(kSize, 1234);
    GridGraph graph;
    graph.SetDimensions(kSize, kSize, 1.0f);
    graph.SetCenter({kSize * 0.5f, kSize * 0.5f, 0.0f});
    graph.collision().mask = 1u;
    graph.Scan(source.get());
    // Crates on open ground of the largest area, as a mission's crates stand
    // where players walk.
    std::vector<int> sizes(graph.areaCount() + 1, 0);
    for (auto& n : graph.nodes()) ++sizes[n.area()];
    const auto main = static_cast<uint32_t>(std::max_element(sizes.begin() + 1, sizes.end()) - sizes.begin());
    std::mt19937 rng(7);
    while (source->crates.size() < 400) {
        const int x = 4 + static_cast<int>(rng() % (kSize - 10)),
                  y = 4 + static_cast<int>(rng() % (kSize - 10));
        bool open = true;
        for (int dy = -1; dy < 3; ++dy)
            for (int dx = -1; dx < 3; ++dx) open = open && graph.GetNode(x + dx, y + dy)->area() == main;
        if (open) source->crates.emplace_back(x, y);
    }
    for (size_t k = 0; k < source->crates.size(); ++k) source->Place(k, true);
    graph.Scan(source.get());
    std::vector<double> opened, closed, whole;
    size_t k = 0;
    for (auto _ : state) {
        const size_t crate = k++ % source->crates.size();
        for (bool stand : {false, true}) {
            source->Place(crate, stand);
            const auto [x, y] = source->crates[crate];
            graph.UpdateNodes(Bounds({x + 1.0f, y + 1.0f, 0.0f}, {2.0f, 2.0f, 0.0f}), source.get());
            const double t0 = ThreadCpuNanos();
            graph.RenumberAreas();
            const double t1 = ThreadCpuNanos();
            const uint32_t areas = graph.areaCount();
            graph.RenumberWholeGrid();
            const double t2 = ThreadCpuNanos();
            if (graph.areaCount() != areas) state.SkipWithError("the renumberings disagree on the areas");
            (stand ? closed : opened).push_back((t1 - t0) / 1000.0);
            whole.push_back((t2 - t1) / 1000.0);
        }
    }
    auto mean = [](const std::vector<double>& v) {
        double sum = 0.0;
        for (double x : v) sum += x;
        return v.empty() ? 0.0 : sum / static_cast<double>(v.size());
    };
    auto most = [](const std::vector<double>& v) {
        return v.empty() ? 0.0 : *std::max_element(v.begin(), v.end());
    };
    state.counters["nodes"] = graph.nodeCount();
    state.counters["areas"] = graph.areaCount();
    state.counters["update_break_mean_us"] = mean(opened);
    state.counters["update_break_max_us"] = most(opened);
    state.counters["update_return_mean_us"] = mean(closed);
    state.counters["update_return_max_us"] = most(closed);
    state.counters["whole_grid_mean_us"] = mean(whole);
    state.counters["whole_grid_max_us"] = most(whole);
}
BENCHMARK(BM_CrateBreaksAndComesBack)->Unit(benchmark::kMillisecond)->Iterations(200);

}  // namespace

BENCHMARK_MAIN();
