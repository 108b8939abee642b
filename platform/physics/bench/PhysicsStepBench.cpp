// The physics step of a mission-sized map: 500 moving bodies steered by
// forces among the merged colliders of a 200 × 200 isometric tilemap; and 100
// circles piled in a box, without and with a collision receiver on every body.
// Each figure is printed beside the same world built with the physics engine's
// own API and driven the same way, measured in the same run ("ratio" = ours /
// raw). Both are timed one step at a time with cold private caches, as in a
// game tick where other systems ran before; the warm figures (each side in a
// block of its own) are printed beside them.

#include <benchmark/benchmark.h>

#include <box2d/box2d.h>

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/SideBySide.h"
#include "platform/engine/Transform.h"
#include "platform/physics/BoxCollider2D.h"
#include "platform/physics/CircleCollider2D.h"
#include "platform/physics/Collision2D.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody2D.h"
#include "platform/tilemap/Tile.h"
#include "platform/tilemap/Tilemap.h"
#include "platform/tilemap/TilemapCollider2D.h"
// The benchmark reads which engine body stands for each component, to build
// the raw copy of the world.
#include "platform/physics/src/PhysicsInternal.h"

using namespace loom;

namespace {

constexpr int kSide = 200;
constexpr int kBodies = 500;

// A fixed generator, so every run builds the same map.
struct Lcg {
    uint32_t s = 12345u;
    // The high bits: the low ones of a power-of-two generator repeat quickly.
    uint32_t Next() { return (s = s * 1664525u + 1013904223u) >> 8; }
    float Unit() { return static_cast<float>(Next()) / 16777216.0f; }
};

// The same bodies and fixtures as a world of ours, in a b2World of their own
// with no listener and no filter: what the physics costs without our layer.
struct RawWorld {
    std::unique_ptr<b2World> world;
    std::unordered_map<const b2Body*, b2Body*> copyOf;
    int velocityIterations = 8, positionIterations = 3;

    explicit RawWorld(physics::PhysicsWorld& ours) {
        const b2World& from = ours.impl().world;
        world = std::make_unique<b2World>(from.GetGravity());
        velocityIterations = ours.velocityIterations;
        positionIterations = ours.positionIterations;
        // The engine lists bodies and fixtures newest first: made again in the
        // order they were made, the copy simulates step for step the same.
        std::vector<const b2Body*> order;
        for (const b2Body* b = from.GetBodyList(); b; b = b->GetNext()) order.insert(order.begin(), b);
        for (const b2Body* b : order) {
            b2BodyDef d;
            d.type = b->GetType();
            d.position = b->GetPosition();
            d.angle = b->GetAngle();
            d.linearVelocity = b->GetLinearVelocity();
            d.angularVelocity = b->GetAngularVelocity();
            d.linearDamping = b->GetLinearDamping();
            d.angularDamping = b->GetAngularDamping();
            d.allowSleep = b->IsSleepingAllowed();
            d.awake = b->IsAwake();
            d.fixedRotation = b->IsFixedRotation();
            d.bullet = b->IsBullet();
            d.enabled = b->IsEnabled();
            d.gravityScale = b->GetGravityScale();
            b2Body* copy = world->CreateBody(&d);
            std::vector<const b2Fixture*> fixtures;
            for (const b2Fixture* f = b->GetFixtureList(); f; f = f->GetNext())
                fixtures.insert(fixtures.begin(), f);
            for (const b2Fixture* f : fixtures) {
                b2FixtureDef fd;
                fd.shape = f->GetShape();
                fd.density = f->GetDensity();
                fd.friction = f->GetFriction();
                fd.restitution = f->GetRestitution();
                fd.restitutionThreshold = f->GetRestitutionThreshold();
                fd.isSensor = f->IsSensor();
                fd.filter = f->GetFilterData();
                copy->CreateFixture(&fd);
            }
            if (d.type == b2_dynamicBody) {
                b2MassData mass;
                b->GetMassData(&mass);
                copy->SetMassData(&mass);
            }
            copyOf[b] = copy;
        }
    }
    b2Body* CopyOf(physics::Rigidbody2D* rb) { return copyOf.at(physics::PhysicsAccess::State(rb)->body); }
    void Step(float dt) { world->Step(dt, velocityIterations, positionIterations); }
};

struct Arena {
    Engine engine{Options()};
    Scene* scene = nullptr;
    tilemap::Tilemap* map = nullptr;
    physics::PhysicsWorld* world = nullptr;
    std::vector<physics::Rigidbody2D*> bodies;
    std::vector<Vector2> goals;
    std::vector<bool> wall;
    Lcg rng;

