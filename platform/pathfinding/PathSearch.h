#pragma once
// A* over one grid graph, resumable: Step() expands at most a given number of
// nodes, so one long search can be spread over several ticks. Step costs are
// the world lengths of the grid steps and the estimate is the straight world
// distance, so the paths found are shortest in world units.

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
    float Estimate(int node) const;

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
};

}  // namespace loom::pathfinding
