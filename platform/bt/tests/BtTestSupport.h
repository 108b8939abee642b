/*
 * Records what behaviour-tree tasks do as strings in one process-wide journal, so a test can
 * compare a tick's exact hook order with an expected list. Scripted writes its hooks there under
 * its label, while IsFlagSet gives trees a condition that a variable can drive. BtFixture builds
 * an engine on a manual clock, empties the journal and puts the scene's manager in manual mode, so
 * trees advance when the test ticks them. Trees come from JSON through Load, which registers the
 * task types before the text names them.
 */
#pragma once
// Test tasks and a small fixture shared by the behaviour-tree tests.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/bt/BehaviorManager.h"
#include "platform/bt/BehaviorTree.h"
#include "platform/bt/TaskRegistry.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/physics/Collider2D.h"

namespace bttest {

using namespace loom;
using namespace loom::bt;

using Steps = std::vector<std::string>;

inline std::vector<std::string>& Journal() {
    static std::vector<std::string> j;
    return j;
}

inline std::string Label(const loom::bt::Task& t) {
    return t.friendlyName().empty() ? t.typeName() : t.friendlyName();
}

// Plays a script of statuses, one letter per update (R running, S success,
// F failure); the last letter repeats. Every hook is written to the journal.
class Scripted : public Action {
public:
    void DeclareFields(TaskFields& f) override { f.Add("script", script); }
    void OnAwake() override { Journal().push_back(Label(*this) + ".awake"); }
    void OnStart() override {
        // A task that is started again replays its script from the first letter, so "RS" gives
        // Running then Success on each run.
        step_ = 0;
        Journal().push_back(Label(*this) + ".start");
    }
    TaskStatus OnUpdate() override {
        const std::string& s = script.value();
        // With "RS", update 0 reads R, update 1 reads S, and the min keeps later updates on S. The
        // empty check comes first because size() - 1 would wrap around for an empty string.
        char c = s.empty() ? 'S' : s[std::min(step_, s.size() - 1)];
        ++step_;
        Journal().push_back(Label(*this) + ".update");
        return c == 'R' ? TaskStatus::Running : (c == 'F' ? TaskStatus::Failure : TaskStatus::Success);
    }
    void OnEnd() override { Journal().push_back(Label(*this) + ".end"); }
    void OnPause(bool paused) override {
        Journal().push_back(Label(*this) + (paused ? ".pause" : ".resume"));
    }
    void OnCollisionEnter2D(const physics::Collision2D& c) override {
        Journal().push_back(Label(*this) + ".hit:" + c.otherCollider->name());
    }
    void OnTriggerEnter2D(physics::Collider2D* other) override {
        Journal().push_back(Label(*this) + ".enter:" + other->name());
    }

    SharedString script{"S"};

private:
    size_t step_ = 0;
};

class IsFlagSet : public Conditional {
public:
    void DeclareFields(TaskFields& f) override { f.Add("flag", flag); }
    TaskStatus OnUpdate() override { return flag.value() ? TaskStatus::Success : TaskStatus::Failure; }
    SharedBool flag{false};
};

inline void RegisterTestTasks() {
    TaskRegistry::Instance().Register<Scripted>("Scripted");
    TaskRegistry::Instance().Register<IsFlagSet>("IsFlagSet");
}

inline std::shared_ptr<const TreeAsset> Load(const std::string& text) {
    RegisterTestTasks();
    auto load = TreeAsset::FromString(text, "Test");
    // EXPECT_TRUE records a failed load with its error text but does not stop the test, so the
    // return below still runs.
    EXPECT_TRUE(load) << load.error;
    return load.asset;
}

struct BtFixture : ::testing::Test {
    BtFixture() : engine(Options()) {
        RegisterTestTasks();
        Journal().clear();
        manager =
            BehaviorManager::ForScene(engine.scenes().GetActiveScene() ? engine.scenes().GetActiveScene()
                                                                       : engine.scenes().CreateScene("Test"));
        manager->SetUpdateMode(UpdateMode::Manual);
    }
    // Static, because the constructor calls it to build engine, before the fixture's members
    // exist.
    static EngineOptions Options() {
        EngineOptions o;
        o.clock = std::make_unique<ManualClock>();
        return o;
    }
    // A tree component with startWhenEnabled off, so the test decides.
    BehaviorTree* MakeTree(const std::string& json) {
        auto* go = GameObject::Create("Enemy", manager->scene());
        auto* tree = go->AddComponent<BehaviorTree>();
        tree->SetStartWhenEnabled(false);
        tree->SetBehavior(Load(json));
        return tree;
    }
    // Ticks and returns the journal of that tick.
    std::vector<std::string> TickJournal() {
        // Entries written since the last tick, such as awake or resume hooks, are dropped here and
        // never show up in the result.
        Journal().clear();
        manager->Tick();
        return Journal();
    }
    Engine engine;
    BehaviorManager* manager = nullptr;
};

}  // namespace bttest
