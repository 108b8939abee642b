#include "platform/pathfinding/GridGraph.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>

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
    const size_t count = nodes_.size();
    // Past an eighth of the grid, renumbering the updated nodes alone would
    // cost about what the whole grid does.
    if (labelsIncremental_ && connectionsCurrent_ && areas_.size() == count &&
        static_cast<size_t>(updatedNodes_) <= count / 8) {
        NumberUpdated();
    } else {
        NumberWholeGrid();
    }
    updated_.clear();
    updatedNodes_ = 0;
}

void GridGraph::RenumberWholeGrid() {
    NumberWholeGrid();
    updated_.clear();
    updatedNodes_ = 0;
}

void GridGraph::NumberWholeGrid() {
    // On the flat copies of each node's connections and walkable flag, kept
    // as the nodes change: a numbering visits every node, and in the nodes
    // themselves (forty-odd bytes each) it would read the whole grid's memory.
    const size_t count = nodes_.size();
    floodAreas_.assign(count, 0);
    labels_.assign(1, AreaLabel{});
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
    // Each label is its number from here on.
    const size_t labels = static_cast<size_t>(areaCount_) + 1;
    labelNumber_.resize(labels);
    numberLabel_.resize(labels);
    for (size_t a = 0; a < labels; ++a) labelNumber_[a] = numberLabel_[a] = static_cast<uint32_t>(a);
    labels_.resize(labels);
    for (AreaLabel& label : labels_) {
        label.mark = label.moved = 0;
        label.ranked = label.first;
    }
    markStamp_ = moveStamp_ = 0;
    freeLabels_.clear();
    // Every stamp written so far is at most visitBase_: none reads as reached.
    visit_.resize(count, 0);
    // A flood over connections that lag behind SetWalkable may reach from one
    // node to another and not back: no parts to keep up one by one.
    labelsIncremental_ = connectionsCurrent_;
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
        if (root == static_cast<int>(r)) {
            runs_[r].area = ++areaCount_;
            labels_.push_back({runs_[r].start, 0, 0, 0, 0});
        }
        const uint32_t area = runs_[static_cast<size_t>(root)].area;
        labels_[area].size += runs_[r].end - runs_[r].start + 1;
        std::fill(floodAreas_.begin() + runs_[r].start, floodAreas_.begin() + runs_[r].end + 1, area);
    }
}

// The updated nodes alone, while the labels are the connected parts of
// connections that go both ways. Only an updated node can have changed its
// walkable flag or its connections, so an area none of them belongs to is
// still whole, and every part an area splits into holds an updated node of
// it: closed nodes leave their areas, which are flooded from their updated
// nodes side by side until all floods but one have met or run out; opened
// nodes are flooded among themselves and join the areas they reach (a
// diagonal that opens between two old nodes has an opened node beside both).
void GridGraph::NumberUpdated() {
    if (++moveStamp_ == 0) {
        for (AreaLabel& label : labels_) label.moved = 0;
        moveStamp_ = 1;
    }
    movedLabels_.clear();
    SplitClosedAreas();
    JoinOpenedNodes();
    RankLabels();
}

void GridGraph::NextMark() {
    if (++markStamp_ == 0) {
        for (AreaLabel& label : labels_) label.mark = 0;
        markStamp_ = 1;
    }
    touchedLabels_.clear();
}

void GridGraph::Relabel(int index, uint32_t label) {
    areas_[static_cast<size_t>(index)] = label;
    nodes_[static_cast<size_t>(index)].area_ = label;
}

int GridGraph::FloodRelabel(int seed, uint32_t from, uint32_t to) {
    int step[8];
    for (int d = 0; d < 8; ++d) step[d] = kDz[d] * layoutWidth_ + kDx[d];
    Relabel(seed, to);
    int count = 1;
    floodStack_.clear();
    floodStack_.push_back(seed);
    while (!floodStack_.empty()) {
        const int at = floodStack_.back();
        floodStack_.pop_back();
        const uint8_t connections = connectionFlags_[static_cast<size_t>(at)];
        for (int d = 0; d < 8; ++d) {
            if (!(connections & (1u << d))) continue;
            const int next = at + step[d];
            if (areas_[static_cast<size_t>(next)] != from) continue;
            Relabel(next, to);
            ++count;
            floodStack_.push_back(next);
        }
    }
    return count;
}