    static EngineOptions Options() {
        EngineOptions o;
        o.clock = std::make_unique<ManualClock>();
        return o;
    }

    bool IsWall(int i, int j) const { return wall[static_cast<size_t>(j * kSide + i)]; }

    Arena() {
        scene = engine.scenes().CreateScene("Bench");
        world = physics::PhysicsWorld::ForScene(scene);
        world->SetSteppedByOwner(true);
        auto* gridObject = GameObject::Create("Grid", scene);
        gridObject->AddComponent<tilemap::Grid>();
        auto* mapObject = GameObject::Create("Walls", gridObject);
        map = mapObject->AddComponent<tilemap::Tilemap>();

        // A border, and blocks of rock scattered over about a tenth of the map.
        wall.assign(kSide * kSide, false);
        for (int k = 0; k < kSide; ++k) {
            wall[static_cast<size_t>(k)] = wall[static_cast<size_t>((kSide - 1) * kSide + k)] = true;
            wall[static_cast<size_t>(k * kSide)] = wall[static_cast<size_t>(k * kSide + kSide - 1)] = true;
        }
        for (int b = 0; b < 400; ++b) {
            int ci = 2 + static_cast<int>(rng.Next() % (kSide - 8)),
                cj = 2 + static_cast<int>(rng.Next() % (kSide - 8));
            int w = 1 + static_cast<int>(rng.Next() % 5), h = 1 + static_cast<int>(rng.Next() % 5);
            for (int j = cj; j < cj + h; ++j) {
                for (int i = ci; i < ci + w; ++i) wall[static_cast<size_t>(j * kSide + i)] = true;
            }
        }
        auto rock = tilemap::Tile::Create("rock", nullptr, tilemap::ColliderType::Grid);
        auto floor = tilemap::Tile::Create("floor");
        std::vector<std::shared_ptr<tilemap::TileBase>> block(static_cast<size_t>(kSide * kSide * 3));
        for (int j = 0; j < kSide; ++j) {
            for (int i = 0; i < kSide; ++i) {
                size_t cell = static_cast<size_t>(j * kSide + i);
                block[cell] = floor;
                if (wall[cell]) block[cell + 2 * kSide * kSide] = rock;
            }
        }
        map->SetTilesBlock(BoundsInt({0, 0, 0}, {kSide, kSide, 3}), block);
        mapObject->AddComponent<tilemap::TilemapCollider2D>();

        auto* grid = gridObject->GetComponent<tilemap::Grid>();
        while (static_cast<int>(bodies.size()) < kBodies) {
            int i = 1 + static_cast<int>(rng.Next() % (kSide - 2)),
                j = 1 + static_cast<int>(rng.Next() % (kSide - 2));
            if (IsWall(i, j)) continue;
            auto* cat = GameObject::Create("Cat", scene);
            cat->transform()->SetPosition(grid->CellToWorld({i, j, 0}));
            cat->AddComponent<physics::CircleCollider2D>()->SetRadius(0.15f);
            auto* rb = cat->AddComponent<physics::Rigidbody2D>();
            rb->SetFreezeRotation(true);
            bodies.push_back(rb);
            goals.push_back(Vector2(grid->CellToWorld(
                {static_cast<int>(rng.Next() % kSide), static_cast<int>(rng.Next() % kSide), 0})));
        }
        world->Step(1.0f / 60.0f);  // takes in the colliders
    }

