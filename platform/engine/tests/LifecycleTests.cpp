#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/Scene.h"
#include "platform/engine/Templates.h"
#include "platform/engine/Transform.h"

using namespace loom;

namespace {

std::vector<std::string> g_calls;

class Recorder : public Component {
public:
    LOOM_COMPONENT(Recorder)
    std::string id = "r";
    std::function<void(Recorder&)> onUpdate;
    std::function<void(Recorder&)> onAwake;

protected:
    void Awake() override {
        g_calls.push_back(id + ".Awake");
        if (onAwake) onAwake(*this);
    }
    void OnEnable() override { g_calls.push_back(id + ".OnEnable"); }
    void Start() override { g_calls.push_back(id + ".Start"); }
    void FixedUpdate() override { g_calls.push_back(id + ".FixedUpdate"); }
    void Update() override {
        g_calls.push_back(id + ".Update");
        if (onUpdate) onUpdate(*this);
    }
    void LateUpdate() override { g_calls.push_back(id + ".LateUpdate"); }
    void OnDisable() override { g_calls.push_back(id + ".OnDisable"); }
    void OnDestroy() override { g_calls.push_back(id + ".OnDestroy"); }
};

struct EngineFixture : ::testing::Test {
    EngineFixture() : engine(MakeOptions()) { g_calls.clear(); }
    static EngineOptions MakeOptions() {
        EngineOptions o;
        o.clock = std::make_unique<ManualClock>();
        o.fixedDeltaTime = 1.0f / 60.0f;
        return o;
    }
    // One frame of exactly one fixed step.
    void Frame() { engine.RunFrames(1, 1.0 / 60.0); }
    Engine engine;
};

using Lifecycle = EngineFixture;

TEST_F(Lifecycle, CallbacksRunInEngineOrder) {
    auto* go = GameObject::Create("A");
    auto* r = go->AddComponent<Recorder>();
    r->id = "a";  // Awake and OnEnable ran inside AddComponent, before the id was set
    EXPECT_EQ(g_calls, (std::vector<std::string>{"r.Awake", "r.OnEnable"}));
    g_calls.clear();
    Frame();
    EXPECT_EQ(g_calls, (std::vector<std::string>{"a.Start", "a.FixedUpdate", "a.Update", "a.LateUpdate"}));
    g_calls.clear();
    Object::Destroy(go);
    EXPECT_TRUE(g_calls.empty()) << "destruction waits for the end of the frame";
    EXPECT_EQ(go->GetComponent<Recorder>(), nullptr) << "look-ups skip what is being destroyed";
    Frame();
    // A destroyed object gets no more updates, only its farewells.
    EXPECT_EQ(g_calls, (std::vector<std::string>{"a.OnDisable", "a.OnDestroy"}));
}

class LateOnly : public Component {
public:
    LOOM_COMPONENT(LateOnly)

protected:
    void LateUpdate() override { g_calls.push_back("late.LateUpdate"); }
};

class EnablerInFixedStep : public Component {
public:
    LOOM_COMPONENT(EnablerInFixedStep)
    Component* target = nullptr;

protected:
    void FixedUpdate() override {
        if (target) target->SetEnabled(true);
        target = nullptr;
    }
};

// Phases skip components that do not override them, and a component enabled
// in the fixed step still starts and updates in that frame.
TEST_F(Lifecycle, PhasesCallOverridesOnlyAndAComponentEnabledMidFrameUpdatesThatFrame) {
    auto* b = GameObject::Create("B")->AddComponent<Recorder>();
    b->id = "b";
    b->SetEnabled(false);
    GameObject::Create("L")->AddComponent<LateOnly>();
    GameObject::Create("E")->AddComponent<EnablerInFixedStep>()->target = b;
    g_calls.clear();
    Frame();
    EXPECT_EQ(g_calls, (std::vector<std::string>{"b.OnEnable", "b.Start", "b.Update", "late.LateUpdate",
                                                 "b.LateUpdate"}));
    for (int i = 0; i < 2; ++i) {
        g_calls.clear();
        Frame();
        EXPECT_EQ(g_calls,
                  (std::vector<std::string>{"b.FixedUpdate", "b.Update", "late.LateUpdate", "b.LateUpdate"}));
    }
    // Switched off and on again, it is back in every phase.
    b->SetEnabled(false);
    b->SetEnabled(true);
    g_calls.clear();
    Frame();
    EXPECT_EQ(g_calls,
              (std::vector<std::string>{"b.FixedUpdate", "b.Update", "late.LateUpdate", "b.LateUpdate"}));
}

// Updates only, named, at an execution order of its own.
class OrderedUpdater : public Component {
public:
    LOOM_COMPONENT(OrderedUpdater)
    std::string id;
    int order = 0;
    int ExecutionOrder() const override { return order; }

protected:
    void Update() override { g_calls.push_back(id); }
};

// Components enabled in later frames take their places among those already
// running: by execution order, then by when each was last enabled.
TEST_F(Lifecycle, ComponentsEnabledInLaterFramesRunByOrderThenByWhenEnabled) {
    std::vector<OrderedUpdater*> made;
    auto add = [&](const char* id, int order) {
        auto* c = GameObject::Create(id)->AddComponent<OrderedUpdater>();
        c->id = id;
        c->order = order;
        made.push_back(c);
        return c;
    };
    auto updates = [&] {
        g_calls.clear();
        Frame();
        return g_calls;
    };
    add("a", 5);
    add("b", 0);
    add("c", -3);
    EXPECT_EQ(updates(), (std::vector<std::string>{"c", "b", "a"}));
    add("d", 0);
    add("e", -3);
    add("f", 9);
    EXPECT_EQ(updates(), (std::vector<std::string>{"c", "e", "b", "d", "a", "f"}));
    // Off and on again: it now comes after the others of its order.
    made[1]->SetEnabled(false);
    EXPECT_EQ(updates(), (std::vector<std::string>{"c", "e", "d", "a", "f"}));
    made[1]->SetEnabled(true);
    made[2]->SetEnabled(false);
    add("g", -9);
    EXPECT_EQ(updates(), (std::vector<std::string>{"g", "e", "d", "b", "a", "f"}));
    made[2]->SetEnabled(true);
    EXPECT_EQ(updates(), (std::vector<std::string>{"g", "e", "c", "d", "b", "a", "f"}));
}

TEST_F(Lifecycle, ObjectCreatedDuringUpdateStartsNextFrame) {
    auto* spawner = GameObject::Create("Spawner")->AddComponent<Recorder>();
    spawner->id = "s";
    g_calls.clear();
    bool spawned = false;
    spawner->onUpdate = [&](Recorder&) {
        if (spawned) return;
        spawned = true;
        auto* child = GameObject::Create("Child")->AddComponent<Recorder>();
        child->id = "c";
    };
    Frame();
    EXPECT_EQ(g_calls, (std::vector<std::string>{"s.Start", "s.FixedUpdate", "s.Update", "r.Awake",
                                                 "r.OnEnable", "s.LateUpdate"}));
    g_calls.clear();
    Frame();
    EXPECT_EQ(g_calls, (std::vector<std::string>{"c.Start", "s.FixedUpdate", "c.FixedUpdate", "s.Update",
                                                 "c.Update", "s.LateUpdate", "c.LateUpdate"}));
}

TEST_F(Lifecycle, DestroyDuringCallbackAndNullHandles) {
    auto* a = GameObject::Create("A");
    auto* child = GameObject::Create("Child", a);
    auto* rec = child->AddComponent<Recorder>();
    Handle<GameObject> ha(a), hc(child);
    Handle<Recorder> hr(rec);
    rec->onUpdate = [&](Recorder& self) {
        Object::Destroy(self.gameObject()->parent());
        Object::Destroy(self.gameObject()->parent());  // a second call is ignored
    };
    Frame();
    EXPECT_TRUE(ha == nullptr);
    EXPECT_TRUE(hc == nullptr);
    EXPECT_FALSE(hr);
    EXPECT_EQ(g_calls.back(), "r.OnDestroy");
    // A stale handle stays null and harmless.
    Object::Destroy(hr.Get());
    Frame();
}

TEST_F(Lifecycle, InactiveObjectsWaitForAwakeAndDeactivationDisables) {
    auto* go = GameObject::Create("A");
    go->SetActive(false);
    auto* r = go->AddComponent<Recorder>();
    EXPECT_TRUE(g_calls.empty());
    Frame();
    EXPECT_TRUE(g_calls.empty());
    go->SetActive(true);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"r.Awake", "r.OnEnable"}));
    g_calls.clear();
    r->SetEnabled(false);
    r->SetEnabled(true);
    go->SetActive(false);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"r.OnDisable", "r.OnEnable", "r.OnDisable"}));
    g_calls.clear();
    Object::Destroy(go);
    Frame();
    EXPECT_EQ(g_calls, (std::vector<std::string>{"r.OnDestroy"}));
}

