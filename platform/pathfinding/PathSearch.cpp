#include "platform/pathfinding/PathSearch.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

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

bool Near(float a, float b) {
    return std::fabs(a - b) <= 1e-5f * std::max(std::fabs(a), std::fabs(b));
}

// Jump-point search relies on one straight and one diagonal length, with a
// diagonal dearer than a straight step and cheaper than two of them.
bool OctileSteps(const GridGraph& g) {
    const float s = g.StepCost(0), d = g.StepCost(4);
    return Near(s, g.StepCost(1)) && Near(s, g.StepCost(2)) && Near(s, g.StepCost(3)) &&
           Near(d, g.StepCost(5)) && Near(d, g.StepCost(6)) && Near(d, g.StepCost(7)) && d > s &&
           d < 2.0f * s;
}

int Sign(int v) {
    return (v > 0) - (v < 0);
}

int Direction(int dx, int dz) {
    for (int d = 0; d < 8; ++d) {
        if (GridGraph::kDx[d] == dx && GridGraph::kDz[d] == dz) return d;
    }
    return -1;
}

bool Later(const auto& a, const auto& b) {
    return Later(a.f, a.h, a.node, b.f, b.h, b.node);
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
    depth_ = graph.scannedDepth();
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
    const int apart = std::max(std::abs(start_ % width_ - endX_), std::abs(start_ / width_ - endZ_));
    jumping_ = apart >= jumpSearchFrom_ && graph.connectionsCurrent() && OctileSteps(graph);
}

PathSearch::State PathSearch::Step(int maxExpansions) {
    // A graph scanned again under a search has other nodes: give up rather
    // than read past the search's arrays.
    if (state_ == State::Running && static_cast<size_t>(graph_->nodeCount()) != g_.size())
        state_ = State::Failed;
    // A node made unwalkable or walkable since Begin: the jumps would no
    // longer follow the connections, so the search starts over with A*.
    if (state_ == State::Running && jumping_ && !graph_->connectionsCurrent()) {
        const int from = jumpSearchFrom_;
        jumpSearchFrom_ = std::numeric_limits<int>::max();
        Begin(*graph_, start_, end_);
        jumpSearchFrom_ = from;
    }
    return jumping_ ? StepJumps(maxExpansions) : StepAStar(maxExpansions);
}

