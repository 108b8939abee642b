#include "platform/pathfinding/PathAgent.h"

#include <algorithm>
#include <functional>

#include "platform/engine/GameObject.h"
#include "platform/engine/Transform.h"
#include "platform/physics/Rigidbody2D.h"

namespace loom::pathfinding {

namespace {
float Distance2D(Vector3 a, Vector3 b) {
    return Vector2{a.x - b.x, a.y - b.y}.magnitude();
}

// Whether an agent may stand at `p`: on a walkable node of some graph.
bool IsOpen(PathfindingSystem& system, Vector3 p) {
    if (system.graphs().empty()) return true;
    for (auto& g : system.graphs()) {
        if (!g->scanned()) continue;
        Vector2 c = g->WorldToGraph(p);
        const GridNode* n = g->GetNode(Mathf::FloorToInt(c.x), Mathf::FloorToInt(c.y));
        if (n && n->walkable()) return true;
    }
    return false;
}
}  // namespace

PathAgent::~PathAgent() {
    CancelRequest();
}

PathfindingSystem* PathAgent::System() const {
    return system_ ? system_.Get() : PathfindingSystem::For(scene());
}

void PathAgent::OnEnable() {
    system_ = PathfindingSystem::For(scene());
    if (system_) system_->Register(this);
}

void PathAgent::OnDisable() {
    CancelRequest();
    velocity_ = {};
    desired_ = {};
    if (system_) system_->Unregister(this);
}

void PathAgent::SetCanMove(bool v) {
    canMove_ = v;
    if (!v) velocity_ = {};
}

void PathAgent::CancelRequest() {
    if (request_ != 0) {
        if (PathfindingSystem* s = requestedFrom_.Get()) s->CancelPath(request_);
        request_ = 0;
    }
}

void PathAgent::ClearPath() {
    // Emptied in place: an agent that keeps failing to find a path copies
    // its error into the room of the last one.
    path_.Reset();
    waypoint_ = 0;
    reachedEnd_ = false;
}

void PathAgent::SearchPath() {
    PathfindingSystem* system = System();
    if (!system || !hasDestination()) return;
    if (!system_ && isActiveAndEnabled()) {
        // Enabled before the system was: join it now.
        system_ = system;
        system->Register(this);
    }
    if (request_ == 0 && PathStillServes(*system)) return;
    Repath(*system);
}

void PathAgent::Repath(PathfindingSystem& system) {
    lastRepath_ = system.simulationTime();
    // Still waiting: the request keeps its place with the new ends.
    if (request_ != 0 && system.RenewPath(request_, transform()->position(), destination_)) return;
    CancelRequest();
    if (onPathOf_ != this) {
        Handle<PathAgent> self(this);
        onPath_ = [self](const Path& p) {
            if (self) self->OnPathComplete(p);
        };
        onPathOf_ = this;
    }
    requestedFrom_ = Handle<PathfindingSystem>(&system);
    request_ = system.RequestPath(transform()->position(), destination_, std::ref(onPath_));
}

bool PathAgent::PathStillServes(PathfindingSystem& system) {
    // Askers that renew every tick would otherwise queue a search each tick
    // for the path they already walk, and crowd out everyone else.
    if (!hasPath() || path_.nodes.empty()) return false;
    NearestNodeConstraint walkable;
    walkable.walkable = true;
    GridNode* end = system.GetNearest(destination_, walkable);
    if (!end || end != path_.nodes.back()) return false;
    GridNode* start = system.GetNearest(transform()->position(), walkable);
    if (!start || std::find(path_.nodes.begin(), path_.nodes.end(), start) == path_.nodes.end()) return false;
    // The end moved within its node: the path now ends there.
    if (system.GetNearest(destination_) == end) {
        path_.vectorPath.back() = destination_;
        path_.end = destination_;
    }
    return true;
}

void PathAgent::OnPathComplete(const Path& path) {
    request_ = 0;
    if (path.error || path.vectorPath.empty()) {
        // An unreachable destination leaves the agent without a path, so it
        // stands still rather than walking an outdated one.
        ClearPath();
        path_.error = true;
        path_.errorLog = path.errorLog;
        return;
    }
    path_ = path;
    waypoint_ = path_.vectorPath.size() > 1 ? 1 : 0;
    reachedEnd_ = false;
}

bool PathAgent::reachedDestination() const {
    return hasPath() && reachedEnd_ && hasDestination() &&
           Distance2D(path_.vectorPath.back(), destination_) <= endReachedDistance_;
}

float PathAgent::remainingDistance() const {
    if (!hasPath()) return INFINITY;
    const auto& vp = path_.vectorPath;
    float d = Distance2D(transform()->position(), vp[waypoint_]);
    for (size_t i = waypoint_ + 1; i < vp.size(); ++i) d += Distance2D(vp[i - 1], vp[i]);
    return d;
}

void PathAgent::Steer(float) {
    desired_ = {};
    if (!hasPath()) return;
    const auto& vp = path_.vectorPath;
    const Vector3 pos = transform()->position();
    while (waypoint_ + 1 < vp.size() && Distance2D(pos, vp[waypoint_]) <= pickNextWaypointDistance_)
        ++waypoint_;
    reachedEnd_ = waypoint_ + 1 == vp.size() && Distance2D(pos, vp.back()) <= endReachedDistance_;
    if (reachedEnd_ || !canMove_) return;
    const Vector3 target = vp[waypoint_];
    Vector2 dir = Vector2{target.x - pos.x, target.y - pos.y}.normalized();
    float speed = maxSpeed_;
    if (slowdownDistance_ > 0.0f) speed *= std::min(1.0f, remainingDistance() / slowdownDistance_);
    desired_ = {dir.x * speed, dir.y * speed, 0.0f};
}

void PathAgent::Move(Vector3 desired, float dt) {
    if (!canMove_) {
        velocity_ = {};
        return;
    }
    Vector3 dv = desired - velocity_;
    if (maxAcceleration_ > 0.0f) dv = Vector3::ClampMagnitude(dv, maxAcceleration_ * dt);
    velocity_ += dv;
    velocity_.z = 0.0f;
    if (velocity_.sqrMagnitude() < 1e-12f) return;
    const Vector3 pos = transform()->position();
    Vector3 next = pos + velocity_ * dt;
    PathfindingSystem* system = System();
    if (constrainInsideGraph_ && system && IsOpen(*system, pos)) {
        // Slide along a wall rather than step onto a closed node.
        if (!IsOpen(*system, next)) {
            Vector3 alongX{next.x, pos.y, pos.z}, alongY{pos.x, next.y, pos.z};
            if (IsOpen(*system, alongX)) {
                next = alongX;
                velocity_.y = 0.0f;
            } else if (IsOpen(*system, alongY)) {
                next = alongY;
                velocity_.x = 0.0f;
            } else {
                velocity_ = {};
                return;
            }
        }
    }
    // A kinematic body is moved through the physics step, so it pushes what
    // stands in its way; anything else is placed directly.
    auto* body = GetComponent<physics::Rigidbody2D>();
    if (body && body->isKinematic()) {
        body->MovePosition({next.x, next.y});
    } else {
        transform()->SetPosition(next);
    }
}

}  // namespace loom::pathfinding
