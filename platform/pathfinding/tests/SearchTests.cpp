#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <map>
#include <queue>
#include <random>
#include <string>

#include "PathTestSupport.h"

using namespace pftest;

namespace {

using Search = PathFixture;

// Shortest distances from one node by plain Dijkstra over the connections.
std::vector<float> Dijkstra(const GridGraph& g, int from) {
    std::vector<float> dist(static_cast<size_t>(g.nodeCount()), INFINITY);
    using Item = std::pair<float, int>;
    std::priority_queue<Item, std::vector<Item>, std::greater<>> open;
    dist[static_cast<size_t>(from)] = 0.0f;
    open.push({0.0f, from});
    while (!open.empty()) {
        auto [d, n] = open.top();
        open.pop();
        if (d > dist[static_cast<size_t>(n)]) continue;
        const GridNode& node = g.node(n);
        for (int k = 0; k < 8; ++k) {
            if (!(node.connections() & (1u << k))) continue;
            const GridNode* nb = g.Neighbour(node, k);
            float nd = d + g.StepCost(k);
            if (nd < dist[static_cast<size_t>(nb->index())]) {
                dist[static_cast<size_t>(nb->index())] = nd;
                open.push({nd, nb->index()});
            }
        }
    }
    return dist;
}

float NodeLength(const Path& p) {
    float len = 0.0f;
    for (size_t i = 1; i < p.nodes.size(); ++i)
        len += Vector3::Distance(p.nodes[i - 1]->position(), p.nodes[i]->position());
    return len;
}

TEST_F(Search, AStarFindsShortestPathsAndReportsImpossibleOnes) {
    std::mt19937 rng(11);
    for (int i = 0; i < 120; ++i) {
        float x = static_cast<float>(rng() % 30), y = static_cast<float>(rng() % 30);
        obstacles->Add({x, y}, {x + 1.0f, y + 1.0f});
    }
    // A closed room whose inside (22..24, 22..24) nothing outside can reach.
    obstacles->Add({21.0f, 21.0f}, {26.0f, 22.0f});
    obstacles->Add({21.0f, 25.0f}, {26.0f, 26.0f});
    obstacles->Add({21.0f, 21.0f}, {22.0f, 26.0f});
    obstacles->Add({25.0f, 21.0f}, {26.0f, 26.0f});
    obstacles->boxes.erase(
        std::remove_if(
            obstacles->boxes.begin(), obstacles->boxes.end(),
            [](auto& b) { return b.min.x >= 22 && b.min.x < 25 && b.min.y >= 22 && b.min.y < 25; }),
        obstacles->boxes.end());
    GridGraph& g = SquareGrid(30, 30);
    int found = 0, impossible = 0;
    for (int i = 0; i < 80; ++i) {
        const GridNode* a = &g.node(static_cast<int>(rng() % 900));
        // Every fourth end lies inside the room.
        const GridNode* b =
            i % 4 == 0 ? g.GetNode(22 + static_cast<int>(rng() % 3), 22 + static_cast<int>(rng() % 3))
                       : &g.node(static_cast<int>(rng() % 900));
        if (!a->walkable() || !b->walkable()) continue;
        Path p = system->FindPathNow(a->position(), b->position());
        float best = Dijkstra(g, a->index())[static_cast<size_t>(b->index())];
        if (std::isinf(best)) {
            ++impossible;
            EXPECT_TRUE(p.error);
            EXPECT_NE(p.errorLog.find("cannot be reached"), std::string::npos);
            EXPECT_TRUE(p.vectorPath.empty());
            continue;
        }
        ++found;
        ASSERT_FALSE(p.error) << p.errorLog;
        EXPECT_NEAR(NodeLength(p), best, 1e-3f);
        EXPECT_EQ(p.nodes.front(), a);
        EXPECT_EQ(p.nodes.back(), b);
        for (auto* n : p.nodes) EXPECT_TRUE(n->walkable());
    }
    EXPECT_GT(found, 20);
    EXPECT_GT(impossible, 0) << "the fixture should wall some nodes in";
}

// On an isometric grid the straight and diagonal steps all differ in length;
// the search's estimate must still never overstate, so paths stay shortest.
TEST_F(Search, IsometricPathsAreShortestToo) {
    GridGraph* g = system->AddGridGraph();
    g->SetShape(GridShape::Isometric);
    g->SetDimensions(40, 40, 0.35355338f);
    g->SetIsometricAngle(60.0f);
    g->SetRotation({-45.0f, 270.0f, 90.0f});
    g->Scan(nullptr);
    std::mt19937 rng(5);
    for (int i = 0; i < 300; ++i) g->node(static_cast<int>(rng() % 1600)).SetWalkable(false);
    g->RecalculateAllConnections();
    PathSearch search;
    int checked = 0;
    for (int i = 0; i < 60; ++i) {
        const GridNode& a = g->node(static_cast<int>(rng() % 1600));
        const GridNode& b = g->node(static_cast<int>(rng() % 1600));
        if (!a.walkable() || !b.walkable() || a.area() != b.area()) continue;
        search.Begin(*g, a.index(), b.index());
        ASSERT_EQ(search.Step(1 << 30), PathSearch::State::Found);
        std::vector<int> nodes = search.Result();
        float length = 0.0f;
        for (size_t k = 1; k < nodes.size(); ++k)
            length += Vector3::Distance(g->node(nodes[k - 1]).position(), g->node(nodes[k]).position());
        EXPECT_NEAR(length, Dijkstra(*g, a.index())[static_cast<size_t>(b.index())], 1e-4f);
        ++checked;
    }
    EXPECT_GT(checked, 30);
}

// Jump-point search against A* over a table of grids: equal lengths (both
// Dijkstra's), every step a connection (so no corner is cut), the same path
// when the search is spread over many small slices, and failure between
// areas. Grids where jumps cannot keep A*'s costs fall back to A*.
TEST_F(Search, JumpPointSearchFindsPathsAsShortAsAStarOnEveryGrid) {
    struct Case {
        const char* name;
        int width, depth;
        bool isometric;
        bool pendingChange;  // a SetWalkable not yet reconnected
        bool jumps;          // whether the search may use jump points
        std::function<bool(int, int)> blocked;
    };
    std::mt19937 noise(3);
    std::vector<uint8_t> scatter(64 * 64);
    for (auto& b : scatter) b = noise() % 100 < 28;
    const std::vector<Case> cases = {
        {"open", 40, 40, false, false, true, [](int, int) { return false; }},
        {"scattered cells, not square", 57, 31, false, false, true,
         [&](int x, int z) { return scatter[static_cast<size_t>(z * 64 + x)] != 0; }},
        // Diagonal walls: a corner cut would slip through each of them.
        {"diagonal walls with one gap", 48, 48, false, false, true,
         [](int x, int z) { return (x == z && x != 40) || (x + z == 47 && x != 6); }},
        {"rooms with doors", 50, 50, false, false, true,
         [](int x, int z) {
             const bool wall = x % 10 == 0 || z % 10 == 0;
             const bool door = (x % 10 == 5) != (z % 10 == 5);
             return wall && !door;
         }},
        {"checkerboard blocks", 36, 36, false, false, true,
         [](int x, int z) { return (x / 3 + z / 3) % 2 == 0 && x % 3 == 1 && z % 3 == 1; }},
        {"isometric", 40, 40, true, false, false,
         [&](int x, int z) { return scatter[static_cast<size_t>(z * 64 + x)] != 0; }},
        {"square, waiting for a reconnection", 40, 40, false, true, false,
         [&](int x, int z) { return scatter[static_cast<size_t>(z * 64 + x)] != 0; }},
    };
    int failures = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GridGraph* g = system->AddGridGraph();
        if (c.isometric) {
            g->SetShape(GridShape::Isometric);
            g->SetDimensions(c.width, c.depth, 0.35355338f);
            g->SetIsometricAngle(60.0f);
            g->SetRotation({-45.0f, 270.0f, 90.0f});
        } else {
            g->SetDimensions(c.width, c.depth, 1.0f);
        }
        g->Scan(nullptr);
        for (int z = 0; z < c.depth; ++z) {
            for (int x = 0; x < c.width; ++x) g->GetNode(x, z)->SetWalkable(!c.blocked(x, z));
        }
        g->RecalculateAllConnections();
        // Opening a closed node changes nothing until the reconnection.
        if (c.pendingChange) {
            for (auto& n : g->nodes()) {
                if (!n.walkable()) {
                    n.SetWalkable(true);
                    break;
                }
            }
        }
        auto steps = [&](const std::vector<int>& nodes) {
            float length = 0.0f;
            for (size_t k = 1; k < nodes.size(); ++k) {
                const GridNode& a = g->node(nodes[k - 1]);
                const GridNode& b = g->node(nodes[k]);
                int d = 0;
                while (d < 8 && g->Neighbour(a, d) != &b) ++d;
                EXPECT_TRUE(d < 8 && (a.connections() & (1u << d)))
                    << "step " << a.x() << "," << a.z() << " -> " << b.x() << "," << b.z();
                if (d < 8) length += g->StepCost(d);
            }
            return length;
        };
        PathSearch jump, star, sliced;
        jump.SetJumpSearchFrom(0);
        sliced.SetJumpSearchFrom(0);
        star.SetJumpSearchFrom(std::numeric_limits<int>::max());
        std::mt19937 rng(17);
        const int n = g->nodeCount();
        int checked = 0, apart = 0;
        for (int i = 0; i < 150; ++i) {
            const GridNode& a = g->node(static_cast<int>(rng() % static_cast<unsigned>(n)));
            const GridNode& b = g->node(static_cast<int>(rng() % static_cast<unsigned>(n)));
            if (!a.walkable() || !b.walkable()) continue;
            jump.Begin(*g, a.index(), b.index());
            star.Begin(*g, a.index(), b.index());
            EXPECT_EQ(jump.jumping(), c.jumps);
            EXPECT_FALSE(star.jumping());
            const PathSearch::State js = jump.Step(1 << 30), ss = star.Step(1 << 30);
            if (a.area() != b.area()) {
                EXPECT_EQ(js, PathSearch::State::Failed);
                EXPECT_EQ(ss, PathSearch::State::Failed);
                ++apart;
                continue;
            }
            ASSERT_EQ(js, PathSearch::State::Found);
            ASSERT_EQ(ss, PathSearch::State::Found);
            const std::vector<int> path = jump.Result();
            ASSERT_FALSE(path.empty());
            EXPECT_EQ(path.front(), a.index());
            EXPECT_EQ(path.back(), b.index());
            const float best = Dijkstra(*g, a.index())[static_cast<size_t>(b.index())];
            EXPECT_NEAR(steps(path), best, 1e-4f * std::max(1.0f, best));
            EXPECT_NEAR(steps(star.Result()), best, 1e-4f * std::max(1.0f, best));
            sliced.Begin(*g, a.index(), b.index());
            int slices = 0;
            while (sliced.Step(1) == PathSearch::State::Running) ++slices;
            EXPECT_EQ(sliced.Result(), path) << "after " << slices << " slices";
            ++checked;
        }
        EXPECT_GT(checked, 40);
        failures += apart;
    }
    EXPECT_GT(failures, 0) << "some grid should keep areas apart";
}

