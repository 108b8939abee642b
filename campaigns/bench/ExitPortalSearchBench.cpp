// The exit-portal search at its worst: a 100 × 80 main area where every cell
// is free ground but only the 5 × 5 room at the cell farthest from where the
// rings start passes, with four spawn positions to reach it from. The
// terrain is a grid in memory whose room test scans the 25 cells; the path
// queries answer at once, so the figure is the search's own cost.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <vector>

#include "campaigns/portals/PortalGenerator.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/ManualClockOptions.h"

namespace {

using namespace Quillmoor::Campaigns;

class GridTerrain final : public IExitPortalTerrain {
public:
    GridTerrain(int width, int depth)
        : _width(width), _depth(depth), _normal(static_cast<size_t>(width * depth), false) {}
    void MarkRoom(int x0, int y0) {
        for (int x = x0; x < x0 + 5; ++x)
            for (int y = y0; y < y0 + 5; ++y) _normal[static_cast<size_t>(y * _width + x)] = true;
    }
    loom::Vector3Int WorldToCell(loom::Vector3 p) const override {
        return {static_cast<int>(p.x), static_cast<int>(p.y), static_cast<int>(p.z)};
    }
    loom::Vector3 CellToWorld(loom::Vector3Int c) const override {
        return {static_cast<float>(c.x), static_cast<float>(c.y), static_cast<float>(c.z)};
    }
    bool IsOccupied(loom::Vector3Int) const override { return false; }
    bool IsGroundBelow(loom::Vector3Int) const override { return true; }
    bool IsAreaValid(int w, int d, loom::Vector3Int c) const override {
        if (c.x < 0 || c.y < 0 || c.x + w > _width || c.y + d > _depth) return false;
        for (int x = c.x; x < c.x + w; ++x)
            for (int y = c.y; y < c.y + d; ++y)
                if (!_normal[static_cast<size_t>(y * _width + x)]) return false;
        return true;
    }
    std::optional<loom::Vector3Int> TryFindValidArea(int, int, int) const override { return std::nullopt; }
    std::optional<PortalPathNode> NearestNode(loom::Vector3 p) const override {
        return PortalPathNode{p, true, 1};
    }
    std::optional<PortalPathNode> NearestWalkableNodeInArea(loom::Vector3 p, uint32_t) const override {
        return PortalPathNode{p, true, 1};
    }
    bool IsPathPossible(const PortalPathNode&, const PortalPathNode&) const override { return true; }

private:
    int _width, _depth;
    std::vector<bool> _normal;
};

void BM_ExitPortalSearchFarthestCellOnly(benchmark::State& state) {
    loom::Log::SetStderrEnabled(false);
    loom::Engine engine{loom::ManualClockOptions()};
    constexpr int W = 100, D = 80;
    const loom::Vector3 spawn(5.0f, 20.0f, 2.0f);
    const loom::Vector2Int o = GetOppositeCoordinate(5, 20, W, D);
    // The room cell farthest (by ring) from where the search starts.
    loom::Vector2Int far{0, 0};
    int best = -1;
    for (int x = 0; x + 5 <= W; ++x)
        for (int y = 0; y + 5 <= D; ++y) {
            const int r = std::abs(x - o.x) + std::abs(y - o.y);
            if (r > best) best = r, far = {x, y};
        }
    GridTerrain terrain(W, D);
    terrain.MarkRoom(far.x, far.y);
    auto* generator = loom::GameObject::Create("Generator")->AddComponent<PortalGenerator>();
    generator->portal = loom::GameObject::Create("Portal");
    generator->Init(&terrain, W, D);
    generator->randomPlayerPosition = [spawn] { return std::optional<loom::Vector3>(spawn); };
    generator->playerSpawnPositions = [] {
        return std::vector<loom::Vector3>{{5, 20, 2}, {6, 20, 2}, {5, 21, 2}, {6, 21, 2}};
    };
    double worst = 0.0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(generator->Server_GeneratePortal());
        worst = std::max(
            worst,
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    state.counters["candidates"] = generator->lastCandidatesTested;
    state.counters["max_ms"] = worst;
    state.counters["ring"] = best;
}
BENCHMARK(BM_ExitPortalSearchFarthestCellOnly)->Unit(benchmark::kMillisecond);

}  // namespace
