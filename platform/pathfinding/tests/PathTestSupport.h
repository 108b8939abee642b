/*
 * Lets path-finding tests run without real colliders: the fixture builds an engine on a manual
 * clock and a system that asks a plain list of rectangles what is blocked. Tests usually fill the
 * list first and then call SquareGrid, which scans at once; a later change to the list needs a
 * graph update or a new scan to reach the nodes. The list is shared between the fixture and the
 * system, so both see the same boxes.
 */
#pragma once
// A fake physics world of boxes and a small scene with a path-finding system.

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Transform.h"
#include "platform/pathfinding/GridObstacle.h"
#include "platform/pathfinding/LocalAvoidance.h"
#include "platform/pathfinding/PathAgent.h"
#include "platform/pathfinding/PathfindingSystem.h"
#include "platform/pathfinding/Seeker.h"

namespace pftest {

using namespace loom;
using namespace loom::pathfinding;

// Axis-aligned boxes on layers; a box tied to a scene object blocks only while
// the object is active, as its collider would.
class FakeObstacles final : public IObstacleSource {
public:
    struct Box {
        Vector2 min, max;
        int layer = 0;
        Handle<GameObject> object;
        // Kept apart from the handle so that a tied box whose object is gone stops blocking, while
        // an untied box, whose handle is empty too, still blocks.
        bool tied = false;
    };
    void Add(Vector2 min, Vector2 max, int layer = 0) { boxes.push_back({min, max, layer, {}, false}); }
    void Tie(Vector2 min, Vector2 max, GameObject* object, int layer = 0) {
        boxes.push_back({min, max, layer, object, true});
    }
    bool OverlapCircle(Vector2 c, float r, LayerMask layers) const override {
        for (auto& b : boxes) {
            if (!Blocks(b, layers)) continue;
            // The gap between centre and box on each axis, 0 within the box's span. For a box from
            // (2, 0) to (3, 5) and a centre at (1, 6) both gaps are 1, so the squared distance is
            // 2: a radius of 1.5 hits, 1.4 misses.
            float dx = std::max({b.min.x - c.x, 0.0f, c.x - b.max.x});
            float dy = std::max({b.min.y - c.y, 0.0f, c.y - b.max.y});
            if (dx * dx + dy * dy < r * r) return true;
        }
        return false;
    }
    bool OverlapBox(Vector2 c, Vector2 size, float, LayerMask layers) const override {
        for (auto& b : boxes) {
            if (!Blocks(b, layers)) continue;
            // Strict comparisons, so boxes that merely share an edge do not overlap. The unnamed
            // float is ignored and the box is tested as axis-aligned.
            if (c.x + size.x / 2 > b.min.x && c.x - size.x / 2 < b.max.x && c.y + size.y / 2 > b.min.y &&
                c.y - size.y / 2 < b.max.y) {
                return true;
            }
        }
        return false;
    }
    std::vector<Box> boxes;

private:
    static bool Blocks(const Box& b, LayerMask layers) {
        // One mask bit per layer, so a layer must lie in 0 to 31.
        if (!(layers & (1u << b.layer))) return false;
        return !b.tied || (b.object && b.object->activeInHierarchy());
    }
};

struct PathFixture : ::testing::Test {
    PathFixture() : engine(Options()) {
        system = GameObject::Create("Pathfinding")->AddComponent<PathfindingSystem>();
        obstacles = std::make_shared<FakeObstacles>();
        system->SetObstacleSource(obstacles);
        system->SetTimeStep(0.1f);
    }
    static EngineOptions Options() {
        EngineOptions o;
        o.clock = std::make_unique<ManualClock>();
        return o;
    }
    // A square grid of unit nodes whose node (x, z) is centred at (x + .5, z + .5).
    GridGraph& SquareGrid(int w, int d) {
        GridGraph* g = system->AddGridGraph();
        g->SetDimensions(w, d, 1.0f);
        g->SetCenter({w * 0.5f, d * 0.5f, 0.0f});
        // Slightly less than a node, so a wall that fills one cell leaves the next one open: that
        // centre is 0.5 away, the radius only 0.45.
        g->collision().diameter = 0.9f;
        g->collision().mask = 1u;
        system->Scan(*g);
        return *g;
    }
    PathAgent* MakeAgent(Vector3 at, float speed = 2.0f) {
        auto* go = GameObject::Create("Agent");
        go->transform()->SetPosition(at);
        auto* a = go->AddComponent<PathAgent>();
        a->SetMaxSpeed(speed);
        return a;
    }
    void Ticks(int n) {
        for (int i = 0; i < n; ++i) system->Tick();
    }
    // Constructed before the constructor body creates the first object and, as the first member,
    // destroyed after the others.
    Engine engine;
    PathfindingSystem* system = nullptr;
    std::shared_ptr<FakeObstacles> obstacles;
};

}  // namespace pftest
