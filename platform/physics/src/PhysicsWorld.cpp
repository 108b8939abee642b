/*
 * Runs one Box2D world per scene, steps it and answers overlap and ray queries. A process-wide
 * registry maps scenes to worlds, and a fixed-step hook walks it. A step first takes in transforms
 * changed by game code, then advances Box2D, writes the body poses back, and finally delivers
 * callbacks. Contacts reported by Box2D are gathered into one record per collider pair, and their
 * enter and exit events are queued, so that game code runs after the solver is done. Queries read
 * the Box2D world as it stands, so transform changes made since the last take-in are not seen
 * until SyncTransforms runs.
 */
#include "platform/physics/PhysicsWorld.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/SceneMoves.h"
#include "platform/engine/Time.h"
#include "platform/engine/Transform.h"
#include "platform/physics/CollisionMatrix.h"
#include "platform/physics/src/PhysicsInternal.h"

namespace loom::physics {

namespace {

// Ties a world to its scene. The world is held by pointer, so its address stays the same when the
// list grows or entries shift.
struct WorldEntry {
    Handle<Scene> scene;
    std::unique_ptr<PhysicsWorld> world;
};

// Alive as long as the engine keeps the hook; tells when a new engine needs
// the hook again.
struct HookToken {};

struct Registry {
    std::vector<WorldEntry> worlds;
    std::weak_ptr<HookToken> hook;

