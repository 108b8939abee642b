/*
 * Walks agents over small square grids tick by tick and checks where they end up, how they move
 * and which requests stay queued. Obstacles, where a test has them, are added before SquareGrid;
 * then a destination is set, a search is asked for, and the system is advanced with Tick, Ticks or
 * FlushPaths. Scenarios that run in a loop share the fixture's engine, so each destroys its agents
 * before the next begins. Walking loops have a tick limit, so an agent that never arrives fails an
 * expectation instead of hanging the run.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "PathTestSupport.h"
#include "platform/physics/CircleCollider2D.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody2D.h"

using namespace pftest;

namespace {

using Agents = PathFixture;

float Dist2D(Vector3 a, Vector3 b) {
    return Vector2(a - b).magnitude();
}

TEST_F(Agents, AgentArrivesAndStopsWithinItsLimits) {
    // The wall fills column 5 from row 0 to row 8, so the straight way along y = 1.5 is shut and
    // the only gap is row 9.
    obstacles->Add({5.0f, 0.0f}, {6.0f, 9.0f});
    SquareGrid(10, 10);
    PathAgent* a = MakeAgent({1.5f, 1.5f, 0.0f}, 2.0f);
    a->SetMaxAcceleration(8.0f);
    a->SetDestination({8.5f, 1.5f, 0.0f});
    a->SearchPath();
    EXPECT_TRUE(a->pathPending());
    EXPECT_FALSE(a->reachedDestination());
    Vector3 last = a->transform()->position();
    float lastSpeed = 0.0f;
    int ticks = 0;
    while (!a->reachedDestination() && ticks < 400) {
        system->Tick();
        ++ticks;
        Vector3 now = a->transform()->position();
        // A tick counts as 0.1 seconds here, so speed 2 allows 0.2 units of travel per tick.
        EXPECT_LE(Dist2D(now, last), 2.0f * 0.1f + 1e-4f) << "never faster than maxSpeed";
        float speed = a->velocity().magnitude();
        // The difference is signed: speed may rise by at most 0.8 per tick, while slowing down is
        // not bounded by this check.
        EXPECT_LE(speed - lastSpeed, 8.0f * 0.1f + 1e-4f) << "never accelerates harder than maxAcceleration";
        lastSpeed = speed;
        last = now;
        ASSERT_TRUE(system->gridGraph()->GetNearest(now)->walkable())
            << "walked into the wall at tick " << ticks;
    }
    EXPECT_TRUE(a->reachedDestination());
    EXPECT_TRUE(a->reachedEndOfPath());
    EXPECT_FALSE(a->pathPending());
    EXPECT_LE(Dist2D(a->transform()->position(), {8.5f, 1.5f, 0.0f}), a->endReachedDistance());
    // Arrival only means being within endReachedDistance, so the agent may still be moving; the
    // extra ticks let it come to rest before the exact comparison below.
    Ticks(20);
    EXPECT_NEAR(a->velocity().magnitude(), 0.0f, 1e-5f) << "it stops";
    Vector3 rest = a->transform()->position();
    Ticks(20);
    EXPECT_EQ(a->transform()->position(), rest);
}

TEST_F(Agents, AskingEveryTickForThePathInUseQueuesNothing) {
    SquareGrid(20, 20);
    PathAgent* a = MakeAgent({1.5f, 1.5f, 0.0f}, 2.0f);
    a->SetDestination({15.5f, 1.5f, 0.0f});
    a->SearchPath();
    system->Tick();
    ASSERT_TRUE(a->hasPath());
    for (int i = 0; i < 10; ++i) {
        // x runs from 15.3 to 15.48 and y stays at 1.6, so each destination lies in the same unit
        // cell. The path's last point has to follow without a new search.
        a->SetDestination({15.3f + 0.02f * static_cast<float>(i), 1.6f, 0.0f});
        a->SearchPath();
        EXPECT_FALSE(a->pathPending()) << "same end node, still on the path: nothing to ask";
        system->Tick();
    }
    EXPECT_NEAR(a->path().vectorPath.back().x, 15.48f, 1e-4f) << "the path ends where asked";
    EXPECT_EQ(a->path().vectorPath.back().y, 1.6f);
    // Row 9 instead of row 1 is a different end node, so the path in use no longer answers the
    // question.
    a->SetDestination({15.5f, 9.5f, 0.0f});
    a->SearchPath();
    EXPECT_TRUE(a->pathPending()) << "another end node is asked for";
}

// An agent that goes while its request waits takes the request with it,
// however it goes, and is never answered; the agent that asked after it is.
// One agent asking for one end after another gets each of its answers.
TEST_F(Agents, AnAgentThatGoesWhileItsRequestWaitsTakesTheRequestWithIt) {
    SquareGrid(20, 20);
    struct Way {
        const char* name;
        std::function<void(PathAgent*)> go;
    };
    const Way ways[] = {
        {"destroyed",
         [&](PathAgent* a) {
             // The flush completes the destruction before the pending count is read.
             GameObject::Destroy(a->gameObject());
             engine.FlushDestroyed();
         }},
        {"disabled", [](PathAgent* a) { a->SetEnabled(false); }},
        {"its object deactivated", [](PathAgent* a) { a->gameObject()->SetActive(false); }},
    };
    for (const Way& way : ways) {
        PathAgent* leaving = MakeAgent({1.5f, 1.5f, 0.0f});
        PathAgent* staying = MakeAgent({1.5f, 3.5f, 0.0f});
        leaving->SetDestination({15.5f, 1.5f, 0.0f});
        leaving->SearchPath();
        staying->SetDestination({15.5f, 3.5f, 0.0f});
        staying->SearchPath();
        ASSERT_EQ(system->pendingPathCount(), 2u) << way.name;
        // Noted before the agent goes, because a destroyed agent's pointer must not be used
        // afterwards; the branch below relies on it.
        const bool destroyed = std::string(way.name) == "destroyed";
        way.go(leaving);
        EXPECT_EQ(system->pendingPathCount(), 1u) << way.name;
        system->FlushPaths();
        EXPECT_TRUE(staying->hasPath()) << way.name;
        if (!destroyed) {
            EXPECT_FALSE(leaving->hasPath()) << way.name << ": answered after it went";
            GameObject::Destroy(leaving->gameObject());
        }
        GameObject::Destroy(staying->gameObject());
        engine.FlushDestroyed();
    }
    PathAgent* a = MakeAgent({1.5f, 1.5f, 0.0f});
    for (int i = 0; i < 5; ++i) {
        // The ends lie at y = 1.5, 4.5, 7.5, 10.5 and 13.5, each in another row, so no answer can
        // pass for the next one.
        const Vector3 end{15.5f, 1.5f + 3.0f * static_cast<float>(i), 0.0f};
        a->SetDestination(end);
        a->SearchPath();
        system->FlushPaths();
        ASSERT_TRUE(a->hasPath()) << i;
        EXPECT_EQ(a->path().vectorPath.back(), end) << i;
    }
}

TEST_F(Agents, KinematicBodyIsDrivenThroughThePhysicsStep) {
    SquareGrid(10, 10);
    PathAgent* a = MakeAgent({1.5f, 1.5f, 0.0f});
    auto* body = a->gameObject()->AddComponent<physics::Rigidbody2D>();
    body->SetIsKinematic(true);
    a->gameObject()->AddComponent<physics::CircleCollider2D>()->SetRadius(0.3f);
    auto* world = physics::PhysicsWorld::ForScene(a->scene());
    a->SetDestination({6.5f, 1.5f, 0.0f});
    a->SearchPath();
    // The first tick can already deliver the path, and the second gives the agent a chance to
    // move. The transform must still stand at the start, since with a kinematic body the physics
    // step carries out the motion.
    system->Tick();
    system->Tick();
    EXPECT_EQ(a->transform()->position(), (Vector3{1.5f, 1.5f, 0.0f})) << "nothing moves before the step";
    for (int i = 0; i < 200 && !a->reachedDestination(); ++i) {
        // Tick comes first so that the step which follows has a movement to carry out.
        system->Tick();
        world->Step(0.1f);
    }
    EXPECT_TRUE(a->reachedDestination());
    EXPECT_NEAR(body->position().x, 6.5f, 0.2f);
}

TEST_F(Agents, UnreachableDestinationLeavesTheAgentWithoutAPath) {
    // Unlike a wall with a gap, this one covers all ten rows and cuts the grid in two.
    obstacles->Add({5.0f, 0.0f}, {6.0f, 10.0f});
    SquareGrid(10, 10);
    PathAgent* a = MakeAgent({1.5f, 1.5f, 0.0f});
    a->SetDestination({8.5f, 1.5f, 0.0f});
    a->SearchPath();
    system->Tick();
    // A failed search still counts as answered: the request is gone, yet no path is left behind.
    EXPECT_FALSE(a->pathPending());
    EXPECT_FALSE(a->hasPath());
    EXPECT_FALSE(a->reachedDestination());
    EXPECT_EQ(a->transform()->position(), (Vector3{1.5f, 1.5f, 0.0f}));
}

TEST_F(Agents, DynamicObstacleReroutesAnAgent) {
    // A corridor two nodes high; a door object can close its lower lane.
    obstacles->Add({0.0f, 2.0f}, {20.0f, 3.0f});
    GameObject* door = GameObject::Create("Door");
    door->transform()->SetPosition({10.5f, 0.5f, 0.0f});
    // Inactive before the grid is built, so the lower lane starts open.
    door->SetActive(false);
    // The box blocks only while the door is active, which lets the test close and reopen node (10,
    // 0).
    obstacles->Tie({10.0f, 0.0f}, {11.0f, 1.0f}, door);
    auto* gate = door->AddComponent<GridObstacle>();
    gate->SetSize({1.0f, 1.0f});
    GridGraph& g = SquareGrid(20, 3);
    PathAgent* a = MakeAgent({0.5f, 0.5f, 0.0f});
    // SearchPath is called once only, so the route around the closed door has to come from the
    // agent's own repathing.
    a->SetRepathRate(0.5f);
    a->SetDestination({19.5f, 0.5f, 0.0f});
    a->SearchPath();
    Ticks(5);
    ASSERT_TRUE(a->hasPath());
    door->SetActive(true);  // the door closes: the graph follows at the next tick
    Ticks(1);
    EXPECT_FALSE(g.GetNode(10, 0)->walkable());
    bool usedUpperLane = false;
    for (int i = 0; i < 300 && !a->reachedDestination(); ++i) {
        system->Tick();
        Vector3 p = a->transform()->position();
        EXPECT_FALSE(p.x > 10.0f && p.x < 11.0f && p.y < 1.0f) << "walked through the closed door";
        // Collected over the whole walk, as proof that the agent passed the door's column by the
        // upper lane.
        usedUpperLane |= p.x > 10.0f && p.x < 11.0f && p.y > 1.0f;
    }
    EXPECT_TRUE(a->reachedDestination());
    EXPECT_TRUE(usedUpperLane);
    door->SetActive(false);
    Ticks(1);
    EXPECT_TRUE(g.GetNode(10, 0)->walkable()) << "the opened door frees the node again";
}

TEST_F(Agents, LocalAvoidanceKeepsAgentsApartAndCanBeSwitchedOff) {
    for (bool avoid : {true, false}) {
        SCOPED_TRACE(avoid ? "avoidance on" : "avoidance off");
        // Each round replaces the fixture's system, so that neither the graph nor the avoidance
        // setting carries over.
        GameObject::Destroy(system->gameObject());
        engine.FlushDestroyed();
        system = GameObject::Create("Pathfinding")->AddComponent<PathfindingSystem>();
        system->SetTimeStep(0.05f);
        system->SetLocalAvoidance(avoid);
        SquareGrid(20, 6);
        // Both agents walk the line y = 3 towards each other, so without avoidance they must meet
        // head-on.
        PathAgent* a = MakeAgent({1.5f, 3.0f, 0.0f}, 1.5f);
        PathAgent* b = MakeAgent({18.5f, 3.0f, 0.0f}, 1.5f);
        for (PathAgent* agent : {a, b}) {
            agent->gameObject()->AddComponent<LocalAvoidance>();
            agent->SetRadius(0.4f);
        }
        a->SetDestination({18.5f, 3.0f, 0.0f});
        b->SetDestination({1.5f, 3.0f, 0.0f});
        float closest = INFINITY;
        // At speed 1.5 the 17 units take about 11.3 seconds; 600 ticks of 0.05 seconds allow 30,
        // which leaves time for a detour.
        for (int i = 0; i < 600 && !(a->reachedDestination() && b->reachedDestination()); ++i) {
            system->Tick();
            closest = std::min(closest, Dist2D(a->transform()->position(), b->transform()->position()));
        }
        EXPECT_TRUE(a->reachedDestination());
        EXPECT_TRUE(b->reachedDestination());
        if (avoid) {
            // The radii add up to 0.8, so the bound of 0.6 tolerates a slight overlap while
            // passing.
            EXPECT_GT(closest, 0.6f) << "two agents of radius 0.4 pass side by side";
        } else {
            // The gap shrinks by up to 2 × 1.5 × 0.05 = 0.15 per tick, so in a straight pass some
            // sample falls within 0.075 of the meeting point, under the bound.
            EXPECT_LT(closest, 0.1f) << "without avoidance they walk through each other";
        }
        GameObject::Destroy(a->gameObject());
        GameObject::Destroy(b->gameObject());
    }
}

TEST_F(Agents, AgentThatMayNotMoveOrSearchStaysPut) {
    SquareGrid(10, 10);
    PathAgent* a = MakeAgent({1.5f, 1.5f, 0.0f});
    a->SetDestination({8.5f, 8.5f, 0.0f});
    a->SetCanSearch(false);
    Ticks(10);
    EXPECT_FALSE(a->hasPath()) << "no automatic search";
    a->SearchPath();  // an explicit search still runs
    // Switched off before the next tick, so the path arrives but the agent has no chance to follow
    // it.
    a->SetCanMove(false);
    Ticks(10);
    EXPECT_TRUE(a->hasPath());
    EXPECT_EQ(a->transform()->position(), (Vector3{1.5f, 1.5f, 0.0f}));
    EXPECT_EQ(a->velocity(), Vector3::zero());
}

}  // namespace
