// Tooltip showing, hiding and placement on a hand-stepped clock.

#include "ScreenTestFixture.h"
#include "core/ui/Tooltip.h"
#include "platform/engine/Time.h"

using namespace Quillmoor;
using loom::ui::TransitionItem;
using loom::ui::TransitionProperty;

namespace {
// Works on a 1000 × 500 stage so that positions can be worked out by hand, with a parent of the
// same size to hold the panels. The stage is shared, so its former size is saved before the change
// and put back at the end.
class TooltipTest : public test::ScreenTest {
protected:
    TooltipTest() {
        root = loom::ui::UIRoot::inst();
        stageSize = {root->width(), root->height()};
        root->SetSize(1000, 500);
        parent = std::make_shared<loom::ui::UIComponent>();
        parent->SetSize(1000, 500);
        root->AddChild(parent);
    }
    ~TooltipTest() override {
        loom::Time::SetTimeScale(1.0f);
        // Tooltips are listed per screen in static state. Clearing the list keeps the count of two
        // in the grouping test true whatever ran before.
        Tooltip::Reset(EViewLogicID::EquipWeaponPanel);
        root->RemoveChild(parent.get());
        root->SetSize(stageSize.x, stageSize.y);
    }
    // A 300 × 100 panel with half-second "Show" and "Hide" transitions.
    std::shared_ptr<loom::ui::UIComponent> Panel() {
        // A frame here lasts 0.1 s, so six frames are enough to finish either half-second
        // transition.
        auto p = std::make_shared<loom::ui::UIComponent>();
        p->SetSize(300, 100);
        p->AddTransition(
            "Show", {TransitionItem{
                        0, "", TransitionProperty::Alpha, 0.5f, {0}, {1}, loom::tween::Ease::Linear, ""}});
        p->AddTransition(
            "Hide", {TransitionItem{
                        0, "", TransitionProperty::Alpha, 0.5f, {1}, {0}, loom::tween::Ease::Linear, ""}});
        parent->AddChild(p);
        return p;
    }
    loom::ui::UIRoot* root = nullptr;
    loom::Vector2 stageSize;
    std::shared_ptr<loom::ui::UIComponent> parent;
};
}  // namespace

TEST_F(TooltipTest, PlacesThePanelBesideThePointerByTheRoomItHas) {
    auto panel = Panel();
    Tooltip tooltip(panel, EViewLogicID::EquipWeaponPanel);
    // Making the tooltip already hides its panel and takes it out of touch handling, before any
    // Show.
    EXPECT_FALSE(panel->visible());
    EXPECT_FALSE(panel->touchable());
    struct Case {
        loom::Vector2 pointer, at;
    };
    // Expected corners for a 300 × 100 panel. At (200, 40) it sits on the pointer. At (800, 400)
    // it goes left and up: 800 - 300 - 10 = 490 and 400 - 100 - 10 = 290. At (800, 40) it goes
    // left and down: 800 - 300 - 30 = 470 and 40 + 60 = 100. At (200, 400) it goes right and up:
    // 200 + 10 = 210, and 290 again.
    for (const Case& c : {Case{{200, 40}, {200, 40}}, Case{{800, 400}, {490, 290}},
                          Case{{800, 40}, {470, 100}}, Case{{200, 400}, {210, 290}}}) {
        tooltip.UpdateTooltipPosition(c.pointer);
        EXPECT_EQ(panel->xy(), c.at) << c.pointer.x << "," << c.pointer.y;
    }
    // Without a parent the panel stays where it is.
    parent->RemoveChild(panel.get());
    tooltip.UpdateTooltipPosition({800, 40});
    // This is the place from the last case; with a parent the pointer would have moved the panel
    // to (470, 100).
    EXPECT_EQ(panel->xy(), loom::Vector2(210, 290));
}

TEST_F(TooltipTest, ShowingOneHidesTheScreensOthersAtOnceAndHideIsNotRestarted) {
    auto first = Panel(), second = Panel();
    Tooltip a(first, EViewLogicID::EquipWeaponPanel), b(second, EViewLogicID::EquipWeaponPanel);
    EXPECT_EQ(Tooltip::RegisteredCount(EViewLogicID::EquipWeaponPanel), 2);
    a.Show();
    Frames(6);
    EXPECT_TRUE(first->visible());
    EXPECT_EQ(first->alpha(), 1.0f);
    b.Show();
    // Checked before the next frame, so a fade would still leave the first panel visible here.
    EXPECT_FALSE(first->visible()) << "at once";
    EXPECT_FALSE(first->GetTransition("Hide")->playing()) << "without its hide transition";
    Frames(6);
    EXPECT_TRUE(second->visible());

    b.Hide();
    Frames(3);  // 0.3 s into the half-second hide
    b.Hide();
    // Now 0.5 s after the first Hide. Had the second call started the transition again at 0.3 s,
    // it would run until 0.8 s and the panel would still be visible.
    Frames(2);
    EXPECT_FALSE(second->visible()) << "the second hide did not start it again";

    // Removing the screen stops its tooltips and forgets them.
    a.ShowWithDuration();
    Tooltip::Reset(EViewLogicID::EquipWeaponPanel);
    EXPECT_EQ(Tooltip::RegisteredCount(EViewLogicID::EquipWeaponPanel), 0);
    EXPECT_FALSE(first->GetTransition("Show")->playing());
    // Shown by hand so that a leftover timer would be noticed: 40 frames are 4 s, longer than the
    // 3 s wait and the half-second hide together.
    first->SetVisible(true);
    Frames(40);
    EXPECT_TRUE(first->visible()) << "the pending hide was killed";
}

TEST_F(TooltipTest, TimedTooltipHidesAfterThreeRealSecondsRestartedByANewShow) {
    auto panel = Panel();
    Tooltip tooltip(panel, EViewLogicID::EquipWeaponPanel);
    // Game time stands still, yet the fades and the wait must go on, so both have to run on
    // unscaled time.
    loom::Time::SetTimeScale(0.0f);
    tooltip.ShowWithDuration();
    Frames(6);
    EXPECT_TRUE(panel->visible()) << "the timed show makes the hidden panel visible";
    EXPECT_FLOAT_EQ(panel->alpha(), 1.0f);
    Frames(14);  // 2 s
    tooltip.ShowWithDuration();
    Frames(20);  // 4 s in all, 2 s since the second show
    EXPECT_TRUE(panel->visible()) << "the second show restarted the wait";
    // 36 frames after the second show make 3.6 s, just past the 3.5 s that the wait and the hide
    // take.
    Frames(16);  // past 3 s, plus the half-second hide
    EXPECT_FALSE(panel->visible());
}
