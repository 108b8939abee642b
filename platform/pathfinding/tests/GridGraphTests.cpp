#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>
#include <vector>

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

// Graph updates flushed together (a volley breaking several obstacles at
// once) renumber the areas once, after the last of them, and a work item
// queued between them still finds the areas renumbered: the graph ends, and
// the work item reads, exactly what a graph updated one update after
// another gives, walls that split and join areas and nodes closed by hand
// without a reconnection included.
TEST_F(Grid, GraphUpdatesFlushedTogetherEndAsUpdatesOneAfterAnother) {
    constexpr int kWidth = 24, kDepth = 16;
    GridGraph& g = SquareGrid(kWidth, kDepth);
    GridGraph reference;
    reference.SetDimensions(kWidth, kDepth, 1.0f);
    reference.SetCenter({kWidth * 0.5f, kDepth * 0.5f, 0.0f});
    reference.collision() = g.collision();
    reference.Scan(obstacles.get());
    auto areas = [](GridGraph& graph) {
        std::vector<uint32_t> out;
        for (auto& n : graph.nodes()) out.push_back(n.area());
        out.push_back(graph.areaCount());
        return out;
    };
    // Walls across the grid, each tied to an object that switches it on and off.
    std::vector<GameObject*> walls;
    std::vector<Bounds> places;
    for (int i = 0; i < 6; ++i) {
        walls.push_back(GameObject::Create("Wall"));
        const float x = 3.0f + 3.0f * static_cast<float>(i);
        const float z1 = i % 2 == 0 ? static_cast<float>(kDepth) : 9.0f;  // full walls split the grid
        obstacles->Tie({x, 0.0f}, {x + 1.0f, z1}, walls.back());
        places.emplace_back(Vector3{x + 0.5f, z1 * 0.5f, 0.0f}, Vector3{1.0f, z1, 0.0f});
        walls.back()->SetActive(false);
    }
    std::mt19937 rng(11);
    for (int flush = 0; flush < 12; ++flush) {
        SCOPED_TRACE("flush " + std::to_string(flush));
        // What the flush does, for the reference to do one step after another.
        std::vector<std::function<void()>> steps;
        std::vector<uint32_t> seenByWork, expectedByWork;
        const int count = 1 + static_cast<int>(rng() % 5);
        const int workAt = static_cast<int>(rng() % static_cast<unsigned>(count + 1));
        for (int u = 0; u < count; ++u) {
            if (u == workAt) {
                // Game work between the updates: it reads the areas and closes a node by hand.
                const int closed = static_cast<int>(rng() % (kWidth * kDepth));
                system->AddWorkItem([&, closed] {
                    seenByWork = areas(g);
                    g.node(closed).SetWalkable(false);
                });
                steps.push_back([&, closed] {
                    expectedByWork = areas(reference);
                    reference.node(closed).SetWalkable(false);
                });
            }
            const size_t wall = rng() % walls.size();
            walls[wall]->SetActive(!walls[wall]->activeInHierarchy());
            system->UpdateGraphs(places[wall]);
            steps.push_back([&, wall] { reference.UpdateArea(places[wall], obstacles.get()); });
        }
        system->FlushWorkItems();
        for (auto& step : steps) step();
        EXPECT_EQ(seenByWork, expectedByWork);
        ASSERT_EQ(areas(g), areas(reference));
    }
    EXPECT_GT(reference.areaCount(), 1u) << "the walls split the grid";
}

// Each node's area by a plain flood over the nodes' connections, in index
// order, then the count: what the grid's own numbering must give.
std::vector<uint32_t> PlainFloodAreas(GridGraph& graph) {
    std::vector<uint32_t> area(static_cast<size_t>(graph.nodeCount()), 0);
    uint32_t count = 0;
    for (auto& seed : graph.nodes()) {
        if (!seed.walkable() || area[static_cast<size_t>(seed.index())] != 0) continue;
        area[static_cast<size_t>(seed.index())] = ++count;
        std::vector<const GridNode*> stack{&seed};
        while (!stack.empty()) {
            const GridNode* n = stack.back();
            stack.pop_back();
            for (int d = 0; d < 8; ++d) {
                if (!(n->connections() & (1u << d))) continue;
                const GridNode* nb = graph.Neighbour(*n, d);
                if (nb && nb->walkable() && area[static_cast<size_t>(nb->index())] == 0) {
                    area[static_cast<size_t>(nb->index())] = count;
                    stack.push_back(nb);
                }
            }
        }
    }
    area.push_back(count);
    return area;
}

// The grid's own numbering in the same form.
std::vector<uint32_t> GridAreas(GridGraph& graph) {
    std::vector<uint32_t> area;
    for (auto& n : graph.nodes()) area.push_back(n.area());
    area.push_back(graph.areaCount());
    return area;
}