TEST_F(Lifecycle, TemplatesBuildWholeTreeBeforeAwake) {
    TemplateRegistry::Instance().Register("Pair", [](GameObject& root) {
        root.AddComponent<Recorder>()->id = "root";
        auto* child = GameObject::Create("Child", &root);
        child->AddComponent<Recorder>()->id = "child";
        child->transform()->SetLocalPosition({1, 0, 0});
    });
    auto* parent = GameObject::Create("Parent");
    parent->transform()->SetPosition({10, 0, 0});
    auto* made = Instantiate("Pair", Vector3{2, 3, 0}, Quaternion::identity(), parent);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(g_calls,
              (std::vector<std::string>{"root.Awake", "root.OnEnable", "child.Awake", "child.OnEnable"}));
    EXPECT_EQ(made->transform()->position(), (Vector3{2, 3, 0}));
    EXPECT_EQ(made->Find("Child")->transform()->position(), (Vector3{3, 3, 0}));
    EXPECT_EQ(made->GetPath(), "Parent/Pair");

    ScopedLogCapture log;
    EXPECT_EQ(Instantiate("Missing"), nullptr);
    EXPECT_TRUE(log->Contains(LogLevel::Error, "Missing"));
    TemplateRegistry::Instance().Remove("Pair");
}

TEST_F(Lifecycle, ComponentLookupsHonourInactiveFlag) {
    auto* root = GameObject::Create("Root");
    auto* a = GameObject::Create("A", root);
    auto* b = GameObject::Create("B", a);
    auto* rb = b->AddComponent<Recorder>();
    a->SetActive(false);
    EXPECT_EQ(root->GetComponentInChildren<Recorder>(), nullptr);
    EXPECT_EQ(root->GetComponentInChildren<Recorder>(true), rb);
    EXPECT_EQ(b->GetComponentInParent<Transform>(true), b->transform());
    EXPECT_EQ(engine.scenes().GetActiveScene()->FindFirstObjectOfType<Recorder>(), nullptr);
    EXPECT_EQ(engine.scenes().GetActiveScene()->FindFirstObjectOfType<Recorder>(true), rb);
    EXPECT_EQ(root->Find("A/B"), b);
}