    // Each body steers toward its goal the way the movement code does: a force
    // that reaches the target velocity, capped by an acceleration.
    void Tick() {
        const float dt = 1.0f / 60.0f, speed = 3.0f, accel = 20.0f;
        for (size_t k = 0; k < bodies.size(); ++k) {
            physics::Rigidbody2D* rb = bodies[k];
            Vector2 to = goals[k] - rb->position();
            if (to.sqrMagnitude() < 0.25f) {
                goals[k] = Vector2(rng.Unit() * 100.0f - 50.0f, rng.Unit() * 50.0f);
            }
            Vector2 need = to.normalized() * speed - rb->velocity();
            need = Vector2::ClampMagnitude(need, accel * dt);
            rb->AddForce(need / dt * rb->mass());
        }
        world->Step(dt);
    }
};

// The steering of Tick, on the raw copy.
struct RawArena {
    RawWorld raw;
    std::vector<b2Body*> bodies;
    std::vector<Vector2> goals;
    Lcg rng;

    explicit RawArena(Arena& ours) : raw(*ours.world), goals(ours.goals), rng(ours.rng) {
        for (physics::Rigidbody2D* rb : ours.bodies) bodies.push_back(raw.CopyOf(rb));
    }
    void Tick() {
        const float dt = 1.0f / 60.0f, speed = 3.0f, accel = 20.0f;
        for (size_t k = 0; k < bodies.size(); ++k) {
            b2Body* b = bodies[k];
            Vector2 to = goals[k] - Vector2(b->GetPosition().x, b->GetPosition().y);
            if (to.sqrMagnitude() < 0.25f) {
                goals[k] = Vector2(rng.Unit() * 100.0f - 50.0f, rng.Unit() * 50.0f);
            }
            Vector2 need =
                to.normalized() * speed - Vector2(b->GetLinearVelocity().x, b->GetLinearVelocity().y);
            need = Vector2::ClampMagnitude(need, accel * dt);
            Vector2 force = need / dt * b->GetMass();
            b->ApplyForceToCenter(b2Vec2(force.x, force.y), true);
        }
        raw.Step(dt);
    }
};

void Report(benchmark::State& state, const SideBySide& cold, const SideBySide& warm) {
    SideBySide::Report(state, cold, warm, "raw");
}

void BM_PhysicsStep500BodiesOnTilemap(benchmark::State& state) {
    Log::SetStderrMinimumLevel(LogLevel::Error);
    Arena arena;
    RawArena raw(arena);
    for (int i = 0; i < 60; ++i) {  // into motion
        arena.Tick();
        raw.Tick();
    }
    SideBySide cold, warm;
    for (auto _ : state) {
        cold.Alternate([&] { arena.Tick(); }, [&] { raw.Tick(); }, 30);
        warm.Round([&] { arena.Tick(); }, [&] { raw.Tick(); }, 30);
    }
    int shapes = arena.map->GetComponent<tilemap::TilemapCollider2D>()->shapeCount();
    state.counters["bodies"] = kBodies;
    state.counters["tile_pieces"] = shapes;
    Report(state, cold, warm);
}
BENCHMARK(BM_PhysicsStep500BodiesOnTilemap)->Unit(benchmark::kMillisecond)->Iterations(7);

// Counts what it hears, as a game component would look at it.
class Listener : public Component, public physics::CollisionReceiver2D {
public:
    LOOM_COMPONENT(Listener)
    int heard = 0;
    void OnCollisionEnter2D(const physics::Collision2D& c) override {
        heard += static_cast<int>(c.contacts.size());
    }
    void OnCollisionStay2D(const physics::Collision2D& c) override {
        heard += static_cast<int>(c.contacts.size());
    }
    void OnCollisionExit2D(const physics::Collision2D&) override { ++heard; }
};

// 100 circles bouncing without loss in a 12 × 12 box, half of it filled by
// them: contacts begin, last and end all the time, and nothing falls asleep.
struct BoxScene {
    Engine engine{Arena::Options()};
    Scene* scene = nullptr;
    physics::PhysicsWorld* world = nullptr;

