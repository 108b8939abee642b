/*
 * Drives the PathAgent looked up at awake; without one, the methods that use it do nothing or
 * return false or zero. Starting and ending the task switch the agent's movement, and
 * SetDestination requests the path whose progress HasPath and HasArrived read.
 */
#include "platform/pathfinding/PathMovementTask.h"

#include <cmath>

#include "platform/engine/Log.h"
#include "platform/engine/Transform.h"

namespace loom::pathfinding {

void PathMovementTask::DeclareFields(bt::TaskFields& f) {
    f.Add("speed", speed);
    f.Add("stopOnTaskEnd", stopOnTaskEnd);
    f.Add("use2DMovement", use2DMovement);
}

void PathMovementTask::OnAwake() {
    GameObject* go = gameObject();
    agent_ = go ? go->GetComponent<PathAgent>() : nullptr;
    if (!agent_)
        Log::Error(typeName() + ".OnAwake: " + (go ? go->name() : "?") + " has no PathAgent",
                   go ? go->name() : "");
}

void PathMovementTask::OnStart() {
    if (!agent_) return;
    agent_->SetMaxSpeed(speed.value());
    agent_->SetCanMove(true);
    agent_->SetCanSearch(true);
}

void PathMovementTask::OnEnd() {
    if (agent_ && stopOnTaskEnd.value()) agent_->SetCanMove(false);
}

void PathMovementTask::OnPause(bool paused) {
    // The Running test keeps an unpause from setting the agent walking for a task that is not
    // running.
    if (agent_ && status() == bt::TaskStatus::Running) agent_->SetCanMove(!paused);
}

bool PathMovementTask::SetDestination(Vector3 position) {
    if (!agent_) return false;
    agent_->SetCanMove(true);
    agent_->SetDestination(position);
    agent_->SearchPath();
    return true;
}

bool PathMovementTask::HasPath() const {
    return agent_ && (agent_->pathPending() || agent_->hasPath());
}

bool PathMovementTask::HasArrived() const {
    // A failed search counts as arrived too, since the agent then drops its path; true does not
    // prove that the destination was reached.
    return agent_ && !agent_->pathPending() && (agent_->reachedEndOfPath() || !agent_->hasPath());
}

void PathMovementTask::LookAtPosition(Vector3 position) {
    Transform* t = transform();
    if (!t) return;
    Vector3 d = position - t->position();
    if (use2DMovement) {
        if (d.x * d.x + d.y * d.y < 1e-10f) return;
        // atan2 measures from +x but the object faces +y, hence the 90: a target straight above
        // gives 90 - 90 = 0, one to the right gives -90.
        float angle = std::atan2(d.y, d.x) * Mathf::Rad2Deg - 90.0f;
        t->SetRotation(Quaternion::Euler(0.0f, 0.0f, angle));
    } else {
        if (d.x * d.x + d.z * d.z < 1e-10f) return;
        t->SetRotation(Quaternion::LookRotation({d.x, 0.0f, d.z}));
    }
}

Vector3 PathMovementTask::Velocity() const {
    return agent_ ? agent_->velocity() : Vector3{};
}

}  // namespace loom::pathfinding
