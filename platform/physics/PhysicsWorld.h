#pragma once
// The 2D physics of one scene. Every scene has its own world, made on first
// use (ForScene), so two networked peers in one process simulate apart.
//
// A world is stepped in the engine's fixed step (FramePhase::FixedStep) with
// the fixed delta time, unless its owner (a networking runner) marks it as
// stepped by hand and calls Step itself from its ticks. A step first takes in
// what game code changed (moved transforms, layers, shapes), simulates, writes
// the bodies back to their transforms and then delivers the callbacks of
// Collision2D.h.
//
// Queries see the world as the last step (or the last change) left it. The
// "into results" forms fill a caller's buffer, report each collider once, and
// return how many they stored; colliders beyond the buffer are dropped.

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "platform/engine/Vector2.h"
#include "platform/physics/ContactFilter2D.h"

namespace loom {
class GameObject;
class Scene;
}  // namespace loom

namespace loom::physics {

class Collider2D;
class Rigidbody2D;
struct WorldImpl;

struct RaycastHit2D {
    Collider2D* collider = nullptr;
    Vector2 point;
    Vector2 normal;
    float distance = 0.0f;
    float fraction = 0.0f;  // of the cast's length
    Rigidbody2D* rigidbody() const;
    explicit operator bool() const { return collider != nullptr; }
};

class PhysicsWorld {
public:
    // The world of `scene`, made on first use. Null for a null scene.
    static PhysicsWorld* ForScene(Scene* scene);
    // The world of `scene` if it has one.
    static PhysicsWorld* Find(const Scene* scene);
    // The world of the engine's active scene.
    static PhysicsWorld* ForActiveScene();

    ~PhysicsWorld();
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    Scene* scene() const;

    // Advances the world by `dt` seconds (ignored unless positive).
    void Step(float dt);
    // Takes in at once, without stepping, what game code changed of the
    // bodies and colliders of `root` and its children (of the whole world
    // when null): moved transforms, shapes, layers, a move to another
    // scene. Queries then see them where they are now.
    void SyncTransforms(const GameObject* root = nullptr);
    // A world stepped by its owner is left out of the engine's fixed step.
    bool steppedByOwner() const { return steppedByOwner_; }
    void SetSteppedByOwner(bool byOwner) { steppedByOwner_ = byOwner; }
    int64_t stepCount() const { return stepCount_; }

    // (0, 0) by default: the maps are seen from above.
    Vector2 gravity() const;
    void SetGravity(Vector2 gravity);
    // Whether the layer-mask forms of the queries report triggers (true by
    // default); the filter forms follow the filter.
    bool queriesHitTriggers() const { return queriesHitTriggers_; }
    void SetQueriesHitTriggers(bool hit) { queriesHitTriggers_ = hit; }
    // The filter that the layer-mask forms use: the layers, and triggers as
    // queriesHitTriggers says.
    ContactFilter2D MaskFilter(LayerMask mask) const;
    int velocityIterations = 8;
    int positionIterations = 3;

    int OverlapPoint(Vector2 point, const ContactFilter2D& filter, std::span<Collider2D*> results) const;
    int OverlapCircle(Vector2 center, float radius, const ContactFilter2D& filter,
                      std::span<Collider2D*> results) const;
    // A box of `size` around `center`, turned by `angleDeg`.
    int OverlapBox(Vector2 center, Vector2 size, float angleDeg, const ContactFilter2D& filter,
                   std::span<Collider2D*> results) const;

    // The first collider found, or null.
    Collider2D* OverlapPoint(Vector2 point, LayerMask mask = LayerMask::All()) const;
    Collider2D* OverlapCircle(Vector2 center, float radius, LayerMask mask = LayerMask::All()) const;
    Collider2D* OverlapBox(Vector2 center, Vector2 size, float angleDeg,
                           LayerMask mask = LayerMask::All()) const;
    std::vector<Collider2D*> OverlapPointAll(Vector2 point, LayerMask mask = LayerMask::All()) const;
    std::vector<Collider2D*> OverlapCircleAll(Vector2 center, float radius,
                                              LayerMask mask = LayerMask::All()) const;
    std::vector<Collider2D*> OverlapCircleAll(Vector2 center, float radius,
                                              const ContactFilter2D& filter) const;
    std::vector<Collider2D*> OverlapBoxAll(Vector2 center, Vector2 size, float angleDeg,
                                           LayerMask mask = LayerMask::All()) const;
    std::vector<Collider2D*> OverlapBoxAll(Vector2 center, Vector2 size, float angleDeg,
                                           const ContactFilter2D& filter) const;
    // The same into `results` (emptied first), which keeps its room for a
    // query asked every tick.
    void OverlapBoxAll(Vector2 center, Vector2 size, float angleDeg, const ContactFilter2D& filter,
                       std::vector<Collider2D*>& results) const;
    void OverlapCircleAll(Vector2 center, float radius, const ContactFilter2D& filter,
                          std::vector<Collider2D*>& results) const;

    // The nearest hit along `direction` (normalised here) within `distance`.
    // A cast that starts inside a collider does not hit that collider.
    RaycastHit2D Raycast(Vector2 origin, Vector2 direction, float distance,
                         const ContactFilter2D& filter) const;
    RaycastHit2D Raycast(Vector2 origin, Vector2 direction, float distance = Mathf::Infinity,
                         LayerMask mask = LayerMask::All()) const;
    // Every collider hit, nearest first, each once.
    int RaycastAll(Vector2 origin, Vector2 direction, float distance, const ContactFilter2D& filter,
                   std::span<RaycastHit2D> results) const;
    std::vector<RaycastHit2D> RaycastAll(Vector2 origin, Vector2 direction, float distance = Mathf::Infinity,
                                         LayerMask mask = LayerMask::All()) const;

    // Internal to the physics layer.
    WorldImpl& impl() const { return *impl_; }

private:
    explicit PhysicsWorld(Scene* scene);

    std::unique_ptr<WorldImpl> impl_;
    bool steppedByOwner_ = false;
    bool queriesHitTriggers_ = true;
    int64_t stepCount_ = 0;
};

}  // namespace loom::physics