// Long requests through the system take the jump-point search and keep A*'s
// lengths; a SetWalkable during a sliced search starts it over with A*.
TEST_F(Search, LongRequestsAndAChangeUnderAJumpSearch) {
    for (int i = 0; i < 400; ++i) {
        float x = static_cast<float>((i * 37) % 100), y = static_cast<float>((i * 53) % 100);
        obstacles->Add({x, y}, {x + 1.0f, y + 4.0f});
    }
    GridGraph& g = SquareGrid(100, 100);
    const GridNode* a = g.GetNearest({0.5f, 0.5f, 0}, {true});
    const GridNode* b = g.GetNearest({99.5f, 90.5f, 0}, {true});
    ASSERT_TRUE(a && b && a->area() == b->area());
    Path p = system->FindPathNow(a->position(), b->position());
    ASSERT_FALSE(p.error) << p.errorLog;
    EXPECT_NEAR(NodeLength(p), Dijkstra(g, a->index())[static_cast<size_t>(b->index())], 1e-3f);

    PathSearch search;
    search.Begin(g, a->index(), b->index());
    ASSERT_TRUE(search.jumping());
    ASSERT_EQ(search.Step(1), PathSearch::State::Running);
    // Close a node on the way: the search no longer trusts the connections.
    GridNode& mid = g.node(p.nodes[p.nodes.size() / 2]->index());
    mid.SetWalkable(false);
    while (search.Step(64) == PathSearch::State::Running) {
    }
    EXPECT_FALSE(search.jumping());
    ASSERT_EQ(search.state(), PathSearch::State::Found);
    for (int i : search.Result()) EXPECT_TRUE(g.node(i).walkable());
}

