#pragma once
// Answers the grid graphs' obstacle questions from a scene's 2D physics
// world. Triggers count too: a collider on an obstacle layer closes the cells
// under it whether or not bodies bounce off it.

#include "platform/engine/Handle.h"
#include "platform/engine/Scene.h"
#include "platform/pathfinding/ObstacleSource.h"

namespace loom::pathfinding {

class PhysicsObstacleSource final : public IObstacleSource {
public:
    explicit PhysicsObstacleSource(Scene* scene) : scene_(scene) {}

    // False while the scene has no physics world (or is gone).
    bool OverlapCircle(Vector2 center, float radius, LayerMask layers) const override;
    bool OverlapBox(Vector2 center, Vector2 size, float angleDegrees, LayerMask layers) const override;

private:
    Handle<Scene> scene_;
};

}  // namespace loom::pathfinding
