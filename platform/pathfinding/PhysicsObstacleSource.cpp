/*
 * Looks the scene's physics world up afresh on each query and reports whether at least one
 * collider matches.
 */
#include "platform/pathfinding/PhysicsObstacleSource.h"

#include "platform/physics/PhysicsWorld.h"

namespace loom::pathfinding {

namespace {
// Starting from NoFilter leaves the layer mask as the sole restriction, which is why triggers
// match as well.
physics::ContactFilter2D Filter(LayerMask layers) {
    return physics::ContactFilter2D::NoFilter().SetLayerMask(physics::LayerMask(layers));
}
}  // namespace

bool PhysicsObstacleSource::OverlapCircle(Vector2 center, float radius, LayerMask layers) const {
    const physics::PhysicsWorld* world = scene_ ? physics::PhysicsWorld::Find(scene_.Get()) : nullptr;
    // Room for one hit is enough: the count is only compared with zero.
    physics::Collider2D* hit[1];
    return world && world->OverlapCircle(center, radius, Filter(layers), hit) > 0;
}

bool PhysicsObstacleSource::OverlapBox(Vector2 center, Vector2 size, float angleDegrees,
                                       LayerMask layers) const {
    const physics::PhysicsWorld* world = scene_ ? physics::PhysicsWorld::Find(scene_.Get()) : nullptr;
    physics::Collider2D* hit[1];
    return world && world->OverlapBox(center, size, angleDegrees, Filter(layers), hit) > 0;
}

}  // namespace loom::pathfinding
