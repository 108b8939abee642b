// The physics step of a mission-sized map: 500 moving bodies steered by
// forces among the merged colliders of a 200 × 200 isometric tilemap.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/Transform.h"
#include "platform/physics/CircleCollider2D.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody2D.h"
#include "platform/tilemap/Tile.h"
#include "platform/tilemap/Tilemap.h"
#include "platform/tilemap/TilemapCollider2D.h"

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

void BM_PhysicsStep500BodiesOnTilemap(benchmark::State& state) {
    Log::SetStderrMinimumLevel(LogLevel::Error);
    Arena arena;
    for (int i = 0; i < 60; ++i) arena.Tick();  // settle into motion
    for (auto _ : state) arena.Tick();
    int shapes = arena.map->GetComponent<tilemap::TilemapCollider2D>()->shapeCount();
    state.counters["bodies"] = kBodies;
    state.counters["tile_pieces"] = shapes;
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PhysicsStep500BodiesOnTilemap)->Unit(benchmark::kMicrosecond);

}  // namespace