TEST_F(Lifecycle, ReparentingKeepsWorldPlacement) {
    auto* p = GameObject::Create("P");
    p->transform()->SetPosition({5, 5, 0});
    p->transform()->SetEulerAngles({0, 0, 90});
    auto* c = GameObject::Create("C");
    c->transform()->SetPosition({6, 5, 0});
    c->SetParent(p);
    EXPECT_EQ(c->transform()->position(), (Vector3{6, 5, 0}));
    EXPECT_EQ(c->transform()->localPosition(), (Vector3{0, -1, 0}));
    c->SetParent(nullptr, false);
    EXPECT_EQ(c->transform()->position(), (Vector3{0, -1, 0}));
    ScopedLogCapture log;
    p->SetParent(c);
    c->SetParent(p);  // a cycle is refused
    EXPECT_TRUE(log->Contains(LogLevel::Error, "descendant"));
    EXPECT_EQ(p->parent(), c);
    EXPECT_EQ(c->parent(), nullptr);
}

// Hooks that change the hook list while hooks run: one removed by a hook
// before it does not run; one added for the running phase first runs at
// that phase's next turn, one added for a later phase runs at it this
// frame; a hook may remove itself, and what it holds lives until it
// returns; a throwing hook is logged and stops no other.
TEST_F(Lifecycle, HooksAddedOrRemovedWhileHooksRunTakeEffectAtTheirNextTurn) {
    ScopedLogCapture log;
    std::vector<std::string> calls;
    HookId removedByFirst = 0, removesItself = 0;
    bool changed = false;
    engine.AddHook(FramePhase::Update, [&] {
        calls.push_back("first");
        if (changed) return;
        changed = true;
        engine.RemoveHook(removedByFirst);
        engine.AddHook(FramePhase::Update, [&] { calls.push_back("added for update"); });
        engine.AddHook(FramePhase::LateUpdate, [&] { calls.push_back("added for late update"); });
        // Added and removed before it ever ran.
        engine.RemoveHook(engine.AddHook(FramePhase::LateUpdate, [&] { calls.push_back("never"); }));
    });
    removedByFirst = engine.AddHook(
        FramePhase::Update, [&] { calls.push_back("removed by first"); }, 1);
    auto held = std::make_shared<std::string>("removes itself");
    removesItself = engine.AddHook(
        FramePhase::Update,
        [&, held] {
            engine.RemoveHook(removesItself);
            calls.push_back(*held);
        },
        2);
    engine.AddHook(
        FramePhase::Update, [] { throw std::runtime_error("a failing hook"); }, 3);
    engine.AddHook(
        FramePhase::Update, [&] { calls.push_back("last"); }, 4);
    held.reset();

    Frame();
    EXPECT_EQ(calls, (std::vector<std::string>{"first", "removes itself", "last", "added for late update"}));
    EXPECT_TRUE(log->Contains(LogLevel::Exception, "a failing hook"));
    calls.clear();
    Frame();
    EXPECT_EQ(calls,
              (std::vector<std::string>{"first", "added for update", "last", "added for late update"}));
}

}  // namespace
