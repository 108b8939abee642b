#pragma once
// The base of behaviour-tree actions that walk the owner's path agent: it
// finds the agent at awake, lets it move at `speed` while the task runs, and
// stops it when the task ends (with stopOnTaskEnd). Derived tasks choose
// destinations with SetDestination and test HasPath / HasArrived.

#include "platform/bt/Task.h"
#include "platform/pathfinding/PathAgent.h"

namespace loom::pathfinding {

class PathMovementTask : public bt::Action {
public:
    void DeclareFields(bt::TaskFields& f) override;
    void OnAwake() override;
    void OnStart() override;
    void OnEnd() override;
    void OnPause(bool paused) override;

    bt::SharedFloat speed{2.0f};
    bt::SharedBool stopOnTaskEnd{true};
    // Turn about the z axis (2D, Y forward) rather than about y.
    bool use2DMovement = true;

protected:
    // Walks to `position`; false without a path agent.
    bool SetDestination(Vector3 position);
    // A path is being followed or is on its way.
    bool HasPath() const;
    // No path is on its way, and the end of the path is reached (or there is
    // no path to follow).
    bool HasArrived() const;
    // Turns the owner to face `position`.
    void LookAtPosition(Vector3 position);
    Vector3 Velocity() const;
    PathAgent* agent() const { return agent_; }

private:
    Handle<PathAgent> agent_;
};

}  // namespace loom::pathfinding