// Areas number the connected parts of the grid by their first node in index
// order, whatever their shape (runs that fork, join below, meet only
// diagonally), after a scan, after graph updates and after nodes closed by
// hand and reconnected: the same as a plain flood over the nodes'
// connections gives.
TEST_F(Grid, AreasNumberTheConnectedPartsByTheirFirstNode) {
    const auto flooded = PlainFloodAreas;
    const auto numbered = GridAreas;
    std::mt19937 rng(5);
    for (int percent : {10, 30, 45, 60}) {
        SCOPED_TRACE(std::to_string(percent) + " % of the cells walled");
        obstacles->boxes.clear();
        constexpr int kWidth = 31, kDepth = 23;
        for (int z = 0; z < kDepth; ++z)
            for (int x = 0; x < kWidth; ++x)
                if (static_cast<int>(rng() % 100) < percent)
                    obstacles->Add({x + 0.2f, z + 0.2f}, {x + 0.8f, z + 0.8f});
        GridGraph& g = SquareGrid(kWidth, kDepth);
        EXPECT_EQ(numbered(g), flooded(g)) << "after the scan";
        for (int i = 0; i < 8; ++i) {
            const float x = static_cast<float>(rng() % kWidth), z = static_cast<float>(rng() % kDepth);
            obstacles->Add({x, z}, {x + 3.0f, z + 1.0f});
            g.UpdateArea(Bounds({x + 1.5f, z + 0.5f, 0.0f}, {3.0f, 1.0f, 0.0f}), obstacles.get());
            ASSERT_EQ(numbered(g), flooded(g)) << "after update " << i;
        }
        for (int i = 0; i < 40; ++i) g.node(static_cast<int>(rng() % (kWidth * kDepth))).SetWalkable(false);
        g.RecalculateAllConnections();
        EXPECT_EQ(numbered(g), flooded(g)) << "after closing nodes";
    }
}

// Renumbering after updates looks only at the updated nodes and the areas
// they touch; the numbers must still be a plain flood's, whatever the
// updates do: crates that open and close one by one or several in one
// flush, joining areas, splitting them, emptying one, moving an area's first
// node, or opening a pocket of their own. Each step is checked against a
// flood of the whole grid, and an area query finds each node's own area.
TEST_F(Grid, RenumberingUpdatedNodesGivesAPlainFloodsNumbers) {
    struct Layout {
        const char* name;
        int crates;     // small obstacles that come and go
        int walls;      // long ones that stay, so crates join and split areas
        int crateSpan;  // largest crate side, in nodes
        int perFlush;   // most crates switched in one flush
    };
    const Layout layouts[] = {
        {"scattered crates", 900, 0, 2, 1},
        {"crates in corridors", 120, 40, 3, 3},
        {"dense walls and wide crates", 90, 90, 5, 3},
    };
    constexpr int kWidth = 64, kDepth = 48;
    const auto flooded = PlainFloodAreas;
    const auto numbered = GridAreas;
    std::mt19937 rng(23);
    for (const Layout& layout : layouts) {
        SCOPED_TRACE(layout.name);
        obstacles->boxes.clear();
        for (int i = 0; i < layout.walls; ++i) {
            const float x = static_cast<float>(rng() % kWidth), z = static_cast<float>(rng() % kDepth);
            const float length = 4.0f + static_cast<float>(rng() % 12);
            if (rng() % 2 == 0) {
                obstacles->Add({x, z}, {x + length, z + 1.0f});
            } else {
                obstacles->Add({x, z}, {x + 1.0f, z + length});
            }
        }
        std::vector<GameObject*> crates;
        std::vector<Bounds> places;
        for (int i = 0; i < layout.crates; ++i) {
            crates.push_back(GameObject::Create("Crate"));
            const float x = static_cast<float>(rng() % kWidth), z = static_cast<float>(rng() % kDepth);
            const float w = 1.0f + static_cast<float>(rng() % static_cast<unsigned>(layout.crateSpan));
            const float d = 1.0f + static_cast<float>(rng() % static_cast<unsigned>(layout.crateSpan));
            obstacles->Tie({x, z}, {x + w, z + d}, crates.back());
            places.emplace_back(Vector3{x + w * 0.5f, z + d * 0.5f, 0.0f}, Vector3{w, d, 0.0f});
            crates.back()->SetActive(rng() % 2 == 0);
        }
        GridGraph& g = SquareGrid(kWidth, kDepth);
        ASSERT_EQ(numbered(g), flooded(g)) << "after the scan";
        uint32_t fewest = g.areaCount(), most = g.areaCount();
        for (int flush = 0; flush < 150; ++flush) {
            SCOPED_TRACE("flush " + std::to_string(flush));
            const int count = 1 + static_cast<int>(rng() % static_cast<unsigned>(layout.perFlush));
            for (int u = 0; u < count; ++u) {
                const size_t crate = rng() % crates.size();
                crates[crate]->SetActive(!crates[crate]->activeInHierarchy());
                g.UpdateNodes(places[crate], obstacles.get());
            }
            g.RenumberAreas();
            ASSERT_EQ(numbered(g), flooded(g));
            fewest = std::min(fewest, g.areaCount());
            most = std::max(most, g.areaCount());
            const GridNode& probe = g.node(static_cast<int>(rng() % static_cast<unsigned>(g.nodeCount())));
            if (probe.walkable()) {
                NearestNodeConstraint own;
                own.walkable = true;
                own.area = probe.area();
                EXPECT_EQ(g.GetNearest(probe.position(), own), &probe);
            }
        }
        EXPECT_LT(fewest, most) << "the crates join and split areas";
    }
}

}  // namespace
