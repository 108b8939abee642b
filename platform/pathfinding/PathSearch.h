#pragma once
// A* over one grid graph, resumable: Step() expands at most a given number of
// nodes, so one long search can be spread over several ticks. Step costs are
// the world lengths of the grid steps, so the paths found are shortest in
// world units. The estimate is the cost of the cheapest walk on the open grid:
// as many diagonal steps as the shorter side needs, then straight ones. Every
// grid step is a straight world segment, so no walk is cheaper than that (on
// square and isometric grids alike) and the estimate never overstates.
//
// Long requests on square grids use jump-point search: straight and diagonal
// runs are scanned without queueing the nodes along them, and only the nodes
// where a shortest path may turn (a wall corner beside the run, or the end)
// enter the open list. It finds paths of the same cost as A*, never cutting a
// corner, and Result() lists every node along them. It needs one straight
// step length and one diagonal length, and connections that match the
// walkable flags; anything else (isometric grids, a SetWalkable waiting for a
// reconnection) is searched with A*.

#include <cstdint>
#include <vector>

namespace loom::pathfinding {

class GridGraph;

class PathSearch {
public:
    enum class State { Idle, Running, Found, Failed };

    // From this many nodes apart along x or z a request counts as long.
    static constexpr int kDefaultJumpSearchFrom = 64;

    void Begin(GridGraph& graph, int startIndex, int endIndex);
    // Expands at most about this many nodes' worth of work: with jump-point
    // search a turning node counts one, and every 32 nodes scanned one more.
    State Step(int maxExpansions);
    State state() const { return state_; }
    // Node indices from start to end, once Found.
    std::vector<int> Result() const;
    // The same into `out` (emptied first), which keeps its room.
    void Result(std::vector<int>& out) const;
    GridGraph* graph() const { return graph_; }
    int expanded() const { return expanded_; }
    // Whether the search under way is a jump-point search.
    bool jumping() const { return jumping_; }
    // Ends at least this many nodes apart (along x or z) use jump-point search
    // where the graph allows it; 0 for every request.
    void SetJumpSearchFrom(int nodes) { jumpSearchFrom_ = nodes; }
    int jumpSearchFrom() const { return jumpSearchFrom_; }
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
    State StepAStar(int maxExpansions);
    State StepJumps(int maxExpansions);
    bool Free(int x, int z) const {
        return x >= 0 && z >= 0 && x < width_ && z < depth_ && walkable_[z * width_ + x];
    }
    int JumpStraightX(int x, int z, int dx);
    int JumpStraightZ(int x, int z, int dz);
    int JumpDiagonal(int x, int z, int dx, int dz);
    void Reach(int from, int node, float g);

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
    int depth_ = 0;
    bool jumping_ = false;
    int jumpSearchFrom_ = kDefaultJumpSearchFrom;
    const uint8_t* walkable_ = nullptr;
    long scanned_ = 0;  // nodes looked at by the jumps of this Step
    int endX_ = 0, endZ_ = 0;
    float straightX_ = 0, straightZ_ = 0, diagonalSame_ = 0, diagonalOpposite_ = 0;
};

}  // namespace loom::pathfinding
