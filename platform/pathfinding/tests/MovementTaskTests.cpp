/*
 * Runs a behaviour tree whose single task walks a path agent to a goal, and checks it from start
 * to arrival. The task hands its target to the movement base class, and a loop ticks the trees and
 * the path-finding in turn until the tree stops. The same tree asset is then run on an object
 * without an agent.
 */
#include <gtest/gtest.h>

#include "PathTestSupport.h"
#include "platform/bt/BehaviorManager.h"
#include "platform/bt/BehaviorTree.h"
#include "platform/bt/TaskRegistry.h"
#include "platform/engine/Log.h"
#include "platform/pathfinding/PathMovementTask.h"

using namespace pftest;

namespace {

class WalkTo : public PathMovementTask {
public:
    void DeclareFields(bt::TaskFields& f) override {
        PathMovementTask::DeclareFields(f);
        f.Add("target", target);
    }
    void OnStart() override {
        PathMovementTask::OnStart();
        // The target is read once, here, so the task does not follow a variable that changes while
        // it runs.
        SetDestination(target.value());
        LookAtPosition(target.value());
    }
    bt::TaskStatus OnUpdate() override {
        if (!agent()) return bt::TaskStatus::Failure;
        // Arrival counts only once there is a path; until then the task keeps running.
        return HasPath() && HasArrived() ? bt::TaskStatus::Success : bt::TaskStatus::Running;
    }
    bt::SharedVector3 target;
};

using MovementTask = PathFixture;

TEST_F(MovementTask, TreeWalksThePathAgentAndSucceedsOnArrival) {
    bt::TaskRegistry::Instance().Register<WalkTo>("WalkTo");
    SquareGrid(10, 10);
    PathAgent* agent = MakeAgent({1.5f, 1.5f, 0.0f});
    auto load = bt::TreeAsset::FromString(R"({"name": "Walker",
        "variables": [{"name": "Goal", "type": "Vector3", "value": [1.5, 8.5, 0]}],
        "root": {"task": "WalkTo", "properties": {"target": {"variable": "Goal"}, "speed": 3}}})");
    ASSERT_TRUE(load) << load.error;
    auto* tree = agent->gameObject()->AddComponent<bt::BehaviorTree>();
    tree->SetStartWhenEnabled(false);
    tree->SetBehavior(load.asset);
    tree->EnableBehavior();
    auto* manager = bt::BehaviorManager::ForScene(tree->scene());
    manager->SetUpdateMode(bt::UpdateMode::Manual);
    // Trees first, then path-finding: the order of a simulation tick.
    int ticks = 0;
    // The cap turns a walk that never ends into a failed status check instead of a hang. At speed
    // 3 and 0.1 s a tick, the 7 units from y = 1.5 to 8.5 need about 24 ticks.
    while (tree->isRunning() && ticks++ < 200) {
        manager->Tick();
        system->Tick();
    }
    EXPECT_EQ(tree->executionStatus(), bt::TaskStatus::Success);
    EXPECT_LE(Vector2(agent->transform()->position() - Vector3{1.5f, 8.5f, 0.0f}).magnitude(), 0.2f);
    EXPECT_FALSE(agent->canMove()) << "stopped when the task ended";
    EXPECT_NEAR(agent->maxSpeed(), 3.0f, 1e-6f);
    EXPECT_NEAR((agent->transform()->rotation() * Vector3::up()).y, 1.0f, 1e-4f)
        << "faces the goal, Y forward";

    // Without a path agent the task logs once at awake and fails.
    auto* lonely = GameObject::Create("Lonely")->AddComponent<bt::BehaviorTree>();
    lonely->SetStartWhenEnabled(false);
    lonely->SetBehavior(load.asset);
    ScopedLogCapture log;
    lonely->EnableBehavior();
    // One tick is enough, since OnUpdate fails as soon as it finds no agent.
    manager->Tick();
    EXPECT_TRUE(log->Contains(LogLevel::Error, "WalkTo.OnAwake: Lonely has no PathAgent"));
    EXPECT_EQ(lonely->executionStatus(), bt::TaskStatus::Failure);
}

}  // namespace
