#include "platform/pathfinding/PathSearch.h"

#include <algorithm>

#include "platform/pathfinding/GridGraph.h"

namespace loom::pathfinding {

namespace {
// Lowest f first; among equals the one nearer the goal, so straight runs are
// preferred and the order does not depend on the heap's layout.
bool Later(float fa, float ha, int na, float fb, float hb, int nb) {
    if (fa != fb) return fa > fb;
    if (ha != hb) return ha > hb;
    return na > nb;
}
}  // namespace

float PathSearch::Estimate(int x, int z) const {
    const int dx = x - endX_, dz = z - endZ_;
    const int ax = dx < 0 ? -dx : dx, az = dz < 0 ? -dz : dz;
    const int diagonals = ax < az ? ax : az;
    const float diagonal = (dx > 0) == (dz > 0) ? diagonalSame_ : diagonalOpposite_;
    // A hair under the exact figure: summed step by step, the real costs
    // round differently, and the estimate must never pass them.
    return (static_cast<float>(diagonals) * diagonal + static_cast<float>(ax - diagonals) * straightX_ +
            static_cast<float>(az - diagonals) * straightZ_) *
           0.99999f;
}

void PathSearch::Begin(GridGraph& graph, int startIndex, int endIndex) {
    graph_ = &graph;
    start_ = startIndex;
    end_ = endIndex;
    expanded_ = 0;
    width_ = graph.scannedWidth();
    endX_ = endIndex % width_;
    endZ_ = endIndex / width_;
    straightX_ = graph.StepCost(0);
    straightZ_ = graph.StepCost(1);
    diagonalSame_ = graph.StepCost(4);      // (+x, +z) and (-x, -z)
    diagonalOpposite_ = graph.StepCost(5);  // (-x, +z) and (+x, -z)
    const size_t n = static_cast<size_t>(graph.nodeCount());
    if (g_.size() != n) {
        g_.assign(n, 0.0f);
        parent_.assign(n, -1);
        opened_.assign(n, 0);
        closed_.assign(n, 0);
        generation_ = 0;
    }
    if (++generation_ == 0) {
        std::fill(opened_.begin(), opened_.end(), 0);
        std::fill(closed_.begin(), closed_.end(), 0);
        generation_ = 1;
    }
    heap_.clear();
    g_[static_cast<size_t>(start_)] = 0.0f;
    parent_[static_cast<size_t>(start_)] = -1;
    opened_[static_cast<size_t>(start_)] = generation_;
    const float h = Estimate(start_ % width_, start_ / width_);
    heap_.push_back({h, h, start_});
    state_ = State::Running;
}

PathSearch::State PathSearch::Step(int maxExpansions) {
    auto cmp = [](const Open& a, const Open& b) { return Later(a.f, a.h, a.node, b.f, b.h, b.node); };
    // A graph scanned again under a search has other nodes: give up rather
    // than read past the search's arrays.
    if (state_ == State::Running && static_cast<size_t>(graph_->nodeCount()) != g_.size()) state_ = State::Failed;
    const uint8_t* connections = graph_->connectionData();
    const uint8_t* walkable = graph_->walkableData();
    float stepCost[8];
    int offset[8];
    for (int d = 0; d < 8; ++d) {
        stepCost[d] = graph_->StepCost(d);
        offset[d] = GridGraph::kDz[d] * width_ + GridGraph::kDx[d];
    }
    while (state_ == State::Running && maxExpansions-- > 0) {
        if (heap_.empty()) {
            state_ = State::Failed;
            break;
        }
        std::pop_heap(heap_.begin(), heap_.end(), cmp);
        Open top = heap_.back();
        heap_.pop_back();
        const size_t cur = static_cast<size_t>(top.node);
        if (closed_[cur] == generation_) continue;  // a stale, costlier entry
        closed_[cur] = generation_;
        ++expanded_;
        if (top.node == end_) {
            state_ = State::Found;
            break;
        }
        const uint8_t links = connections[cur];
        const int x = top.node % width_, z = top.node / width_;
        for (int d = 0; d < 8; ++d) {
            // A connection only ever points inside the grid.
            if (!(links & (1u << d))) continue;
            const int next = top.node + offset[d];
            const size_t ni = static_cast<size_t>(next);
            if (!walkable[ni]) continue;  // closed since the last reconnection
            if (closed_[ni] == generation_) continue;
            const float g = g_[cur] + stepCost[d];
            if (opened_[ni] == generation_ && g >= g_[ni]) continue;
            opened_[ni] = generation_;
            g_[ni] = g;
            parent_[ni] = top.node;
            const float h = Estimate(x + GridGraph::kDx[d], z + GridGraph::kDz[d]);
            heap_.push_back({g + h, h, next});
            std::push_heap(heap_.begin(), heap_.end(), cmp);
        }
    }
    return state_;
}

std::vector<int> PathSearch::Result() const {
    std::vector<int> out;
    if (state_ != State::Found) return out;
    for (int n = end_; n >= 0; n = parent_[static_cast<size_t>(n)]) out.push_back(n);
    std::reverse(out.begin(), out.end());
    return out;
}

}  // namespace loom::pathfinding
