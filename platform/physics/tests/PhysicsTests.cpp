/*
 * Runs the physics module through a live engine: a shared fixture builds one scene with its world,
 * and the tests place colliders and bodies in it, advance time and compare positions, query
 * results and logged callbacks. Time moves by direct Step calls on a world or by engine frames on
 * a manual clock, so a count of steps gives a known distance. Recorder, Pickup and StayHook are
 * components that hear the callbacks and turn them into logs, counts or further changes. The
 * collision matrix is shared beyond one engine, so the fixture resets it around each test.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <string>
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Scene.h"
#include "platform/engine/Templates.h"
#include "platform/engine/Transform.h"
#include "platform/physics/BoxCollider2D.h"
#include "platform/physics/CapsuleCollider2D.h"
#include "platform/physics/CircleCollider2D.h"
#include "platform/physics/CollisionMatrix.h"
#include "platform/physics/EdgeCollider2D.h"
#include "platform/physics/PhysicsComponents.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/PolygonCollider2D.h"
#include "platform/physics/Rigidbody2D.h"

using namespace loom;
using namespace loom::physics;

namespace {

// Keeps trigger and collision events in one list, in the order they arrive, so a test can check
// the order across both kinds. Trigger stays are only counted, since they repeat on every step of
// an overlap.
class Recorder : public Component, public CollisionReceiver2D {
public:
    LOOM_COMPONENT(Recorder)
    std::vector<std::string> calls;
    void OnTriggerEnter2D(Collider2D* other) override { calls.push_back("enter:" + other->name()); }
    void OnTriggerExit2D(Collider2D* other) override { calls.push_back("exit:" + other->name()); }
    void OnTriggerStay2D(Collider2D*) override { ++stays; }
    void OnCollisionEnter2D(const Collision2D& c) override {
        calls.push_back("hit:" + c.otherCollider->name());
    }
    void OnCollisionExit2D(const Collision2D& c) override {
        calls.push_back("unhit:" + c.otherCollider->name());
    }
    int stays = 0;
};

struct PhysicsFixture : ::testing::Test {
    PhysicsFixture() : engine(Options()) {
        CollisionMatrix::Reset();
        scene = engine.scenes().CreateScene("Physics");
        engine.scenes().SetActiveScene(scene);
        world = PhysicsWorld::ForScene(scene);
    }
    ~PhysicsFixture() override { CollisionMatrix::Reset(); }
    static EngineOptions Options() {
        EngineOptions o;
        o.clock = std::make_unique<ManualClock>();
        o.fixedDeltaTime = 1.0f / 60.0f;
        return o;
    }
    // Layer and position are set before the component is added, so the collider starts in its
    // final place and no step is needed to take a move in.
    template <class C>
    C* Make(const std::string& name, Vector2 at, int layer = 0, Scene* in = nullptr) {
        auto* go = GameObject::Create(name, in ? in : scene);
        go->SetLayer(layer);
        go->transform()->SetPosition(at);
        return go->AddComponent<C>();
    }
    Rigidbody2D* Body(const std::string& name, Vector2 at, float radius = 0.5f, Scene* in = nullptr) {
        auto* c = Make<CircleCollider2D>(name, at, 0, in);
        c->SetRadius(radius);
        // The body comes after its collider, so these tests also pass through the path where
        // OnEnable takes over a collider that stood alone. The frozen rotation keeps contacts from
        // spinning the body.
        auto* rb = c->gameObject()->AddComponent<Rigidbody2D>();
        rb->SetFreezeRotation(true);
        return rb;
    }
    static std::vector<std::string> Names(const std::vector<Collider2D*>& cs) {
        std::vector<std::string> out;
        for (auto* c : cs) out.push_back(c->name());
        std::sort(out.begin(), out.end());
        return out;
    }
    Engine engine;
    Scene* scene = nullptr;
    PhysicsWorld* world = nullptr;
};

TEST_F(PhysicsFixture, WorldIsPerSceneAndStepsInTheFixedStepUnlessOwned) {
    EXPECT_EQ(PhysicsWorld::ForScene(scene), world);
    Scene* other = engine.scenes().CreateScene("Other");
    PhysicsWorld* otherWorld = PhysicsWorld::ForScene(other);
    ASSERT_NE(otherWorld, world);
    EXPECT_EQ(PhysicsWorld::Find(other), otherWorld);

    // The same body in both scenes; only the owner-stepped one waits for Step.
    Rigidbody2D* a = Body("A", {0, 0});
    Rigidbody2D* b = Body("B", {0, 0}, 0.5f, other);
    EXPECT_EQ(b->world(), otherWorld);
    otherWorld->SetSteppedByOwner(true);
    a->SetVelocity({1, 0});
    b->SetVelocity({1, 0});
    // 60 frames of 1/60 s at speed 1 give 1 unit; the tolerance of 0.02 leaves room for one step,
    // about 0.017.
    engine.RunFrames(60, 1.0 / 60.0);
    EXPECT_NEAR(a->transform()->position().x, 1.0f, 0.02f);
    EXPECT_FLOAT_EQ(b->transform()->position().x, 0.0f);
    for (int i = 0; i < 30; ++i) otherWorld->Step(1.0f / 60.0f);
    EXPECT_NEAR(b->transform()->position().x, 0.5f, 0.02f);

    // A collider in one scene is invisible to the other's queries and contacts.
    EXPECT_EQ(Names(world->OverlapCircleAll({0.5f, 0}, 3.0f)), (std::vector<std::string>{"A"}));
    // A at about 1 and B at about 0.5 both lie inside this circle, so only the choice of world
    // separates them.
    EXPECT_EQ(Names(otherWorld->OverlapCircleAll({0.5f, 0}, 3.0f)), (std::vector<std::string>{"B"}));
}

TEST_F(PhysicsFixture, ObjectMovedToAnotherSceneJoinsItsWorldAtTheNextStep) {
    Scene* other = engine.scenes().CreateScene("Other");
    PhysicsWorld* otherWorld = PhysicsWorld::ForScene(other);
    Rigidbody2D* cat = Body("Cat", {0, 0});
    auto* post = Make<BoxCollider2D>("Post", {4, 0});
    // Steps with nobody moving first: the move must still be noticed later.
    for (int i = 0; i < 3; ++i) world->Step(1.0f / 60.0f);
    ASSERT_TRUE(engine.scenes().MoveGameObjectToScene(cat->gameObject(), other));
    ASSERT_TRUE(engine.scenes().MoveGameObjectToScene(post->gameObject(), other));
    // The old world is the one stepped: its step notices that both objects have left its scene and
    // hands them over, body and lone collider alike. This test does not step otherWorld at all.
    world->Step(1.0f / 60.0f);
    EXPECT_EQ(cat->world(), otherWorld);
    EXPECT_EQ(post->world(), otherWorld);
    EXPECT_EQ(Names(otherWorld->OverlapCircleAll({2, 0}, 3.0f)), (std::vector<std::string>{"Cat", "Post"}));
    EXPECT_TRUE(world->OverlapCircleAll({2, 0}, 3.0f).empty());
}

TEST_F(PhysicsFixture, ForcePushesBodyUntilAWallStopsIt) {
    auto* wall = Make<BoxCollider2D>("Wall", {3, 0});
    wall->SetSize({1, 10});
    Rigidbody2D* rb = Body("Ball", {0, 0});
    for (int i = 0; i < 240; ++i) {
        // A force lasts for one step, so the push is renewed before each of the 240 steps, 4
        // seconds in all.
        rb->AddForce({20, 0});
        world->Step(1.0f / 60.0f);
    }
    // The wall's face is at x = 2.5, the ball's radius 0.5.
    EXPECT_NEAR(rb->transform()->position().x, 2.0f, 0.03f);
    EXPECT_TRUE(rb->IsTouching(wall));
    // An impulse changes the velocity at once, by impulse / mass.
    rb->SetMass(2.0f);
    rb->SetVelocity({});
    rb->AddForce({0, 4}, ForceMode2D::Impulse);
    // 4 / 2 = 2, read with no step in between; the speed was cleared first so that nothing else
    // adds to it.
    EXPECT_NEAR(rb->velocity().y, 2.0f, 1e-5f);
}

TEST_F(PhysicsFixture, TriggersReportEnterAndExitOncePerColliderPair) {
    // A capsule is made of three pieces: still one enter and one exit.
    auto* zone = Make<CapsuleCollider2D>("Zone", {0, 0});
    zone->SetSize({1, 4});
    zone->SetIsTrigger(true);
    auto* zoneRec = zone->gameObject()->AddComponent<Recorder>();
    EXPECT_EQ(zone->shapeCount(), 3);

    Rigidbody2D* rb = Body("Cat", {-3, 0}, 0.4f);
    auto* catRec = rb->gameObject()->AddComponent<Recorder>();
    rb->SetVelocity({0, 0});
    // The cat's edge ends at x = -2.6 and the zone begins at -0.5, so no event may come.
    for (int i = 0; i < 10; ++i) world->Step(1.0f / 60.0f);
    EXPECT_TRUE(zoneRec->calls.empty());

    rb->transform()->SetPosition({0, 1.5f});  // a teleport is taken in at the next step
    world->Step(1.0f / 60.0f);
    rb->SetVelocity({0, -2});  // slides along all three pieces and out below
    // 150 steps at speed 2 carry the cat 5 units, from 1.5 to -3.5. It is clear of the zone once
    // its centre passes -2.4, the zone's lower end at -2 less the radius of 0.4.
    for (int i = 0; i < 150; ++i) world->Step(1.0f / 60.0f);
    EXPECT_EQ(zoneRec->calls, (std::vector<std::string>{"enter:Cat", "exit:Cat"}));
    EXPECT_EQ(catRec->calls, (std::vector<std::string>{"enter:Zone", "exit:Zone"}));
    EXPECT_GT(zoneRec->stays, 10);

    // Disabling a collider ends its pairs with an exit, at once.
    rb->SetVelocity({});
    rb->SetPosition({0, 0});
    world->Step(1.0f / 60.0f);
    zoneRec->calls.clear();
    // No step follows: the exit has to arrive from within SetEnabled.
    rb->GetComponent<CircleCollider2D>()->SetEnabled(false);
    EXPECT_EQ(zoneRec->calls, (std::vector<std::string>{"exit:Cat"}));

    // A trigger turned solid ends the trigger pair and starts a collision.
    rb->GetComponent<CircleCollider2D>()->SetEnabled(true);
    // Brings a fresh enter, which is cleared so that the list below holds only what the change
    // from trigger to solid causes.
    world->Step(1.0f / 60.0f);
    zoneRec->calls.clear();
    zone->SetIsTrigger(false);
    world->Step(1.0f / 60.0f);
    EXPECT_EQ(zoneRec->calls, (std::vector<std::string>{"exit:Cat", "hit:Cat"}));
}

TEST_F(PhysicsFixture, SolidContactsCallBackAndFollowTheCollisionMatrix) {
    const int player = 8, ghost = 9;
    // The wall is on layer 0, Make's default, so this one pair lets ghosts pass it while the
    // player layer still collides.
    CollisionMatrix::IgnoreLayerCollision(ghost, 0);
    auto* wall = Make<BoxCollider2D>("Wall", {1.2f, 0});
    Rigidbody2D* rb = Body("Cat", {0, 0});
    rb->gameObject()->SetLayer(player);
    auto* rec = rb->gameObject()->AddComponent<Recorder>();
    rb->SetVelocity({2, 0});
    for (int i = 0; i < 30; ++i) world->Step(1.0f / 60.0f);
    // 30 steps at speed 2 would carry the cat 1 unit if nothing stood in the way. The contact
    // lasts for many steps but is reported once.
    EXPECT_EQ(rec->calls, (std::vector<std::string>{"hit:Wall"}));
    EXPECT_LT(rb->position().x, 0.75f);

    // Contacts with a filter: the wall is at angle 180 as seen from the cat.
    Collider2D* found[4];
    ContactFilter2D facing;
    facing.SetNormalAngle(170, 190);
    // The contact normal points from the wall towards the cat, along -x, so 170 to 190 holds it
    // and -10 to 10 does not.
    EXPECT_EQ(rb->GetComponent<Collider2D>()->GetContacts(facing, found), 1);
    facing.SetNormalAngle(-10, 10);
    EXPECT_EQ(rb->GetComponent<Collider2D>()->GetContacts(facing, found), 0);
    EXPECT_TRUE(rb->GetComponent<Collider2D>()->IsTouchingLayers(LayerMask::Of(0)));

    // On the ghost layer the same cat walks through.
    rb->gameObject()->SetLayer(ghost);
    rb->SetVelocity({2, 0});
    for (int i = 0; i < 60; ++i) world->Step(1.0f / 60.0f);
    EXPECT_GT(rb->position().x, 2.0f);
    // Changing the layer ended the contact, and passing through the wall adds no second hit.
    EXPECT_EQ(rec->calls, (std::vector<std::string>{"hit:Wall", "unhit:Wall"}));
    (void)wall;
}

TEST_F(PhysicsFixture, OverlapQueriesFilterByLayerTriggerAndDepth) {
    const int enemy = 10, resource = 11;
    Make<CircleCollider2D>("Enemy", {1, 0}, enemy);
    Make<BoxCollider2D>("Rock", {-1, 0}, resource);
    auto* zone = Make<CircleCollider2D>("Zone", {0, 1}, enemy);
    zone->SetIsTrigger(true);
    auto* far = Make<CircleCollider2D>("Far", {6, 0}, enemy);
    // z takes no part in the overlap itself and serves only as the depth a filter tests.
    far->transform()->SetPosition({6, 0, 5});
    auto* deep = Make<CircleCollider2D>("Deep", {0, -1}, enemy);
    deep->transform()->SetPosition({0, -1, 5});

    struct Case {
        const char* what;
        ContactFilter2D filter;
        std::vector<std::string> expected;
    };
    ContactFilter2D enemies;
    enemies.SetLayerMask(LayerMask::Of(enemy));
    ContactFilter2D enemiesAndTriggers = enemies;
    enemiesAndTriggers.useTriggers = true;
    ContactFilter2D shallow = ContactFilter2D::NoFilter();
    shallow.SetDepth(-1, 1);
    // Same range of -1 to 1, turned inside out: only Deep, at z 5, is left. Far has that depth too
    // but lies outside the circle.
    ContactFilter2D notShallow = shallow;
    notShallow.useOutsideDepth = true;
    const Case cases[] = {
        {"solid, any layer", ContactFilter2D{}, {"Deep", "Enemy", "Rock"}},
        {"everything", ContactFilter2D::NoFilter(), {"Deep", "Enemy", "Rock", "Zone"}},
        {"enemy layer, solid", enemies, {"Deep", "Enemy"}},
        {"enemy layer with triggers", enemiesAndTriggers, {"Deep", "Enemy", "Zone"}},
        {"depth inside", shallow, {"Enemy", "Rock", "Zone"}},
        {"depth outside", notShallow, {"Deep"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Names(world->OverlapCircleAll({0, 0}, 2.0f, c.filter)), c.expected) << c.what;
    }

    // A fixed-size buffer keeps what fits and says how many it stored.
    Collider2D* two[2] = {};
    // Four colliders match and two fit, so the result is 2, the number stored and not the number
    // found.
    EXPECT_EQ(world->OverlapCircle({0, 0}, 2.0f, ContactFilter2D::NoFilter(), two), 2);

    // A thin box reaches the enemy at (1, 0) lying flat, not when turned upright.
    EXPECT_EQ(Names(world->OverlapBoxAll({0.3f, 0.5f}, {2.0f, 0.2f}, 0.0f, enemies)),
              (std::vector<std::string>{"Enemy"}));
    // Flat, the box spans x -0.7 to 1.3 and y 0.4 to 0.6. Turned by 90 degrees it spans x 0.2 to
    // 0.4 and y -0.5 to 1.5, leaving 0.6 to the enemy's centre.
    EXPECT_TRUE(world->OverlapBoxAll({0.3f, 0.5f}, {2.0f, 0.2f}, 90.0f, enemies).empty());
    EXPECT_EQ(world->OverlapPoint({-1.2f, 0.3f}, LayerMask::Of(resource))->name(), "Rock");
    // Same point as above: Rock is there, but its layer is not in the mask, so the single-result
    // form gives null.
    EXPECT_EQ(world->OverlapPoint({-1.2f, 0.3f}, LayerMask::Of(enemy)), nullptr);
    // The layer-mask forms report triggers while the world says so.
    EXPECT_EQ(Names(world->OverlapCircleAll({0, 1}, 0.1f, LayerMask::Of(enemy))),
              (std::vector<std::string>{"Zone"}));
    // This switch is consulted by the mask forms, which carry no trigger setting of their own.
    world->SetQueriesHitTriggers(false);
    EXPECT_TRUE(world->OverlapCircleAll({0, 1}, 0.1f, LayerMask::Of(enemy)).empty());
    // A disabled collider is not found.
    far->SetEnabled(false);
    EXPECT_TRUE(world->OverlapCircleAll({6, 0}, 1.0f).empty());
}

TEST_F(PhysicsFixture, SyncTransformsTakesInMovesWithoutStepping) {
    Rigidbody2D* a = Body("A", {0, 0});
    Rigidbody2D* b = Body("B", {0, 3});
    auto* wall = Make<BoxCollider2D>("Wall", {0, 6});
    a->SetVelocity({1, 0});
    for (auto* o : {a->gameObject(), b->gameObject(), wall->gameObject()}) {
        o->transform()->SetPosition(o->transform()->position() + Vector3(10, 0, 0));
    }
    // Queries see the last step until the moves are taken in.
    EXPECT_EQ(world->OverlapPoint({10, 0}), nullptr);
    // Takes in A alone; the next two checks show B still at its old place.
    world->SyncTransforms(a->gameObject());
    EXPECT_EQ(world->OverlapPoint({10, 0})->name(), "A");
    EXPECT_EQ(world->OverlapPoint({10, 3}), nullptr) << "only the object asked for";
    EXPECT_EQ(world->OverlapPoint({0, 3})->name(), "B");
    world->SyncTransforms();
    EXPECT_EQ(world->OverlapPoint({10, 3})->name(), "B");
    EXPECT_EQ(world->OverlapPoint({10, 6})->name(), "Wall");
    // Nothing was stepped: the body still moves from where it was put.
    EXPECT_EQ(world->stepCount(), 0);
    EXPECT_FLOAT_EQ(a->position().x, 10.0f);
    // Taking in a move places the body without touching its speed.
    EXPECT_FLOAT_EQ(a->velocity().x, 1.0f);
}

TEST_F(PhysicsFixture, RaycastsFindTheNearestAndAllInOrder) {
    Make<BoxCollider2D>("Near", {2, 0});
    Make<CircleCollider2D>("Mid", {4, 0});
    auto* poly = Make<PolygonCollider2D>("Far", {7, 0});
    // Concave: an L-shape, split into pieces but hit once.
    poly->SetPoints({{-1, -1}, {1, -1}, {1, 0}, {0, 0}, {0, 1}, {-1, 1}});
    auto hit = world->Raycast({0, 0}, {1, 0}, 20.0f);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit.collider->name(), "Near");
    // The box face is at 2 - 0.5 = 1.5, and its normal points back along the ray.
    EXPECT_NEAR(hit.distance, 1.5f, 1e-4f);
    EXPECT_NEAR(hit.normal.x, -1.0f, 1e-4f);
    auto all = world->RaycastAll({0, 0}, {1, 0}, 20.0f);
    std::vector<std::string> names;
    for (auto& h : all) names.push_back(h.collider->name());
    // Sorted by distance: 1.5 for the box, then the circle around 4, then 6, the left side of the
    // L at 7 - 1.
    EXPECT_EQ(names, (std::vector<std::string>{"Near", "Mid", "Far"}));
    EXPECT_FALSE(world->Raycast({0, 0}, {1, 0}, 1.0f));
    EXPECT_FALSE(world->Raycast({0, 0}, {0, 0}, 10.0f)) << "no direction, no hit";
}

// A crowd of concave colliders, each split into several pieces, under one
// query: every way of asking reports each collider once, however many were
// reported before its second piece is met, and a bounded list is filled
// with distinct colliders.
TEST_F(PhysicsFixture, OverlapQueriesReportEachColliderOfACrowdOnce) {
    constexpr int kCrowd = 24;
    for (int i = 0; i < kCrowd; ++i) {
        // Six columns and four rows, 0.3 apart, so the last one stands at (1.5, 0.9). Each L
        // reaches 1 unit from its position, which makes them overlap heavily and puts all 24
        // inside every query shape below.
        auto* l = Make<PolygonCollider2D>("L" + std::to_string(i), {0.3f * (i % 6), 0.3f * (i / 6)});
        l->SetPoints({{-1, -1}, {1, -1}, {1, 0}, {0, 0}, {0, 1}, {-1, 1}});
    }
    const ContactFilter2D filter = world->MaskFilter(LayerMask::All());
    std::vector<Collider2D*> kept;
    std::array<Collider2D*, 64> room{};
    std::array<Collider2D*, 5> few{};
    struct Way {
        const char* name;
        std::function<std::vector<Collider2D*>()> ask;
        size_t expected;
    };
    const Way ways[] = {
        {"circle, all",
         [&] {
             return world->OverlapCircleAll({0.5f, 0.5f}, 4.0f);
         },
         kCrowd},
        {"box, all",
         [&] {
             return world->OverlapBoxAll({0.5f, 0.5f}, {8, 8}, 30.0f);
         },
         kCrowd},
        {"box, into a kept list",
         [&] {
             // kept is used again on the second round. It must be refilled from empty, or it would
             // hold 48 entries.
             world->OverlapBoxAll({0.5f, 0.5f}, {8, 8}, 0.0f, filter, kept);
             return kept;
         },
         kCrowd},
        {"circle, into room for all",
         [&] {
             const int n = world->OverlapCircle({0.5f, 0.5f}, 4.0f, filter, room);
             return std::vector<Collider2D*>(room.begin(), room.begin() + n);
         },
         kCrowd},
        {"circle, into room for five",
         [&] {
             const int n = world->OverlapCircle({0.5f, 0.5f}, 4.0f, filter, few);
             return std::vector<Collider2D*>(few.begin(), few.begin() + n);
         },
         few.size()},
    };
    for (const Way& way : ways) {
        // Asked twice, so that marks or entries left by the first query show up as a wrong count
        // in the second.
        for (int again = 0; again < 2; ++again) {
            std::vector<Collider2D*> found = way.ask();
            EXPECT_EQ(found.size(), way.expected) << way.name;
            // Sorting the pointers brings equal ones side by side, where adjacent_find sees them.
            std::sort(found.begin(), found.end());
            EXPECT_EQ(std::adjacent_find(found.begin(), found.end()), found.end())
                << way.name << ": a collider reported twice";
        }
    }
}

TEST_F(PhysicsFixture, CollidersJoinTheBodyAboveAndLeaveWithIt) {
    auto* root = GameObject::Create("Agent", scene);
    auto* feet = GameObject::Create("Feet", root);
    feet->transform()->SetLocalPosition({0, -0.5f, 0});
    auto* feetCollider = feet->AddComponent<BoxCollider2D>();
    EXPECT_EQ(feetCollider->attachedRigidbody(), nullptr) << "static until a body exists";
    // The collider is on a child and older than the body, so OnEnable has to find it by searching
    // downwards.
    auto* rb = root->AddComponent<Rigidbody2D>();
    EXPECT_EQ(feetCollider->attachedRigidbody(), rb);
    EXPECT_EQ(rb->attachedColliderCount(), 1);
    // A collider added at run time joins at once.
    auto* body = root->AddComponent<CircleCollider2D>();
    EXPECT_EQ(body->attachedRigidbody(), rb);
    rb->SetVelocity({0, 3});
    // 10 steps of 0.1 s at speed 3 lift the body 3 units, and the feet from -0.5 to 2.5.
    for (int i = 0; i < 10; ++i) world->Step(0.1f);
    EXPECT_NEAR(feet->transform()->position().y, 2.5f, 1e-3f);
    EXPECT_NEAR(feetCollider->bounds().center.y, 2.5f, 1e-3f);
    rb->SetEnabled(false);
    EXPECT_EQ(feetCollider->attachedRigidbody(), nullptr);
    EXPECT_EQ(feetCollider->shapeCount(), 1) << "stands alone as a static collider";
    // An edge chain is solid from both sides.
    auto* edge = Make<EdgeCollider2D>("Edge", {0, 10});
    edge->SetPoints({{-1, 0}, {0, 0.5f}, {1, 0}});
    world->Step(0.1f);  // a shape change is taken in before the step
    // Three points make two segments, each a shape of its own.
    EXPECT_EQ(edge->shapeCount(), 2);
}

}  // namespace

namespace {

TEST_F(PhysicsFixture, ClonesCarryTheirBodiesAndColliders) {
    RegisterComponents();
    auto* root = GameObject::Create("Agent", scene);
    root->transform()->SetPosition({0, 0});
    auto* rb = root->AddComponent<Rigidbody2D>();
    rb->SetMass(3.0f);
    rb->SetIsKinematic(true);
    auto* feet = GameObject::Create("Feet", root);
    auto* box = feet->AddComponent<BoxCollider2D>();
    box->SetSize({2, 0.5f});
    box->SetIsTrigger(true);
    box->SetOffset({0, -1});

    // The copy is placed 5 units along x, far enough that its box and the original's do not
    // overlap: they span x 4 to 6 and -1 to 1.
    GameObject* copy = Instantiate(root, Vector3(5, 0, 0), Quaternion::identity());
    ASSERT_NE(copy, nullptr);
    auto* copyBody = copy->GetComponent<Rigidbody2D>();
    auto* copyBox = copy->GetComponentInChildren<BoxCollider2D>();
    ASSERT_TRUE(copyBody && copyBox);
    EXPECT_FLOAT_EQ(copyBody->mass(), 3.0f);
    EXPECT_TRUE(copyBody->isKinematic());
    EXPECT_EQ(copyBox->size(), Vector2(2, 0.5f));
    EXPECT_TRUE(copyBox->isTrigger());
    EXPECT_EQ(copyBox->attachedRigidbody(), copyBody) << "the copy's collider joins the copy's body";
    world->Step(1.0f / 60.0f);
    // Found where the copy stands, as a trigger, offset below it.
    EXPECT_EQ(world->OverlapPoint({5, -1}, LayerMask::All()), copyBox);
    // With the offset of -1 the boxes span y -1.25 to -0.75. The original still answers at its own
    // place, so cloning did not take its collider along.
    EXPECT_EQ(world->OverlapPoint({0, -1}, LayerMask::All()), box);
}

}  // namespace

namespace {

TEST_F(PhysicsFixture, BodiesKeptAcrossSceneLoadsGoOnSimulating) {
    engine.scenes().RegisterScene("Home", [](Scene&) {});
    engine.scenes().RegisterScene("Game", [](Scene&) {});
    Scene* home = engine.scenes().LoadScene("Home");
    Rigidbody2D* keeper = Body("Keeper", {0, 0}, 0.5f, home);
    keeper->SetVelocity({1, 0});
    // This moves the object to the persistent scene, so its body and collider have to change
    // worlds while the scene it was built in goes away.
    GameObject::DontDestroyOnLoad(keeper->gameObject());
    engine.scenes().LoadScene("Game");
    engine.RunFrames(60, 1.0 / 60.0);
    Scene* persistent = engine.scenes().persistentScene();
    EXPECT_EQ(keeper->world(), PhysicsWorld::Find(persistent));
    EXPECT_EQ(keeper->GetComponent<CircleCollider2D>()->world(), keeper->world());
    EXPECT_EQ(keeper->GetComponent<CircleCollider2D>()->attachedRigidbody(), keeper);
    EXPECT_NEAR(keeper->transform()->position().x, 1.0f, 0.05f);
    EXPECT_FLOAT_EQ(keeper->velocity().x, 1.0f) << "the move keeps the body's velocity";
}

}  // namespace

namespace {

// A pickup that takes itself out of the world when something enters it.
class Pickup : public Component, public CollisionReceiver2D {
public:
    LOOM_COMPONENT(Pickup)
    std::vector<std::string>* log = nullptr;  // outlives the pickup
    void OnTriggerEnter2D(Collider2D* other) override {
        log->push_back(name() + " enter:" + other->name());
        // Disabling in the middle of the delivery ends the pair there and then, while other coins'
        // events from the same step may still be waiting.
        GetComponent<Collider2D>()->SetEnabled(false);
        Object::Destroy(gameObject());
    }
    void OnTriggerExit2D(Collider2D* other) override { log->push_back(name() + " exit:" + other->name()); }
};

TEST_F(PhysicsFixture, CallbacksMayDisableAndDestroyColliders) {
    std::vector<std::string> log;
    for (int i = 0; i < 3; ++i) {
        // The coins sit at 0, 0.2 and 0.4, all within the cat's radius of 0.5, so the three enters
        // fall into the same step.
        auto* c = Make<CircleCollider2D>("Coin" + std::to_string(i), {0.2f * static_cast<float>(i), 0});
        c->SetIsTrigger(true);
        // log is set before the first frame runs, so the callback does not meet a null pointer.
        c->gameObject()->AddComponent<Pickup>()->log = &log;
    }
    Rigidbody2D* cat = Body("Cat", {0, 0});
    auto* catRec = cat->gameObject()->AddComponent<Recorder>();
    engine.RunFrames(3, 1.0 / 60.0);
    std::sort(log.begin(), log.end());
    // A coin that destroyed itself hears nothing more; the cat hears each coin
    // come and go once.
    EXPECT_EQ(log, (std::vector<std::string>{"Coin0 enter:Cat", "Coin1 enter:Cat", "Coin2 enter:Cat"}));
    std::sort(catRec->calls.begin(), catRec->calls.end());
    EXPECT_EQ(catRec->calls, (std::vector<std::string>{"enter:Coin0", "enter:Coin1", "enter:Coin2",
                                                       "exit:Coin0", "exit:Coin1", "exit:Coin2"}));
    // NoFilter lets triggers through, so a coin left behind would be listed.
    EXPECT_EQ(Names(world->OverlapCircleAll({0, 0}, 2.0f, ContactFilter2D::NoFilter())),
              (std::vector<std::string>{"Cat"}));
}

// Calls back from the stays it hears, and counts the contacts it was shown.
class StayHook : public Component, public CollisionReceiver2D {
public:
    LOOM_COMPONENT(StayHook)
    std::function<void(Collider2D*)> onStay;
    int stays = 0;
    // Starts true and never returns to it: one foreign point, or a stay with no points, leaves it
    // false for good.
    bool contactsOfThePair = true;
    void OnTriggerStay2D(Collider2D* other) override {
        ++stays;
        if (onStay) onStay(other);
    }
    void OnCollisionStay2D(const Collision2D& c) override {
        ++stays;
        for (const ContactPoint2D& p : c.contacts) {
            contactsOfThePair =
                contactsOfThePair && p.collider == c.collider && p.otherCollider == c.otherCollider;
        }
        if (c.contacts.empty()) contactsOfThePair = false;
    }
};

// Receivers are looked up once and kept: one added, or one enabled, by a
// callback hears the next callbacks of its collider.
TEST_F(PhysicsFixture, ReceiversAddedOrEnabledDuringAStepHearTheNextCallbacks) {
    auto* zone = Make<BoxCollider2D>("Zone", {0, 0});
    zone->SetSize({4, 4});
    zone->SetIsTrigger(true);
    Rigidbody2D* cat = Body("Cat", {0, 0}, 0.4f);
    auto* dormant = cat->gameObject()->AddComponent<StayHook>();
    dormant->SetEnabled(false);
    Recorder* added = nullptr;
    auto* hook = zone->gameObject()->AddComponent<StayHook>();
    hook->onStay = [&](Collider2D* other) {
        // Acts on the first stay only; later ones would add another Recorder each time.
        if (added) return;
        added = other->gameObject()->AddComponent<Recorder>();
        dormant->SetEnabled(true);
    };
    // The first stays set off the hook, and the steps after them give both new listeners something
    // to hear.
    for (int i = 0; i < 5; ++i) world->Step(1.0f / 60.0f);
    ASSERT_NE(added, nullptr);
    EXPECT_GT(added->stays, 0);
    EXPECT_GT(dormant->stays, 0);

    cat->SetPosition({10, 0});
    world->Step(1.0f / 60.0f);
    // The list holds no enter, because the overlap began before the Recorder existed.
    EXPECT_EQ(added->calls, (std::vector<std::string>{"exit:Zone"}));
}

// A world with no receiver at all skips its stay pass; the first receiver to
// appear between steps, on a touching collider's object, on its body's
// object, or switched on where it sat disabled, hears the next stays and the
// exit (never the enter it missed).
TEST_F(PhysicsFixture, TheFirstReceiverOfAQuietWorldHearsTheNextStays) {
    enum class Arrives { OnTheCollider, OnTheBodysObject, Enabled };
    for (Arrives how : {Arrives::OnTheCollider, Arrives::OnTheBodysObject, Arrives::Enabled}) {
        SCOPED_TRACE(static_cast<int>(how));
        auto* zone = Make<BoxCollider2D>("Zone", {0, 0});
        zone->SetSize({4, 4});
        zone->SetIsTrigger(true);
        Rigidbody2D* cat = Body("Cat", {0, 0}, 0.4f);
        GameObject* ear = cat->gameObject();
        if (how == Arrives::OnTheBodysObject) {
            // The collider on a child; the receiver goes on the body's object.
            auto* whisker = GameObject::Create("Whisker", scene);
            whisker->SetParent(ear, false);
            whisker->AddComponent<CircleCollider2D>()->SetRadius(0.2f);
        }
        Recorder* dormant = nullptr;
        if (how == Arrives::Enabled) {
            dormant = ear->AddComponent<Recorder>();
            dormant->SetEnabled(false);
        }
        // The overlap begins while no enabled receiver exists, so its enter goes unheard.
        for (int i = 0; i < 3; ++i) world->Step(1.0f / 60.0f);
        Recorder* heard = dormant;
        if (dormant) {
            dormant->SetEnabled(true);
        } else {
            heard = ear->AddComponent<Recorder>();
        }
        world->Step(1.0f / 60.0f);
        world->Step(1.0f / 60.0f);
        // At least 2, one for each step. With the whisker the body's object can hear two
        // colliders, so the count may be higher.
        EXPECT_GE(heard->stays, 2);
        EXPECT_TRUE(heard->calls.empty());
        cat->SetPosition({10, 0});
        world->Step(1.0f / 60.0f);
        ASSERT_FALSE(heard->calls.empty());
        // Only the last call is compared, since the cat's own collider and the whisker can each
        // report an exit.
        EXPECT_EQ(heard->calls.back(), "exit:Zone");
        Object::Destroy(zone->gameObject());
        Object::Destroy(ear);
        // All three cases share one world. Without this flush the receiver of one case would still
        // be there and the next would not start quiet.
        engine.FlushDestroyed();
    }
}

// A stay shows the points of its own pair only, though the body touches more.
TEST_F(PhysicsFixture, CollisionStaysCarryThePairsOwnContacts) {
    Make<BoxCollider2D>("Floor", {0, -1})->SetSize({10, 1});
    Make<BoxCollider2D>("Wall", {-1.5f, 0})->SetSize({1, 10});
    world->SetGravity({-10, -10});  // into the corner
    // The ball starts in touch with both: the floor's top is at y = -0.5, the wall's face at x =
    // -1 and the radius is 0.5.
    Rigidbody2D* ball = Body("Ball", {-0.5f, 0}, 0.5f);
    auto* hook = ball->gameObject()->AddComponent<StayHook>();
    for (int i = 0; i < 30; ++i) world->Step(1.0f / 60.0f);
    // 30 steps with one pair give about 30 stays at most, so more than 40 needs both.
    EXPECT_GT(hook->stays, 40) << "stays with the floor and with the wall";
    EXPECT_TRUE(hook->contactsOfThePair);
}

}  // namespace
