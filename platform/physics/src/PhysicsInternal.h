#pragma once
// Physics-engine glue shared by the .cpp files of this layer only; no public
// header includes it.

#include <box2d/box2d.h>

#include <cmath>
#include <cstdint>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "platform/engine/Handle.h"
#include "platform/engine/Scene.h"
#include "platform/physics/Collider2D.h"
#include "platform/physics/Collision2D.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody2D.h"

namespace loom::physics {

inline b2Vec2 ToB2(Vector2 v) {
    return {v.x, v.y};
}
inline Vector2 FromB2(const b2Vec2& v) {
    return {v.x, v.y};
}

// The world pose of a scene object as the physics sees it: x, y and the
// rotation about z in radians.
struct Pose2D {
    Vector2 position;
    float angle = 0.0f;
    bool operator==(const Pose2D& o) const {
        return position.x == o.position.x && position.y == o.position.y && angle == o.angle;
    }
};

struct BodyState {
    PhysicsWorld* world = nullptr;
    b2Body* body = nullptr;
    // The pose last written to or read from the transform. A step's turn
    // keeps the rotation it left on the transform and reads it as an angle
    // only when game code has moved the transform since: most never do.
    const Pose2D& Written() {
        if (turnPending) {
            written.angle = turnWritten.eulerAngles().z * Mathf::Deg2Rad;
            turnPending = false;
        }
        return written;
    }
    void SetWritten(const Pose2D& pose) {
        written = pose;
        turnPending = false;
    }
    void SetWrittenPosition(Vector2 p) { written.position = p; }
    void SetWrittenTurn(Quaternion rotation) {
        turnWritten = rotation;
        turnPending = true;
    }
    // The transform's change stamp when `written` was last compared with it.
    uint64_t seenStamp = UINT64_MAX;
    // The body's pose when it was last written to the transform; none at first.
    Pose2D fromBody{{NAN, NAN}, NAN};
    bool hasMoveTarget = false;
    Vector2 moveTarget;
    std::vector<Collider2D*> colliders;

private:
    Pose2D written;
    Quaternion turnWritten;
    bool turnPending = false;
};

struct ColliderState {
    PhysicsWorld* world = nullptr;
    b2Body* ownBody = nullptr;  // static body of an unattached collider
    Rigidbody2D* rigidbody = nullptr;
    std::vector<b2Fixture*> fixtures;
    int layer = 0;
    Vector2 scale = Vector2::one();
    Pose2D relative;                  // pose relative to the body it is attached to
    Pose2D written;                   // own static body: last pose taken from the transform
    uint64_t seenStamp = UINT64_MAX;  // the transform's change stamp at the last take-in
    bool dirty = false;
    b2Body* body() const;

