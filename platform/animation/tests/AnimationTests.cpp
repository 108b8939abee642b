#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/animation/AnimationCurve.h"
#include "platform/animation/Animator.h"
#include "platform/animation/LimbSolver2D.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/Transform.h"

using namespace loom;
using namespace loom::animation;

namespace {

class EventLog : public Component, public AnimationEventReceiver {
public:
    LOOM_COMPONENT(EventLog)
    std::vector<std::string> events;
    void OnAnimationEvent(const AnimationEvent& e) override {
        events.push_back(e.functionName + ":" + e.stringParameter);
    }
};

// Idle (looping, 1 s, a step event at 0.5) → Attack on the trigger "ActionTrigger"
// (0.6 s, "TriggerEvent" at 0.3) → back to Idle when it ends.
std::shared_ptr<AnimatorController> MakeController() {
    auto c = std::make_shared<AnimatorController>("Enemy");
    c->AddParameter("ActionTrigger", AnimatorParameterType::Trigger)
        .AddParameter("isDead", AnimatorParameterType::Bool)
        .AddParameter("usingSpeed", AnimatorParameterType::Float, 1.0f)
        .AddParameter("Popup", AnimatorParameterType::Int);
    int idle = c->AddClip({"Idle", 1.0f, true, {{0.5f, "PostSoundEvent", "Play_step"}}});
    int attack = c->AddClip({"Attack", 0.6f, false, {{0.3f, "TriggerEvent", "Hit"}}});
    c->AddState("Idle", idle).transitions.push_back({"Attack", {{ConditionMode::If, "ActionTrigger"}}});
    c->AddState("Attack", attack).transitions.push_back({"Idle", {}, true, 1.0f});
    c->AddState("Dead").transitions.clear();
    c->AddAnyStateTransition({"Dead", {{ConditionMode::If, "isDead"}}});
    return c;
}

struct AnimatorFixture : ::testing::Test {
    AnimatorFixture() : engine(Options()) {
        auto* go = GameObject::Create("Enemy");
        animator = go->AddComponent<Animator>();
        log = go->AddComponent<EventLog>();
        animator->SetRuntimeAnimatorController(MakeController());
    }
    static EngineOptions Options() {
        EngineOptions o;
        o.clock = std::make_unique<ManualClock>();
        return o;
    }
    Engine engine;
    Animator* animator = nullptr;
    EventLog* log = nullptr;
};

TEST_F(AnimatorFixture, FiresEventsOnTimeAndTakesTransitions) {
    // Driven by the frame loop: 0.75 s of idle passes the step event once.
    engine.RunFrames(45, 1.0 / 60.0);
    EXPECT_EQ(log->events, (std::vector<std::string>{"PostSoundEvent:Play_step"}));
    // A looping clip fires again on each loop; one long advance fires each loop.
    animator->Update(2.0f);
    EXPECT_EQ(log->events.size(), 3u);
    log->events.clear();

    animator->SetTrigger("ActionTrigger");
    animator->Update(0.0f);
    EXPECT_EQ(animator->currentStateName(), "Attack");
    EXPECT_FALSE(animator->GetBool("ActionTrigger")) << "the transition used the trigger up";
    animator->Update(0.3f);
    EXPECT_EQ(log->events, (std::vector<std::string>{"TriggerEvent:Hit"}));
    animator->Update(0.31f);
    EXPECT_EQ(animator->currentStateName(), "Idle") << "back once the attack ended";
    EXPECT_EQ(log->events.size(), 1u) << "a clip that does not loop fires once";

    std::vector<std::string> raised;
    animator->eventFired.Connect([&](const AnimationEvent& e) { raised.push_back(e.functionName); });
    animator->Update(0.6f);
    EXPECT_EQ(raised, (std::vector<std::string>{"PostSoundEvent"}));

    animator->SetBool("isDead", true);
    animator->Update(0.0f);
    EXPECT_TRUE(animator->GetCurrentAnimatorStateInfo().IsName("Dead"));
}

TEST_F(AnimatorFixture, SpeedZeroStopsTimeAndEvents) {
    animator->SetSpeed(0.0f);
    engine.RunFrames(120, 1.0 / 60.0);
    animator->Update(5.0f);
    EXPECT_TRUE(log->events.empty());
    EXPECT_FLOAT_EQ(animator->GetCurrentAnimatorStateInfo().normalizedTime, 0.0f);
    // Transitions on parameters still happen: the state changes, time does not run.
    animator->SetTrigger("ActionTrigger");
    animator->Update(1.0f);
    EXPECT_EQ(animator->currentStateName(), "Attack");
    EXPECT_TRUE(log->events.empty());
    animator->SetSpeed(1.0f);
    animator->Update(0.4f);
    EXPECT_EQ(log->events, (std::vector<std::string>{"TriggerEvent:Hit"}));
}

TEST_F(AnimatorFixture, ParametersRebindAndDetachedControllers) {
    EXPECT_TRUE(animator->HasParameter("usingSpeed"));
    EXPECT_TRUE(animator->HasParameter(StringToHash("Popup")));
    EXPECT_FALSE(animator->HasParameter("missing"));
    EXPECT_EQ(animator->parameterCount(), 4);
    EXPECT_FLOAT_EQ(animator->GetFloat("usingSpeed"), 1.0f) << "the default value";
    animator->SetFloat("usingSpeed", 0.5f);
    animator->SetInteger(StringToHash("Popup"), 3);
    EXPECT_EQ(animator->GetInteger("Popup"), 3);
    {
        ScopedLogCapture capture;
        animator->SetBool("missing", true);  // ignored with a warning
        EXPECT_TRUE(capture->Contains(LogLevel::Warning, "does not exist"));
    }
    animator->Play("Attack", 0, 0.5f);
    EXPECT_EQ(animator->currentStateName(), "Attack");
    EXPECT_FLOAT_EQ(animator->GetCurrentAnimatorStateInfo().normalizedTime, 0.5f);

    // Rebind and Update(0): the animator starts its next life from its defaults.
    animator->Rebind();
    animator->Update(0.0f);
    EXPECT_EQ(animator->currentStateName(), "Idle");
    EXPECT_FLOAT_EQ(animator->GetFloat("usingSpeed"), 1.0f);
    EXPECT_EQ(animator->GetInteger("Popup"), 0);

    // Detached during a redraw, then restored.
    auto controller = animator->runtimeAnimatorController();
    animator->SetRuntimeAnimatorController(nullptr);
    EXPECT_FALSE(animator->hasController());
    EXPECT_FALSE(animator->HasParameter("usingSpeed"));
    animator->Update(1.0f);  // nothing to play, nothing happens
    EXPECT_TRUE(log->events.empty());
    animator->SetRuntimeAnimatorController(controller);
    EXPECT_TRUE(animator->HasParameter("usingSpeed"));
    EXPECT_EQ(controller->FindClip("Attack")->length, 0.6f);
    EXPECT_EQ(controller->FindClip("UseItem"), nullptr);
}

TEST(AnimationCurve, EvaluatesBetweenAndBeyondItsKeys) {
    AnimationCurve linear = AnimationCurve::Linear(0.0f, 0.0f, 2.0f, 10.0f);
    struct Case {
        float t, value;
    };
    for (const Case& c :
         {Case{-1.0f, 0.0f}, Case{0.5f, 2.5f}, Case{1.0f, 5.0f}, Case{2.0f, 10.0f}, Case{3.0f, 10.0f}}) {
        EXPECT_NEAR(linear.Evaluate(c.t), c.value, 1e-5f) << c.t;
    }
    AnimationCurve ease = AnimationCurve::EaseInOut(0.0f, 0.0f, 1.0f, 1.0f);
    EXPECT_NEAR(ease.Evaluate(0.5f), 0.5f, 1e-6f);
    EXPECT_LT(ease.Evaluate(0.1f), 0.1f) << "starts slow";
    AnimationCurve keys({{1.5f, 3.0f}, {0.0f, 1.0f}, {0.75f, 2.0f}});
    EXPECT_FLOAT_EQ(keys.lastKeyTime(), 1.5f);
    EXPECT_FLOAT_EQ(AnimationCurve().lastKeyTime(), 0.0f);
    EXPECT_FLOAT_EQ(AnimationCurve().Evaluate(1.0f), 0.0f);
}

TEST(LimbSolver2D, ReachesItsTargetAndFollowsASwitchedOne) {
    Engine engine;
    auto* shoulder = GameObject::Create("Shoulder");
    auto* elbow = GameObject::Create("Elbow", shoulder);
    elbow->transform()->SetLocalPosition({1, 0, 0});
    auto* hand = GameObject::Create("Hand", elbow);
    hand->transform()->SetLocalPosition({1, 0, 0});
    auto* near = GameObject::Create("Near");
    near->transform()->SetPosition({1, 1, 0});
    auto* far = GameObject::Create("Far");
    far->transform()->SetPosition({0, -5, 0});

    auto* solver = shoulder->AddComponent<LimbSolver2D>();
    solver->GetChain(0).effector = hand->transform();
    solver->GetChain(0).target = near->transform();
    solver->Solve();
    EXPECT_TRUE(solver->reached());
    EXPECT_NEAR(Vector3::Distance(hand->transform()->position(), {1, 1, 0}), 0.0f, 1e-3f);

    // Out of reach: the limb points straight at the target.
    solver->GetChain(0).target = far->transform();
    solver->Solve();
    EXPECT_FALSE(solver->reached());
    EXPECT_NEAR(hand->transform()->position().x, 0.0f, 1e-3f);
    EXPECT_NEAR(hand->transform()->position().y, -2.0f, 1e-3f);
}

}  // namespace
