#pragma once
// A grid graph: width × depth nodes of one size, laid in the world by a
// centre and a rotation, square or isometric. A node is walkable when the scan
// found no obstacle under it and nobody made it unwalkable; it connects to its
// walkable neighbours (eight, never cutting a corner). Connected nodes share
// an area number, so two nodes can be joined by a path exactly when their
// areas are equal.
//
// Layout: node (x, z) sits at graph-plane point ((x + 0.5 - width/2) ·
// nodeSize, (z + 0.5 - depth/2) · nodeSize). Isometric cells squash that plane
// along its x = z diagonal by cos(isometricAngle); the rotation (Euler degrees)
// then turns the plane into the world, and the centre moves it. The default
// rotation lays graph x along world x and graph z along world y. With
// rotation (-45, 270, 90) and an isometric angle of 60°, neighbours along x
// and z lie (0.25, 0.125) and (-0.25, 0.125) apart for node size √2/4: four
// nodes per 1 × 0.5 diamond tile.

#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

#include "platform/engine/Bounds.h"
#include "platform/engine/Quaternion.h"
#include "platform/engine/Vector3.h"
#include "platform/pathfinding/ObstacleSource.h"

namespace loom::pathfinding {

class GridGraph;

enum class GridShape { Square, Isometric };
enum class CollisionShape { Circle, Box };

struct CollisionSettings {
    CollisionShape shape = CollisionShape::Circle;
    // Relative to the node size: 1 covers the node's width.
    float diameter = 1.0f;
    LayerMask mask = 0;
};

class GridNode {
public:
    int x() const { return x_; }
    int z() const { return z_; }
    int index() const { return index_; }
    bool walkable() const { return walkable_; }
    // Makes the node walkable or not on top of the scan: a node the scan found
    // blocked stays unwalkable. Connections follow at the next
    // RecalculateAllConnections (or graph update).
    void SetWalkable(bool walkable);
    // Connected area; 0 for an unwalkable node.
    uint32_t area() const;
    Vector3 position() const { return position_; }
    // The world position in thousandths of a unit, rounded.
    Vector3Int positionInt() const;
    GridGraph* graph() const { return graph_; }
    // Bit d set when the neighbour in direction d (see GridGraph) is connected.
    uint8_t connections() const { return connections_; }

private:
    friend class GridGraph;
    GridGraph* graph_ = nullptr;
    int x_ = 0;
    int z_ = 0;
    int index_ = 0;
    Vector3 position_;
    bool blocked_ = false;      // by the last obstacle test
    bool userWalkable_ = true;  // by SetWalkable
    bool walkable_ = true;
    uint8_t connections_ = 0;
    // The label of the node's area (see GridGraph: the area's number is the
    // label's), 0 for an unwalkable node.
    uint32_t area_ = 0;
};

struct NearestNodeConstraint {
    bool walkable = false;
    // Only nodes of this area (0: any). Areas are numbered per graph, so an
    // area query over several graphs names the graph too.
    uint32_t area = 0;
    const GridGraph* graph = nullptr;
    // Search no further than this many world units (walkable or area queries).
    float maxDistance = std::numeric_limits<float>::infinity();
};

class GridGraph {
public:
    // Neighbour directions: 0 +x, 1 +z, 2 -x, 3 -z, then the diagonals
    // 4 (+x,+z), 5 (-x,+z), 6 (-x,-z), 7 (+x,-z).
    static constexpr int kDx[8] = {1, 0, -1, 0, 1, -1, -1, 1};
    static constexpr int kDz[8] = {0, 1, 0, -1, 1, 1, -1, -1};

    GridGraph() = default;
    GridGraph(const GridGraph&) = delete;
    GridGraph& operator=(const GridGraph&) = delete;