uint32_t GridGraph::NewLabel() {
    uint32_t label;
    if (!freeLabels_.empty()) {
        label = freeLabels_.back();
        freeLabels_.pop_back();
        const uint32_t moved = labels_[label].moved;
        labels_[label] = AreaLabel{};
        labels_[label].moved = moved;
    } else {
        label = static_cast<uint32_t>(labels_.size());
        labels_.emplace_back();
        labelNumber_.push_back(0);
    }
    Moved(label);
    return label;
}

void GridGraph::FreeLabel(uint32_t label) {
    labels_[label].size = 0;
    Moved(label);
    freeLabels_.push_back(label);
}

void GridGraph::Moved(uint32_t label) {
    if (labels_[label].moved == moveStamp_) return;
    labels_[label].moved = moveStamp_;
    movedLabels_.push_back(label);
}

void GridGraph::SplitClosedAreas() {
    NextMark();
    const int width = layoutWidth_;
    for (const NodeRange& r : updated_) {
        for (int z = r.z0; z <= r.z1; ++z) {
            for (int x = r.x0; x <= r.x1; ++x) {
                const int i = z * width + x;
                const uint32_t label = areas_[static_cast<size_t>(i)];
                if (label == 0 || walkableFlags_[static_cast<size_t>(i)]) continue;
                Relabel(i, 0);
                --labels_[label].size;
                if (labels_[label].mark != markStamp_) {
                    labels_[label].mark = markStamp_;
                    touchedLabels_.push_back(label);
                }
            }
        }
    }
    for (size_t t = 0; t < touchedLabels_.size(); ++t) SplitArea(touchedLabels_[t]);
}

// One flood from each updated node of the area, a node at a time each in
// turn; floods that meet go on as one. A flood that runs out has found a
// whole part, and once a single flood is left going, what it has not yet
// reached can only be its own part: the large rest of an area that a crate
// did not cut in two is never walked.
void GridGraph::SplitArea(uint32_t label) {
    const int width = layoutWidth_;
    int step[8];
    for (int d = 0; d < 8; ++d) step[d] = kDz[d] * width + kDx[d];
    // Stamps above visitBase_ name the flood that reached a node; there are
    // fewer floods than nodes.
    const auto count = static_cast<uint32_t>(nodes_.size());
    if (visitBase_ > std::numeric_limits<uint32_t>::max() - count) {
        std::fill(visit_.begin(), visit_.end(), 0);
        visitBase_ = 0;
    }
    const uint32_t base = visitBase_;
    auto root = [this](uint32_t f) {
        while (floods_[f].parent != f) {
            floods_[f].parent = floods_[floods_[f].parent].parent;
            f = floods_[f].parent;
        }
        return f;
    };
    floods_.clear();
    liveFloods_.clear();
    for (const NodeRange& r : updated_) {
        for (int z = r.z0; z <= r.z1; ++z) {
            for (int x = r.x0; x <= r.x1; ++x) {
                const int i = z * width + x;
                if (areas_[static_cast<size_t>(i)] != label || visit_[static_cast<size_t>(i)] > base)
                    continue;
                const auto f = static_cast<uint32_t>(floods_.size());
                if (floodQueues_.size() <= f) floodQueues_.emplace_back();
                floodQueues_[f].clear();
                floodQueues_[f].push_back(i);
                floods_.push_back({f, i, i, 1, f, 0, false});
                visit_[static_cast<size_t>(i)] = base + 1 + f;
                liveFloods_.push_back(f);
            }
        }
    }
    visitBase_ = base + static_cast<uint32_t>(floods_.size());
    if (floods_.empty()) {
        FreeLabel(label);
        return;
    }
    while (true) {
        size_t alive = 0;
        for (const uint32_t f : liveFloods_)
            if (floods_[f].parent == f && !floods_[f].done) liveFloods_[alive++] = f;
        liveFloods_.resize(alive);
        if (alive <= 1) break;
        for (size_t k = 0; k < alive; ++k) {
            const uint32_t f = liveFloods_[k];
            if (floods_[f].parent != f || floods_[f].done) continue;
            if (floods_[f].head == floodQueues_[floods_[f].frontier].size()) {
                floods_[f].done = true;
                continue;
            }
            const int at = floodQueues_[floods_[f].frontier][floods_[f].head++];
            const uint8_t connections = connectionFlags_[static_cast<size_t>(at)];
            for (int d = 0; d < 8; ++d) {
                if (!(connections & (1u << d))) continue;
                const int next = at + step[d];
                if (areas_[static_cast<size_t>(next)] != label) continue;
                const uint32_t seen = visit_[static_cast<size_t>(next)];
                if (seen <= base) {
                    visit_[static_cast<size_t>(next)] = base + 1 + f;
                    floodQueues_[floods_[f].frontier].push_back(next);
                    ++floods_[f].size;
                    floods_[f].first = std::min(floods_[f].first, next);
                    continue;
                }
                // Another flood's node: it goes on as part of this one.
                const uint32_t other = root(seen - base - 1);
                if (other == f) continue;
                SideFlood& a = floods_[f];
                SideFlood& b = floods_[other];
                b.parent = f;
                a.size += b.size;
                a.first = std::min(a.first, b.first);
                if (floodQueues_[b.frontier].size() - b.head > floodQueues_[a.frontier].size() - a.head) {
                    std::swap(a.frontier, b.frontier);
                    std::swap(a.head, b.head);
                }
                std::vector<int>& into = floodQueues_[a.frontier];
                const std::vector<int>& from = floodQueues_[b.frontier];
                into.insert(into.end(), from.begin() + static_cast<std::ptrdiff_t>(b.head), from.end());
            }
        }
    }
    const bool restGoing = !liveFloods_.empty();
    // Without a flood going, the largest part keeps the label.
    uint32_t keep = restGoing ? liveFloods_[0] : floods_.size();
    if (!restGoing) {
        for (uint32_t f = 0; f < floods_.size(); ++f) {
            if (floods_[f].parent == f && (keep == floods_.size() || floods_[f].size > floods_[keep].size))
                keep = f;
        }
        labels_[label].size = floods_[keep].size;
        labels_[label].first = floods_[keep].first;
    }
    for (uint32_t f = 0; f < floods_.size(); ++f) {
        if (floods_[f].parent != f || f == keep) continue;
        const uint32_t own = NewLabel();
        labels_[own].first = floods_[f].first;
        labels_[own].size = floods_[f].size;
        FloodRelabel(floods_[f].seed, label, own);
        if (restGoing) labels_[label].size -= floods_[f].size;
    }
    if (restGoing) {
        // The rest's first node: the area's old first, or the next of the area.
        int first = labels_[label].first;
        while (areas_[static_cast<size_t>(first)] != label) ++first;
        labels_[label].first = first;
    }
    Moved(label);
}

