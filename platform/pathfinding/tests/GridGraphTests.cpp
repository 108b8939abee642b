#include <gtest/gtest.h>

#include <random>

#include "PathTestSupport.h"

using namespace pftest;

namespace {

using Grid = PathFixture;

TEST_F(Grid, IsometricSettingsLayFourNodesOnEveryDiamondTile) {
    GridGraph* g = system->AddGridGraph();
    g->SetShape(GridShape::Isometric);
    g->SetDimensions(40 * 2 + 8, 30 * 2 + 8, 0.35355338f);
    g->SetIsometricAngle(60.0f);
    g->SetRotation({-45.0f, 270.0f, 90.0f});
    g->SetCenter({3.0f, 2.0f, 0.0f});
    g->Scan(nullptr);
    EXPECT_EQ(g->nodeCount(), 88 * 68);
    const Vector3 o = g->GetNode(10, 10)->position();
    const Vector3 alongX = g->GetNode(11, 10)->position() - o;
    const Vector3 alongZ = g->GetNode(10, 11)->position() - o;
    EXPECT_NEAR(alongX.x, 0.25f, 1e-4f);
    EXPECT_NEAR(alongX.y, 0.125f, 1e-4f);
    EXPECT_NEAR(alongZ.x, -0.25f, 1e-4f);
    EXPECT_NEAR(alongZ.y, 0.125f, 1e-4f);
    EXPECT_NEAR(alongX.z, 0.0f, 1e-5f) << "the graph lies in the 2D plane";
    // The grid's middle is its centre, and positions come in thousandths too.
    Vector3 mid = (g->GetNode(43, 33)->position() + g->GetNode(44, 34)->position()) * 0.5f;
    EXPECT_NEAR(mid.x, 3.0f, 1e-4f);
    EXPECT_NEAR(mid.y, 2.0f, 1e-4f);
    EXPECT_EQ(g->GetNode(10, 10)->positionInt().x, Mathf::RoundToInt(o.x * 1000.0f));
}

TEST_F(Grid, NearestNodeIsTheClosestMatchingNode) {
    for (GridShape shape : {GridShape::Square, GridShape::Isometric}) {
        SCOPED_TRACE(shape == GridShape::Square ? "square" : "isometric");
        GridGraph g;
        g.SetShape(shape);
        g.SetDimensions(12, 9, 0.5f);
        g.SetIsometricAngle(60.0f);
        if (shape == GridShape::Isometric) g.SetRotation({-45.0f, 270.0f, 90.0f});
        g.Scan(nullptr);
        std::mt19937 rng(7);
        std::uniform_real_distribution<float> coord(-4.0f, 4.0f);
        for (int i = 0; i < 40; ++i) g.node(static_cast<int>(rng() % 108)).SetWalkable(false);
        g.RecalculateAllConnections();
        for (int i = 0; i < 200; ++i) {
            Vector3 p{coord(rng), coord(rng), 0.0f};
            for (bool walkableOnly : {false, true}) {
                NearestNodeConstraint c;
                c.walkable = walkableOnly;
                GridNode* got = g.GetNearest(p, c);
                float best = INFINITY;
                for (auto& n : g.nodes()) {
                    if (walkableOnly && !n.walkable()) continue;
                    best = std::min(best, Vector2{n.position().x - p.x, n.position().y - p.y}.magnitude());
                }
                ASSERT_NE(got, nullptr);
                EXPECT_NEAR(Vector2(got->position() - p).magnitude(), best, 1e-5f) << p.ToString();
            }
            Vector2 back = g.WorldToGraph(g.NodeToWorld(3.5f, 2.25f));
            EXPECT_NEAR(back.x, 3.5f, 1e-4f);
            EXPECT_NEAR(back.y, 2.25f, 1e-4f);
        }
        NearestNodeConstraint near;
        near.walkable = true;
        near.maxDistance = 0.01f;
        EXPECT_EQ(g.GetNearest({50.0f, 50.0f, 0.0f}, near), nullptr) << "nothing walkable that close";
    }
}

TEST_F(Grid, ScanBlocksNodesUnderObstaclesOfTheGivenLayersOnly) {
    obstacles->Add({2.0f, 0.0f}, {3.0f, 5.0f}, 0);  // a wall on layer 0: x in [2, 3]
    obstacles->Add({6.0f, 0.0f}, {7.0f, 5.0f}, 4);  // on a layer the graph ignores
    GridGraph& g = SquareGrid(10, 5);
    for (int z = 0; z < 5; ++z) {
        EXPECT_FALSE(g.GetNode(2, z)->walkable());
        EXPECT_TRUE(g.GetNode(1, z)->walkable()) << "the obstacle test has a diameter of 0.9 nodes";
        EXPECT_TRUE(g.GetNode(6, z)->walkable());
    }
    EXPECT_EQ(g.areaCount(), 2u);
    EXPECT_FALSE(PathfindingSystem::IsPathPossible(g.GetNode(0, 0), g.GetNode(9, 0)));
    EXPECT_TRUE(PathfindingSystem::IsPathPossible(g.GetNode(3, 0), g.GetNode(9, 4)));
    EXPECT_FALSE(PathfindingSystem::IsPathPossible(g.GetNode(2, 0), g.GetNode(2, 0))) << "unwalkable";

    NearestNodeConstraint inArea;
    inArea.walkable = true;
    inArea.area = g.GetNode(0, 0)->area();
    EXPECT_EQ(system->GetNearest({6.5f, 2.5f, 0.0f}, inArea), g.GetNode(1, 2));
    system->SetMaxNearestNodeDistance(3.0f);
    EXPECT_EQ(system->GetNearest({6.5f, 2.5f, 0.0f}, inArea), nullptr) << "beyond the maximum distance";
}

TEST_F(Grid, WorkItemsRunWhenGraphsMayChangeAndScansKeepClosedNodesClosed) {
    GridGraph& g = SquareGrid(6, 1);
    bool ran = false;
    system->AddWorkItem([&] {
        ran = true;
        for (int z = 0; z < g.depth(); ++z) {
            for (int x = 0; x < g.width(); ++x) {
                if (x == 3) g.GetNode(x, z)->SetWalkable(false);
            }
        }
        g.RecalculateAllConnections();
    });
    EXPECT_FALSE(ran) << "deferred";
    EXPECT_EQ(g.areaCount(), 1u);
    engine.RunFrames(1);  // also runs at the end of a frame
    EXPECT_TRUE(ran);
    EXPECT_EQ(g.areaCount(), 2u);
    // An obstacle that comes and goes over the closed node must not reopen it.
    system->UpdateGraphs(Bounds({3.5f, 0.5f, 0.0f}, {2.0f, 2.0f, 0.0f}));
    system->Tick();
    EXPECT_FALSE(g.GetNode(3, 0)->walkable());
    EXPECT_EQ(g.areaCount(), 2u);
}

}  // namespace