TEST_F(Search, PathRunsFromTheStartPointToTheExactEndOrTheNearestWalkableNode) {
    obstacles->Add({5.0f, 0.0f}, {6.0f, 9.0f});  // a wall with a gap at the top
    SquareGrid(10, 10);
    Path p = system->FindPathNow({1.2f, 1.3f, 0.0f}, {8.7f, 1.1f, 0.0f});
    ASSERT_FALSE(p.error);
    EXPECT_EQ(p.vectorPath.front(), (Vector3{1.2f, 1.3f, 0.0f}));
    EXPECT_EQ(p.vectorPath.back(), (Vector3{8.7f, 1.1f, 0.0f}));
    bool throughGap = false;
    for (auto* n : p.nodes) throughGap |= n->x() == 5 && n->z() == 9;
    EXPECT_TRUE(throughGap);
    // An end inside the wall is moved to the nearest walkable node.
    Path q = system->FindPathNow({1.5f, 1.5f, 0.0f}, {5.5f, 4.5f, 0.0f});
    ASSERT_FALSE(q.error);
    EXPECT_TRUE(q.nodes.back()->walkable());
    EXPECT_NEAR(Vector3::Distance(q.vectorPath.back(), {4.5f, 4.5f, 0.0f}), 0.0f, 1e-5f);
    // Nothing walkable near the start at all.
    system->SetMaxNearestNodeDistance(1.0f);
    Path r = system->FindPathNow({-20.0f, 0.0f, 0.0f}, {1.5f, 1.5f, 0.0f});
    EXPECT_TRUE(r.error);
    EXPECT_NE(r.errorLog.find("near the start"), std::string::npos);
}

