/*
 * Keeps at most one request in flight, with request_ at zero meaning idle.
 */
#include "platform/pathfinding/Seeker.h"

namespace loom::pathfinding {

Seeker::~Seeker() {
    CancelCurrentPath();
}

bool Seeker::StartPath(Vector3 from, Vector3 to, PathCallback onComplete) {
    CancelCurrentPath();
    PathfindingSystem* system = PathfindingSystem::For(scene());
    if (!system) return false;
    system_ = system;
    Handle<Seeker> self(this);
    request_ = system->RequestPath(from, to, [self, onComplete = std::move(onComplete)](const Path& p) {
        // The lambda holds a handle, so an answer that outlives the seeker is dropped.
        if (!self) return;
        // Cleared before the callback, which may itself call StartPath and store a new id.
        self->request_ = 0;
        if (onComplete) onComplete(p);
    });
    return true;
}

void Seeker::CancelCurrentPath() {
    if (request_ != 0 && system_) system_->CancelPath(request_);
    request_ = 0;
}

}  // namespace loom::pathfinding
