#pragma once
// Wandering that drives the owner's path agent directly, without the
// character's movement component: endless wandering with pauses along a
// jittered heading, the same over a disc of points with a redraw budget, and
// one walk to a point near a target.

#include "platform/bt/SharedVariable.h"
#include "platform/pathfinding/PathMovementTask.h"

namespace loom::pathfinding {
class GridNode;
class PathfindingSystem;
}  // namespace loom::pathfinding

namespace Quillmoor::BehaviorTree {

using loom::bt::TaskStatus;

class Wander_PathAgent : public loom::pathfinding::PathMovementTask {
public:
    loom::bt::SharedFloat minWanderDistance{20.0f};
    loom::bt::SharedFloat maxWanderDistance{20.0f};
    loom::bt::SharedFloat wanderRate{2.0f};
    loom::bt::SharedFloat minPauseDuration{0.0f};
    loom::bt::SharedFloat maxPauseDuration{0.0f};
    bool setMaxTimeToReachDestination = false;
    float maxTimeToReachDestination = 0.0f;

    void DeclareFields(loom::bt::TaskFields& f) override;
    void OnStart() override;
    TaskStatus OnUpdate() override;
    void OnReset() override;

protected:
    loom::pathfinding::PathfindingSystem* Paths() const;
    // Walks to the chosen node; false when none could be chosen.
    virtual bool TrySetTarget();
    // Whether the pause ends when its time is up even if no target was chosen.
    virtual bool PauseEndsWithoutTarget() const { return false; }
    void GoTo(loom::Vector3 position);

    float pauseTime = 0.0f;
    float destinationReachTime = -1.0f;
    float lastSetTargetTime = 0.0f;
};

class RandomlyMoveAround_PathAgent final : public Wander_PathAgent {
public:
    static constexpr int targetRetries = 100;
    loom::bt::SharedTransform target;

    void DeclareFields(loom::bt::TaskFields& f) override;

protected:
    bool TrySetTarget() override;
    bool PauseEndsWithoutTarget() const override { return true; }
};

class RandomlyMoveAroundTarget final : public loom::pathfinding::PathMovementTask {
public:
    static constexpr int targetRetries = 100;
    loom::bt::SharedTransform target;
    loom::bt::SharedFloat minDistance;
    loom::bt::SharedFloat maxDistance;
    loom::bt::SharedFloat minDistanceFromPreviousPosition;
    bool setMaxTimeToReachDestination = false;
    float maxTimeToReachDestination = 0.0f;

    void DeclareFields(loom::bt::TaskFields& f) override;
    TaskStatus OnUpdate() override;
    void OnEnd() override;
    void OnReset() override;

private:
    void SetTarget();

    float lastSetTargetTime = 0.0f;
    bool isFirstTime = true;
    // Kept across executions, so consecutive walks spread apart.
    loom::Vector3 previousPosition{0.0f, 0.0f, 0.0f};
};

void RegisterPathWanderTasks();

}  // namespace Quillmoor::BehaviorTree
