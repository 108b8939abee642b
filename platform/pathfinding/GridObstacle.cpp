/*
 * Keeps the grid graphs in step with an obstacle by remembering the bounds it last reported.
 * Enabling reports the current bounds, a move reports the old and then the new, and disabling
 * reports the remembered ones.
 */
#include "platform/pathfinding/GridObstacle.h"

#include "platform/engine/GameObject.h"
#include "platform/engine/Transform.h"
#include "platform/pathfinding/PathfindingSystem.h"
#include "platform/physics/Collider2D.h"

namespace loom::pathfinding {

Bounds GridObstacle::bounds() const {
    // With no size and no collider in a world, this falls through to a zero-sized box at the
    // object's position.
    if (size_ == Vector2::zero()) {
        if (auto* collider = GetComponent<physics::Collider2D>(); collider && collider->world()) {
            return collider->bounds();
        }
    }
    return Bounds(transform()->position(), Vector3{size_.x, size_.y, 0.0f});
}

void GridObstacle::OnEnable() {
    PathfindingSystem* s = PathfindingSystem::For(scene());
    if (!s) return;
    s->Register(this);
    lastBounds_ = bounds();
    hasLast_ = true;
    s->UpdateGraphs(lastBounds_);
}

void GridObstacle::OnDisable() {
    PathfindingSystem* s = PathfindingSystem::For(scene());
    if (!s) return;
    s->Unregister(this);
    s->UpdateGraphs(hasLast_ ? lastBounds_ : bounds());
    hasLast_ = false;
}

void GridObstacle::CheckMoved(PathfindingSystem& system) {
    if (!isActiveAndEnabled()) return;
    Bounds now = bounds();
    // At the default distance of 0.1, a drift of 0.06 is ignored and lastBounds_ stays put, so
    // another 0.06 the same way makes 0.12 and updates.
    if (hasLast_ && (now.center - lastBounds_.center).magnitude() < updateDistance_ &&
        now.size() == lastBounds_.size()) {
        return;
    }
    if (hasLast_) system.UpdateGraphs(lastBounds_);
    system.UpdateGraphs(now);
    lastBounds_ = now;
    hasLast_ = true;
}

}  // namespace loom::pathfinding
