#pragma once
// A* over one grid graph, resumable: Step() expands at most a given number of
// nodes, so one long search can be spread over several ticks. Step costs are
// the world lengths of the grid steps, so the paths found are shortest in
// world units. The estimate is the cost of the cheapest walk on the open grid:
// as many diagonal steps as the shorter side needs, then straight ones. Every
// grid step is a straight world segment, so no walk is cheaper than that (on
// square and isometric grids alike) and the estimate never overstates.

#include <cstdint>
#include <vector>

namespace loom::pathfinding {

class GridGraph;

class PathSearch {
public:
    enum class State { Idle, Running, Found, Failed };

    void Begin(GridGraph& graph, int startIndex, int endIndex);
    State Step(int maxExpansions);
    State state() const { return state_; }
    // Node indices from start to end, once Found.
    std::vector<int> Result() const;
    GridGraph* graph() const { return graph_; }
    int expanded() const { return expanded_; }
    void Reset() {
        state_ = State::Idle;
        graph_ = nullptr;
    }

private:
    struct Open {
        float f;
        float h;
        int node;
    };
    float Estimate(int x, int z) const;

    GridGraph* graph_ = nullptr;
    int start_ = -1;
    int end_ = -1;
    State state_ = State::Idle;
    int expanded_ = 0;
    uint32_t generation_ = 0;
    std::vector<float> g_;
    std::vector<int> parent_;
    std::vector<uint32_t> opened_;  // generation in which the node was reached
    std::vector<uint32_t> closed_;
    std::vector<Open> heap_;
    int width_ = 0;
    int endX_ = 0, endZ_ = 0;
    float straightX_ = 0, straightZ_ = 0, diagonalSame_ = 0, diagonalOpposite_ = 0;
};

}  // namespace loom::pathfinding
