/*
 * Ties colliders to Box2D. Attaching a collider links it to the nearest usable rigidbody, or gives
 * it a static body of its own, then asks the collider type for its pieces in collider space,
 * places them in body space and makes one fixture for each piece that is large enough. Detaching
 * undoes this in reverse. Shape setters only mark the collider dirty, while a trigger change
 * rebuilds at once. The touching queries walk the contact list of the linked body, and each
 * fixture's user data leads back to its collider, so the fixtures must go before the collider
 * does.
 */
#include "platform/physics/Collider2D.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/Transform.h"
#include "platform/physics/BoxCollider2D.h"
#include "platform/physics/CapsuleCollider2D.h"
#include "platform/physics/CircleCollider2D.h"
#include "platform/physics/EdgeCollider2D.h"
#include "platform/physics/PolygonCollider2D.h"
#include "platform/physics/src/PhysicsInternal.h"

namespace loom::physics {

namespace {

// Counter-clockwise, with the angle in radians: (1, 0) turned by half of pi gives (0, 1).
Vector2 Rotate(Vector2 v, float angle) {
    float c = std::cos(angle), s = std::sin(angle);
    return {v.x * c - v.y * s, v.x * s + v.y * c};
}

// The nearest body that can take `c`: enabled, in a world, on its object or a
// parent.
Rigidbody2D* FindBody(const Collider2D* c) {
    // The walk starts at the collider's own object, so a body there wins over one on a parent. A
    // body that is disabled or has no engine body is passed over and the search goes on upward.
    for (GameObject* o = c->gameObject(); o; o = o->parent()) {
        if (auto* r = o->GetComponent<Rigidbody2D>()) {
            BodyState* s = PhysicsAccess::State(r);
            if (r->isActiveAndEnabled() && s->body) return r;
        }
    }
    return nullptr;
}

// The physics engine asserts on pieces too small to simulate; they are left
// out with a warning instead.
bool ToPolygon(const Vector2* pts, int n, float radius, b2PolygonShape& out) {
    if (n < 3 || n > b2_maxPolygonVertices) return false;
    // Twice the signed area by the shoelace sum; the sign depends on the winding, so only the size
    // is tested. A unit square gives 2 or -2.
    float area2 = 0.0f;
    for (int i = 0; i < n; ++i) {
        const Vector2& a = pts[i];
        const Vector2& b = pts[(i + 1) % n];
        area2 += a.x * b.y - a.y * b.x;
    }
    if (std::fabs(area2) < 1e-5f) return false;
    // The factor 4 below cancels the half: (0.5 * slop)² * 4 is slop², so a point closer than one
    // linear slop to a kept point is dropped as its duplicate.
    const float weld = 0.5f * b2_linearSlop;
    b2Vec2 v[b2_maxPolygonVertices];
    int m = 0;
    for (int i = 0; i < n; ++i) {
        bool unique = true;
        for (int j = 0; j < m; ++j) {
            if (b2DistanceSquared(ToB2(pts[i]), v[j]) < weld * weld * 4.0f) unique = false;
        }
        if (unique) v[m++] = ToB2(pts[i]);
    }
    if (m < 3) return false;
    // The hull must keep three points that are not on one line.
    int hullable = 0;
    // Tries triples until one spans a real triangle; the cross product is twice that triangle's
    // area. Without such a triple the hull built by Set would collapse to a line.
    for (int i = 0; i < m && hullable == 0; ++i) {
        for (int j = i + 1; j < m && hullable == 0; ++j) {
            for (int k = j + 1; k < m; ++k) {
                float cross = b2Cross(v[j] - v[i], v[k] - v[i]);
                if (std::fabs(cross) > 1e-4f) {
                    hullable = 1;
                    break;
                }
            }
        }
    }
    if (!hullable) return false;
    // Set builds the convex hull and orders it itself, which is why either winding, and one
    // mirrored by a negative scale, is accepted.
    out.Set(v, m);
    // Keep the physics engine's thin skin around polygons, which its contact
    // tuning expects; rounded boxes grow it to their corner radius.
    out.m_radius = radius > b2_polygonRadius ? radius : b2_polygonRadius;
    return true;
}

}  // namespace

// The rigidbody's engine body when linked, else the collider's own static one; null when it has
// neither. Attach must therefore set the link before it builds fixtures, and Detach must destroy
// them before it clears the link.
b2Body* ColliderState::body() const {
    if (rigidbody) return PhysicsAccess::State(rigidbody)->body;
    return ownBody;
}

// Reads back the pointer that BuildFixtures stored in the fixture's user data.
Collider2D* ColliderOf(const b2Fixture* f) {
    return reinterpret_cast<Collider2D*>(const_cast<b2Fixture*>(f)->GetUserData().pointer);
}

// World position and rotation about z, turned from degrees into the radians that Box2D uses.
Pose2D PoseOf(const Component* c) {
    Transform* t = c->transform();
    Pose2D p;
    p.position = Vector2(t->position());
    p.angle = t->eulerAngles().z * Mathf::Deg2Rad;
    return p;
}

Vector2 ScaleOf(const Component* c) {
    Vector3 s = c->transform()->lossyScale();
    return {s.x, s.y};
}

Collider2D::Collider2D() : state_(std::make_unique<ColliderState>()) {}

Collider2D::~Collider2D() {
    // Nothing is delivered from here: the collider is going away, so Detach empties the queued
    // events that name it. state_ is still alive, as members are destroyed after this body has
    // run.
    if (state_->world) PhysicsAccess::Detach(this, false);
}

void Collider2D::OnEnable() {
    PhysicsAccess::Attach(this);
}
void Collider2D::OnDisable() {
    PhysicsAccess::Detach(this);
}

void Collider2D::SetIsTrigger(bool trigger) {
    // Setting the same value must not end and restart the present contacts.
    if (isTrigger_ == trigger) return;
    isTrigger_ = trigger;
    // Present contacts end (with an exit of the old kind) and start again as
    // the new kind at the next step.
    RebuildShapes(true);
}

void Collider2D::SetOffset(Vector2 offset) {
    offset_ = offset;
    RebuildShapes();
}

namespace {
// Contacts mix friction and bounce when they start; present ones take in the
// new values.
void RemixContacts(const ColliderState* s) {
    b2Body* body = s->body();
    if (!body) return;
    // The list belongs to the whole body and also holds contacts of its other colliders, hence the
    // match against this collider's fixtures.
    for (b2ContactEdge* e = body->GetContactList(); e; e = e->next) {
        for (b2Fixture* f : s->fixtures) {
            if (e->contact->GetFixtureA() == f || e->contact->GetFixtureB() == f) {
                e->contact->ResetFriction();
                e->contact->ResetRestitution();
            }
        }
    }
}
}  // namespace

void Collider2D::SetFriction(float friction) {
    friction_ = friction;
    // The fixtures take the value first, because resetting a contact mixes anew from its two
    // fixtures. Box2D takes the root of the product for friction: 0.25 against 1 gives 0.5.
    // Nothing is rebuilt, so contacts last through the change.
    for (b2Fixture* f : state_->fixtures) f->SetFriction(friction);
    RemixContacts(state_.get());
}

void Collider2D::SetBounciness(float bounciness) {
    bounciness_ = bounciness;
    for (b2Fixture* f : state_->fixtures) f->SetRestitution(bounciness);
    RemixContacts(state_.get());
}

Rigidbody2D* Collider2D::attachedRigidbody() const {
    return state_->rigidbody;
}
PhysicsWorld* Collider2D::world() const {
    return state_->world;
}
// Counts fixtures, not the pieces of the collider type: pieces left out as too small are missing,
// and a detached collider has 0.
int Collider2D::shapeCount() const {
    return static_cast<int>(state_->fixtures.size());
}

Bounds Collider2D::bounds() const {
    Bounds b;
    bool any = false;
    for (b2Fixture* f : state_->fixtures) {
        for (int i = 0; i < f->GetShape()->GetChildCount(); ++i) {
            b2AABB box;
            f->GetShape()->ComputeAABB(&box, f->GetBody()->GetTransform(), i);
            Vector3 mn(box.lowerBound.x, box.lowerBound.y, 0.0f),
                mx(box.upperBound.x, box.upperBound.y, 0.0f);
            // The first box replaces the default bounds instead of growing them, so only the
            // fixtures decide the result. Without fixtures the default bounds are returned.
            if (!any) {
                b.SetMinMax(mn, mx);
                any = true;
            } else {
                b.Encapsulate(mn);
                b.Encapsulate(mx);
            }
        }
    }
    // The simulation is flat, so the depth comes from the transform.
    if (any) b.center.z = transform()->position().z;
    return b;
}

void Collider2D::RebuildShapes(bool now) {
    // A detached collider has nothing to rebuild; Attach later builds from the current fields.
    if (!state_->world) return;
    if (now) {
        // The order matters: making or destroying fixtures lets Box2D work out the body's mass
        // from density, so ApplyMass must follow to restore the set mass, and events go out last,
        // when the collider is whole again.
        PhysicsAccess::DestroyFixtures(this);
        PhysicsAccess::BuildFixtures(this);
        if (state_->rigidbody) PhysicsAccess::ApplyMass(state_->rigidbody);
        state_->world->impl().FlushEvents();
    } else {
        // The fixtures keep their old form until the flag is taken up, so several setters in a row
        // cost one rebuild.
        state_->dirty = true;
    }
}

namespace {

// Visits once per touching pair of fixtures, so a collider made of several pieces can come up more
// than once. The last argument tells whether `self` is fixture A of the contact. The visitor must
// not destroy contacts, since the walk reads the next link from the current one afterwards.
template <class Visit>
void ForEachTouching(const Collider2D* self, const ColliderState* s, Visit&& visit) {
    b2Body* body = s->body();
    if (!body) return;
    for (b2ContactEdge* e = body->GetContactList(); e; e = e->next) {
        b2Contact* c = e->contact;
        // Box2D lists a contact as soon as the bounding boxes overlap; only IsTouching says that
        // the shapes meet.
        if (!c->IsTouching() || !c->IsEnabled()) continue;
        Collider2D* a = ColliderOf(c->GetFixtureA());
        Collider2D* b = ColliderOf(c->GetFixtureB());
        if (a == self)
            visit(c, b, true);
        else if (b == self)
            visit(c, a, false);
    }
}

// In degrees from -180 to 180; a normal pointing straight up gives 90.
float NormalAngleDeg(Vector2 n) {
    return std::atan2(n.y, n.x) * Mathf::Rad2Deg;
}

}  // namespace

int Collider2D::GetContacts(const ContactFilter2D& filter, std::span<Collider2D*> results) const {
    int count = 0;
    ForEachTouching(this, state_.get(), [&](b2Contact* c, Collider2D* other, bool selfIsA) {
        if (count >= static_cast<int>(results.size()) || !PassesFilter(filter, other)) return;
        if (filter.useNormalAngle) {
            b2WorldManifold wm;
            c->GetWorldManifold(&wm);
            Vector2 n = FromB2(wm.normal);
            // Box2D's normal points from A to B. Flipped when this collider is A, it points from
            // the other collider toward this one: for a ball resting on a floor it is up,
            // whichever of them is A.
            if (selfIsA) n = -n;
            if (filter.IsFilteringNormalAngle(NormalAngleDeg(n))) return;
        }
        // The check for repeats comes after the angle filter, so another contact with the same
        // collider can still pass when the first one's normal did not.
        for (int i = 0; i < count; ++i) {
            if (results[i] == other) return;
        }
        results[count++] = other;
    });
    return count;
}

int Collider2D::GetContacts(const ContactFilter2D& filter, std::vector<ContactPoint2D>& points) const {
    points.clear();
    ForEachTouching(this, state_.get(), [&](b2Contact* c, Collider2D* other, bool selfIsA) {
        if (!PassesFilter(filter, other)) return;
        b2WorldManifold wm;
        c->GetWorldManifold(&wm);
        Vector2 n = FromB2(wm.normal);
        if (selfIsA) n = -n;
        if (filter.useNormalAngle && filter.IsFilteringNormalAngle(NormalAngleDeg(n))) return;
        // One entry per manifold point, without merging by collider: a box lying flat on another
        // gives two. Sensor contacts have no manifold points, so triggers add none.
        for (int i = 0; i < c->GetManifold()->pointCount; ++i) {
            ContactPoint2D p;
            p.point = FromB2(wm.points[i]);
            p.normal = n;
            p.separation = wm.separations[i];
            p.collider = const_cast<Collider2D*>(this);
            p.otherCollider = other;
            points.push_back(p);
        }
    });
    return static_cast<int>(points.size());
}

// Tells what the contacts say, not a fresh geometry test, so a collider moved since they were last
// updated still gives the old answer.
bool Collider2D::IsTouching(const Collider2D* other) const {
    bool found = false;
    ForEachTouching(this, state_.get(),
                    [&](b2Contact*, Collider2D* o, bool) { found = found || o == other; });
    return found;
}

bool Collider2D::IsTouchingLayers(LayerMask mask) const {
    bool found = false;
    ForEachTouching(this, state_.get(), [&](b2Contact*, Collider2D* o, bool) {
        found = found || (o && mask.Contains(o->gameObject()->layer()));
    });
    return found;
}

bool Collider2D::OverlapPoint(Vector2 worldPoint) const {
    // Edge pieces enclose no area, so Box2D never finds a point inside them.
    for (b2Fixture* f : state_->fixtures) {
        if (f->TestPoint(ToB2(worldPoint))) return true;
    }
    return false;
}

void PhysicsAccess::Attach(Collider2D* c) {
    ColliderState* s = c->state_.get();
    // A second call while attached does nothing, so the collider cannot be listed or built twice.
    if (s->world || !c->isActiveAndEnabled()) return;
    PhysicsWorld* world = PhysicsWorld::ForScene(c->scene());
    if (!world) return;
    WorldImpl& w = world->impl();
    s->world = world;
    s->layer = c->gameObject()->layer();
    s->rigidbody = FindBody(c);
    ++colliderLinkChanges;
    if (s->rigidbody) {
        State(s->rigidbody)->colliders.push_back(c);
    } else {
        // Without a rigidbody the collider stands on a static body at its own pose, so its pieces
        // need no further move or turn in BuildFixtures.
        b2BodyDef def;
        def.type = b2_staticBody;
        Pose2D pose = PoseOf(c);
        def.position = ToB2(pose.position);
        def.angle = pose.angle;
        s->ownBody = w.world.CreateBody(&def);
        s->written = pose;
    }
    w.colliders.push_back(c);
    BuildFixtures(c);
    // The new fixtures changed the mass that Box2D holds for the body; this puts the set mass
    // back.
    if (s->rigidbody) ApplyMass(s->rigidbody);
    w.FlushEvents();
}

void PhysicsAccess::Detach(Collider2D* c, bool deliver) {
    ColliderState* s = c->state_.get();
    // Makes a repeated call harmless, as when the destructor runs after OnDisable.
    if (!s->world) return;
    WorldImpl& w = s->world->impl();
    // First, because DestroyFixtures reaches the body through the links cleared below.
    DestroyFixtures(c);
    if (s->ownBody) w.world.DestroyBody(s->ownBody);
    s->ownBody = nullptr;
    if (s->rigidbody) {
        auto& list = State(s->rigidbody)->colliders;
        list.erase(std::remove(list.begin(), list.end(), c), list.end());
        ApplyMass(s->rigidbody);
    }
    s->rigidbody = nullptr;
    ++colliderLinkChanges;
    w.colliders.erase(std::remove(w.colliders.begin(), w.colliders.end(), c), w.colliders.end());
    // Cleared before the flush, so callbacks that look at this collider find it already out of the
    // world. The flush itself goes through `w`, taken above.
    s->world = nullptr;
    s->dirty = false;
    if (!deliver) {
        // Emptied rather than erased: a delivery may be walking the queue.
        for (PendingEvent& e : w.events) {
            if (e.a.Get() == c || e.b.Get() == c) e.a.Reset();
        }
        return;
    }
    w.FlushEvents();
}

void PhysicsAccess::BuildFixtures(Collider2D* c) {
    ColliderState* s = c->state_.get();
    b2Body* body = s->body();
    if (!body) return;
    Pose2D rel;
    // Only a collider on a child of the body's object needs a relative pose; otherwise it stays
    // zero.
    if (s->rigidbody && s->rigidbody->gameObject() != c->gameObject()) {
        Pose2D bp = PoseOf(s->rigidbody), cp = PoseOf(c);
        // The world offset turned back by the body's angle gives body space. With the body at (2,
        // 0) turned by 90 degrees and the child at (2, 1), the offset (0, 1) becomes (1, 0).
        rel.position = Rotate(cp.position - bp.position, -bp.angle);
        rel.angle = cp.angle - bp.angle;
    }
    s->relative = rel;
    s->scale = ScaleOf(c);
    s->layer = c->gameObject()->layer();
    s->dirty = false;

    std::vector<PhysicsShape> shapes;
    c->CollectShapes(shapes);
    const Vector2 scale = s->scale;
    // A circle cannot be stretched into an ellipse, so the larger axis decides, sign dropped:
    // radius 0.5 under scale (2, -3) becomes 1.5.
    const float radiusScale = std::max(std::fabs(scale.x), std::fabs(scale.y));
    // The offset is scaled along with the point, then both are turned and moved. Point (1, 0) with
    // offset (0, 1) and scale (2, 2) gives (2, 2), and a relative position of (3, 0) makes that
    // (5, 2).
    auto place = [&](Vector2 p) {
        Vector2 local = Vector2::Scale(p + c->offset(), scale);
        return ToB2(rel.position + Rotate(local, rel.angle));
    };
    b2FixtureDef def;
    // The same density for every piece, so that area alone weighs them when the centre of mass is
    // placed.
    def.density = 1.0f;
    def.friction = c->friction();
    def.restitution = c->bounciness();
    def.isSensor = c->isTrigger();
    def.userData.pointer = reinterpret_cast<uintptr_t>(c);
    int skipped = 0;
    for (const PhysicsShape& shape : shapes) {
        // Declared outside the switch because def.shape points at one of them until CreateFixture
        // has cloned it.
        b2CircleShape circle;
        b2PolygonShape polygon;
        b2EdgeShape edge;
        switch (shape.kind) {
            case PhysicsShape::Kind::Circle: {
                float r = shape.radius * radiusScale;
                // Written as a negation so that a radius that is not a number is left out too.
                if (!(r > 0.0f)) {
                    ++skipped;
                    continue;
                }
                circle.m_p = place(shape.center);
                circle.m_radius = r;
                def.shape = &circle;
                break;
            }
            case PhysicsShape::Kind::Polygon: {
                Vector2 pts[PhysicsShape::kMaxPolygonPoints];
                for (int i = 0; i < shape.pointCount; ++i) pts[i] = FromB2(place(shape.points[i]));
                if (!ToPolygon(pts, shape.pointCount, shape.radius * radiusScale, polygon)) {
                    ++skipped;
                    continue;
                }
                def.shape = &polygon;
                break;
            }
            case PhysicsShape::Kind::Edge: {
                b2Vec2 a = place(shape.points[0]), b = place(shape.points[1]);
                // Both ends within one linear slop count as the same point, which leaves no
                // direction for an edge.
                if (b2DistanceSquared(a, b) < b2_linearSlop * b2_linearSlop) {
                    ++skipped;
                    continue;
                }
                edge.SetTwoSided(a, b);
                def.shape = &edge;
                break;
            }
        }
        s->fixtures.push_back(body->CreateFixture(&def));
    }
    if (skipped > 0) {
        Log::Warning("Collider2D.BuildFixtures: " + std::to_string(skipped) +
                         " piece(s) too small to simulate were left out",
                     c->name());
    }
}

void PhysicsAccess::DestroyFixtures(Collider2D* c) {
    ColliderState* s = c->state_.get();
    b2Body* body = s->body();
    for (b2Fixture* f : s->fixtures) {
        // Box2D ends the fixture's contacts here. Without a body the pointers are only dropped.
        if (body) body->DestroyFixture(f);
    }
    s->fixtures.clear();
}

// Shapes of the collider types.

PhysicsShape PhysicsShape::Circle(Vector2 center, float radius) {
    PhysicsShape s;
    s.kind = Kind::Circle;
    s.center = center;
    s.radius = radius;
    return s;
}

PhysicsShape PhysicsShape::Box(Vector2 center, Vector2 size, float angleDeg) {
    PhysicsShape s;
    s.kind = Kind::Polygon;
    s.pointCount = 4;
    Vector2 h = size * 0.5f;
    const Vector2 corners[4] = {{-h.x, -h.y}, {h.x, -h.y}, {h.x, h.y}, {-h.x, h.y}};
    float a = angleDeg * Mathf::Deg2Rad;
    // An angle of exactly zero skips the rotation and keeps the corners free of rounding.
    for (int i = 0; i < 4; ++i)
        s.points[i] = center + (angleDeg == 0.0f ? corners[i] : Rotate(corners[i], a));
    return s;
}

bool PhysicsShape::Polygon(const Vector2* points, int count, PhysicsShape& out) {
    // On failure `out` is left as it was. Only the count is checked; that the points are convex is
    // up to the caller.
    if (count < 3 || count > kMaxPolygonPoints) return false;
    out = PhysicsShape{};
    out.kind = Kind::Polygon;
    out.pointCount = count;
    std::copy(points, points + count, out.points.begin());
    return true;
}

PhysicsShape PhysicsShape::Edge(Vector2 a, Vector2 b) {
    PhysicsShape s;
    s.kind = Kind::Edge;
    s.pointCount = 2;
    s.points[0] = a;
    s.points[1] = b;
    return s;
}

std::vector<std::array<Vector2, 3>> Triangulate(const std::vector<Vector2>& outline) {
    std::vector<std::array<Vector2, 3>> out;
    std::vector<Vector2> v = outline;
    if (v.size() < 3) return out;
    float area2 = 0.0f;
    for (size_t i = 0; i < v.size(); ++i) {
        const Vector2& a = v[i];
        const Vector2& b = v[(i + 1) % v.size()];
        area2 += a.x * b.y - a.y * b.x;
    }
    // An outline without area has no winding to go by and gives no triangles.
    if (std::fabs(area2) < 1e-9f) return out;
    if (area2 < 0.0f) std::reverse(v.begin(), v.end());  // counter-clockwise from here on
    // Positive when the path from o over a to b turns left, which is a convex corner once the
    // outline is counter-clockwise.
    auto cross = [](Vector2 o, Vector2 a, Vector2 b) {
        return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
    };
    // Each round clips one corner or leaves the loop, so this limit is only a backstop. An L of 6
    // points takes 3 rounds and ends with 4 triangles.
    size_t guard = v.size() * v.size();
    while (v.size() > 3 && guard-- > 0) {
        bool clipped = false;
        for (size_t i = 0; i < v.size(); ++i) {
            Vector2 p = v[(i + v.size() - 1) % v.size()], q = v[i], r = v[(i + 1) % v.size()];
            if (cross(p, q, r) <= 0.0f) continue;  // reflex or flat corner
            bool inside = false;
            for (size_t j = 0; j < v.size() && !inside; ++j) {
                const Vector2& t = v[j];
                // Compared by value, not by index, so a repeated point elsewhere in the outline
                // does not block its own corner.
                if (t == p || t == q || t == r) continue;
                // A point on the triangle's border counts as inside, so such a corner is not
                // clipped.
                inside = cross(p, q, t) >= 0.0f && cross(q, r, t) >= 0.0f && cross(r, p, t) >= 0.0f;
            }
            if (inside) continue;
            out.push_back({p, q, r});
            // Removing the tip joins its two neighbours; the search then starts over, since their
            // corners have changed.
            v.erase(v.begin() + static_cast<long>(i));
            clipped = true;
            break;
        }
        if (!clipped) break;  // self-intersecting outline: keep what was found
    }
    // Reached with more than three points only after a round without an ear, and then nothing is
    // added. A flat rest is dropped.
    if (v.size() == 3 && cross(v[0], v[1], v[2]) > 0.0f) out.push_back({v[0], v[1], v[2]});
    return out;
}

void BoxCollider2D::SetSize(Vector2 size) {
    size_ = size;
    RebuildShapes();
}

void BoxCollider2D::SetEdgeRadius(float radius) {
    edgeRadius_ = Mathf::Max(0.0f, radius);
    RebuildShapes();
}

void BoxCollider2D::CollectShapes(std::vector<PhysicsShape>& out) const {
    // Shrunk by the edge radius on each side because the polygon's skin grows it back: at scale 1,
    // size (2, 1) with radius 0.25 gives an inner box of (1.5, 0.5). The clamp keeps a side from
    // turning negative.
    Vector2 inner(Mathf::Max(size_.x - 2.0f * edgeRadius_, 0.0f),
                  Mathf::Max(size_.y - 2.0f * edgeRadius_, 0.0f));
    PhysicsShape s = PhysicsShape::Box({}, inner);
    s.radius = edgeRadius_;
    out.push_back(s);
}

void CircleCollider2D::SetRadius(float radius) {
    radius_ = radius;
    RebuildShapes();
}

void CircleCollider2D::CollectShapes(std::vector<PhysicsShape>& out) const {
    // Centred on zero, as BuildFixtures adds the offset for all collider types.
    out.push_back(PhysicsShape::Circle({}, radius_));
}

void CapsuleCollider2D::SetSize(Vector2 size) {
    size_ = size;
    RebuildShapes();
}

void CapsuleCollider2D::SetDirection(CapsuleDirection2D direction) {
    direction_ = direction;
    RebuildShapes();
}

void CapsuleCollider2D::CollectShapes(std::vector<PhysicsShape>& out) const {
    bool vertical = direction_ == CapsuleDirection2D::Vertical;
    float across = std::fabs(vertical ? size_.x : size_.y);
    float along = std::fabs(vertical ? size_.y : size_.x);
    float r = across * 0.5f;
    // The length between the centres of the two end circles. A vertical capsule of size (1, 3) has
    // r = 0.5 and straight = 2: circles at (0, 1) and (0, -1) and a box of 1 by 2 between them.
    float straight = along - across;
    // A capsule no longer than it is wide has no straight part and becomes one circle: vertical
    // with size (2, 1) gives radius 1.
    if (straight <= 1e-4f) {
        out.push_back(PhysicsShape::Circle({}, Mathf::Max(r, along * 0.5f)));
        return;
    }
    Vector2 axis = vertical ? Vector2::up() : Vector2::right();
    out.push_back(PhysicsShape::Circle(axis * (straight * 0.5f), r));
    out.push_back(PhysicsShape::Circle(axis * (-straight * 0.5f), r));
    out.push_back(PhysicsShape::Box({}, vertical ? Vector2(across, straight) : Vector2(straight, across)));
}

void PolygonCollider2D::SetPathCount(int count) {
    // A negative count acts as 0. Added paths are empty and give no pieces until they are set.
    paths_.resize(static_cast<size_t>(Mathf::Max(count, 0)));
    RebuildShapes();
}

std::vector<Vector2> PolygonCollider2D::GetPath(int index) const {
    if (index < 0 || index >= pathCount()) return {};
    return paths_[static_cast<size_t>(index)];
}

void PolygonCollider2D::SetPath(int index, std::vector<Vector2> points) {
    if (index < 0) {
        Log::Error("PolygonCollider2D.SetPath: negative path index " + std::to_string(index), name());
        return;
    }
    // Indices in between are filled with empty paths: setting path 3 when there is one path leaves
    // 1 and 2 empty.
    if (index >= pathCount()) paths_.resize(static_cast<size_t>(index) + 1);
    paths_[static_cast<size_t>(index)] = std::move(points);
    RebuildShapes();
}

namespace {
// Convex when all corners turn the same way, in either winding. The inner corner of an L turns
// against the others, which ends the test.
bool IsConvex(const std::vector<Vector2>& p) {
    int sign = 0;
    for (size_t i = 0; i < p.size(); ++i) {
        Vector2 a = p[i], b = p[(i + 1) % p.size()], c = p[(i + 2) % p.size()];
        float cr = (b.x - a.x) * (c.y - b.y) - (b.y - a.y) * (c.x - b.x);
        // A straight corner has no turn, so an extra point along a side does not make the path
        // concave.
        if (std::fabs(cr) < 1e-9f) continue;
        int s = cr > 0.0f ? 1 : -1;
        if (sign != 0 && s != sign) return false;
        sign = s;
    }
    return true;
}
}  // namespace

void PolygonCollider2D::CollectShapes(std::vector<PhysicsShape>& out) const {
    for (const auto& path : paths_) {
        if (path.size() < 3) continue;
        PhysicsShape s;
        // A convex path that fits one piece stays whole, which saves fixtures. Anything else is
        // split, so a convex outline of 10 points becomes 8 triangles.
        if (path.size() <= static_cast<size_t>(PhysicsShape::kMaxPolygonPoints) && IsConvex(path) &&
            PhysicsShape::Polygon(path.data(), static_cast<int>(path.size()), s)) {
            out.push_back(s);
            continue;
        }
        for (const auto& tri : Triangulate(path)) {
            // Three points are always accepted, so the result needs no check, and each call resets
            // `s` before filling it.
            PhysicsShape::Polygon(tri.data(), 3, s);
            out.push_back(s);
        }
    }
}

void EdgeCollider2D::SetPoints(std::vector<Vector2> points) {
    points_ = std::move(points);
    RebuildShapes();
}

void EdgeCollider2D::CollectShapes(std::vector<PhysicsShape>& out) const {
    // An open chain: n points give n - 1 edges, so a closed loop must repeat its first point at
    // the end. Adding to i, not subtracting from the unsigned size, keeps an empty list from
    // wrapping around.
    for (size_t i = 0; i + 1 < points_.size(); ++i)
        out.push_back(PhysicsShape::Edge(points_[i], points_[i + 1]));
}

}  // namespace loom::physics
