#pragma once
// Asks the path-finding system for paths on behalf of one scene object. A new
// StartPath replaces the one in flight (whose callback then never runs), and
// so does disabling or destroying the seeker.

#include "platform/engine/Component.h"
#include "platform/pathfinding/PathfindingSystem.h"

namespace loom::pathfinding {

class Seeker : public Component {
public:
    LOOM_COMPONENT(Seeker)
    ~Seeker() override;

    // False (and nothing is called) without an active path-finding system.
    bool StartPath(Vector3 from, Vector3 to, PathCallback onComplete);
    void CancelCurrentPath();
    // No request in flight.
    bool IsDone() const { return request_ == 0; }

protected:
    void OnDisable() override { CancelCurrentPath(); }

private:
    PathRequestId request_ = 0;
    Handle<PathfindingSystem> system_;
};

}  // namespace loom::pathfinding