    void SetDimensions(int width, int depth, float nodeSize);
    int width() const { return width_; }
    int depth() const { return depth_; }
    float nodeSize() const { return nodeSize_; }
    void SetCenter(Vector3 center) { center_ = center; }
    Vector3 center() const { return center_; }
    void SetRotation(Vector3 eulerDegrees) { rotation_ = eulerDegrees; }
    Vector3 rotation() const { return rotation_; }
    void SetShape(GridShape shape) { shape_ = shape; }
    GridShape shape() const { return shape_; }
    void SetIsometricAngle(float degrees) { isometricAngle_ = degrees; }
    float isometricAngle() const { return isometricAngle_; }
    CollisionSettings& collision() { return collision_; }
    const CollisionSettings& collision() const { return collision_; }

    // Builds the nodes for the current settings, tests every node for
    // obstacles (none without a source), connects them and numbers the areas.
    // Earlier SetWalkable calls are forgotten. Node pointers of an earlier scan
    // become invalid.
    void Scan(const IObstacleSource* obstacles);
    bool scanned() const { return !nodes_.empty(); }
    // Tests the nodes whose obstacle shape may touch `bounds` again, then
    // reconnects them and renumbers the areas.
    void UpdateArea(const Bounds& bounds, const IObstacleSource* obstacles);
    // UpdateArea without the renumbering: several updates in a row renumber
    // once, by RenumberAreas after the last, and end as UpdateArea one after
    // another would. False when `bounds` missed every node (nothing changed,
    // the areas need no renumbering for it).
    bool UpdateNodes(const Bounds& bounds, const IObstacleSource* obstacles);
    // Renumbers after updates. While the connections follow the walkable
    // flags it looks only at the updated nodes and the areas they touch:
    // areas joined by opened nodes take the largest one's label, an area that
    // lost nodes is flooded again to find its parts. The numbers stay those a
    // numbering of the whole grid gives.
    void RenumberAreas() { FloodAreas(); }
    // The whole grid numbered again, as RenumberAreas does after updates
    // that cover much of it (for comparison in benchmarks).
    void RenumberWholeGrid();
    // Reconnects every node from the walkable flags and renumbers the areas.
    void RecalculateAllConnections();

    int nodeCount() const { return static_cast<int>(nodes_.size()); }
    // The dimensions of the nodes as last scanned (width() and depth() may
    // already hold new settings).
    int scannedWidth() const { return layoutWidth_; }
    int scannedDepth() const { return layoutDepth_; }
    GridNode* GetNode(int x, int z);
    const GridNode* GetNode(int x, int z) const;
    GridNode& node(int index) { return nodes_[static_cast<size_t>(index)]; }
    const GridNode& node(int index) const { return nodes_[static_cast<size_t>(index)]; }
    std::vector<GridNode>& nodes() { return nodes_; }
    // The neighbour in direction d, or null past the edge.
    const GridNode* Neighbour(const GridNode& n, int d) const;
    // World length of one step in direction d.
    float StepCost(int d) const { return stepCost_[d]; }
    // Per node, by index: its connection bits, and whether it is walkable
    // now (SetWalkable shows here at once, connections at the next
    // reconnection). Flat copies for searches, which read little of a node.
    const uint8_t* connectionData() const { return connectionFlags_.data(); }
    const uint8_t* walkableData() const { return walkableFlags_.data(); }
    // True while the connections are exactly those of the walkable flags: no
    // SetWalkable has changed a node since the last full reconnection.
    bool connectionsCurrent() const { return connectionsCurrent_; }

    Vector3 NodeToWorld(float gx, float gz) const;
    // Graph coordinates (node units, node (x, z) spans [x, x+1)) of a world
    // point projected onto the graph plane.
    Vector2 WorldToGraph(Vector3 world) const;
    // The nearest node matching the constraint, or null.
    GridNode* GetNearest(Vector3 position, const NearestNodeConstraint& constraint = {});
    uint32_t areaCount() const { return areaCount_; }

private:
    friend class GridNode;
    void Layout();
    void Recompute();
    void TestNode(GridNode& n, const IObstacleSource* obstacles);
    void Connect(GridNode& n);
    void FloodAreas();
    void NumberWholeGrid();
    void NumberRuns();
    void NumberByFlood();
    void NumberUpdated();
    void SplitClosedAreas();
    void JoinOpenedNodes();
    void NextMark();
    void SplitArea(uint32_t label);
    void RankLabels();
    uint32_t NewLabel();
    void FreeLabel(uint32_t label);
    void Moved(uint32_t label);
    void Relabel(int index, uint32_t label);
    int FloodRelabel(int seed, uint32_t from, uint32_t to);

