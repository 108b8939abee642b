#pragma once
// A dynamic obstacle: when it is enabled, disabled or moved, the grid graphs
// are tested again over its bounds, so agents re-route around it or through
// the gap it left. What blocks is the collider the physics world has on the
// same object; the bounds are that collider's, or a box of `size` around the
// object's position when a size is set.

#include "platform/engine/Bounds.h"
#include "platform/engine/Component.h"
#include "platform/engine/Reflection.h"
#include "platform/engine/Vector2.h"

namespace loom::pathfinding {

class PathfindingSystem;

class GridObstacle : public Component {
public:
    LOOM_COMPONENT(GridObstacle)
    static void Reflect(loom::Fields<GridObstacle>& f);

    // Zero: the bounds of the object's collider.
    Vector2 size() const { return size_; }
    void SetSize(Vector2 size) { size_ = size; }
    // How far (world units) the object may move before the graph follows.
    float updateDistance() const { return updateDistance_; }
    void SetUpdateDistance(float d) { updateDistance_ = d; }
    Bounds bounds() const;

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    friend class PathfindingSystem;
    // Called by the system each tick: follows a move.
    void CheckMoved(PathfindingSystem& system);

    Vector2 size_;
    float updateDistance_ = 0.1f;
    Bounds lastBounds_;
    bool hasLast_ = false;
};

}  // namespace loom::pathfinding