TEST_F(Search, ManyRequestsAtOnceAreServedOverSeveralTicksWithinTheBudget) {
    SquareGrid(60, 60);
    // Every look at the clock costs 0.1 ms, so a 1 ms budget fits ten slices.
    double now = 0.0;
    system->SetClock([&] { return now += 0.0001; });
    system->SetTimeBudget(0.001);
    std::vector<int> servedAtTick(100, -1);
    int tick = 0;
    for (int i = 0; i < 100; ++i) {
        system->RequestPath({0.5f, 0.5f + (i % 60), 0.0f}, {59.5f, 59.5f - (i % 60), 0.0f},
                            [&, i](const Path& p) {
                                EXPECT_FALSE(p.error);
                                servedAtTick[static_cast<size_t>(i)] = tick;
                            });
    }
    while (system->pendingPathCount() > 0 && tick < 1000) {
        ++tick;
        double before = now;
        system->Tick();
        EXPECT_LE(now - before, 0.001 + 0.0003) << "one tick stays within its budget";
    }
    EXPECT_GT(tick, 5) << "served over several ticks";
    EXPECT_LT(tick, 1000);
    for (size_t i = 1; i < servedAtTick.size(); ++i)
        EXPECT_LE(servedAtTick[i - 1], servedAtTick[i]) << "in order";
}