PathSearch::State PathSearch::StepAStar(int maxExpansions) {
    auto cmp = [](const Open& a, const Open& b) { return Later(a, b); };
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

void PathSearch::Reach(int from, int node, float g) {
    const size_t ni = static_cast<size_t>(node);
    if (closed_[ni] == generation_) return;
    if (opened_[ni] == generation_ && g >= g_[ni]) return;
    opened_[ni] = generation_;
    g_[ni] = g;
    parent_[ni] = from;
    const float h = Estimate(node % width_, node / width_);
    heap_.push_back({g + h, h, node});
    std::push_heap(heap_.begin(), heap_.end(), [](const Open& a, const Open& b) { return Later(a, b); });
}

// A run along x stops where a node beside it opens while the one behind that
// was closed: a shortest path may turn round the wall's end there.
int PathSearch::JumpStraightX(int x, int z, int dx) {
    const uint8_t* row = walkable_ + z * width_;
    const uint8_t* up = z + 1 < depth_ ? row + width_ : nullptr;
    const uint8_t* down = z > 0 ? row - width_ : nullptr;
    const int start = x;
    for (;;) {
        const int nx = x + dx;
        if (nx < 0 || nx >= width_ || !row[nx]) {
            scanned_ += std::abs(x - start) + 1;
            return -1;
        }
        x = nx;
        if (x == endX_ && z == endZ_) break;
        if ((up && up[x] && !up[x - dx]) || (down && down[x] && !down[x - dx])) break;
    }
    scanned_ += std::abs(x - start);
    return z * width_ + x;
}

int PathSearch::JumpStraightZ(int x, int z, int dz) {
    const bool right = x + 1 < width_, left = x > 0;
    const int stride = dz * width_;
    const int start = z;
    int i = z * width_ + x;
    for (;;) {
        const int nz = z + dz;
        if (nz < 0 || nz >= depth_ || !walkable_[i + stride]) {
            scanned_ += std::abs(z - start) + 1;
            return -1;
        }
        z = nz;
        i += stride;
        if (x == endX_ && z == endZ_) break;
        if ((right && walkable_[i + 1] && !walkable_[i + 1 - stride]) ||
            (left && walkable_[i - 1] && !walkable_[i - 1 - stride]))
            break;
    }
    scanned_ += std::abs(z - start);
    return i;
}

// A diagonal run never cuts a corner, so nothing beside it forces a turn; it
// stops where one of its two straight runs would stop at a node.
int PathSearch::JumpDiagonal(int x, int z, int dx, int dz) {
    for (;;) {
        if (!Free(x + dx, z) || !Free(x, z + dz) || !Free(x + dx, z + dz)) return -1;
        x += dx;
        z += dz;
        ++scanned_;
        if (x == endX_ && z == endZ_) break;
        if (JumpStraightX(x, z, dx) >= 0 || JumpStraightZ(x, z, dz) >= 0) break;
    }
    return z * width_ + x;
}

PathSearch::State PathSearch::StepJumps(int maxExpansions) {
    walkable_ = graph_->walkableData();
    long budget = static_cast<long>(maxExpansions) * 32;
    while (state_ == State::Running && budget > 0) {
        if (heap_.empty()) {
            state_ = State::Failed;
            break;
        }
        std::pop_heap(heap_.begin(), heap_.end(), [](const Open& a, const Open& b) { return Later(a, b); });
        const Open top = heap_.back();
        heap_.pop_back();
        const size_t cur = static_cast<size_t>(top.node);
        if (closed_[cur] == generation_) continue;
        closed_[cur] = generation_;
        ++expanded_;
        if (top.node == end_) {
            state_ = State::Found;
            break;
        }
        const int x = top.node % width_, z = top.node / width_;
        // The directions a shortest path may leave this node in: all of them
        // at the start; else onwards, and round a wall end beside a straight
        // run.
        uint8_t dirs = 0;
        const int from = parent_[cur];
        if (from < 0) {
            dirs = 0xff;
        } else {
            const int dx = Sign(x - from % width_), dz = Sign(z - from / width_);
            dirs |= static_cast<uint8_t>(1u << Direction(dx, dz));
            if (dx != 0 && dz != 0) {
                dirs |= static_cast<uint8_t>((1u << Direction(dx, 0)) | (1u << Direction(0, dz)));
            } else if (dx != 0) {
                for (int s = -1; s <= 1; s += 2) {
                    if (Free(x, z + s) && !Free(x - dx, z + s))
                        dirs |= static_cast<uint8_t>((1u << Direction(0, s)) | (1u << Direction(dx, s)));
                }
            } else {
                for (int s = -1; s <= 1; s += 2) {
                    if (Free(x + s, z) && !Free(x + s, z - dz))
                        dirs |= static_cast<uint8_t>((1u << Direction(s, 0)) | (1u << Direction(s, dz)));
                }
            }
        }
        scanned_ = 0;
        for (int d = 0; d < 8; ++d) {
            if (!(dirs & (1u << d))) continue;
            const int dx = GridGraph::kDx[d], dz = GridGraph::kDz[d];
            const int to = d < 4 ? (dx != 0 ? JumpStraightX(x, z, dx) : JumpStraightZ(x, z, dz))
                                 : JumpDiagonal(x, z, dx, dz);
            if (to < 0) continue;
            const int steps = std::max(std::abs(to % width_ - x), std::abs(to / width_ - z));
            Reach(top.node, to, g_[cur] + static_cast<float>(steps) * graph_->StepCost(d));
        }
        budget -= 32 + scanned_;
    }
    return state_;
}

std::vector<int> PathSearch::Result() const {
    std::vector<int> out;
    Result(out);
    return out;
}

void PathSearch::Result(std::vector<int>& out) const {
    out.clear();
    if (state_ != State::Found) return;
    for (int n = end_; n >= 0; n = parent_[static_cast<size_t>(n)]) {
        // A jump's parent may lie several nodes back along one direction:
        // list the nodes between as well.
        const int from = parent_[static_cast<size_t>(n)];
        out.push_back(n);
        if (from < 0) continue;
        const int dx = Sign(from % width_ - n % width_), dz = Sign(from / width_ - n / width_);
        for (int m = n + dz * width_ + dx; m != from; m += dz * width_ + dx) out.push_back(m);
    }
    std::reverse(out.begin(), out.end());
}

}  // namespace loom::pathfinding