    // The components that may receive this collider's callbacks, kept until
    // a component joins or leaves its object or the body's object, or the
    // collider moves to another body. Whether each is enabled is read when
    // it is called.
    struct Receiver {
        Component* component;
        CollisionReceiver2D* receiver;
    };
    std::vector<Receiver> receivers;
    uint64_t receiversKey = 0;  // 0: not looked up yet
    int64_t receiversBody = 0;
    // Whether any of them was enabled when the stays of a step were sorted.
    int64_t listenedStep = -1;
    bool listened = false;
};

struct PairKey {
    int64_t a = 0, b = 0;  // instance ids, a < b
    auto operator<=>(const PairKey&) const = default;
};

struct PairRecord {
    Handle<Collider2D> a, b;
    int touching = 0;  // touching piece pairs
    // Those touching contacts, so that a stay reads the pair's own points.
    std::vector<b2Contact*> contacts;
    bool trigger = false;
    int64_t enteredStep = -1;
};

struct PendingEvent {
    enum class Kind { Enter, Exit } kind;
    bool trigger = false;
    Handle<Collider2D> a, b;
    std::vector<ContactPoint2D> points;  // in terms of a
    Vector2 relativeVelocity;            // of b relative to a
};

class ContactRelay final : public b2ContactListener, public b2ContactFilter {
public:
    explicit ContactRelay(WorldImpl* w) : w_(w) {}
    void BeginContact(b2Contact* contact) override;
    void EndContact(b2Contact* contact) override;
    bool ShouldCollide(b2Fixture* a, b2Fixture* b) override;

private:
    WorldImpl* w_;
};

struct WorldImpl {
    explicit WorldImpl(PhysicsWorld* owner, Scene* scene);
    PhysicsWorld* owner;
    Handle<Scene> scene;
    b2World world{b2Vec2(0.0f, 0.0f)};
    ContactRelay relay{this};
    std::vector<Rigidbody2D*> bodies;
    std::vector<Collider2D*> colliders;
    std::map<PairKey, PairRecord> pairs;
    // Records of ended pairs, kept with their contact lists for the next pairs
    // to begin: contacts begin and end in most steps of a lively scene.
    std::vector<std::map<PairKey, PairRecord>::node_type> spareRecords;
    uint64_t pairsErased = 0;  // records in `pairs` stay where they are until one is erased
    std::vector<PendingEvent> events;
    // Kept between steps so that the stay pass allocates nothing.
    struct Staying {
        PairKey key;
        PairRecord* record;
    };
    std::vector<Staying> staying;
    std::vector<ContactPoint2D> stayPoints;
    // Point lists of delivered enter events, and the points of the collision
    // an event hands its receivers: kept for the next ones.
    std::vector<std::vector<ContactPoint2D>> sparePoints;
    std::vector<ContactPoint2D> eventPoints;
    int dispatching = 0;
    uint64_t matrixRevision = 0;
    uint64_t sceneMovesSeen = UINT64_MAX;  // SceneMoves() at the last whole take-in
    // Whether any collider of the world has a receiver (enabled or not), and
    // the counts it was found at: without one the stay pass has nobody to
    // call.
    bool anyReceiver = false;
    // Set by MovePosition: some body of the world may have a move target.
    bool anyMoveTarget = false;
    uint64_t receiversSeen = UINT64_MAX;
    bool AnyReceiver();

    void Touch(b2Contact* contact, bool begin);
    // Delivers queued events unless a step or a delivery is under way.
    void FlushEvents();
    void DeliverStays();
};

// Counts every collider joining or leaving a world and every change of a
// collider's body (main thread only): with the engine's component counts it
// tells when receivers may have changed.
inline uint64_t colliderLinkChanges = 0;

Collider2D* ColliderOf(const b2Fixture* f);
// The receivers of `c`'s callbacks (enabled or not), refreshed when they may
// have changed.
const std::vector<ColliderState::Receiver>& ReceiversOf(Collider2D* c);
bool HasEnabledReceiver(Collider2D* c);
// HasEnabledReceiver, looked up once per step: for the walk over the pairs,
// during which nothing changes.
bool ListenedInStep(Collider2D* c, int64_t step);
Pose2D PoseOf(const Component* c);
Vector2 ScaleOf(const Component* c);
bool PassesFilter(const ContactFilter2D& filter, const Collider2D* c);

// Access to the private state of the components.
struct PhysicsAccess {
    static ColliderState* State(const Collider2D* c) { return c->state_.get(); }
    static BodyState* State(const Rigidbody2D* r) { return r->state_.get(); }
    static void CollectShapes(const Collider2D* c, std::vector<PhysicsShape>& out) { c->CollectShapes(out); }
    static void Attach(Collider2D* c);
    // `deliver` false drops the callbacks the removal causes (a collider that
    // is being destroyed without having been disabled).
    static void Detach(Collider2D* c, bool deliver = true);
    static void BuildFixtures(Collider2D* c);
    static void DestroyFixtures(Collider2D* c);
    static void ApplyMass(Rigidbody2D* r);
    // Leaves its world (if any) and joins the world of its scene with the
    // given motion.
    static void Rejoin(Rigidbody2D* r, Vector2 velocity, float angularVelocity);
};

}  // namespace loom::physics