// A request renewed while it waits keeps its place and takes the new ends;
// one already under way keeps going to the same end, not to another.
TEST_F(Search, RenewedRequestsKeepTheirPlaceInTheQueue) {
    // The first end lies behind two walls that the straight way runs into,
    // so its search takes more than one slice.
    obstacles->Add({20.0f, 50.0f}, {60.0f, 51.0f});
    obstacles->Add({50.0f, 0.0f}, {51.0f, 50.0f});
    SquareGrid(60, 60);
    std::vector<std::pair<int, Vector3>> served;
    auto record = [&](int who) { return [&, who](const Path& p) { served.push_back({who, p.start}); }; };
    PathRequestId first = system->RequestPath({0.5f, 0.5f, 0}, {59.5f, 59.5f, 0}, record(1));
    PathRequestId second = system->RequestPath({0.5f, 59.5f, 0}, {5.5f, 0.5f, 0}, record(2));
    system->RequestPath({30.5f, 0.5f, 0}, {30.5f, 59.5f, 0}, record(3));
    EXPECT_TRUE(system->RenewPath(second, {1.5f, 58.5f, 0}, {5.5f, 0.5f, 0}));
    EXPECT_FALSE(system->RenewPath(12345, {}, {}));

    // One slice per tick: the first search is under way after one tick.
    double now = 0.0;
    system->SetClock([&] { return now += 1.0; });
    system->Tick();
    ASSERT_TRUE(served.empty());
    EXPECT_TRUE(system->RenewPath(first, {2.5f, 2.5f, 0}, {59.5f, 59.5f, 0}));
    EXPECT_TRUE(system->RenewPath(first, {2.5f, 2.5f, 0}, {59.2f, 59.7f, 0}))
        << "another end on the same node";
    EXPECT_FALSE(system->RenewPath(first, {2.5f, 2.5f, 0}, {10.5f, 10.5f, 0}));

    system->FlushPaths();
    ASSERT_EQ(served.size(), 3u);
    EXPECT_EQ(served[0].first, 1);
    EXPECT_EQ(served[0].second, Vector3(0.5f, 0.5f, 0)) << "the search under way kept its start";
    EXPECT_EQ(served[1].first, 2);
    EXPECT_EQ(served[1].second, Vector3(1.5f, 58.5f, 0));
    EXPECT_EQ(served[2].first, 3);
    EXPECT_FALSE(system->RenewPath(second, {}, {})) << "served requests are gone";
}

// The queue keeps its order when callbacks ask for paths and cancel waiting
// ones while it is served, round after round, its ends wrapping round its
// room: each of a round's seven requests asks for one more when served; the
// first cancels the third, and the fourth cancels the one the first asked for.
TEST_F(Search, CallbacksThatAskAndCancelKeepTheQueuesOrderRoundAfterRound) {
    SquareGrid(10, 10);
    std::vector<std::string> served;
    std::map<std::string, PathRequestId> ids;
    std::function<void(const std::string&)> ask = [&](const std::string& name) {
        ids[name] = system->RequestPath({0.5f, 0.5f, 0}, {8.5f, 8.5f, 0}, [&, name](const Path& p) {
            EXPECT_FALSE(p.error);
            served.push_back(name);
            if (name.size() < 3) ask(name + "+");
            if (name.back() == '1') system->CancelPath(ids[name.substr(0, name.size() - 1) + "3"]);
            if (name.back() == '4') system->CancelPath(ids.at(name.substr(0, name.size() - 1) + "1+"));
        });
    };
    double now = 0.0;
    for (int round = 0; round < 6; ++round) {
        served.clear();
        ids.clear();
        const std::string r(1, static_cast<char>('a' + round));
        for (int i = 1; i <= 7; ++i) ask(r + std::to_string(i));
        if (round % 2 == 0) {
            system->FlushPaths();
        } else {
            // One search at a time, a tick each, so later asks join a queue under way.
            system->SetClock([&] { return now += 1.0; });
            for (int tick = 0; tick < 200 && system->pendingPathCount() > 0; ++tick) system->Tick();
        }
        const std::vector<std::string> expected = {r + "1",  r + "2",  r + "4",  r + "5",  r + "6", r + "7",
                                                   r + "2+", r + "4+", r + "5+", r + "6+", r + "7+"};
        EXPECT_EQ(served, expected) << "round " << round;
        EXPECT_EQ(system->pendingPathCount(), 0u);
    }
}