    explicit BoxScene(bool receivers) {
        scene = engine.scenes().CreateScene("Box");
        world = physics::PhysicsWorld::ForScene(scene);
        world->SetSteppedByOwner(true);
        struct Wall {
            Vector2 at, size;
        };
        for (Wall w :
             {Wall{{0, -6}, {12, 1}}, Wall{{0, 6}, {12, 1}}, Wall{{-6, 0}, {1, 12}}, Wall{{6, 0}, {1, 12}}}) {
            auto* o = GameObject::Create("Wall", scene);
            o->transform()->SetPosition({w.at.x, w.at.y, 0});
            o->AddComponent<physics::BoxCollider2D>()->SetSize(w.size);
        }
        Lcg rng;
        for (int i = 0; i < 100; ++i) {
            auto* o = GameObject::Create("Ball", scene);
            o->transform()->SetPosition({-4.5f + static_cast<float>(i % 10) + rng.Unit() * 0.1f,
                                         -4.5f + static_cast<float>(i / 10) + rng.Unit() * 0.1f, 0});
            auto* circle = o->AddComponent<physics::CircleCollider2D>();
            circle->SetRadius(0.45f);
            circle->SetFriction(0.0f);
            circle->SetBounciness(1.0f);
            auto* rb = o->AddComponent<physics::Rigidbody2D>();
            rb->SetVelocity({rng.Unit() * 8.0f - 4.0f, rng.Unit() * 8.0f - 4.0f});
            if (receivers) o->AddComponent<Listener>();
        }
        world->SyncTransforms();  // the walls' sizes, before the copy is made
    }
};

void BoxBench(benchmark::State& state, bool receivers) {
    Log::SetStderrMinimumLevel(LogLevel::Error);
    BoxScene box(receivers);
    for (int i = 0; i < 60; ++i) box.world->Step(1.0f / 60.0f);  // into motion
    SideBySide cold, warm;
    double contacts = 0, contactsRaw = 0;
    for (auto _ : state) {
        // The pile is chaotic: the last bit of a rounding sends the two
        // worlds different ways within steps, and a pile that happens to
        // touch more often costs more. Each round starts the copy from the
        // pile as it is now, so both sides step the same scene; one step
        // apart from the timing makes the copy's contacts.
        RawWorld raw(*box.world);
        box.world->Step(1.0f / 60.0f);
        raw.Step(1.0f / 60.0f);
        auto ours = [&] { box.world->Step(1.0f / 60.0f); };
        auto theirs = [&] { raw.Step(1.0f / 60.0f); };
        cold.Alternate(ours, theirs, 150);
        warm.Round(ours, theirs, 150);
        contacts += box.world->impl().world.GetContactCount();
        contactsRaw += raw.world->GetContactCount();
    }
    state.counters["contacts"] = contacts / static_cast<double>(state.iterations());
    state.counters["contacts_raw"] = contactsRaw / static_cast<double>(state.iterations());
    Report(state, cold, warm);
}
void BM_PhysicsStep100CirclesInABox(benchmark::State& state) {
    BoxBench(state, false);
}
void BM_PhysicsStep100CirclesInABoxWithReceivers(benchmark::State& state) {
    BoxBench(state, true);
}
BENCHMARK(BM_PhysicsStep100CirclesInABox)->Unit(benchmark::kMillisecond)->Iterations(7);
BENCHMARK(BM_PhysicsStep100CirclesInABoxWithReceivers)->Unit(benchmark::kMillisecond)->Iterations(7);

}  // namespace