    void Prune() {
        // A world outlives its scene by as long as it takes to notice; by then
        // the components of the scene have left it. The worlds go after the
        // list is settled, since what they still hold moves to other worlds.
        std::vector<std::unique_ptr<PhysicsWorld>> dead;
        for (auto it = worlds.begin(); it != worlds.end();) {
            if (!it->scene) {
                // The world is moved out before its entry is erased. Destroying it in place would
                // run its destructor, which can call back into this registry, in the middle of the
                // walk.
                dead.push_back(std::move(it->world));
                it = worlds.erase(it);
            } else {
                ++it;
            }
        }
        dead.clear();
    }
};

Registry& TheRegistry() {
    static Registry r;
    return r;
}

void StepFixed() {
    Registry& r = TheRegistry();
    // Worlds of vanished scenes go first, so their remaining components have joined other worlds
    // before the stepping starts.
    r.Prune();
    float dt = Time::fixedDeltaTime();
    // Steps may create worlds (a collider added in a callback), so walk by index.
    for (size_t i = 0; i < r.worlds.size(); ++i) {
        PhysicsWorld* w = r.worlds[i].world.get();
        // The scene is tested again because a callback in an earlier world's step may have ended
        // it after the pruning. Worlds stepped by their owner are left to that owner.
        if (!w->steppedByOwner() && r.worlds[i].scene) w->Step(dt);
    }
}

void EnsureHook() {
    Registry& r = TheRegistry();
    Engine* engine = Engine::CurrentOrNull();
    // The weak pointer expires when the engine drops the hook and with it the lambda's token.
    // While it is alive a second hook must not be added, or the worlds would step twice per fixed
    // step.
    if (!engine || !r.hook.expired()) return;
    auto token = std::make_shared<HookToken>();
    r.hook = token;
    // The lambda captures the token just to keep it alive; its lifetime is what marks the hook as
    // installed.
    engine->AddHook(FramePhase::FixedStep, [token] { StepFixed(); });
}

b2Transform MakeTransform(Vector2 p, float angleDeg) {
    // Takes degrees, as the public queries do, and converts to the radians Box2D expects: 90
    // becomes about 1.5708.
    return b2Transform(ToB2(p), b2Rot(angleDeg * Mathf::Deg2Rad));
}

// A collider with several fixtures is reported once: `reported` tells
// whether it already was. The colliders reported are exactly those emitted,
// so the caller answers from its own results and a query keeps no list of
// its own (which took from the heap once a query met more than a few).
template <class Emit, class Reported>
void QueryShape(const WorldImpl& w, const b2Shape& shape, const b2Transform& xf,
                const ContactFilter2D& filter, Emit&& emit, Reported&& reported) {
    // Box2D calls this for fixtures whose broad-phase boxes meet the query box, which is a coarse
    // match. Returning true goes on to the next fixture and false ends the query.
    struct Callback final : b2QueryCallback {
        const b2Shape* shape;
        b2Transform xf;
        const ContactFilter2D* filter;
        Emit* emit;
        Reported* reported;
        bool ReportFixture(b2Fixture* f) override {
            Collider2D* c = ColliderOf(f);
            if (!c || !f->GetBody()->IsEnabled()) return true;
            // Asked before the filter and the exact test, so further fixtures of a collider
            // already emitted cost just a lookup. A collider that failed on one fixture is not
            // marked and may still be found through another.
            if ((*reported)(c)) return true;
            if (!PassesFilter(*filter, c)) return true;
            const b2Shape* other = f->GetShape();
            // Chain shapes have one child per edge, so each child is tested until one overlaps.
            // The query shape is a circle or a polygon, which has the single child 0.
            for (int i = 0; i < other->GetChildCount(); ++i) {
                if (b2TestOverlap(shape, 0, other, i, xf, f->GetBody()->GetTransform())) return (*emit)(c);
            }
            return true;
        }
    } cb;
    cb.shape = &shape;
    cb.xf = xf;
    cb.filter = &filter;
    cb.emit = &emit;
    cb.reported = &reported;
    b2AABB box;
    // The box comes from the placed shape, so a rotated query box gets the larger upright box
    // around it; the exact test then sorts out what lies in the corners.
    shape.ComputeAABB(&box, xf, 0);
    w.world.QueryAABB(&cb, box);
}

int Collect(const WorldImpl& w, const b2Shape& shape, const b2Transform& xf, const ContactFilter2D& filter,
            std::span<Collider2D*> results) {
    int count = 0;
    // The emit below stores before it checks for room, so an empty span has to be turned away
    // here.
    if (results.empty()) return 0;
    QueryShape(
        w, shape, xf, filter,
        [&](Collider2D* c) {
            results[count++] = c;
            // False once the span is full, which ends the query. With room for one, the first hit
            // goes to index 0, count becomes 1, and 1 < 1 stops the search.
            return count < static_cast<int>(results.size());
        },
        [&](const Collider2D* c) {
            const auto end = results.begin() + count;
            return std::find(results.begin(), end, c) != end;
        });
    return count;
}

void CollectAll(const WorldImpl& w, const b2Shape& shape, const b2Transform& xf,
                const ContactFilter2D& filter, std::vector<Collider2D*>& out) {
    // The caller's old contents are dropped but the capacity stays, so a vector reused from call
    // to call soon stops allocating.
    out.clear();
    QueryShape(
        w, shape, xf, filter,
        [&](Collider2D* c) {
            out.push_back(c);
            return true;
        },
        [&](const Collider2D* c) { return std::find(out.begin(), out.end(), c) != out.end(); });
}

std::vector<Collider2D*> CollectAll(const WorldImpl& w, const b2Shape& shape, const b2Transform& xf,
                                    const ContactFilter2D& filter) {
    std::vector<Collider2D*> out;
    CollectAll(w, shape, xf, filter, out);
    return out;
}

b2PolygonShape BoxShape(Vector2 size) {
    b2PolygonShape box;
    // SetAsBox takes half extents, hence the factor 0.5. A negative size counts by its magnitude,
    // and a zero side is kept at a tiny thickness so the polygon does not collapse: size (2, 0)
    // gives half extents 1 and 0.0001.
    box.SetAsBox(Mathf::Max(std::fabs(size.x) * 0.5f, 1e-4f), Mathf::Max(std::fabs(size.y) * 0.5f, 1e-4f));
    box.m_radius = 0.0f;  // a query box is exactly its size
    return box;
}

b2CircleShape CircleShape(float radius) {
    b2CircleShape c;
    // Zero and negative radii become 0.0001, which leaves a very small but valid circle.
    c.m_radius = Mathf::Max(radius, 1e-4f);
    return c;
}

b2CircleShape PointShape() {
    b2CircleShape c;
    // A circle of radius zero is a point to the overlap test, so point queries share the path of
    // the other shapes.
    c.m_radius = 0.0f;
    return c;
}

// Upper limit on the ray length. An infinite distance is cut to this, which keeps the end point
// handed to Box2D finite.
constexpr float kLongestRay = 1.0e5f;

}  // namespace

// Shared by overlap and ray queries; true means the collider may be reported. The normal angle is
// not looked at here, since an overlap has no normal; CastAll checks it by itself.
bool PassesFilter(const ContactFilter2D& filter, const Collider2D* c) {
    if (!c || !c->gameObject()) return false;
    if (filter.IsFilteringTrigger(c->isTrigger())) return false;
    if (filter.IsFilteringLayerMask(c->gameObject()->layer())) return false;
    // IsFilteringDepth tests useDepth too; asking first spares the read of the world position when
    // depth plays no part.
    if (filter.useDepth && filter.IsFilteringDepth(c->transform()->position().z)) return false;
    return true;
}

// Registry and stepping.

PhysicsWorld* PhysicsWorld::ForScene(Scene* scene) {
    if (!scene) return nullptr;
    if (PhysicsWorld* w = Find(scene)) {
        // Done for a known world as well, since the engine that held the hook may have been
        // replaced since the world was made.
        EnsureHook();
        return w;
    }
    Registry& r = TheRegistry();
    r.Prune();
    // The world is built and listed before the hook is ensured, and its address stays good after
    // later additions because the entry holds a pointer.
    r.worlds.push_back({Handle<Scene>(scene), std::unique_ptr<PhysicsWorld>(new PhysicsWorld(scene))});
    EnsureHook();
    return r.worlds.back().world.get();
}

// A pure lookup: it creates no world and returns null when the scene has none, where ForScene
// would make one.
PhysicsWorld* PhysicsWorld::Find(const Scene* scene) {
    if (!scene) return nullptr;
    for (auto& e : TheRegistry().worlds) {
        if (e.scene.Get() == scene) return e.world.get();
    }
    return nullptr;
}

PhysicsWorld* PhysicsWorld::ForActiveScene() {
    Engine* engine = Engine::CurrentOrNull();
    return engine ? ForScene(engine->scenes().GetActiveScene()) : nullptr;
}

PhysicsWorld::PhysicsWorld(Scene* scene) : impl_(std::make_unique<WorldImpl>(this, scene)) {}

PhysicsWorld::~PhysicsWorld() {
    // What is still here moved to another scene (DontDestroyOnLoad): it
    // forgets this world and joins the world of its scene.
    std::vector<Rigidbody2D*> bodies = impl_->bodies;
    std::vector<Collider2D*> colliders = impl_->colliders;
    std::vector<std::pair<Vector2, float>> motion;
    // Motion is read now, while the components still point at their Box2D bodies; the links are
    // cut further down and the bodies are freed with the world.
    for (Rigidbody2D* r : bodies) motion.emplace_back(r->velocity(), r->angularVelocity());
    for (Collider2D* c : colliders) {
        ColliderState* s = PhysicsAccess::State(c);
        // The pointers are cleared by hand rather than through Detach. The Box2D world frees its
        // own bodies and fixtures, and nothing may refer to them once the components join
        // elsewhere.
        s->world = nullptr;
        s->ownBody = nullptr;
        s->rigidbody = nullptr;
        s->fixtures.clear();
    }
    for (Rigidbody2D* r : bodies) {
        BodyState* s = PhysicsAccess::State(r);
        s->world = nullptr;
        s->body = nullptr;
        s->colliders.clear();
    }
    // With the listener gone, contacts that end while the Box2D world is torn down no longer reach
    // Touch and queue no events.
    impl_->world.SetContactListener(nullptr);
    impl_->bodies.clear();
    impl_->colliders.clear();
    // Bodies rejoin first, with the motion saved above, so they are in their new worlds by the
    // time the colliders attach. The two lists run in parallel: motion[i] belongs to bodies[i].
    for (size_t i = 0; i < bodies.size(); ++i)
        PhysicsAccess::Rejoin(bodies[i], motion[i].first, motion[i].second);
    for (Collider2D* c : colliders) PhysicsAccess::Attach(c);
}

WorldImpl::WorldImpl(PhysicsWorld* o, Scene* s) : owner(o), scene(s) {
    // The relay is both listener and filter. Setting it as filter replaces Box2D's default
    // category and mask test with the layer matrix.
    world.SetContactListener(&relay);
    world.SetContactFilter(&relay);
    // Starting from the current revision avoids a needless refilter at the first take-in.
    matrixRevision = CollisionMatrix::revision();
}

Scene* PhysicsWorld::scene() const {
    return impl_->scene.Get();
}
Vector2 PhysicsWorld::gravity() const {
    return FromB2(impl_->world.GetGravity());
}
void PhysicsWorld::SetGravity(Vector2 g) {
    impl_->world.SetGravity(ToB2(g));
}

void PhysicsWorld::SyncTransforms(const GameObject* root) {
    WorldImpl& w = *impl_;
    // Box2D is locked during its step and does not allow bodies to move or fixtures to be made
    // then.
    LOOM_ASSERT(!w.world.IsLocked(), "PhysicsWorld.SyncTransforms called from inside a step");
    auto Under = [root](const Component* c) { return !root || c->gameObject()->IsChildOf(root); };

    // Objects moved to another scene join that scene's world; the lists are
    // copied only when one did, since joining changes them, and looked
    // through only when some object anywhere changed scenes since.
    Scene* own = w.scene.Get();
    const uint64_t moves = SceneMoves();
    const bool mayHaveLeft = moves != w.sceneMovesSeen;
    // A take-in limited to one root may leave other moved objects behind, so just the whole one
    // may mark the scene changes as seen.
    if (!root) w.sceneMovesSeen = moves;
    if (mayHaveLeft &&
        std::any_of(w.bodies.begin(), w.bodies.end(), [own](Rigidbody2D* r) { return r->scene() != own; })) {
        for (Rigidbody2D* r : std::vector<Rigidbody2D*>(w.bodies)) {
            if (!Under(r)) continue;
            // Leaving and joining builds a new Box2D body, so the current velocity is passed along
            // to keep the motion.
            if (r->scene() != own) PhysicsAccess::Rejoin(r, r->velocity(), r->angularVelocity());
        }
    }
    if (mayHaveLeft && std::any_of(w.colliders.begin(), w.colliders.end(),
                                   [own](Collider2D* c) { return c->scene() != own; })) {
        for (Collider2D* c : std::vector<Collider2D*>(w.colliders)) {
            if (!Under(c)) continue;
            // Checked again for each collider: the bodies that rejoined above may already have
            // taken their colliders to the other world.
            if (PhysicsAccess::State(c)->world == this && c->scene() != own) {
                PhysicsAccess::Detach(c);
                PhysicsAccess::Attach(c);
            }
        }
    }

    // Take in what game code changed since the last step. A changed
    // collision matrix refilters everything; only a whole take-in marks it
    // as taken.
    bool refilterAll = w.matrixRevision != CollisionMatrix::revision();
    if (!root) w.matrixRevision = CollisionMatrix::revision();
    for (Rigidbody2D* r : w.bodies) {
        if (!Under(r)) continue;
        BodyState* s = PhysicsAccess::State(r);
        // An unchanged transform still holds the pose last compared.
        const uint64_t stamp = r->transform()->worldChangeStamp();
        if (stamp == s->seenStamp) continue;
        // The stamp is stored before the poses are compared, so a transform that was touched but
        // ended in the same place is not compared again next time.
        s->seenStamp = stamp;
        Pose2D now = PoseOf(r);
        // Written() is the pose the physics last gave to or took from the transform. Equality
        // means game code did not really move the object, and the body keeps its precise Box2D
        // pose instead of being teleported.
        if (!(now == s->Written())) {
            s->body->SetTransform(ToB2(now.position), now.angle);
            s->SetWritten(now);
        }
    }
    // Rebuilding fixtures leaves the list as it is.
    for (size_t i = 0; i < w.colliders.size(); ++i) {
        Collider2D* c = w.colliders[i];
        if (!Under(c)) continue;
        ColliderState* s = PhysicsAccess::State(c);
        if (!s->world) continue;
        // On its body's object: the stamp the body loop just read.
        const uint64_t stamp = s->rigidbody && s->rigidbody->gameObject() == c->gameObject()
                                   ? PhysicsAccess::State(s->rigidbody)->seenStamp
                                   : c->transform()->worldChangeStamp();
        const bool moved = stamp != s->seenStamp;
        s->seenStamp = stamp;
        // An unattached collider has a static body of its own, which follows the transform
        // directly; an attached one rides on its rigidbody and skips this.
        if (s->ownBody && moved) {
            Pose2D now = PoseOf(c);
            if (!(now == s->written)) {
                s->ownBody->SetTransform(ToB2(now.position), now.angle);
                s->written = now;
            }
        }
        // Scale is baked into the fixtures, so a new scale needs new shapes, whereas a plain move
        // does not.
        bool rebuild = s->dirty || (moved && !(ScaleOf(c) == s->scale));
        // For a collider on another object than its body, typically a child, what counts is the
        // pose relative to the body. Both may have moved together, and then the fixtures still
        // fit.
        if (!rebuild && moved && s->rigidbody && s->rigidbody->gameObject() != c->gameObject()) {
            Pose2D bp = PoseOf(s->rigidbody), cp = PoseOf(c);
            Vector2 d = cp.position - bp.position;
            float cs = std::cos(-bp.angle), sn = std::sin(-bp.angle);
            // The offset is turned back by the body's angle into the body's own frame. With the
            // body at (1, 0) turned 90 degrees and the collider at (1, 2), d is (0, 2) and the
            // result is (2, 0): two units along the body's x axis.
            Pose2D rel{{d.x * cs - d.y * sn, d.x * sn + d.y * cs}, cp.angle - bp.angle};
            // The tolerances absorb rounding from the matrix round trip: 1e-10 is a squared
            // length, so a shift of up to 0.00001 units passes. Exact comparison would rebuild
            // fixtures on turning bodies again and again.
            rebuild = (rel.position - s->relative.position).sqrMagnitude() > 1e-10f ||
                      std::fabs(rel.angle - s->relative.angle) > 1e-6f;
        }
        if (rebuild) {
            PhysicsAccess::DestroyFixtures(c);
            PhysicsAccess::BuildFixtures(c);
            // Replaced fixtures change what the body's mass and inertia are worked out from, so
            // they are set anew after the build.
            if (s->rigidbody) PhysicsAccess::ApplyMass(s->rigidbody);
        } else if (refilterAll || s->layer != c->gameObject()->layer()) {
            s->layer = c->gameObject()->layer();
            // Refilter makes Box2D ask ShouldCollide again for existing contacts; without it a
            // pair that already touches would go on colliding under the old layers.
            for (b2Fixture* f : s->fixtures) f->Refilter();
        }
    }
}

void PhysicsWorld::Step(float dt) {
    // Written as a negation so that NaN is refused along with zero and negative steps; the move
    // targets below divide by dt.
    if (!(dt > 0.0f)) return;
    WorldImpl& w = *impl_;
    LOOM_ASSERT(!w.world.IsLocked(), "PhysicsWorld.Step called from inside a step");

    SyncTransforms(nullptr);
    if (w.anyMoveTarget) {
        for (Rigidbody2D* r : w.bodies) {
            BodyState* s = PhysicsAccess::State(r);
            if (s->hasMoveTarget) {
                // A move target is reached by velocity, so the body sweeps there and pushes what
                // it meets. One unit away at a dt of 0.02 gives 50 units per second for this one
                // step.
                s->body->SetLinearVelocity(ToB2((s->moveTarget - FromB2(s->body->GetPosition())) / dt));
            }
        }
    }
    const bool moveTargets = w.anyMoveTarget;
    // Cleared before any callback runs, so a MovePosition made in one sets the flag for the next
    // step; the local copy remembers that this step had targets.
    w.anyMoveTarget = false;

    // Contacts found in here go through Touch, which merely records and queues.
    w.world.Step(dt, velocityIterations, positionIterations);
    // Counted after the solver and before the callbacks. Pairs that began in the solver therefore
    // carry the count minus one, which DeliverStays relies on.
    ++stepCount_;

    for (Rigidbody2D* r : w.bodies) {
        BodyState* s = PhysicsAccess::State(r);
        if (moveTargets && s->hasMoveTarget) {
            s->hasMoveTarget = false;
            // The velocity was lent for the one step; left in place it would carry the body on
            // past its target.
            s->body->SetLinearVelocity(b2Vec2(0.0f, 0.0f));
        }
        // Static and disabled bodies are not moved by the solver, so their transforms have nothing
        // to receive.
        if (s->body->GetType() == b2_staticBody || !s->body->IsEnabled()) continue;
        Transform* t = r->transform();
        Vector2 p = FromB2(s->body->GetPosition());
        float angle = s->body->GetAngle();
        // Against the body's own pose at the last write: the transform's
        // read-back of an angle may differ in the last bit, and would then be
        // written again in every step.
        const bool move = p.x != s->fromBody.position.x || p.y != s->fromBody.position.y;
        // fromBody starts as NAN, which is unequal to everything, so both tests are true at the
        // first write and the whole pose goes out.
        const bool turn = angle != s->fromBody.angle;
        if (!move && !turn) continue;
        s->fromBody = {p, angle};
        // The take-in at the start of this step read the stamp, and no game
        // code has run since; only a body above in the hierarchy, written
        // earlier in this loop, can have moved a child's transform.
        const uint64_t before = t->parent() ? t->worldChangeStamp() : s->seenStamp;
        // The physics knows x and y; z is read back from the transform and kept.
        if (move) t->SetPosition({p.x, p.y, t->position().z});
        if (turn) {
            // A rotation in the plane needs no Euler angles read to keep x and y.
            const Quaternion was = t->rotation();
            // A quaternion with x and y of zero turns about z alone, so a new one can be built
            // from the angle. Otherwise the tilt about x and y has to be carried over through
            // Euler angles.
            if (was.x == 0.0f && was.y == 0.0f) {
                t->SetRotation(Quaternion::Euler(0.0f, 0.0f, angle * Mathf::Rad2Deg));
            } else {
                Vector3 e = was.eulerAngles();
                t->SetEulerAngles({e.x, e.y, angle * Mathf::Rad2Deg});
            }
        }
        // What the transform now reads, so that only a later move by game
        // code teleports the body (the round trip may differ in the last bit).
        if (move) s->SetWrittenPosition(Vector2(t->position()));
        // The rotation is stored as it reads back and turned into an angle later, when a changed
        // stamp asks for the comparison.
        if (turn) s->SetWrittenTurn(t->rotation());
        // This write is no change for the next take-in, nor for the body's
        // colliders on its own object (their shapes sit where the body is).
        const uint64_t after = t->worldChangeStamp();
        // The stamp advances just when it matched before the write. If a parent written earlier in
        // this loop had moved this object, the old stamp stays and the next take-in compares the
        // pose.
        if (s->seenStamp == before) s->seenStamp = after;
        for (Collider2D* c : s->colliders) {
            ColliderState* cs = PhysicsAccess::State(c);
            // Colliders on child objects keep their old stamp, so the next take-in checks their
            // pose relative to the body.
            if (c->gameObject() == r->gameObject() && cs->seenStamp == before) cs->seenStamp = after;
        }
    }

    // Poses are all written by now, so callbacks read transforms of this step. Enters and exits go
    // out before the stays.
    w.FlushEvents();
    w.DeliverStays();
}

// Contacts and their callbacks.

bool ContactRelay::ShouldCollide(b2Fixture* fa, b2Fixture* fb) {
    Collider2D* a = ColliderOf(fa);
    Collider2D* b = ColliderOf(fb);
    // Two fixtures of one collider are pieces of the same shape and must not collide with each
    // other.
    if (!a || !b || a == b) return false;
    return !CollisionMatrix::GetIgnoreLayerCollision(a->gameObject()->layer(), b->gameObject()->layer());
}

void ContactRelay::BeginContact(b2Contact* contact) {
    w_->Touch(contact, true);
}
void ContactRelay::EndContact(b2Contact* contact) {
    w_->Touch(contact, false);
}

// Turns contacts between fixtures into contacts between colliders by counting them. A collider of
// two pieces landing on a floor goes 0, 1, 2 and queues one enter at 1; lifting off goes 1, 0 and
// queues one exit at 0.
void WorldImpl::Touch(b2Contact* contact, bool begin) {
    Collider2D* a = ColliderOf(contact->GetFixtureA());
    Collider2D* b = ColliderOf(contact->GetFixtureB());
    if (!a || !b) return;
    // Box2D may name the two fixtures in either order. Sorting by instance id gives the pair one
    // key, and fixes which side is a for the whole life of the record.
    if (a->GetInstanceID() > b->GetInstanceID()) std::swap(a, b);
    PairKey key{a->GetInstanceID(), b->GetInstanceID()};
    bool trigger = contact->GetFixtureA()->IsSensor() || contact->GetFixtureB()->IsSensor();
    if (begin) {
        auto found = pairs.find(key);
        if (found == pairs.end()) {
            if (spareRecords.empty()) {
                found = pairs.emplace(key, PairRecord{}).first;
            } else {
                auto node = std::move(spareRecords.back());
                spareRecords.pop_back();
                // A node taken out of the map may have its key changed, so a spare record goes
                // back in with its allocation and its contact list's capacity.
                node.key() = key;
                found = pairs.insert(std::move(node)).position;
            }
        }
        PairRecord& rec = found->second;
        rec.contacts.push_back(contact);
        // The contact is listed in any case, since stays read points from it, but just the first
        // one sets up the record and raises an enter.
        if (rec.touching++ > 0) return;
        rec.a = a;
        rec.b = b;
        rec.trigger = trigger;
        rec.enteredStep = owner->stepCount();
        // Nobody to tell: a receiver that arrives later hears this pair's
        // stays and exit.
        if (!HasEnabledReceiver(a) && !HasEnabledReceiver(b)) return;
        PendingEvent ev{PendingEvent::Kind::Enter, trigger, a, b, {}, {}};
        if (!trigger && !sparePoints.empty()) {
            ev.points = std::move(sparePoints.back());
            sparePoints.pop_back();
        }
        if (!trigger) {
            b2WorldManifold wm;
            contact->GetWorldManifold(&wm);
            // After the sorting, a may be Box2D's fixture B; the normal and the velocities below
            // depend on which it is.
            bool aIsA = ColliderOf(contact->GetFixtureA()) == a;
            Vector2 n = FromB2(wm.normal);
            // Box2D's normal points from fixture A to fixture B. If a is fixture A, a normal of
            // (0, 1) is turned to (0, -1), so that it points towards a.
            if (aIsA) n = -n;  // towards a
            for (int i = 0; i < contact->GetManifold()->pointCount; ++i) {
                // The points are copied now because the manifold belongs to the contact, which may
                // change or be gone by the time the event is delivered.
                ev.points.push_back({FromB2(wm.points[i]), n, wm.separations[i], a, b});
            }
            b2Body* ba = aIsA ? contact->GetFixtureA()->GetBody() : contact->GetFixtureB()->GetBody();
            b2Body* bb = aIsA ? contact->GetFixtureB()->GetBody() : contact->GetFixtureA()->GetBody();
            // Difference of the linear velocities, b minus a; spin is not included. It is taken
            // here because the solver goes on to change the velocities.
            ev.relativeVelocity = FromB2(bb->GetLinearVelocity() - ba->GetLinearVelocity());
        }
        events.push_back(std::move(ev));
    } else {
        auto it = pairs.find(key);
        // An end without a record has nothing to close.
        if (it == pairs.end()) return;
        std::erase(it->second.contacts, contact);
        if (--it->second.touching > 0) return;
        auto node = pairs.extract(it);
        PairRecord& rec = node.mapped();
        // An exit is queued whether or not someone listens, as receivers are looked up at
        // delivery. It carries no points, since the contact is ending.
        events.push_back({PendingEvent::Kind::Exit, rec.trigger, std::move(rec.a), std::move(rec.b), {}, {}});
        rec.a.Reset();
        rec.b.Reset();
        rec.contacts.clear();
        spareRecords.push_back(std::move(node));
        // Tells DeliverStays that record pointers it collected earlier may no longer belong to
        // their pairs.
        ++pairsErased;
    }
}

namespace {

// Event data is stored as seen from a. For b the normal, the relative velocity and the collider
// roles are reversed: a normal of (0, 1) for a reads (0, -1) for b.
void MakeCollision(Collision2D& col, Collider2D* self, Collider2D* other,
                   const std::vector<ContactPoint2D>& points, Vector2 relativeVelocity, bool selfIsA) {
    col.contacts.clear();
    col.collider = self;
    col.otherCollider = other;
    col.rigidbody = self->attachedRigidbody();
    col.otherRigidbody = other->attachedRigidbody();
    col.relativeVelocity = selfIsA ? relativeVelocity : -relativeVelocity;
    // Taken by value, so the flipping below leaves the event's own points intact for the next
    // receiver.
    for (ContactPoint2D p : points) {
        if (!selfIsA) {
            p.normal = -p.normal;
            std::swap(p.collider, p.otherCollider);
        }
        col.contacts.push_back(p);
    }
}

template <class Call>
void ForEachEnabledReceiver(Collider2D* c, Call&& call) {
    // By index: a callback may add a component, which renews the list.
    const auto& list = ReceiversOf(c);
    for (size_t i = 0; i < list.size(); ++i) {
        // Enabled is asked right before the call, so a component switched off by an earlier
        // callback is skipped.
        if (list[i].component->isActiveAndEnabled()) call(list[i].receiver);
    }
}

// `scratch` lends its storage to the collision handed to the receivers.
void Deliver(const PendingEvent& ev, std::vector<ContactPoint2D>& scratch) {
    Collider2D* a = ev.a.Get();
    Collider2D* b = ev.b.Get();
    // The queue holds handles, not pointers; an event is dropped if either collider is gone by
    // now.
    if (!a || !b) return;
    Collision2D col;
    // Swapping borrows the kept buffer, and a second swap at the end gives it back with whatever
    // capacity it has gained.
    col.contacts.swap(scratch);
    for (int side = 0; side < 2; ++side) {
        Collider2D* self = side == 0 ? a : b;
        Collider2D* other = side == 0 ? b : a;
        ForEachEnabledReceiver(self, [&](CollisionReceiver2D* r) {
            if (ev.trigger) {
                if (ev.kind == PendingEvent::Kind::Enter)
                    r->OnTriggerEnter2D(other);
                else
                    r->OnTriggerExit2D(other);
            } else {
                // Made again for each receiver: a callback before may have
                // changed what it reports (a body removed).
                MakeCollision(col, self, other, ev.points, ev.relativeVelocity, side == 0);
                if (ev.kind == PendingEvent::Kind::Enter)
                    r->OnCollisionEnter2D(col);
                else
                    r->OnCollisionExit2D(col);
            }
        });
    }
    col.contacts.swap(scratch);
}

}  // namespace

void WorldImpl::FlushEvents() {
    // A callback that triggers another flush returns here at once. Its events stay in the queue,
    // where the outer loop reaches them in order.
    if (dispatching > 0 || world.IsLocked()) return;
    ++dispatching;
    // Callbacks may end or start contacts; their events join the queue.
    for (size_t i = 0; i < events.size(); ++i) {
        // Moved out: later events may grow the queue, and this one is done with.
        PendingEvent ev = std::move(events[i]);
        // An exception ends the delivery of this one event; it is logged and the loop goes on, so
        // the queue is still cleared and the dispatch count lowered.
        try {
            Deliver(ev, eventPoints);
        } catch (...) {
            Log::Exception(std::current_exception());
        }
        // Just enters of solid pairs have a point list; triggers and exits come with no capacity
        // and leave nothing to keep.
        if (ev.points.capacity() > 0) {
            ev.points.clear();
            sparePoints.push_back(std::move(ev.points));
        }
    }
    // Cleared after the loop rather than entry by entry, since the loop walks by index while
    // callbacks append.
    events.clear();
    --dispatching;
}

bool WorldImpl::AnyReceiver() {
    // Each count only grows, so their sum changes whenever one does.
    const uint64_t key = ComponentSetChanges() + SceneMoves() + colliderLinkChanges;
    if (key != receiversSeen) {
        receiversSeen = key;
        anyReceiver = std::any_of(colliders.begin(), colliders.end(),
                                  [](Collider2D* c) { return !ReceiversOf(c).empty(); });
    }
    return anyReceiver;
}

void WorldImpl::DeliverStays() {
    // A world without a single receiver skips the walk over its pairs.
    if (!AnyReceiver()) {
        FlushEvents();
        return;
    }
    // Only pairs with someone listening on either side; the records stay put
    // while no pair ends, after which each is looked up again.
    // The kept list is taken for this pass: a callback that steps the world
    // again works on a list of its own.
    std::vector<Staying> list;
    list.swap(staying);
    list.clear();
    for (auto& [key, rec] : pairs) {
        // The count went up after the solver ran. A pair begun in step 7 carries 7 while the count
        // is now 8, so it gets its enter now and its first stay in the next step. Equality with
        // the current count covers pairs begun since the count rose.
        if (rec.enteredStep == owner->stepCount() - 1 || rec.enteredStep == owner->stepCount()) continue;
        Collider2D* a = rec.a.Get();
        Collider2D* b = rec.b.Get();
        // The answer is kept per step, so a floor touching a hundred bodies is asked for its
        // receivers once, not a hundred times.
        if (!a || !b || !(ListenedInStep(a, owner->stepCount()) || ListenedInStep(b, owner->stepCount())))
            continue;
        list.push_back({key, &rec});
    }
    // Held up during the whole pass, so exits and enters caused by stay callbacks wait in the
    // queue until the final flush.
    ++dispatching;
    const uint64_t erasedAtStart = pairsErased;
    for (size_t i = 0; i < list.size(); ++i) {
        for (int side = 0; side < 2; ++side) {
            // A pair ended by a callback (the stays before, or its first side)
            // has no stay left in this step.
            PairRecord* rec = list[i].record;
            // As long as no record was erased the stored pointer is good, as a map keeps its
            // elements in place when others are inserted. After an erase the pair is found by its
            // key instead.
            if (pairsErased != erasedAtStart) {
                auto it = pairs.find(list[i].key);
                if (it == pairs.end()) break;
                rec = &it->second;
            }
            Collider2D* self = side == 0 ? rec->a.Get() : rec->b.Get();
            Collider2D* other = side == 0 ? rec->b.Get() : rec->a.Get();
            if (!self || !other) continue;
            // Asked afresh instead of through ListenedInStep, because callbacks earlier in this
            // pass may have enabled or disabled receivers.
            if (!HasEnabledReceiver(self)) continue;
            const bool trigger = rec->trigger;
            Collision2D col;
            if (!trigger) {
                // The pair's own contacts, newest first as the bodies list them.
                col.contacts.swap(stayPoints);
                col.contacts.clear();
                for (auto it = rec->contacts.rbegin(); it != rec->contacts.rend(); ++it) {
                    b2Contact* contact = *it;
                    // A listed contact may have stopped touching or been disabled for this step;
                    // its points would be out of date.
                    if (!contact->IsTouching() || !contact->IsEnabled()) continue;
                    const bool selfIsA = ColliderOf(contact->GetFixtureA()) == self;
                    b2WorldManifold wm;
                    contact->GetWorldManifold(&wm);
                    Vector2 n = FromB2(wm.normal);
                    if (selfIsA) n = -n;
                    for (int k = 0; k < contact->GetManifold()->pointCount; ++k) {
                        // The contact is read live and built for self directly, so no flipping is
                        // needed as it is for queued events.
                        col.contacts.push_back({FromB2(wm.points[k]), n, wm.separations[k], self, other});
                    }
                }
                col.collider = self;
                col.otherCollider = other;
                col.rigidbody = self->attachedRigidbody();
                col.otherRigidbody = other->attachedRigidbody();
                Vector2 vs = col.rigidbody ? col.rigidbody->velocity() : Vector2{};
                Vector2 vo = col.otherRigidbody ? col.otherRigidbody->velocity() : Vector2{};
                // A side without a rigidbody counts as standing still. If self falls at (0, -3)
                // onto bare ground, the ground's velocity relative to it is (0, 3).
                col.relativeVelocity = vo - vs;
            }
            ForEachEnabledReceiver(self, [&](CollisionReceiver2D* r) {
                // Guarded per receiver, so one that throws does not keep the others from getting
                // their stay.
                try {
                    if (trigger) {
                        r->OnTriggerStay2D(other);
                    } else {
                        r->OnCollisionStay2D(col);
                    }
                } catch (...) {
                    Log::Exception(std::current_exception());
                }
            });
            // Returned after each side, so the next side or pair fills the same buffer.
            if (!trigger) col.contacts.swap(stayPoints);
        }
    }
    --dispatching;
    // The list goes back to the world with its capacity, ready for the next step.
    staying.swap(list);
    // With the dispatch count lowered again, events raised during the stays can go out now, unless
    // an outer delivery is still running and will take them.
    FlushEvents();
}

const std::vector<ColliderState::Receiver>& ReceiversOf(Collider2D* c) {
    ColliderState* s = PhysicsAccess::State(c);
    GameObject* own = c->gameObject();
    // Without an object there are no components to ask. The key goes back to 0, so a later call
    // looks the receivers up again.
    if (!own) {
        s->receivers.clear();
        s->receiversKey = 0;
        return s->receivers;
    }
    Rigidbody2D* body = c->attachedRigidbody();
    // Null when the collider sits on the body's own object; otherwise its components would be
    // listed twice and called twice.
    GameObject* bodyObject = body && body->gameObject() != own ? body->gameObject() : nullptr;
    // The sum changes when either revision rises. The body id is compared as well, because another
    // body could give the same sum: 5 + 3 makes 8 on both.
    const uint64_t key = own->componentsRevision() + (bodyObject ? bodyObject->componentsRevision() : 0);
    const int64_t bodyId = body ? body->GetInstanceID() : 0;
    if (key == s->receiversKey && bodyId == s->receiversBody) return s->receivers;
    s->receivers.clear();
    // Its own object's components, then those of the body's object.
    for (GameObject* o : {own, bodyObject}) {
        if (!o) continue;
        for (auto& comp : o->components()) {
            // Receiving callbacks is a separate interface, so the cast picks out the components
            // that implement it. The component pointer is kept beside it for the enabled test.
            if (auto* r = dynamic_cast<CollisionReceiver2D*>(comp.get()))
                s->receivers.push_back({comp.get(), r});
        }
    }
    s->receiversKey = key;
    s->receiversBody = bodyId;
    return s->receivers;
}

bool ListenedInStep(Collider2D* c, int64_t step) {
    ColliderState* s = PhysicsAccess::State(c);
    // The first question of a step fixes the answer for the rest of it, which holds for the walk
    // over the pairs, where no game code runs.
    if (s->listenedStep != step) {
        s->listened = HasEnabledReceiver(c);
        s->listenedStep = step;
    }
    return s->listened;
}

bool HasEnabledReceiver(Collider2D* c) {
    const auto& list = ReceiversOf(c);
    return std::any_of(list.begin(), list.end(),
                       [](const ColliderState::Receiver& r) { return r.component->isActiveAndEnabled(); });
}

// Queries.

ContactFilter2D PhysicsWorld::MaskFilter(LayerMask mask) const {
    ContactFilter2D f;
    // The mask overloads take their trigger rule from the world's setting, while a caller's own
    // filter brings its own.
    f.useTriggers = queriesHitTriggers_;
    f.SetLayerMask(mask);
    return f;
}

int PhysicsWorld::OverlapPoint(Vector2 point, const ContactFilter2D& filter,
                               std::span<Collider2D*> results) const {
    b2CircleShape s = PointShape();
    return Collect(*impl_, s, MakeTransform(point, 0.0f), filter, results);
}

int PhysicsWorld::OverlapCircle(Vector2 center, float radius, const ContactFilter2D& filter,
                                std::span<Collider2D*> results) const {
    b2CircleShape s = CircleShape(radius);
    return Collect(*impl_, s, MakeTransform(center, 0.0f), filter, results);
}

int PhysicsWorld::OverlapBox(Vector2 center, Vector2 size, float angleDeg, const ContactFilter2D& filter,
                             std::span<Collider2D*> results) const {
    b2PolygonShape s = BoxShape(size);
    return Collect(*impl_, s, MakeTransform(center, angleDeg), filter, results);
}

Collider2D* PhysicsWorld::OverlapPoint(Vector2 point, LayerMask mask) const {
    // A span of one ends the query at the first match. That is the first in Box2D's query order,
    // which need not be the nearest.
    Collider2D* out[1];
    return OverlapPoint(point, MaskFilter(mask), out) > 0 ? out[0] : nullptr;
}

Collider2D* PhysicsWorld::OverlapCircle(Vector2 center, float radius, LayerMask mask) const {
    Collider2D* out[1];
    return OverlapCircle(center, radius, MaskFilter(mask), out) > 0 ? out[0] : nullptr;
}

Collider2D* PhysicsWorld::OverlapBox(Vector2 center, Vector2 size, float angleDeg, LayerMask mask) const {
    Collider2D* out[1];
    return OverlapBox(center, size, angleDeg, MaskFilter(mask), out) > 0 ? out[0] : nullptr;
}

std::vector<Collider2D*> PhysicsWorld::OverlapPointAll(Vector2 point, LayerMask mask) const {
    b2CircleShape s = PointShape();
    return CollectAll(*impl_, s, MakeTransform(point, 0.0f), MaskFilter(mask));
}

std::vector<Collider2D*> PhysicsWorld::OverlapCircleAll(Vector2 center, float radius, LayerMask mask) const {
    return OverlapCircleAll(center, radius, MaskFilter(mask));
}

std::vector<Collider2D*> PhysicsWorld::OverlapCircleAll(Vector2 center, float radius,
                                                        const ContactFilter2D& filter) const {
    b2CircleShape s = CircleShape(radius);
    return CollectAll(*impl_, s, MakeTransform(center, 0.0f), filter);
}

std::vector<Collider2D*> PhysicsWorld::OverlapBoxAll(Vector2 center, Vector2 size, float angleDeg,
                                                     LayerMask mask) const {
    return OverlapBoxAll(center, size, angleDeg, MaskFilter(mask));
}

std::vector<Collider2D*> PhysicsWorld::OverlapBoxAll(Vector2 center, Vector2 size, float angleDeg,
                                                     const ContactFilter2D& filter) const {
    b2PolygonShape s = BoxShape(size);
    return CollectAll(*impl_, s, MakeTransform(center, angleDeg), filter);
}

// Fills a vector the caller keeps, so repeated queries can avoid allocating; earlier contents are
// discarded, not added to.
void PhysicsWorld::OverlapBoxAll(Vector2 center, Vector2 size, float angleDeg, const ContactFilter2D& filter,
                                 std::vector<Collider2D*>& results) const {
    b2PolygonShape s = BoxShape(size);
    CollectAll(*impl_, s, MakeTransform(center, angleDeg), filter, results);
}

void PhysicsWorld::OverlapCircleAll(Vector2 center, float radius, const ContactFilter2D& filter,
                                    std::vector<Collider2D*>& results) const {
    b2CircleShape s = CircleShape(radius);
    CollectAll(*impl_, s, MakeTransform(center, 0.0f), filter, results);
}

namespace {

// Gathers ray hits, then sorts them by distance and keeps one per collider. With nearestOnly the
// ray is shortened at each hit, so at most one remains.
std::vector<RaycastHit2D> CastAll(const WorldImpl& w, Vector2 origin, Vector2 direction, float distance,
                                  const ContactFilter2D& filter, bool nearestOnly) {
    std::vector<RaycastHit2D> hits;
    Vector2 dir = direction.normalized();
    float length = Mathf::Min(distance, kLongestRay);
    // A direction without length points nowhere, and the negated test also turns away a NaN
    // length.
    if (dir == Vector2::zero() || !(length > 0.0f)) return hits;
    struct Callback final : b2RayCastCallback {
        const ContactFilter2D* filter;
        std::vector<RaycastHit2D>* hits;
        float length;
        bool nearestOnly;
        float ReportFixture(b2Fixture* f, const b2Vec2& point, const b2Vec2& normal,
                            float fraction) override {
            Collider2D* c = ColliderOf(f);
            // To Box2D, -1 means to ignore this fixture and go on with the ray as it was, so
            // rejected colliders do not block those behind them.
            if (!c || !f->GetBody()->IsEnabled() || !PassesFilter(*filter, c)) return -1.0f;
            Vector2 n = FromB2(normal);
            if (filter->useNormalAngle &&
                filter->IsFilteringNormalAngle(std::atan2(n.y, n.x) * Mathf::Rad2Deg)) {
                return -1.0f;
            }
            // The direction is normalized, so the fraction times the length is a distance in world
            // units: 0.25 of a ray of 10 is 2.5.
            RaycastHit2D hit{c, FromB2(point), n, fraction * length, fraction};
            if (nearestOnly) {
                hits->assign(1, hit);
                // Returning the fraction cuts the ray at this point. Fixtures come in no order of
                // distance, but whatever is reported after this is no farther away, so replacing
                // the stored hit leaves the nearest.
                return fraction;
            }
            hits->push_back(hit);
            // 1 keeps the full length, so the hits beyond this one are reported too.
            return 1.0f;
        }
    } cb;
    cb.filter = &filter;
    cb.hits = &hits;
    cb.length = length;
    cb.nearestOnly = nearestOnly;
    w.world.RayCast(&cb, ToB2(origin), ToB2(origin + dir * length));
    std::stable_sort(hits.begin(), hits.end(),
                     [](const RaycastHit2D& a, const RaycastHit2D& b) { return a.fraction < b.fraction; });
    // One hit per collider, its nearest.
    std::vector<RaycastHit2D> unique;
    // The hits are sorted by now, so the first one seen of a collider is its nearest. Hits at 0.2
    // on A, 0.3 on B and 0.5 on A leave A at 0.2 and B at 0.3.
    for (const RaycastHit2D& h : hits) {
        if (std::none_of(unique.begin(), unique.end(),
                         [&](const RaycastHit2D& u) { return u.collider == h.collider; })) {
            unique.push_back(h);
        }
    }
    return unique;
}

}  // namespace

RaycastHit2D PhysicsWorld::Raycast(Vector2 origin, Vector2 direction, float distance,
                                   const ContactFilter2D& filter) const {
    auto hits = CastAll(*impl_, origin, direction, distance, filter, true);
    // A miss returns a default hit; callers tell the two apart by its collider.
    return hits.empty() ? RaycastHit2D{} : hits.front();
}

RaycastHit2D PhysicsWorld::Raycast(Vector2 origin, Vector2 direction, float distance, LayerMask mask) const {
    return Raycast(origin, direction, distance, MaskFilter(mask));
}

int PhysicsWorld::RaycastAll(Vector2 origin, Vector2 direction, float distance, const ContactFilter2D& filter,
                             std::span<RaycastHit2D> results) const {
    auto hits = CastAll(*impl_, origin, direction, distance, filter, false);
    // The hits are sorted nearest first, so a span too small for all of them gets the closest
    // ones. The return value is the number written, not the number found.
    int n = static_cast<int>(std::min(hits.size(), results.size()));
    std::copy(hits.begin(), hits.begin() + n, results.begin());
    return n;
}

std::vector<RaycastHit2D> PhysicsWorld::RaycastAll(Vector2 origin, Vector2 direction, float distance,
                                                   LayerMask mask) const {
    return CastAll(*impl_, origin, direction, distance, MaskFilter(mask), false);
}

Rigidbody2D* RaycastHit2D::rigidbody() const {
    return collider ? collider->attachedRigidbody() : nullptr;
}

}  // namespace loom::physics
