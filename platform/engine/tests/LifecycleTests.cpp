#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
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

// Updates only, named, and runs what a test gives it in its update.
class ScriptedUpdater : public Component {
public:
    LOOM_COMPONENT(ScriptedUpdater)
    std::string id;
    int order = 0;
    std::function<void()> onUpdate;
    int ExecutionOrder() const override { return order; }

protected:
    void Update() override {
        g_calls.push_back(id);
        if (onUpdate) onUpdate();
    }
};

// Switching components off and on while the update phase runs: one switched
// off before its turn does not run; one switched on (again) in the phase
// first runs in the next frame, after the others of its order; a component
// switching itself has run already.
TEST_F(Lifecycle, ComponentsSwitchedWhileTheUpdatesRunSkipOrWaitForTheNextFrame) {
    // Each step: which component ("a", "b" or "c") is switched off (false) or on.
    using Steps = std::vector<std::pair<int, bool>>;
    struct Case {
        const char* what;
        int actor;  // whose update switches
        Steps steps;
        std::vector<std::string> thisFrame, nextFrame;
    };
    const Case cases[] = {
        {"itself off", 0, {{0, false}}, {"a", "b", "c"}, {"b", "c"}},
        {"itself off and on", 0, {{0, false}, {0, true}}, {"a", "b", "c"}, {"b", "c", "a"}},
        {"itself off, on and off", 1, {{1, false}, {1, true}, {1, false}}, {"a", "b", "c"}, {"a", "c"}},
        {"a later one off", 0, {{1, false}}, {"a", "c"}, {"a", "c"}},
        {"a later one off and on", 0, {{1, false}, {1, true}}, {"a", "c"}, {"a", "c", "b"}},
        {"a later one off, on and off", 0, {{2, false}, {2, true}, {2, false}}, {"a", "b"}, {"a", "b"}},
        {"an earlier one off and on", 2, {{0, false}, {0, true}}, {"a", "b", "c"}, {"b", "c", "a"}},
        {"the others off, one back on", 1, {{0, false}, {2, false}, {2, true}}, {"a", "b"}, {"b", "c"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<GameObject*> objects;
        std::vector<ScriptedUpdater*> made;
        for (const char* id : {"a", "b", "c"}) {
            objects.push_back(GameObject::Create(id));
            made.push_back(objects.back()->AddComponent<ScriptedUpdater>());
            made.back()->id = id;
        }
        Frame();  // all started, each in its phases
        bool done = false;
        made[static_cast<size_t>(c.actor)]->onUpdate = [&] {
            if (std::exchange(done, true)) return;
            for (const auto& [who, on] : c.steps) made[static_cast<size_t>(who)]->SetEnabled(on);
        };
        g_calls.clear();
        Frame();
        EXPECT_EQ(g_calls, c.thisFrame);
        g_calls.clear();
        Frame();
        EXPECT_EQ(g_calls, c.nextFrame);
        for (GameObject* o : objects) Object::Destroy(o);
        Frame();
    }
}

// Many components switched off and on, by one another while the updates run
// and between frames, over many frames in which the enabled list is compacted
// and re-sorted again and again: every frame's updates are those that a
// plain model of the rules gives (by order, then by when last enabled;
// switched off before its turn: skipped; switched on in the phase: next
// frame).
TEST_F(Lifecycle, ManySwitchesAcrossFramesKeepEveryUpdateWhereTheRulesPutIt) {
    constexpr int kCount = 24, kFrames = 60;
    uint32_t seed = 12345;
    auto draw = [&](int below) {
        seed = seed * 1664525u + 1013904223u;
        return static_cast<int>((seed >> 8) % static_cast<uint32_t>(below));
    };
    struct Switch {
        int who;
        bool on;
    };
    // What each component does in its update, frame by frame, and what is done between frames.
    std::vector<std::vector<std::vector<Switch>>> inUpdate(
        kFrames, std::vector<std::vector<Switch>>(static_cast<size_t>(kCount)));
    std::vector<std::vector<Switch>> between(kFrames);
    for (int f = 0; f < kFrames; ++f) {
        for (auto& steps : inUpdate[static_cast<size_t>(f)])
            for (int n = draw(3); n > 0; --n) steps.push_back({draw(kCount), draw(2) == 0});
        for (int n = draw(4); n > 0; --n)
            between[static_cast<size_t>(f)].push_back({draw(kCount), draw(2) == 0});
    }
    std::vector<int> orders;
    for (int i = 0; i < kCount; ++i) orders.push_back(draw(3) - 1);

    // The model: who is enabled, since when, and who was switched off since the phase began.
    std::vector<bool> on(kCount, true), offInPhase(kCount, false);
    std::vector<int64_t> since(kCount);
    int64_t clock = 0;
    for (int i = 0; i < kCount; ++i) since[static_cast<size_t>(i)] = ++clock;
    auto modelSwitch = [&](const Switch& s) {
        const auto w = static_cast<size_t>(s.who);
        if (on[w] == s.on) return;
        on[w] = s.on;
        if (s.on) {
            since[w] = ++clock;
        } else {
            offInPhase[w] = true;
        }
    };
    auto modelFrame = [&](int f) {
        std::vector<int> running;
        for (int i = 0; i < kCount; ++i)
            if (on[static_cast<size_t>(i)]) running.push_back(i);
        std::sort(running.begin(), running.end(), [&](int a, int b) {
            if (orders[static_cast<size_t>(a)] != orders[static_cast<size_t>(b)])
                return orders[static_cast<size_t>(a)] < orders[static_cast<size_t>(b)];
            return since[static_cast<size_t>(a)] < since[static_cast<size_t>(b)];
        });
        std::fill(offInPhase.begin(), offInPhase.end(), false);
        std::vector<std::string> calls;
        for (int i : running) {
            if (offInPhase[static_cast<size_t>(i)]) continue;
            calls.push_back(std::to_string(i));
            for (const Switch& s : inUpdate[static_cast<size_t>(f)][static_cast<size_t>(i)]) modelSwitch(s);
        }
        return calls;
    };

    std::vector<ScriptedUpdater*> made;
    int frame = 0;
    for (int i = 0; i < kCount; ++i) {
        auto* c = GameObject::Create("U" + std::to_string(i))->AddComponent<ScriptedUpdater>();
        c->id = std::to_string(i);
        c->order = orders[static_cast<size_t>(i)];
        made.push_back(c);
    }
    const size_t enabledAtFirst = engine.EnabledCount();
    for (int i = 0; i < kCount; ++i) {
        made[static_cast<size_t>(i)]->onUpdate = [&, i] {
            for (const Switch& s : inUpdate[static_cast<size_t>(frame)][static_cast<size_t>(i)])
                made[static_cast<size_t>(s.who)]->SetEnabled(s.on);
        };
    }
    for (frame = 0; frame < kFrames; ++frame) {
        SCOPED_TRACE("frame " + std::to_string(frame));
        g_calls.clear();
        Frame();
        const std::vector<std::string> expected = modelFrame(frame);
        ASSERT_EQ(g_calls, expected);
        for (const Switch& s : between[static_cast<size_t>(frame)]) {
            made[static_cast<size_t>(s.who)]->SetEnabled(s.on);
            modelSwitch(s);
        }
    }
    size_t off = 0;
    for (bool b : on) off += b ? 0 : 1;
    EXPECT_EQ(engine.EnabledCount(), enabledAtFirst - off);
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

// Destroyed while the updates run, by the component itself or another, or
// with its object or a parent object: a component gets no more per-frame
// calls from then on, in that phase or the later ones of the frame; one made
// and destroyed in the same update never starts.
TEST_F(Lifecycle, ComponentsDestroyedWhileTheUpdatesRunGetNoMoreCallsThatFrame) {
    enum class Gone { Component, Object, Parent, MadeThenDestroyed };
    struct Case {
        const char* what;
        int victim;  // 0..2: a, b, c; b's update destroys it
        Gone gone;
        std::vector<std::string> updates, lateUpdates;
    };
    const Case cases[] = {
        {"a later one", 2, Gone::Component, {"a", "b"}, {"a", "b"}},
        {"a later one's object", 2, Gone::Object, {"a", "b"}, {"a", "b"}},
        {"a later one's parent object", 2, Gone::Parent, {"a", "b"}, {"a", "b"}},
        {"an earlier one", 0, Gone::Component, {"a", "b", "c"}, {"b", "c"}},
        {"itself", 1, Gone::Component, {"a", "b", "c"}, {"a", "c"}},
        {"its own object", 1, Gone::Object, {"a", "b", "c"}, {"a", "c"}},
        {"one it made", -1, Gone::MadeThenDestroyed, {"a", "b", "c"}, {"a", "b", "c"}},
    };
    // The calls of one phase (or the Starts) since the last clear, by id.
    auto calls = [](const std::string& phase) {
        std::vector<std::string> ids;
        for (const std::string& call : g_calls) {
            const size_t dot = call.find('.');
            if (call.compare(dot + 1, std::string::npos, phase) == 0) ids.push_back(call.substr(0, dot));
        }
        return ids;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<Recorder*> made;
        std::vector<Handle<GameObject>> parents;
        for (const char* id : {"a", "b", "c"}) {
            GameObject* parent = GameObject::Create(std::string(id) + "-parent");
            parents.emplace_back(parent);
            made.push_back(GameObject::Create(id, parent)->AddComponent<Recorder>());
            made.back()->id = id;
        }
        Frame();  // all started
        bool done = false;
        made[1]->onUpdate = [&](Recorder&) {
            if (std::exchange(done, true)) return;
            if (c.gone == Gone::MadeThenDestroyed) {
                auto* d = GameObject::Create("d")->AddComponent<Recorder>();
                d->id = "d";
                Object::Destroy(d);
                return;
            }
            Recorder* victim = made[static_cast<size_t>(c.victim)];
            if (c.gone == Gone::Component) Object::Destroy(victim);
            if (c.gone == Gone::Object) Object::Destroy(victim->gameObject());
            if (c.gone == Gone::Parent) Object::Destroy(victim->gameObject()->parent());
        };
        g_calls.clear();
        Frame();
        EXPECT_EQ(calls("Update"), c.updates);
        EXPECT_EQ(calls("LateUpdate"), c.lateUpdates);
        g_calls.clear();
        Frame();
        EXPECT_TRUE(calls("Start").empty());
        std::vector<std::string> left = {"a", "b", "c"};
        if (c.victim >= 0) left.erase(left.begin() + c.victim);
        EXPECT_EQ(calls("FixedUpdate"), left);
        EXPECT_EQ(calls("Update"), left);
        EXPECT_EQ(calls("LateUpdate"), left);
        for (auto& parent : parents) Object::Destroy(parent.Get());
        Frame();
    }
}

TEST_F(Lifecycle, AComponentSwitchedOffWhileAnotherEngineIsCurrentLeavesItsOwnEngine) {
    enum class Off { Disabled, ObjectDeactivated, ObjectDestroyed };
    for (Off off : {Off::Disabled, Off::ObjectDeactivated, Off::ObjectDestroyed}) {
        SCOPED_TRACE(static_cast<int>(off));
        Engine::Scope mine(engine);
        const size_t before = engine.EnabledCount();
        auto* r = GameObject::Create("A")->AddComponent<Recorder>();
        r->id = "a";
        Frame();
        {
            Engine other(MakeOptions());  // another device in this process, current while it lives
            if (off == Off::Disabled) r->SetEnabled(false);
            if (off == Off::ObjectDeactivated) r->gameObject()->SetActive(false);
            if (off == Off::ObjectDestroyed) {
                Object::Destroy(r->gameObject());
                other.RunFrames(1);
            }
        }
        if (off == Off::ObjectDestroyed) {
            // Left in, its entry would point at freed memory.
            EXPECT_EQ(engine.EnabledCount(), before);
        }
        g_calls.clear();
        Frame();
        EXPECT_TRUE(std::none_of(g_calls.begin(), g_calls.end(), [](const std::string& call) {
            return call.rfind("a.", 0) == 0;
        })) << g_calls.front();
        if (off != Off::ObjectDestroyed) Object::Destroy(r->gameObject());
        Frame();
    }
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
