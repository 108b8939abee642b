// A resource's path obstacle: the graph learns of the resource once when it
// is initialised, the obstacle then stays off, and discarding the resource
// frees its cell again.

#include <gtest/gtest.h>

#include "maps/resources/MapResource.h"
#include "maps/tests/MapFixture.h"
#include "maps/tests/ResourceTestKit.h"
#include "platform/engine/Transform.h"
#include "platform/pathfinding/GridObstacle.h"
#include "platform/pathfinding/PathfindingSystem.h"
#include "platform/pathfinding/PhysicsObstacleSource.h"
#include "platform/physics/BoxCollider2D.h"

namespace Quillmoor::Maps {
namespace {

// Follows one map resource through a small grid graph: walkable before it exists, blocked once it
// is initialised and walkable again after it is discarded. The fixture scans the graph while the
// scene has no obstacles, so later changes to a node come from the resource. Graph updates are
// read after a Tick of the pathfinding system, which each step of the test therefore calls before
// looking at a node.
struct ResourceObstacle : Testing::MapFixture {
    Testing::Definitions definitions;
    loom::pathfinding::PathfindingSystem* system = nullptr;
    loom::pathfinding::GridGraph* graph = nullptr;
    ResourceObstacle() {
        loom::Log::SetStderrEnabled(false);
        Testing::AddShippedLikeDefinitions(definitions);
        loom::AssetResolver::SetCurrent(&definitions);
        system = loom::GameObject::Create("Pathfinding", scene)
                     ->AddComponent<loom::pathfinding::PathfindingSystem>();
        system->SetObstacleSource(std::make_shared<loom::pathfinding::PhysicsObstacleSource>(scene));
        graph = system->AddGridGraph();
        // Ten by six cells of size 1 around (5, 3) span (0, 0) to (10, 6), so node (2, 2) has its
        // centre at (2.5, 2.5), where the test puts the resource.
        graph->SetDimensions(10, 6, 1.0f);
        graph->SetCenter({5.0f, 3.0f, 0.0f});
        graph->collision().diameter = 0.8f;
        // Layer 3 alone counts as an obstacle; the test's object has to be on that layer.
        graph->collision().mask = 1u << 3;
        system->Scan(*graph);
    }
    ~ResourceObstacle() override {
        // The resolver points at a member of this fixture and has to let go before that member is
        // destroyed.
        loom::AssetResolver::SetCurrent(nullptr);
        loom::Log::SetStderrEnabled(true);
    }
};

TEST_F(ResourceObstacle, TheGraphLearnsOfAResourceOnceAndItsCellIsFreedWhenItIsDiscarded) {
    MapResource* resource = Testing::ResourceTemplate("stone", scene);
    loom::GameObject* object = resource->gameObject();
    object->SetLayer(3);
    object->transform()->SetPosition({2.5f, 2.5f, 0.0f});
    // The box covers x from 2 to 3. The neighbour's probe of radius 0.4 around 3.5 starts at 3.1,
    // so node (3, 2) stays walkable.
    object->AddComponent<loom::physics::BoxCollider2D>()->SetSize({1.0f, 1.0f});
    auto* obstacle = object->AddComponent<loom::pathfinding::GridObstacle>();
    resource->_dynamicGridObstacle = loom::Handle<loom::pathfinding::GridObstacle>(obstacle);
    ASSERT_TRUE(graph->GetNode(2, 2)->walkable()) << "scanned before the resource existed";

    resource->Local_Init(loom::Guid::NewGuid(), std::nullopt);
    system->Tick();
    EXPECT_FALSE(graph->GetNode(2, 2)->walkable()) << "the graph learned of the resource";
    EXPECT_TRUE(graph->GetNode(3, 2)->walkable());
    EXPECT_FALSE(obstacle->enabled()) << "the obstacle costs nothing once the graph knows";

    resource->Discard();
    engine.RunFrames(1);
    system->Tick();
    EXPECT_TRUE(graph->GetNode(2, 2)->walkable()) << "a discarded resource frees its cell";
}

}  // namespace
}  // namespace Quillmoor::Maps