void GridGraph::JoinOpenedNodes() {
    NextMark();
    auto touch = [this](uint32_t label) {
        if (labels_[label].mark == markStamp_) return;
        labels_[label].mark = markStamp_;
        labels_[label].parent = label;
        touchedLabels_.push_back(label);
    };
    auto find = [this](uint32_t label) {
        while (labels_[label].parent != label) {
            labels_[label].parent = labels_[labels_[label].parent].parent;
            label = labels_[label].parent;
        }
        return label;
    };
    const int width = layoutWidth_;
    int step[8];
    for (int d = 0; d < 8; ++d) step[d] = kDz[d] * width + kDx[d];
    // Each group of opened nodes joined among themselves takes a label and
    // notes the areas it reaches.
    for (const NodeRange& r : updated_) {
        for (int z = r.z0; z <= r.z1; ++z) {
            for (int x = r.x0; x <= r.x1; ++x) {
                const int seed = z * width + x;
                if (!walkableFlags_[static_cast<size_t>(seed)] || areas_[static_cast<size_t>(seed)] != 0)
                    continue;
                const uint32_t group = NewLabel();
                touch(group);
                int first = seed, size = 1;
                Relabel(seed, group);
                floodStack_.clear();
                floodStack_.push_back(seed);
                while (!floodStack_.empty()) {
                    const int at = floodStack_.back();
                    floodStack_.pop_back();
                    const uint8_t connections = connectionFlags_[static_cast<size_t>(at)];
                    for (int d = 0; d < 8; ++d) {
                        if (!(connections & (1u << d))) continue;
                        const int next = at + step[d];
                        const uint32_t label = areas_[static_cast<size_t>(next)];
                        if (label == 0) {
                            // Connected, so walkable: an opened node.
                            Relabel(next, group);
                            ++size;
                            first = std::min(first, next);
                            floodStack_.push_back(next);
                        } else if (label != group) {
                            touch(label);
                            const uint32_t a = find(group), b = find(label);
                            if (a != b) labels_[b].parent = a;
                        }
                    }
                }
                labels_[group].first = first;
                labels_[group].size = size;
            }
        }
    }
    // Areas joined together keep the label of the largest; the others'
    // nodes are flooded over to it.
    for (const uint32_t label : touchedLabels_) labels_[label].parent = find(label);
    std::sort(touchedLabels_.begin(), touchedLabels_.end(), [this](uint32_t a, uint32_t b) {
        return labels_[a].parent != labels_[b].parent ? labels_[a].parent < labels_[b].parent : a < b;
    });
    for (size_t begin = 0, end = 0; begin < touchedLabels_.size(); begin = end) {
        uint32_t keep = touchedLabels_[begin];
        for (end = begin + 1; end < touchedLabels_.size() &&
                              labels_[touchedLabels_[end]].parent == labels_[touchedLabels_[begin]].parent;
             ++end) {
            if (labels_[touchedLabels_[end]].size > labels_[keep].size) keep = touchedLabels_[end];
        }
        for (size_t k = begin; k < end; ++k) {
            const uint32_t gone = touchedLabels_[k];
            if (gone == keep) continue;
            FloodRelabel(labels_[gone].first, gone, keep);
            labels_[keep].size += labels_[gone].size;
            labels_[keep].first = std::min(labels_[keep].first, labels_[gone].first);
            FreeLabel(gone);
            Moved(keep);
        }
    }
}

