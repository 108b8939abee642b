#include "platform/pathfinding/PathfindingSystem.h"

#include <algorithm>
#include <chrono>
#include <cstdio>

#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/Transform.h"
#include "platform/pathfinding/GridObstacle.h"
#include "platform/pathfinding/LocalAvoidance.h"
#include "platform/pathfinding/PathAgent.h"
#include "platform/pathfinding/PhysicsObstacleSource.h"

namespace loom::pathfinding {

namespace {
// Expansions between two looks at the clock, at most; the last slices of a
// tick are cut to what is left of its budget, at the pace the tick has kept.
constexpr int kSlice = 256;
// The least slice worth a look at the clock; the first slice of a tick always
// runs, so a search always moves on.
constexpr int kMinSlice = 16;
// A work item that keeps queuing more would otherwise never let a tick end.
constexpr int kMaxWorkItemsPerFlush = 10000;

std::vector<Handle<PathfindingSystem>>& Enabled() {
    static std::vector<Handle<PathfindingSystem>> systems;
    return systems;
}

double SteadySeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

float Distance2D(Vector3 a, Vector3 b) {
    return Vector2{a.x - b.x, a.y - b.y}.magnitude();
}

template <class T>
void AddOnce(std::vector<Handle<T>>& list, T* item) {
    for (auto& h : list) {
        if (h.Get() == item) return;
    }
    list.emplace_back(item);
}

// Removal during a tick only clears the slot; the tick compacts the list.
template <class T>
void ResetIn(std::vector<Handle<T>>& list, T* item) {
    for (auto& h : list) {
        if (h.Get() == item) h.Reset();
    }
}
}  // namespace

PathfindingSystem::PathfindingSystem() : clock_(SteadySeconds) {}
PathfindingSystem::~PathfindingSystem() {
    auto& e = Enabled();
    std::erase_if(e, [this](const Handle<PathfindingSystem>& h) { return !h || h.Get() == this; });
}

PathfindingSystem* PathfindingSystem::active() {
    auto& e = Enabled();
    std::erase_if(e, [](const Handle<PathfindingSystem>& h) { return !h; });
    return e.empty() ? nullptr : e.back().Get();
}

PathfindingSystem* PathfindingSystem::For(Scene* scene) {
    for (auto& h : Enabled()) {
        if (h && h->scene() == scene) return h.Get();
    }
    return active();
}

void PathfindingSystem::Awake() {
    if (!obstacles_) obstacles_ = std::make_shared<PhysicsObstacleSource>(scene());
}

void PathfindingSystem::OnEnable() {
    auto& e = Enabled();
    std::erase_if(e, [this](const Handle<PathfindingSystem>& h) { return !h || h.Get() == this; });
    e.emplace_back(this);
}

void PathfindingSystem::OnDisable() {
    auto& e = Enabled();
    std::erase_if(e, [this](const Handle<PathfindingSystem>& h) { return !h || h.Get() == this; });
}

void PathfindingSystem::LateUpdate() {
    FlushWorkItems();
}

GridGraph* PathfindingSystem::AddGridGraph() {
    graphs_.push_back(std::make_unique<GridGraph>());
    return graphs_.back().get();
}

void PathfindingSystem::Scan() {
    InterruptSearch();
    for (auto& g : graphs_) g->Scan(obstacles_.get());
}

void PathfindingSystem::Scan(GridGraph& graph) {
    InterruptSearch();
    graph.Scan(obstacles_.get());
}

GridNode* PathfindingSystem::GetNearest(Vector3 position, NearestNodeConstraint constraint) {
    if (constraint.walkable || constraint.area != 0) {
        constraint.maxDistance = std::min(constraint.maxDistance, maxNearestNodeDistance_);
    }
    GridNode* best = nullptr;
    float bestDist = INFINITY;
    for (auto& g : graphs_) {
        if (constraint.graph && constraint.graph != g.get()) continue;
        GridNode* n = g->GetNearest(position, constraint);
        if (!n) continue;
        float d = Distance2D(n->position(), position);
        if (d < bestDist) {
            bestDist = d;
            best = n;
        }
    }
    return best;
}

bool PathfindingSystem::IsPathPossible(const GridNode* a, const GridNode* b) {
    return a && b && a->graph() == b->graph() && a->walkable() && b->walkable() && a->area() == b->area();
}

void PathfindingSystem::AddWorkItem(std::function<void()> work) {
    if (work) work_.push_back({std::move(work), Bounds{}});
}

void PathfindingSystem::UpdateGraphs(const Bounds& bounds) {
    work_.push_back({nullptr, bounds});
}

void PathfindingSystem::InterruptSearch() {
    // The search keeps indices into the graph; a changed graph starts it over.
    if (searching_) {
        searching_ = false;
        search_.Reset();
    }
}

void PathfindingSystem::FlushWorkItems() {
    if (work_.empty()) return;
    InterruptSearch();
    // Graph updates in a row (a volley breaking several obstacles, one that
    // moves clearing its old place and taking its new one) renumber each
    // graph's areas once, after the last of them: nothing between them reads
    // an area, so the graphs end as if each had renumbered, and a work item
    // given by the game still finds them renumbered.
    auto renumber = [this] {
        for (GridGraph* g : areasPending_) g->RenumberAreas();
        areasPending_.clear();
    };
    for (int done = 0; !work_.empty(); ++done) {
        if (done == kMaxWorkItemsPerFlush) {
            renumber();
            Log::Error(
                "PathfindingSystem.FlushWorkItems: work items keep queuing more; the rest waits for the next "
                "tick",
                name());
            break;
        }
        WorkItem item = std::move(work_.front());
        work_.pop_front();
        if (!item.work) {
            for (auto& g : graphs_) {
                if (g->UpdateNodes(item.bounds, obstacles_.get()) &&
                    std::find(areasPending_.begin(), areasPending_.end(), g.get()) == areasPending_.end())
                    areasPending_.push_back(g.get());
            }
            continue;
        }
        renumber();
        try {
            item.work();
        } catch (...) {
            Log::Exception(std::current_exception(), name());
        }
    }
    renumber();
}

PathRequestId PathfindingSystem::RequestPath(Vector3 start, Vector3 end, PathCallback onComplete) {
    Request r{++nextId_, start, end, std::move(onComplete)};
    requests_.push_back(std::move(r));
    return nextId_;
}

void PathfindingSystem::CancelPath(PathRequestId id) {
    if (id == 0) return;
    for (size_t i = 0; i < requests_.size(); ++i) {
        if (requests_[i].id != id) continue;
        if (i == 0 && searching_) InterruptSearch();
        requests_.erase_at(i);
        return;
    }
}

bool PathfindingSystem::RenewPath(PathRequestId id, Vector3 start, Vector3 end) {
    if (id == 0) return false;
    for (size_t i = 0; i < requests_.size(); ++i) {
        if (requests_[i].id != id) continue;
        // Under way to the same end: its path serves; to another end it must
        // be asked again.
        if (i == 0 && searching_) {
            if (requests_[i].end == end) return true;
            NearestNodeConstraint walkable;
            walkable.walkable = true;
            GridNode* under = GetNearest(requests_[i].end, walkable);
            return under && under == GetNearest(end, walkable);
        }
        requests_[i].start = start;
        requests_[i].end = end;
        return true;
    }
    return false;
}

size_t PathfindingSystem::pendingPathCount() const {
    return requests_.size();
}

bool PathfindingSystem::BeginRequest(Request& r, Path& immediate) {
    immediate.Reset(r.start, r.end);
    NearestNodeConstraint walkable;
    walkable.walkable = true;
    GridNode* from = GetNearest(r.start, walkable);
    GridNode* to = GetNearest(r.end, walkable);
    // Agents that stand where no path leads ask again every few ticks: the
    // text goes into the path's kept room instead of new strings.
    auto fail = [&](const char* before, Vector3 at, const char* after) {
        immediate.error = true;
        char point[128];
        std::snprintf(point, sizeof point, "(%.2f, %.2f, %.2f)", static_cast<double>(at.x),
                      static_cast<double>(at.y), static_cast<double>(at.z));
        immediate.errorLog.assign(before).append(point).append(after);
        return false;
    };
    if (!from) return fail("no walkable node near the start ", r.start, "");
    if (!to) return fail("no walkable node near the end ", r.end, "");
    if (!IsPathPossible(from, to)) return fail("the end ", r.end, " cannot be reached from the start");
    search_.Begin(*from->graph(), from->index(), to->index());
    searching_ = true;
    return true;
}

void PathfindingSystem::BuildPath(const Request& r, const std::vector<int>& nodes, Path& p) const {
    p.Reset(r.start, r.end);
    GridGraph& g = *search_.graph();
    p.nodes.reserve(nodes.size());
    for (int i : nodes) p.nodes.push_back(&g.node(i));
    p.vectorPath.reserve(std::max<size_t>(p.nodes.size(), 2));
    p.vectorPath.push_back(r.start);
    for (size_t i = 1; i + 1 < p.nodes.size(); ++i) p.vectorPath.push_back(p.nodes[i]->position());
    // The exact end when it lies on the end node, else that node's centre.
    GridNode* last = p.nodes.back();
    GridNode* under = g.GetNearest(r.end);
    p.vectorPath.push_back(under == last ? r.end : last->position());
    for (size_t i = 1; i < p.vectorPath.size(); ++i)
        p.length += Distance2D(p.vectorPath[i - 1], p.vectorPath[i]);
}

void PathfindingSystem::Complete(Request r, const Path& path) {
    if (!r.onComplete) return;
    try {
        r.onComplete(path);
    } catch (...) {
        Log::Exception(std::current_exception(), name());
    }
}

double PathfindingSystem::ServeRequests(bool unlimited, double started, double budget) {
    bool sliced = false;
    double ended = -1.0;
    // The answers are built in the system's kept paths; a callback that
    // serves requests itself gets paths of its own, so the path it was
    // handed stays as it was.
    Path own;
    Path& answer = answering_ ? own : answer_;
    const bool wasAnswering = answering_;
    answering_ = true;
    // Search work done in this tick, in expansions: a slice that stops the
    // search early counts only the nodes it expanded, so the pace is never
    // taken for faster than it is.
    double work = 0.0;
    while (!requests_.empty()) {
        int slice = kSlice;
        if (sliced && !unlimited) {
            const double now = clock_();
            const double elapsed = now - started;
            if (elapsed >= budget) {
                ended = now;
                break;
            }
            if (work > 0.0 && elapsed > 0.0) {
                // Too little left for the least slice: the tick ends inside its budget.
                const double fits = (budget - elapsed) * work / elapsed;
                if (fits < kMinSlice) {
                    ended = now;
                    break;
                }
                slice = static_cast<int>(std::min(fits, static_cast<double>(kSlice)));
            }
        }
        if (!searching_) {
            if (!BeginRequest(requests_.front(), answer)) {
                Request r = requests_.take_front();
                Complete(std::move(r), answer);
                sliced = true;
                continue;
            }
        }
        const int expandedBefore = search_.expanded();
        PathSearch::State s = search_.Step(slice);
        sliced = true;
        if (s == PathSearch::State::Running) {
            work += slice;
            continue;
        }
        work += std::max(0, search_.expanded() - expandedBefore);
        Request r = requests_.take_front();
        searching_ = false;
        if (s == PathSearch::State::Found) {
            // Both taken before the callback runs, which may search again.
            search_.Result(foundNodes_);
            BuildPath(r, foundNodes_, answer);
        } else {
            answer.Reset(r.start, r.end);
            answer.error = true;
            answer.errorLog.assign("no path between the start and the end");
        }
        search_.Reset();
        Complete(std::move(r), answer);
    }
    answering_ = wasAnswering;
    return ended;
}

void PathfindingSystem::FlushPaths() {
    FlushWorkItems();
    ServeRequests(true, 0.0, 0.0);
}

Path PathfindingSystem::FindPathNow(Vector3 start, Vector3 end) {
    FlushWorkItems();
    // Leaves a search under way for the queue alone by starting it over later.
    InterruptSearch();
    Request r{0, start, end, nullptr};
    Path path;
    if (!BeginRequest(r, path)) return path;
    while (search_.Step(1 << 30) == PathSearch::State::Running) {
    }
    if (search_.state() == PathSearch::State::Found) {
        BuildPath(r, search_.Result(), path);
    } else {
        path.error = true;
        path.errorLog = "no path between the start and the end";
    }
    search_.Reset();
    searching_ = false;
    return path;
}

void PathfindingSystem::Register(PathAgent* agent) {
    AddOnce(agents_, agent);
}
void PathfindingSystem::Unregister(PathAgent* agent) {
    ResetIn(agents_, agent);
}
void PathfindingSystem::Register(GridObstacle* obstacle) {
    AddOnce(obstacleObjects_, obstacle);
}
void PathfindingSystem::Unregister(GridObstacle* obstacle) {
    ResetIn(obstacleObjects_, obstacle);
}

void PathfindingSystem::Tick() {
    if (!isActiveAndEnabled()) return;
    for (size_t i = 0; i < obstacleObjects_.size(); ++i) {
        Handle<GridObstacle> o = obstacleObjects_[i];
        if (o) o->CheckMoved(*this);
    }
    std::erase_if(obstacleObjects_, [](const Handle<GridObstacle>& o) { return !o; });
    FlushWorkItems();

    const float dt = timeStep_ > 0.0f ? timeStep_ : 0.0f;
    simTime_ += dt;
    std::erase_if(agents_, [](const Handle<PathAgent>& a) { return !a; });
    for (size_t i = 0; i < agents_.size(); ++i) {
        Handle<PathAgent> a = agents_[i];
        if (!a || !a->canSearch_ || !a->hasDestination() || a->repathRate_ <= 0.0f) continue;
        if (!a->pathPending() && simTime_ - a->lastRepath_ >= a->repathRate_) a->Repath(*this);
    }
    // The budget covers the agents' step after the searches too, at what it
    // took in the last ticks.
    double stepped = ServeRequests(false, clock_(), timeBudget_ - agentsCost_);
    if (stepped < 0.0) stepped = clock_();
    StepAgents(dt);
    // The step grows as more agents are given paths and walk: the next is
    // taken for this one plus the growth since the last, and a dearer step
    // than that is kept for a while, let down slowly.
    const double cost = clock_() - stepped;
    agentsCost_ = std::max(cost + std::max(0.0, cost - lastAgentsCost_), agentsCost_ * 0.97);
    lastAgentsCost_ = cost;
}

void PathfindingSystem::StepAgents(float dt) {
    std::vector<PathAgent*>& agents = step_.agents;
    agents.clear();
    for (auto& h : agents_) {
        if (h && h->isActiveAndEnabled()) agents.push_back(h.Get());
    }
    for (PathAgent* a : agents) a->Steer(dt);

    // Every agent avoids from the velocities of the step before, so the result
    // does not depend on the order of the agents. Each agent's avoidance and
    // position are looked up once: the pair loop below is the hot part.
    std::vector<Vector3>& desired = step_.desired;
    std::vector<LocalAvoidance*>& avoiders = step_.avoiders;
    std::vector<Vector3>& positions = step_.positions;
    desired.assign(agents.size(), Vector3{});
    avoiders.assign(agents.size(), nullptr);
    positions.assign(agents.size(), Vector3{});
    for (size_t i = 0; i < agents.size(); ++i) {
        auto* avoid = agents[i]->GetComponent<LocalAvoidance>();
        avoiders[i] = avoid && avoid->isActiveAndEnabled() ? avoid : nullptr;
        positions[i] = agents[i]->transform()->position();
    }
    for (size_t i = 0; i < agents.size(); ++i) {
        PathAgent* a = agents[i];
        desired[i] = a->desired_;
        LocalAvoidance* avoid = avoiders[i];
        if (!localAvoidance_ || !avoid || !a->canMove_) continue;
        const Vector3 pa = positions[i];
        Vector2 steer;
        for (size_t j = 0; j < agents.size(); ++j) {
            PathAgent* b = agents[j];
            if (i == j || !avoiders[j]) continue;
            const Vector3 pb = positions[j];
            Vector2 rel{pb.x - pa.x, pb.y - pa.y};
            const float dist = rel.magnitude();
            if (dist > avoid->neighbourDistance()) continue;
            const float reach = a->radius_ + b->radius_;
            if (dist < reach) {
                // Already overlapping: move apart, half each.
                Vector2 away = dist > 1e-4f ? rel * (-1.0f / dist) : Vector2{i < j ? -1.0f : 1.0f, 0.0f};
                steer += away * ((reach - dist) / std::max(dt, 1e-3f) * 0.5f);
                continue;
            }
            Vector2 relVel{a->desired_.x - b->velocity_.x, a->desired_.y - b->velocity_.y};
            const float speed2 = relVel.sqrMagnitude();
            if (speed2 < 1e-8f) continue;
            float t = Vector2::Dot(rel, relVel) / speed2;
            if (t <= 0.0f || t > avoid->timeHorizon()) continue;
            Vector2 closest = rel - relVel * t;  // b relative to a at the closest approach
            float miss = closest.magnitude();
            if (miss >= reach) continue;
            Vector2 side = miss > 1e-4f
                               ? closest * (-1.0f / miss)
                               : Vector2::Perpendicular(relVel.normalized()) * (i < j ? 1.0f : -1.0f);
            steer += side * ((reach - miss) / t * 0.5f);
        }
        Vector2 v = Vector2{desired[i].x, desired[i].y} + steer;
        v = Vector2::ClampMagnitude(v, a->maxSpeed_);
        desired[i] = {v.x, v.y, 0.0f};
    }
    for (size_t i = 0; i < agents.size(); ++i) agents[i]->Move(desired[i], dt);
}

}  // namespace loom::pathfinding
