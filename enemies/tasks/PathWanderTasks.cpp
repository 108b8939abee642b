/*
 * Picks random destinations on the path grid and passes them to the PathMovementTask base, which
 * does the moving. Wander_PathAgent owns the update loop with its pauses and time limit;
 * RandomlyMoveAround_PathAgent replaces only the choice of target and reuses that loop. Both keep
 * running until the tree stops them, while RandomlyMoveAroundTarget makes one trip and succeeds on
 * arrival. In each case lastSetTargetTime must be renewed together with the destination, since the
 * time limit is measured from it.
 */
#include "enemies/tasks/PathWanderTasks.h"

#include <algorithm>
#include <cmath>

#include "platform/bt/TaskRegistry.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Random.h"
#include "platform/engine/Time.h"
#include "platform/engine/Transform.h"
#include "platform/pathfinding/PathfindingSystem.h"

namespace Quillmoor::BehaviorTree {

namespace {

using loom::pathfinding::GridNode;
using loom::pathfinding::NearestNodeConstraint;
using loom::pathfinding::PathfindingSystem;

// Takes the bounds in either order: Between(5, 2) draws from 2 to 5.
float Between(float a, float b) {
    return loom::Random::Range(std::min(a, b), std::max(a, b));
}

// `length` along the horizontal direction from `from` to `to`, turned about
// the vertical axis by a uniform angle; straight up when the two share x and y.
loom::Vector3 TurnedOffset(loom::Vector3 from, loom::Vector3 to, float length) {
    const float dx = to.x - from.x, dy = to.y - from.y;
    const float planar = std::sqrt(dx * dx + dy * dy);
    // Guards the division by planar below, which has no direction to work with when the points
    // coincide.
    if (planar <= 1e-5f) return {0.0f, 0.0f, length};
    const float angle = loom::Random::Range(-180.0f, 180.0f) * 3.14159265358979f / 180.0f;
    // Rotates the unit direction, so the result keeps the requested length whatever the angle.
    const float ux = dx / planar, uy = dy / planar, c = std::cos(angle), s = std::sin(angle);
    return {(ux * c - uy * s) * length, (ux * s + uy * c) * length, 0.0f};
}

// Accepts null for either node and answers false, so callers can pass GetNearest results straight
// in. Only the end node is tested for being walkable.
bool Reachable(const GridNode* from, const GridNode* to) {
    return from && to && to->walkable() && PathfindingSystem::IsPathPossible(from, to);
}

}  // namespace

void Wander_PathAgent::DeclareFields(loom::bt::TaskFields& f) {
    PathMovementTask::DeclareFields(f);
    f.Add("minWanderDistance", minWanderDistance);
    f.Add("maxWanderDistance", maxWanderDistance);
    f.Add("wanderRate", wanderRate);
    f.Add("minPauseDuration", minPauseDuration);
    f.Add("maxPauseDuration", maxPauseDuration);
    f.Add("setMaxTimeToReachDestination", setMaxTimeToReachDestination);
    f.Add("maxTimeToReachDestination", maxTimeToReachDestination);
}

void Wander_PathAgent::OnReset() {
    minWanderDistance = loom::bt::SharedFloat(20.0f);
    maxWanderDistance = loom::bt::SharedFloat(20.0f);
    wanderRate = loom::bt::SharedFloat(2.0f);
    minPauseDuration = loom::bt::SharedFloat(0.0f);
    // With a maximum pause of 0, OnUpdate skips the pause logic and picks the next target as soon
    // as the agent has arrived.
    maxPauseDuration = loom::bt::SharedFloat(0.0f);
    setMaxTimeToReachDestination = false;
    maxTimeToReachDestination = 0.0f;
}

PathfindingSystem* Wander_PathAgent::Paths() const {
    return PathfindingSystem::For(gameObject() ? gameObject()->scene() : nullptr);
}

void Wander_PathAgent::OnStart() {
    PathMovementTask::OnStart();
    // The first update finds the pause it would test already over.
    destinationReachTime = -pauseTime;
}

void Wander_PathAgent::GoTo(loom::Vector3 position) {
    LookAtPosition(position);
    SetDestination(position);
    lastSetTargetTime = loom::Time::time();
}

bool Wander_PathAgent::TrySetTarget() {
    PathfindingSystem* paths = Paths();
    if (!paths || !transform()) return false;
    const loom::Vector3 forward = use2DMovement ? transform()->up() : transform()->forward();
    // wanderRate sets how far the heading may stray from forward. At 0 the agent goes straight on;
    // at 2 the random part can outweigh the forward vector of length 1 and turn it right around.
    loom::Vector3 heading = forward + loom::Random::insideUnitSphere() * wanderRate.value();
    // When the two parts cancel out there is nothing to normalize; the zero heading makes the
    // search below start from the agent's own position.
    heading = heading.magnitude() > 1e-5f ? heading.normalized() : loom::Vector3{0.0f, 0.0f, 0.0f};
    const float distance = Between(minWanderDistance.value(), maxWanderDistance.value());
    NearestNodeConstraint walkable;
    walkable.walkable = true;
    const loom::Vector3 own = transform()->position();
    GridNode* start = paths->GetNearest(own, walkable);
    GridNode* end = paths->GetNearest(own + heading * distance, walkable);
    // Returning here leaves the current destination and lastSetTargetTime as they were.
    if (!start || !Reachable(start, end)) return false;
    GoTo(end->position());
    return true;
}

TaskStatus Wander_PathAgent::OnUpdate() {
    const float now = loom::Time::time();
    // Having no path is treated like having arrived, so the first target is chosen through the
    // same branch.
    if (!HasPath() || HasArrived()) {
        if (maxPauseDuration.value() > 0.0f) {
            // The value -1 marks that no pause is running. The first update after arrival stores
            // the time and draws the length once: arriving at 10 with a pause of 2 allows a new
            // target from 12 on.
            if (destinationReachTime == -1.0f) {
                destinationReachTime = now;
                pauseTime = Between(minPauseDuration.value(), maxPauseDuration.value());
            }
            if (now >= destinationReachTime + pauseTime) {
                const bool chosen = TrySetTarget();
                // If no target was found and PauseEndsWithoutTarget() is false, the old arrival
                // time stays. The pause then remains over, and the choice is tried again on the
                // next update without another wait.
                if (chosen || PauseEndsWithoutTarget()) destinationReachTime = -1.0f;
            }
        } else {
            TrySetTarget();
        }
    } else if (setMaxTimeToReachDestination && now > lastSetTargetTime + maxTimeToReachDestination) {
        // A failed attempt does not renew lastSetTargetTime, so the limit stays exceeded and the
        // next update tries again while the agent follows its old path.
        TrySetTarget();
    }
    return TaskStatus::Running;
}

void RandomlyMoveAround_PathAgent::DeclareFields(loom::bt::TaskFields& f) {
    Wander_PathAgent::DeclareFields(f);
    f.Add("target", target);
}

bool RandomlyMoveAround_PathAgent::TrySetTarget() {
    PathfindingSystem* paths = Paths();
    if (!paths || !transform()) return false;
    const loom::Vector3 own = transform()->position();
    const loom::Vector3 centre = target.value() ? target.value()->position() : own;
    GridNode* start = paths->GetNearest(own);
    // Makes up to targetRetries + 1 draws, since the first one is not a retry: a value of 5 allows
    // six.
    for (int draw = 0; draw <= targetRetries; ++draw) {
        // The square root evens out the density over the disc, where a plain random factor would
        // crowd points near the middle. It also shortens the drawn length: 8 with a random value
        // of 0.25 becomes 4, so the result can be below minWanderDistance.
        const float distance =
            Between(minWanderDistance.value(), maxWanderDistance.value()) * std::sqrt(loom::Random::value());
        // The direction runs from the centre to the agent and is then turned. With the centre at
        // (0, 0), the agent at (4, 0) and distance 3, angle 0 gives (7, 0) and 180 gives (1, 0).
        GridNode* candidate = paths->GetNearest(own + TurnedOffset(centre, own, distance));
        if (Reachable(start, candidate)) {
            GoTo(candidate->position());
            return true;
        }
    }
    // Nothing reachable around: stay on the own node.
    if (start) GoTo(start->position());
    // The fallback also counts as a chosen target, so OnUpdate ends the current pause instead of
    // repeating all the draws on the next update.
    return true;
}

void RandomlyMoveAroundTarget::DeclareFields(loom::bt::TaskFields& f) {
    PathMovementTask::DeclareFields(f);
    f.Add("target", target);
    f.Add("minDistance", minDistance);
    f.Add("maxDistance", maxDistance);
    f.Add("minDistanceFromPreviousPosition", minDistanceFromPreviousPosition);
    f.Add("setMaxTimeToReachDestination", setMaxTimeToReachDestination);
    f.Add("maxTimeToReachDestination", maxTimeToReachDestination);
}

void RandomlyMoveAroundTarget::SetTarget() {
    PathfindingSystem* paths = PathfindingSystem::For(gameObject() ? gameObject()->scene() : nullptr);
    if (!paths || !transform()) return;
    const loom::Vector3 centre = target.value() ? target.value()->position() : transform()->position();
    auto draw = [&] {
        // d is an upper limit for this draw, because the circle vector may be shorter than 1: d =
        // 6 with c = (0.5, 0) lands 3 from the centre.
        const float d = Between(minDistance.value(), maxDistance.value());
        const loom::Vector2 c = loom::Random::insideUnitCircle();
        return loom::Vector3{centre.x + c.x * d, centre.y + c.y * d, 0.0f};
    };
    GridNode* start = paths->GetNearest(transform()->position());
    loom::Vector3 point = draw();
    GridNode* node = paths->GetNearest(point);
    if (!node) return;
    const float wanted = minDistanceFromPreviousPosition.value();
    bool accepted = false;
    for (int redraw = 0;; ++redraw) {
        if ((point - previousPosition).sqrMagnitude() >= wanted * wanted || Reachable(start, node)) {
            accepted = true;
            break;
        }
        // Counts redraws only, so targetRetries = 3 tests four points in all.
        if (redraw >= targetRetries) break;
        point = draw();
        node = paths->GetNearest(point);
    }
    if (!accepted) node = start;
    // Stores the drawn point, not the position of the node chosen for it; the next call measures
    // its distance from this point.
    previousPosition = point;
    if (!node) return;
    LookAtPosition(node->position());
    SetDestination(node->position());
    lastSetTargetTime = loom::Time::time();
}

TaskStatus RandomlyMoveAroundTarget::OnUpdate() {
    // Arrival counts only while there is a path, so a run that has no path yet cannot succeed.
    if (HasPath() && HasArrived()) return TaskStatus::Success;
    if (HasPath() && !HasArrived()) {
        if (setMaxTimeToReachDestination &&
            loom::Time::time() > lastSetTargetTime + maxTimeToReachDestination)
            SetTarget();
    } else if (isFirstTime) {
        SetTarget();
        // Limits this branch to one choice per run. Later updates without a path leave the
        // requested destination alone instead of replacing it each time.
        isFirstTime = false;
    }
    return TaskStatus::Running;
}

void RandomlyMoveAroundTarget::OnEnd() {
    PathMovementTask::OnEnd();
    lastSetTargetTime = 0.0f;
    // Lets the next run choose a target again. previousPosition is not cleared, so that run still
    // compares its first point with the last one drawn here.
    isFirstTime = true;
}

// Resets the run state only; the distances and the time limit keep their values.
void RandomlyMoveAroundTarget::OnReset() {
    lastSetTargetTime = 0.0f;
    isFirstTime = true;
}

void RegisterPathWanderTasks() {
    auto& tasks = loom::bt::TaskRegistry::Instance();
    tasks.Register<Wander_PathAgent>("Wander_PathAgent");
    tasks.Register<RandomlyMoveAround_PathAgent>("RandomlyMoveAround_PathAgent");
    tasks.Register<RandomlyMoveAroundTarget>("RandomlyMoveAroundTarget");
}

}  // namespace Quillmoor::BehaviorTree