    int width_ = 0;
    int depth_ = 0;
    float nodeSize_ = 1.0f;
    Vector3 center_;
    Vector3 rotation_{-90.0f, 270.0f, 90.0f};
    GridShape shape_ = GridShape::Square;
    float isometricAngle_ = 0.0f;
    CollisionSettings collision_;
    // The layout of the last scan; later setting changes wait for a scan.
    int layoutWidth_ = 0;
    int layoutDepth_ = 0;
    float layoutNodeSize_ = 1.0f;
    Vector3 layoutCenter_;
    Quaternion worldRotation_;
    float squash_ = 1.0f;
    float stepCost_[8] = {};
    std::vector<GridNode> nodes_;
    std::vector<uint8_t> connectionFlags_;
    std::vector<uint8_t> walkableFlags_;
    // Each node's area label as last numbered (as its GridNode holds it), the
    // numbering under way, and the numbering's stack and runs (nodes joined
    // along x), kept from one numbering to the next.
    std::vector<uint32_t> areas_;
    std::vector<uint32_t> floodAreas_;
    std::vector<int> floodStack_;
    struct FloodRun {
        int start, end;  // first and last node
        int parent;      // union-find: the run of the smallest index joined to it, once found
        uint32_t area;
    };
    std::vector<FloodRun> runs_;
    std::vector<int> runAbove_, runHere_;  // by column: the run of the previous and of this row
    // A node holds a label; the area's number is its label's rank by first
    // node in index order (what a numbering of the whole grid gives), so
    // areas that join or split change a few labels and a short table, not
    // the nodes of every area numbered after them. A numbering of the whole
    // grid makes each label its number.
    std::vector<uint32_t> labelNumber_{0};
    struct AreaLabel {
        int first = 0;        // its first node in index order
        int size = 0;         // nodes; 0 for a free label
        uint32_t parent = 0;  // union-find while opened nodes join areas
        uint32_t mark = 0;    // stamp: touched by this step of the renumbering
        uint32_t moved = 0;   // stamp: its rank may have changed
        int ranked = -1;      // the first node it was last ranked by; -1 while unranked
    };
    std::vector<AreaLabel> labels_{AreaLabel{}};
    std::vector<uint32_t> numberLabel_{0};  // by number
    std::vector<uint32_t> freeLabels_;
    // True while the labels are the connected parts of connections that go
    // both ways (numbered by runs), so updated nodes can be renumbered alone;
    // the node ranges reconnected since the last numbering.
    bool labelsIncremental_ = false;
    struct NodeRange {
        int x0, z0, x1, z1;
    };
    std::vector<NodeRange> updated_;
    int updatedNodes_ = 0;
    // The renumbering's working state: stamps, the labels touched and moved,
    // per node the flood that reached it (above visitBase_), and the floods
    // run side by side from an area's updated nodes.
    uint32_t markStamp_ = 0;
    uint32_t moveStamp_ = 0;
    std::vector<uint32_t> touchedLabels_, movedLabels_, rankScratch_, rankMerged_;
    std::vector<uint32_t> visit_;
    uint32_t visitBase_ = 0;
    struct SideFlood {
        uint32_t parent;  // union-find over the floods that met
        int seed, first, size;
        size_t frontier;  // its queue in floodQueues_
        size_t head;
        bool done;
    };
    std::vector<SideFlood> floods_;
    std::vector<std::vector<int>> floodQueues_;
    std::vector<uint32_t> liveFloods_;
    uint32_t areaCount_ = 0;
    bool connectionsCurrent_ = true;
};

inline uint32_t GridNode::area() const {
    return area_ == 0 ? 0u : graph_->labelNumber_[area_];
}

}  // namespace loom::pathfinding
