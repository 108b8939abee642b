/*
 * Scans a grid against real 2D colliders instead of the fixture's fake boxes. The test swaps in a
 * physics obstacle source for the fixture's scene, places colliders on two layers, scans, and
 * reads which nodes closed. It then switches one obstacle off and on to see its node follow.
 */
#include <gtest/gtest.h>

#include "PathTestSupport.h"
#include "platform/pathfinding/PhysicsObstacleSource.h"
#include "platform/physics/BoxCollider2D.h"
#include "platform/physics/CircleCollider2D.h"

using namespace pftest;

namespace {

using PhysicsObstacles = PathFixture;

// The position is the middle of the box, so a 1 x 1 collider at (2.5, 2.5) covers just cell (2, 2)
// of the grid below.
GameObject* Collider(const char* name, Vector2 at, Vector2 size, int layer, bool trigger = false) {
    auto* go = GameObject::Create(name);
    go->SetLayer(layer);
    go->transform()->SetPosition(at);
    auto* box = go->AddComponent<physics::BoxCollider2D>();
    box->SetSize(size);
    box->SetIsTrigger(trigger);
    return go;
}

TEST_F(PhysicsObstacles, ScanClosesCellsUnderCollidersOfTheGraphLayersAndFollowsThem) {
    // A system left to itself scans against its scene's physics world.
    auto* own = GameObject::Create("Other")->AddComponent<PathfindingSystem>();
    EXPECT_NE(dynamic_cast<const PhysicsObstacleSource*>(own->obstacleSource()), nullptr);
    Object::Destroy(own->gameObject());
    // Completes the destruction at once, so that the fixture's system is the active one for the
    // rest of the test.
    engine.FlushDestroyed();
    ASSERT_EQ(PathfindingSystem::active(), system);
    system->SetObstacleSource(std::make_shared<PhysicsObstacleSource>(system->scene()));

    Collider("Rock", {2.5f, 2.5f}, {1.0f, 1.0f}, 3);
    Collider("Puddle", {5.5f, 2.5f}, {1.0f, 1.0f}, 3, /*trigger=*/true);
    Collider("Grass", {7.5f, 2.5f}, {1.0f, 1.0f}, 4);
    GameObject* gate = Collider("Gate", {4.5f, 4.5f}, {1.0f, 1.0f}, 3);
    gate->AddComponent<GridObstacle>();  // bounds from its collider

    GridGraph* g = system->AddGridGraph();
    g->SetDimensions(10, 6, 1.0f);
    g->SetCenter({5.0f, 3.0f, 0.0f});
    // A radius of 0.4 keeps node (3, 2) open: its centre is 0.5 from the rock's edge at x = 3.
    g->collision().diameter = 0.8f;
    g->collision().mask = 1u << 3;
    system->Scan(*g);
    EXPECT_FALSE(g->GetNode(2, 2)->walkable());
    EXPECT_FALSE(g->GetNode(5, 2)->walkable()) << "triggers on an obstacle layer block too";
    EXPECT_TRUE(g->GetNode(7, 2)->walkable()) << "another layer";
    EXPECT_TRUE(g->GetNode(3, 2)->walkable());
    EXPECT_FALSE(g->GetNode(4, 4)->walkable());

    gate->SetActive(false);
    // The test asks for no new scan: the tick alone has to pick up the gate's change.
    system->Tick();
    EXPECT_TRUE(g->GetNode(4, 4)->walkable()) << "a deactivated obstacle frees its cell";
    gate->SetActive(true);
    system->Tick();
    EXPECT_FALSE(g->GetNode(4, 4)->walkable());
}

}  // namespace
