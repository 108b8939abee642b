/*
 * Tests transitions, tweens, timers, size relations and progress bars while the time scale is 0,
 * so only what runs on real time can move. The expected values count each frame as 0.1 s: a linear
 * tween of one second is half done after Frames(5). The fixture puts the sample dialog on the
 * stage for each test, and its destructor restores the time scale for the tests that follow.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "UITestSupport.h"
#include "platform/engine/Time.h"
#include "platform/tween/Tween.h"
#include "platform/ui/UIWidgets.h"

using namespace loom;
using namespace loom::ui;

namespace {
class AnimationTest : public ::testing::Test, public test::UIFixtureBase {
protected:
    AnimationTest() {
        UIPackage::AddPackage("Sample/Sample");
        dialog = std::dynamic_pointer_cast<UIComponent>(UIPackage::CreateObject("Sample", "Dialog"));
        root->AddChild(dialog);
        Time::SetTimeScale(0.0f);  // everything here runs on real time
    }
    ~AnimationTest() override { Time::SetTimeScale(1.0f); }
    std::shared_ptr<UIComponent> dialog;
};
}  // namespace

TEST_F(AnimationTest, TransitionsPlayOnRealTimeWithHooksAndCompletion) {
    auto* fade = dialog->GetTransition("FadeOut");
    ASSERT_NE(fade, nullptr);
    std::vector<std::string> events;
    fade->SetHook("Half", [&] { events.push_back("half"); });
    fade->Play([&] { events.push_back("done"); });
    Frames(3);
    // Three frames are 0.3 s of a one-second fade from 1 to 0.
    EXPECT_NEAR(dialog->alpha(), 0.7f, 1e-4f);
    EXPECT_TRUE(fade->playing());
    Frames(8);
    EXPECT_EQ(events, (std::vector<std::string>{"half", "done"}));
    EXPECT_FLOAT_EQ(dialog->alpha(), 0.0f);
    EXPECT_FALSE(fade->playing());

    fade->PlayReverse();
    Frames(11);
    EXPECT_FLOAT_EQ(dialog->alpha(), 1.0f);

    int passes = 0;
    fade->Play([&] { ++passes; }, -1);  // forever
    Frames(50);
    EXPECT_TRUE(fade->playing());
    fade->Stop(true, false);
    // The endless play has not called back in 5 s, and this Stop goes to the end state without
    // calling back either.
    EXPECT_EQ(passes, 0);
    EXPECT_FLOAT_EQ(dialog->alpha(), 0.0f);
}

TEST_F(AnimationTest, UITweensAndTimersStopWithTheirObject) {
    auto title = dialog->SharedChild(dialog->GetChild("Title"));  // kept past the disposal
    bool done = false;
    title->TweenMoveX(-200, 1.0f).SetEase(tween::Ease::Linear).OnComplete([&] { done = true; });
    Frames(5);
    // The title starts at 20 and heads for -200, so half way is -90.
    EXPECT_NEAR(title->x(), 20 + (-220) * 0.5f, 1e-3f);
    dialog->Dispose();
    float x = title->x();
    Frames(10);
    EXPECT_FALSE(done);
    EXPECT_EQ(title->x(), x);
    EXPECT_TRUE(title->isDisposed());
    EXPECT_EQ(root->numChildren(), 0);

    int ticks = 0;
    // Due at about 0.25, 0.5 and 0.75 s; Frames(20) covers 2 s, so a fourth call would show.
    auto id = root->timers().Add(0.25f, 3, [&] { ++ticks; });
    Frames(20);
    EXPECT_EQ(ticks, 3);
    EXPECT_FALSE(root->timers().Exists(id));
}

TEST_F(AnimationTest, SizeRelationsFollowTheirTarget) {
    auto holder = std::make_shared<UIComponent>();
    holder->SetSize(400, 300);
    auto inner = std::make_shared<UIGraph>();
    inner->SetSize(400, 300);
    holder->AddChild(inner);
    inner->AddRelation(holder.get(), RelationType::Size);
    holder->SetSize(500, 200);
    EXPECT_EQ(inner->size(), Vector2(500, 200));
    inner->RemoveRelation(holder.get());
    holder->SetSize(100, 100);
    EXPECT_EQ(inner->size(), Vector2(500, 200));

    auto bar = std::make_shared<UIProgressBar>();
    // The bar was never added to the stage and has no child to resize, yet its value still runs.
    bar->TweenValue(100, 1.0f);
    Frames(5);
    EXPECT_NEAR(bar->value(), 50.0, 1e-3);
}