// Numbers by first node in index order, as a numbering of the whole grid:
// the labels whose first node held keep their order, the moved ones go in
// among them.
void GridGraph::RankLabels() {
    // Most updates move no area in the order (a crate's nodes join the area
    // around them, whose first node stays): nothing to rank then.
    bool reorder = false;
    for (const uint32_t label : movedLabels_) {
        const AreaLabel& a = labels_[label];
        if (a.size > 0 ? a.ranked != a.first : a.ranked >= 0) reorder = true;
    }
    if (!reorder) return;
    auto earlier = [this](uint32_t a, uint32_t b) { return labels_[a].first < labels_[b].first; };
    rankScratch_.clear();
    for (const uint32_t label : movedLabels_)
        if (labels_[label].size > 0) rankScratch_.push_back(label);
    std::sort(rankScratch_.begin(), rankScratch_.end(), earlier);
    size_t kept = 1;
    for (size_t n = 1; n < numberLabel_.size(); ++n) {
        const uint32_t label = numberLabel_[n];
        if (labels_[label].moved != moveStamp_) numberLabel_[kept++] = label;
    }
    rankMerged_.resize(1);
    std::merge(numberLabel_.begin() + 1, numberLabel_.begin() + static_cast<std::ptrdiff_t>(kept),
               rankScratch_.begin(), rankScratch_.end(), std::back_inserter(rankMerged_), earlier);
    numberLabel_.swap(rankMerged_);
    for (size_t n = 1; n < numberLabel_.size(); ++n) labelNumber_[numberLabel_[n]] = static_cast<uint32_t>(n);
    areaCount_ = static_cast<uint32_t>(numberLabel_.size() - 1);
    for (const uint32_t label : movedLabels_)
        labels_[label].ranked = labels_[label].size > 0 ? labels_[label].first : -1;
}

void GridGraph::Recompute() {
    for (auto& n : nodes_) Connect(n);
    // Every connection now follows the walkable flags.
    connectionsCurrent_ = true;
    NumberWholeGrid();
    updated_.clear();
    updatedNodes_ = 0;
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
    // Only these nodes can have changed their connections: the next
    // renumbering starts from them.
    const NodeRange reconnected{std::max(0, x0 - 1), std::max(0, z0 - 1), std::min(layoutWidth_ - 1, x1 + 1),
                                std::min(layoutDepth_ - 1, z1 + 1)};
    for (int z = reconnected.z0; z <= reconnected.z1; ++z) {
        for (int x = reconnected.x0; x <= reconnected.x1; ++x) Connect(*GetNode(x, z));
    }
    updated_.push_back(reconnected);
    updatedNodes_ += (reconnected.x1 - reconnected.x0 + 1) * (reconnected.z1 - reconnected.z0 + 1);
    return true;
}

GridNode* GridGraph::GetNearest(Vector3 position, const NearestNodeConstraint& constraint) {
    if (nodes_.empty()) return nullptr;
    const Vector2 g = WorldToGraph(position);
    const int cx = Mathf::Clamp(Mathf::FloorToInt(g.x), 0, layoutWidth_ - 1);
    const int cz = Mathf::Clamp(Mathf::FloorToInt(g.y), 0, layoutDepth_ - 1);
    const bool constrained = constraint.walkable || constraint.area != 0;
    // Nodes hold their area's label.
    const uint32_t label = constraint.area == 0            ? 0u
                           : constraint.area <= areaCount_ ? numberLabel_[constraint.area]
                                                           : std::numeric_limits<uint32_t>::max();
    auto matches = [&](const GridNode& n) {
        if (constraint.walkable && !n.walkable_) return false;
        if (constraint.area != 0 && n.area_ != label) return false;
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
