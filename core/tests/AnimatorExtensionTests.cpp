/*
 * Checks the helpers that read and write animator parameters without failing when the animator or
 * the parameter is missing. The fixture builds one animator with a four-parameter controller and
 * one with no controller. The first test covers the safe calls, the second how usage counts keep a
 * cached parameter set alive. That cache is static, so the fixture clears it around each test.
 */
#include <gtest/gtest.h>

#include "core/util/AnimatorExtension.h"
#include "platform/animation/Animator.h"
#include "platform/animation/AnimatorController.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"

using namespace loom;
using loom::animation::Animator;
using loom::animation::AnimatorParameterType;
using Quillmoor::Common::Utilities::AnimatorExtension;

namespace {

struct AnimatorExtensionFixture : ::testing::Test {
    AnimatorExtensionFixture() {
        Log::SetStderrEnabled(false);
        AnimatorExtension::ClearCaches();
        auto c = std::make_shared<animation::AnimatorController>("Cat");
        // One parameter of each type, so every kind of setter has a target. The usage test expects
        // exactly these four in the cached set.
        c->AddParameter("Jump", AnimatorParameterType::Trigger)
            .AddParameter("speed", AnimatorParameterType::Float)
            .AddParameter("weapon", AnimatorParameterType::Int)
            .AddParameter("dead", AnimatorParameterType::Bool);
        Scene* s = engine.scenes().CreateScene("Cats");
        animator = GameObject::Create("Cat", s)->AddComponent<Animator>();
        animator->SetRuntimeAnimatorController(c);
        bare = GameObject::Create("Bare", s)->AddComponent<Animator>();
    }
    // The body runs before the engine member is destroyed, so the caches are emptied while the
    // animators still exist.
    ~AnimatorExtensionFixture() override { AnimatorExtension::ClearCaches(); }
    Engine engine;
    Animator* animator = nullptr;
    Animator* bare = nullptr;  // no controller
};

TEST_F(AnimatorExtensionFixture, SafeCallsActOnlyWhereTheyCan) {
    AnimatorExtension::SetTriggerSafe(animator, "Jump");
    // A trigger is read back as a bool that stays true until it is consumed or reset.
    EXPECT_TRUE(animator->GetBool("Jump"));
    AnimatorExtension::SetFloatSafe(animator, "speed", 2.5f);
    AnimatorExtension::SetIntegerSafe(animator, "weapon", 4);
    EXPECT_TRUE(
        AnimatorExtension::SetBoolSafe(animator, AnimatorExtension::GetParameterNameHash("dead"), true));
    EXPECT_FLOAT_EQ(AnimatorExtension::GetFloatSafe(animator, "speed", -1.0f), 2.5f);
    EXPECT_EQ(AnimatorExtension::GetIntegerSafe(animator, "weapon", -1), 4);
    EXPECT_TRUE(AnimatorExtension::GetBoolSafe(animator, "dead", false));
    // Missing parameters, no controller, inactive: nothing happens, defaults come back.
    ScopedLogCapture log;
    AnimatorExtension::SetTriggerSafe(animator, "Fly");
    AnimatorExtension::SetTriggerSafe(bare, "Jump");
    AnimatorExtension::SetTriggerSafe(nullptr, "Jump");
    EXPECT_FLOAT_EQ(AnimatorExtension::GetFloatSafe(animator, "missing", 7.0f), 7.0f);
    EXPECT_FALSE(AnimatorExtension::HasParameter(bare, "Jump"));
    // The trigger is still set from the first call, so it must be reset for the check below to
    // show that the inactive object ignored the new one.
    animator->ResetTrigger("Jump");
    animator->gameObject()->SetActive(false);
    AnimatorExtension::SetTriggerSafe(animator, "Jump");
    EXPECT_FALSE(animator->GetBool("Jump"));
    AnimatorExtension::SetBoolSafe(animator, "dead", false, true);  // warns through the game's logger
    // The value set earlier survives, which shows that the write of false was refused.
    EXPECT_TRUE(animator->GetBool("dead"));
}

TEST_F(AnimatorExtensionFixture, UsageCountsKeepTheParameterSetUntilTheLastUserGoes) {
    EXPECT_EQ(AnimatorExtension::GetParameterNameHash("speed"),
              AnimatorExtension::GetParameterNameHash("speed"));
    AnimatorExtension::AddAnimatorUsage(animator);
    AnimatorExtension::AddAnimatorUsage(animator);
    // Two uses were added and one removed, so the count stands at 1 and the set is kept.
    AnimatorExtension::RemoveAnimatorUsage(animator);
    EXPECT_EQ(AnimatorExtension::GetParameters(animator).size(), 4u);
    // The set is a cache: a controller change is seen only once it is dropped.
    animator->SetRuntimeAnimatorController(nullptr);
    EXPECT_TRUE(AnimatorExtension::HasParameter(animator, "speed"));
    // The last user goes and the set is dropped with it. The next lookup has to ask the animator
    // itself, which has no controller any more, and so finds nothing.
    AnimatorExtension::RemoveAnimatorUsage(animator);
    EXPECT_FALSE(AnimatorExtension::HasParameter(animator, "speed"));
}

}  // namespace
