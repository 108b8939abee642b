#include "platform/pathfinding/GridGraph.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/Assert.h"
#include "platform/engine/Mathf.h"

namespace loom::pathfinding {

namespace {
constexpr float kInvSqrt2 = 0.70710678f;
}

void GridNode::SetWalkable(bool walkable) {
    userWalkable_ = walkable;
    const bool was = walkable_;
    walkable_ = walkable && !blocked_;
    if (graph_ && was != walkable_) graph_->connectionsCurrent_ = false;
    if (graph_ && static_cast<size_t>(index_) < graph_->walkableFlags_.size())
        graph_->walkableFlags_[static_cast<size_t>(index_)] = walkable_;
}

Vector3Int GridNode::positionInt() const {
    return {Mathf::RoundToInt(position_.x * 1000.0f), Mathf::RoundToInt(position_.y * 1000.0f),
            Mathf::RoundToInt(position_.z * 1000.0f)};
}

void GridGraph::SetDimensions(int width, int depth, float nodeSize) {
    LOOM_ASSERT(width >= 0 && depth >= 0 && nodeSize > 0.0f, "grid dimensions must be positive");
    width_ = width;
    depth_ = depth;
    nodeSize_ = nodeSize;
}

void GridGraph::Layout() {
    layoutWidth_ = width_;
    layoutDepth_ = depth_;
    layoutNodeSize_ = nodeSize_;
    layoutCenter_ = center_;
    worldRotation_ = Quaternion::Euler(rotation_);
    squash_ = shape_ == GridShape::Isometric ? std::cos(isometricAngle_ * Mathf::Deg2Rad) : 1.0f;
    // A near-flat squash would make world → graph blow up.
    squash_ = Mathf::Clamp(squash_, 1e-3f, 1.0f);
    const Vector3 origin = NodeToWorld(0.0f, 0.0f);
    for (int d = 0; d < 8; ++d) {
        stepCost_[d] =
            (NodeToWorld(static_cast<float>(kDx[d]), static_cast<float>(kDz[d])) - origin).magnitude();
    }
}

Vector3 GridGraph::NodeToWorld(float gx, float gz) const {
    float u = (gx - layoutWidth_ * 0.5f) * layoutNodeSize_;
    float v = (gz - layoutDepth_ * 0.5f) * layoutNodeSize_;
    if (squash_ != 1.0f) {
        float along = (u + v) * kInvSqrt2 * squash_;
        float across = (u - v) * kInvSqrt2;
        u = (along + across) * kInvSqrt2;
        v = (along - across) * kInvSqrt2;
    }
    return layoutCenter_ + worldRotation_ * Vector3{u, 0.0f, v};
}

Vector2 GridGraph::WorldToGraph(Vector3 world) const {
    Vector3 local = Quaternion::Inverse(worldRotation_) * (world - layoutCenter_);
    float u = local.x;
    float v = local.z;
    if (squash_ != 1.0f) {
        float along = (u + v) * kInvSqrt2 / squash_;
        float across = (u - v) * kInvSqrt2;
        u = (along + across) * kInvSqrt2;
        v = (along - across) * kInvSqrt2;
    }
    return {u / layoutNodeSize_ + layoutWidth_ * 0.5f, v / layoutNodeSize_ + layoutDepth_ * 0.5f};
}

void GridGraph::Scan(const IObstacleSource* obstacles) {
    Layout();
    const size_t count = static_cast<size_t>(width_) * static_cast<size_t>(depth_);
    nodes_.assign(count, GridNode{});
    // The flat copies follow the nodes from here on (TestNode, Connect, SetWalkable).
    connectionFlags_.assign(count, 0);
    walkableFlags_.assign(count, 1);
    areas_.clear();
    for (int z = 0; z < depth_; ++z) {
        for (int x = 0; x < width_; ++x) {
            GridNode& n = nodes_[static_cast<size_t>(z * width_ + x)];
            n.graph_ = this;
            n.x_ = x;
            n.z_ = z;
            n.index_ = z * width_ + x;
            n.position_ = NodeToWorld(x + 0.5f, z + 0.5f);
            TestNode(n, obstacles);
        }
    }
    Recompute();
}

void GridGraph::TestNode(GridNode& n, const IObstacleSource* obstacles) {
    n.blocked_ = false;
    if (obstacles && collision_.mask != 0) {
        const float size = collision_.diameter * layoutNodeSize_;
        const Vector2 at{n.position_.x, n.position_.y};
        if (collision_.shape == CollisionShape::Circle) {
            n.blocked_ = obstacles->OverlapCircle(at, size * 0.5f, collision_.mask);
        } else {
            Vector3 axis = worldRotation_ * Vector3::right();
            float angle = std::atan2(axis.y, axis.x) * Mathf::Rad2Deg;
            n.blocked_ = obstacles->OverlapBox(at, {size, size}, angle, collision_.mask);
        }
    }
    n.walkable_ = n.userWalkable_ && !n.blocked_;
    walkableFlags_[static_cast<size_t>(n.index_)] = n.walkable_;
}

GridNode* GridGraph::GetNode(int x, int z) {
    if (x < 0 || z < 0 || x >= layoutWidth_ || z >= layoutDepth_ || nodes_.empty()) return nullptr;
    return &nodes_[static_cast<size_t>(z * layoutWidth_ + x)];
}

const GridNode* GridGraph::GetNode(int x, int z) const {
    return const_cast<GridGraph*>(this)->GetNode(x, z);
}

const GridNode* GridGraph::Neighbour(const GridNode& n, int d) const {
    return GetNode(n.x_ + kDx[d], n.z_ + kDz[d]);
}

void GridGraph::Connect(GridNode& n) {
    n.connections_ = 0;
    connectionFlags_[static_cast<size_t>(n.index_)] = 0;
    if (!n.walkable_) return;
    for (int d = 0; d < 8; ++d) {
        const GridNode* nb = Neighbour(n, d);
        if (!nb || !nb->walkable_) continue;
        if (d >= 4) {
            // Never cut a corner: both straight neighbours must be open.
            const GridNode* a = GetNode(n.x_ + kDx[d], n.z_);
            const GridNode* b = GetNode(n.x_, n.z_ + kDz[d]);
            if (!a || !b || !a->walkable_ || !b->walkable_) continue;
        }
        n.connections_ |= static_cast<uint8_t>(1u << d);
    }
    connectionFlags_[static_cast<size_t>(n.index_)] = n.connections_;
}

void GridGraph::FloodAreas() {
    // On the flat copies of each node's connections and walkable flag, kept
    // as the nodes change: a numbering visits every node, and in the nodes
    // themselves (forty-odd bytes each) it would read the whole grid's memory.
    const size_t count = nodes_.size();
    floodAreas_.assign(count, 0);
    if (connectionsCurrent_) {
        NumberRuns();
    } else {
        NumberByFlood();
    }
    // Only the nodes whose area changed are written.
    const bool known = areas_.size() == count;
    for (size_t i = 0; i < count; ++i)
        if (!known || floodAreas_[i] != areas_[i]) nodes_[i].area_ = floodAreas_[i];
    areas_.swap(floodAreas_);
}

// Areas numbered by a flood from each node not yet reached, in index order;
// it follows each node's own connections to walkable neighbours, which is
// what the areas mean when the connections lag behind SetWalkable.
void GridGraph::NumberByFlood() {
    const size_t count = nodes_.size();
    int step[8];
    for (int d = 0; d < 8; ++d) step[d] = kDz[d] * layoutWidth_ + kDx[d];
    areaCount_ = 0;
    floodStack_.clear();
    for (size_t seed = 0; seed < count; ++seed) {
        if (!walkableFlags_[seed] || floodAreas_[seed] != 0) continue;
        const uint32_t area = ++areaCount_;
        floodAreas_[seed] = area;
        floodStack_.push_back(static_cast<int>(seed));
        while (!floodStack_.empty()) {
            const int at = floodStack_.back();
            floodStack_.pop_back();
            const uint8_t connections = connectionFlags_[static_cast<size_t>(at)];
            for (int d = 0; d < 8; ++d) {
                if (!(connections & (1u << d))) continue;
                const auto next = static_cast<size_t>(at + step[d]);
                if (floodAreas_[next] == 0 && walkableFlags_[next]) {
                    floodAreas_[next] = area;
                    floodStack_.push_back(static_cast<int>(next));
                }
            }
        }
    }
}

// The same numbering when the connections are exactly those of the walkable
// flags, so each one goes both ways: the nodes joined along x form runs, runs
// joined across rows are united, and each area takes its number by its first
// run in index order, as the flood's first seed of it.
void GridGraph::NumberRuns() {
    const int width = layoutWidth_, depth = layoutDepth_;
    runs_.clear();
    runAbove_.assign(static_cast<size_t>(width), -1);
    runHere_.assign(static_cast<size_t>(width), -1);
    auto find = [this](int r) {
        while (runs_[static_cast<size_t>(r)].parent != r) {
            FloodRun& run = runs_[static_cast<size_t>(r)];
            run.parent = runs_[static_cast<size_t>(run.parent)].parent;
            r = run.parent;
        }
        return r;
    };
    auto unite = [&](int a, int b) {
        if (b < 0) return;
        a = find(a);
        b = find(b);
        if (a < b) {
            runs_[static_cast<size_t>(b)].parent = a;
        } else if (b < a) {
            runs_[static_cast<size_t>(a)].parent = b;
        }
    };
    constexpr uint8_t kLeft = 1u << 2, kBelow = 1u << 3;
    for (int z = 0; z < depth; ++z) {
        const size_t row = static_cast<size_t>(z) * static_cast<size_t>(width);
        for (int x = 0; x < width; ++x) {
            const size_t i = row + static_cast<size_t>(x);
            if (!walkableFlags_[i]) {
                runHere_[static_cast<size_t>(x)] = -1;
                continue;
            }
            const uint8_t connections = connectionFlags_[i];
            int r = x > 0 && (connections & kLeft) ? runHere_[static_cast<size_t>(x - 1)] : -1;
            if (r < 0) {
                r = static_cast<int>(runs_.size());
                runs_.push_back({static_cast<int>(i), static_cast<int>(i), r, 0});
            }
            runs_[static_cast<size_t>(r)].end = static_cast<int>(i);
            runHere_[static_cast<size_t>(x)] = r;
            // A diagonal joins nothing the straight steps do not: it is only
            // connected when both nodes beside it are open, which join its ends.
            if (connections & kBelow) unite(r, runAbove_[static_cast<size_t>(x)]);
        }
        runAbove_.swap(runHere_);
    }
    areaCount_ = 0;
    for (size_t r = 0; r < runs_.size(); ++r) {
        const int root = find(static_cast<int>(r));
        if (root == static_cast<int>(r)) runs_[r].area = ++areaCount_;
        const uint32_t area = runs_[static_cast<size_t>(root)].area;
        std::fill(floodAreas_.begin() + runs_[r].start, floodAreas_.begin() + runs_[r].end + 1, area);
    }
}

void GridGraph::Recompute() {
    for (auto& n : nodes_) Connect(n);
    // Every connection now follows the walkable flags.
    connectionsCurrent_ = true;
    FloodAreas();
}

void GridGraph::RecalculateAllConnections() {
    for (auto& n : nodes_) {
        n.walkable_ = n.userWalkable_ && !n.blocked_;
        walkableFlags_[static_cast<size_t>(n.index_)] = n.walkable_;
    }
    Recompute();
}

void GridGraph::UpdateArea(const Bounds& bounds, const IObstacleSource* obstacles) {
    if (UpdateNodes(bounds, obstacles)) FloodAreas();
}

bool GridGraph::UpdateNodes(const Bounds& bounds, const IObstacleSource* obstacles) {
    if (nodes_.empty()) return false;
    // Nodes whose obstacle shape (or whose corner cut) may touch the bounds.
    const float margin = (collision_.diameter * 0.71f + 1.0f) * layoutNodeSize_;
    const Vector3 mn = bounds.min() - Vector3{margin, margin, 0.0f};
    const Vector3 mx = bounds.max() + Vector3{margin, margin, 0.0f};
    float gx0 = INFINITY, gz0 = INFINITY, gx1 = -INFINITY, gz1 = -INFINITY;
    for (Vector3 corner :
         {Vector3{mn.x, mn.y, 0}, Vector3{mx.x, mn.y, 0}, Vector3{mn.x, mx.y, 0}, Vector3{mx.x, mx.y, 0}}) {
        Vector2 g = WorldToGraph(corner);
        gx0 = std::min(gx0, g.x);
        gz0 = std::min(gz0, g.y);
        gx1 = std::max(gx1, g.x);
        gz1 = std::max(gz1, g.y);
    }
    const int x0 = std::max(0, Mathf::FloorToInt(gx0)), z0 = std::max(0, Mathf::FloorToInt(gz0));
    const int x1 = std::min(layoutWidth_ - 1, Mathf::FloorToInt(gx1));
    const int z1 = std::min(layoutDepth_ - 1, Mathf::FloorToInt(gz1));
    if (x0 > x1 || z0 > z1) return false;
    for (int z = z0; z <= z1; ++z) {
        for (int x = x0; x <= x1; ++x) TestNode(*GetNode(x, z), obstacles);
    }
    for (int z = std::max(0, z0 - 1); z <= std::min(layoutDepth_ - 1, z1 + 1); ++z) {
        for (int x = std::max(0, x0 - 1); x <= std::min(layoutWidth_ - 1, x1 + 1); ++x)
            Connect(*GetNode(x, z));
    }
    return true;
}

GridNode* GridGraph::GetNearest(Vector3 position, const NearestNodeConstraint& constraint) {
    if (nodes_.empty()) return nullptr;
    const Vector2 g = WorldToGraph(position);
    const int cx = Mathf::Clamp(Mathf::FloorToInt(g.x), 0, layoutWidth_ - 1);
    const int cz = Mathf::Clamp(Mathf::FloorToInt(g.y), 0, layoutDepth_ - 1);
    const bool constrained = constraint.walkable || constraint.area != 0;
    auto matches = [&](const GridNode& n) {
        if (constraint.walkable && !n.walkable_) return false;
        if (constraint.area != 0 && n.area_ != constraint.area) return false;
        return true;
    };
    auto dist = [&](const GridNode& n) {
        Vector3 d = n.position_ - position;
        return Vector2{d.x, d.y}.magnitude();
    };
    // Every node r rings out is at least (r - 0.5) · this far away.
    const float minStep = layoutNodeSize_ * squash_;
    const float limit = constrained ? constraint.maxDistance : INFINITY;
    GridNode* best = nullptr;
    float bestDist = INFINITY;
    const int maxRing = std::max(layoutWidth_, layoutDepth_);
    for (int r = 0; r <= maxRing; ++r) {
        if ((r - 0.5f) * minStep > std::min(bestDist, limit)) break;
        auto visit = [&](int x, int z) {
            GridNode* n = GetNode(x, z);
            if (!n || !matches(*n)) return;
            float d = dist(*n);
            if (d < bestDist) {
                bestDist = d;
                best = n;
            }
        };
        if (r == 0) {
            visit(cx, cz);
            continue;
        }
        for (int x = cx - r; x <= cx + r; ++x) {
            visit(x, cz - r);
            visit(x, cz + r);
        }
        for (int z = cz - r + 1; z <= cz + r - 1; ++z) {
            visit(cx - r, z);
            visit(cx + r, z);
        }
    }
    if (best && constrained && bestDist > limit) return nullptr;
    return best;
}

}  // namespace loom::pathfinding