TEST_F(Search, SeekerDeliversItsLatestPathOnly) {
    SquareGrid(10, 10);
    auto* seeker = GameObject::Create("Cat")->AddComponent<Seeker>();
    std::vector<Vector3> ends;
    EXPECT_TRUE(
        seeker->StartPath({0.5f, 0.5f, 0}, {9.5f, 9.5f, 0}, [&](const Path& p) { ends.push_back(p.end); }));
    EXPECT_TRUE(
        seeker->StartPath({0.5f, 0.5f, 0}, {5.5f, 0.5f, 0}, [&](const Path& p) { ends.push_back(p.end); }));
    EXPECT_FALSE(seeker->IsDone());
    system->Tick();
    EXPECT_EQ(ends, (std::vector<Vector3>{{5.5f, 0.5f, 0}}));
    EXPECT_TRUE(seeker->IsDone());
    seeker->StartPath({0.5f, 0.5f, 0}, {9.5f, 9.5f, 0},
                      [&](const Path&) { ADD_FAILURE() << "destroyed seeker"; });
    Object::Destroy(seeker->gameObject());
    engine.FlushDestroyed();
    system->Tick();
}

}  // namespace

// Answers are built in kept lists: each must still be the whole, exact
// answer to its own request, whatever was answered before it (a long path,
// a failure's text), and a callback that serves further requests from inside
// must keep the path it was handed.
TEST_F(Search, QueuedAnswersAreWholeWhateverCameBeforeAndStayPutForTheirCallback) {
    obstacles->Add({5.0f, 0.0f}, {6.0f, 9.0f});  // a wall with a gap at the top
    SquareGrid(10, 10);
    system->SetMaxNearestNodeDistance(1.0f);
    struct Ask {
        Vector3 from, to;
    };
    const std::vector<Ask> asks = {
        {{1.2f, 1.3f, 0.0f}, {8.7f, 1.1f, 0.0f}},     // long, through the gap
        {{-20.0f, 0.0f, 0.0f}, {1.5f, 1.5f, 0.0f}},   // no start
        {{1.5f, 1.5f, 0.0f}, {2.5f, 1.5f, 0.0f}},     // short, after a failure
        {{1.5f, 1.5f, 0.0f}, {40.0f, -3.25f, 0.0f}},  // no end
        {{1.5f, 1.5f, 0.0f}, {40.0f, -3.25f, 0.0f}},  // the same again
        {{3.5f, 2.5f, 0.0f}, {1.5f, 7.5f, 0.0f}},
    };
    std::vector<Path> served(asks.size());
    for (size_t i = 0; i < asks.size(); ++i)
        system->RequestPath(asks[i].from, asks[i].to, [&served, i](const Path& p) { served[i] = p; });
    system->FlushPaths();
    for (size_t i = 0; i < asks.size(); ++i) {
        SCOPED_TRACE(i);
        const Path alone = system->FindPathNow(asks[i].from, asks[i].to);
        EXPECT_EQ(served[i].error, alone.error);
        EXPECT_EQ(served[i].errorLog, alone.errorLog);
        EXPECT_EQ(served[i].vectorPath, alone.vectorPath);
        EXPECT_EQ(served[i].nodes, alone.nodes);
        EXPECT_EQ(served[i].length, alone.length);
        EXPECT_EQ(served[i].start, asks[i].from);
        EXPECT_EQ(served[i].end, asks[i].to);
    }
    EXPECT_EQ(served[1].errorLog, "no walkable node near the start (-20.00, 0.00, 0.00)");
    EXPECT_EQ(served[3].errorLog, "no walkable node near the end (40.00, -3.25, 0.00)");

    // A callback that asks and serves another path from inside its own.
    Path outerSeen, innerSeen;
    system->RequestPath({1.2f, 1.3f, 0.0f}, {8.7f, 1.1f, 0.0f}, [&](const Path& outer) {
        const Path before = outer;
        system->RequestPath({1.5f, 1.5f, 0.0f}, {40.0f, 0.0f, 0.0f},
                            [&](const Path& inner) { innerSeen = inner; });
        system->FlushPaths();
        EXPECT_EQ(outer.vectorPath, before.vectorPath);
        EXPECT_EQ(outer.nodes, before.nodes);
        EXPECT_FALSE(outer.error);
        outerSeen = outer;
    });
    system->FlushPaths();
    EXPECT_EQ(outerSeen.vectorPath, served[0].vectorPath);
    EXPECT_TRUE(innerSeen.error);
    EXPECT_EQ(innerSeen.errorLog, "no walkable node near the end (40.00, 0.00, 0.00)");
}
