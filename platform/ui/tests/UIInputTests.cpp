/*
 * Drives the widgets as a player would and checks which events arrive, in what order, and what
 * state they leave. Fixture tests mostly open the sample dialog on the stage, then touch it by
 * path through the driver or by stage coordinates through the root. Many handlers append to a list
 * of strings, so one comparison covers order, count and the absence of extra events. The expected
 * timings count a frame as 0.1 s.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "UITestSupport.h"
#include "platform/audio/AudioEngine.h"
#include "platform/engine/Time.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/UIDriver.h"
#include "platform/ui/UIText.h"
#include "platform/ui/UIWidgets.h"

using namespace loom;
using namespace loom::ui;

namespace {

class InputTest : public ::testing::Test, public test::UIFixtureBase {
protected:
    InputTest() { UIPackage::AddPackage("Sample/Sample"); }
    // Adds the new component to the root so that driver paths such as "Dialog/OkButton" can reach
    // its children.
    std::shared_ptr<UIComponent> Open(const char* item) {
        auto c = std::dynamic_pointer_cast<UIComponent>(UIPackage::CreateObject("Sample", item));
        root->AddChild(c);
        return c;
    }
    UIDriver driver;
};

TEST(ComboBox, AChoiceSetsTitleAndValueAndAnIndexOutOfRangeChangesNothing) {
    auto box = std::make_shared<UIComboBox>();
    box->items = {"English", "Deutsch"};
    box->values = {"en", "de"};
    box->SetText("English");
    std::vector<std::string> changes;
    // Reads value() during the event, which shows that the choice is stored before onChanged runs.
    box->onChanged.Add([&] { changes.push_back(box->value()); });
    EXPECT_EQ(box->selectedIndex(), -1);
    EXPECT_EQ(box->value(), "");
    EXPECT_TRUE(box->Choose(1));
    EXPECT_EQ(box->text(), "Deutsch");
    EXPECT_EQ(changes, std::vector<std::string>{"de"});
    // Choose refuses -1, although SetSelectedIndex takes it as no choice.
    for (int bad : {-1, 2, 7}) EXPECT_FALSE(box->Choose(bad));
    // Ignored without an event: the index and the number of changes stay as Choose(1) left them.
    box->SetSelectedIndex(5);
    EXPECT_EQ(box->selectedIndex(), 1);
    EXPECT_EQ(changes.size(), 1u);
    // A value list shorter than the items gives no value rather than another item's.
    box->values = {"en"};
    EXPECT_EQ(box->value(), "");
}

TEST_F(InputTest, ClickHandlersRunInOrderAndSeeButtonAndClickCount) {
    auto dialog = Open("Dialog");
    auto* ok = dialog->GetChild<UIButton>("OkButton");
    std::vector<std::string> calls;
    ok->onClick.Add(
        [&](EventContext& c) { calls.push_back("first " + std::to_string(c.inputEvent.clickCount)); });
    ok->onClick.Add([&] { calls.push_back("second"); });
    ok->onRightClick.Add([&] { calls.push_back("right"); });
    EXPECT_TRUE(driver.Click("Dialog/OkButton"));
    Frames(1);
    EXPECT_TRUE(driver.Click("Dialog/OkButton"));  // within the double-click time
    Frames(10);
    // A right click is only a right click, and a middle click presses nothing.
    EXPECT_TRUE(driver.Click("Dialog/OkButton", 1));
    Frames(10);
    // The driver reports a hit although none of the handlers runs for this button.
    EXPECT_TRUE(driver.Click("Dialog/OkButton", 2));
    EXPECT_EQ(calls, (std::vector<std::string>{"first 1", "second", "first 2", "second", "right"}));

    calls.clear();
    ok->onClick.Clear();
    EXPECT_FALSE(driver.Click("Dialog/YesButton")) << "a button hidden by its page takes no click";
    EXPECT_TRUE(calls.empty());
}

TEST_F(InputTest, PopupsCoverTheScreenBelowAndCloseOnATouchOutside) {
    auto dialog = Open("Dialog");
    bool clicked = false;
    dialog->GetChild("OkButton")->onClick.Add([&] { clicked = true; });
    auto cover = std::make_shared<UIGraph>();
    cover->SetName("Cover");
    // The cover needs a shape: HitTestSelf refuses a graph that is empty and shows nothing, so it
    // could not take the tap.
    cover->DrawRect(0, Color::black(), Color::black());
    // Ends at y 450, so the touches at y 620 land outside it.
    cover->SetSize(root->width(), 450);
    root->ShowPopup(cover);
    EXPECT_FALSE(driver.Click("Dialog/OkButton")) << "the popup takes the tap";
    EXPECT_FALSE(clicked);
    EXPECT_TRUE(root->hasAnyPopup());
    EXPECT_TRUE(root->IsTouchOnUI({10, 10}));
    EXPECT_FALSE(root->IsTouchOnUI({1100, 620})) << "an empty corner of the stage is not UI";

    root->TouchBegin({1100, 620});  // outside the popup
    root->TouchEnd({1100, 620});
    EXPECT_FALSE(root->hasAnyPopup());
    EXPECT_TRUE(driver.Click("Dialog/OkButton"));
    EXPECT_TRUE(clicked);
}

TEST_F(InputTest, CapturedTouchesAndDragsFollowThePointer) {
    auto dialog = Open("Dialog");
    auto* ok = dialog->GetChild<UIButton>("OkButton");
    std::vector<std::string> events;
    ok->onTouchBegin.Add([&](EventContext& c) {
        // Capturing lets the button receive the moves and the end after the pointer has left it.
        c.CaptureTouch();
        events.push_back("begin");
    });
    ok->onTouchMove.Add([&] { events.push_back("move"); });
    ok->onTouchEnd.Add([&] { events.push_back("end"); });
    ok->onClick.Add([&] { events.push_back("click"); });
    ASSERT_TRUE(driver.TouchBegin("Dialog/OkButton"));
    EXPECT_TRUE(ok->down());
    driver.TouchMoveBy({0, -300}, 0, 2);  // far off the button
    driver.TouchEnd();
    EXPECT_EQ(events, (std::vector<std::string>{"begin", "move", "move", "end"}))
        << "no click off the button";
    EXPECT_FALSE(ok->down());

    auto* icon = dialog->GetChild("Icon");
    icon->SetDraggable(true);
    int moves = 0;
    icon->onDragMove.Add([&] { ++moves; });
    // Taken once and not updated, so the later checks against the same offset show that only the
    // first drag moved the icon.
    Vector2 start = icon->xy();
    EXPECT_TRUE(driver.Drag("Dialog/Icon", {-40, 30}));
    EXPECT_EQ(icon->xy(), start + Vector2(-40, 30));
    EXPECT_GT(moves, 0);

    icon->onDragStart.Add([](EventContext& c) { c.PreventDefault(); });
    EXPECT_TRUE(driver.Drag("Dialog/Icon", {-40, 30}));
    EXPECT_EQ(icon->xy(), start + Vector2(-40, 30)) << "a prevented drag does not move";

    // A drag start may hand the touch to another object's drag, which goes on.
    icon->onDragStart.Clear();
    icon->onDragStart.Add([ok](EventContext& c) {
        c.PreventDefault();
        // The touch id ties the button's drag to the touch already down, so the rest of the
        // driver's drag moves the button and ends there once.
        ok->StartDrag(c.inputEvent.touchId);
    });
    int okEnds = 0;
    ok->onDragEnd.Add([&] { ++okEnds; });
    const Vector2 okStart = ok->xy();
    EXPECT_TRUE(driver.Drag("Dialog/Icon", {-40, 30}));
    EXPECT_EQ(icon->xy(), start + Vector2(-40, 30));
    EXPECT_GT(ok->xy().y, okStart.y);
    EXPECT_EQ(okEnds, 1);
}

TEST_F(InputTest, RollOverAndOutAndTheDownLookOfAClickByCode) {
    auto dialog = Open("Dialog");
    auto* ok = dialog->GetChild<UIButton>("OkButton");
    std::vector<std::string> events;
    ok->onRollOver.Add([&] { events.push_back("over"); });
    ok->onRollOut.Add([&] { events.push_back("out"); });
    root->PointerMove(ok->globalRect().center());
    root->PointerMove({1100, 620});
    EXPECT_EQ(events, (std::vector<std::string>{"over", "out"}));

    int clicks = 0;
    ok->onClick.Add([&] { ++clicks; });
    Time::SetTimeScale(0.0f);  // the UI's timers run on real time
    // Runs the handlers at once and shows the down page; two frames later the button is up again,
    // even with the time scale at 0.
    ok->FireClick(true);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(ok->GetController("button")->selectedPage(), "down");
    Frames(2);
    EXPECT_EQ(ok->GetController("button")->selectedPage(), "up");
    Time::SetTimeScale(1.0f);
}

TEST_F(InputTest, StageCoordinatesScaleAndFlipTheEngineScreen) {
    // A stage of 1136 by 640 on a screen of 2272 by 1280 makes one stage unit two screen pixels.
    root->SetContentScaleFactor(1136, 640, 2272, 1280);
    EXPECT_FLOAT_EQ(root->contentScaleFactor(), 2.0f);
    EXPECT_EQ(root->size(), Vector2(1136, 640));
    // x is 200 / 2 = 100; y is flipped first, so (1280 - 1280) / 2 = 0.
    EXPECT_EQ(root->ScreenToStage({200, 1280}), Vector2(100, 0)) << "engine y starts at the bottom";
    EXPECT_EQ(root->StageToScreen({100, 0}), Vector2(200, 1280));
    auto dialog = Open("Dialog");
    dialog->SetXY(100, 50);
    auto* title = dialog->GetChild("Title");
    // The title sits at (20, 20) in the dialog, which is at (100, 50).
    EXPECT_EQ(title->LocalToGlobal({0, 0}), Vector2(120, 70));
    EXPECT_EQ(title->GlobalToLocal({120, 70}), Vector2(0, 0));
}

TEST_F(InputTest, TheStageIsTheDefaultAudioEmitterAndCarriesTheSoundVolume) {
    EXPECT_EQ(audio::AudioEngine::defaultEmitter(), root->stageObject());
    // No emitter is passed here, so the recorded call shows which one the engine falls back to.
    EXPECT_NE(audio::AudioEngine::PostEvent("Play_03000_UI_Click01"), 0u);
    EXPECT_EQ(audio::AudioEngine::Calls().back().emitterName, "Stage");
    // Set on the root but read back from the audio engine, which shows that the volume reaches
    // beyond the UI objects.
    root->SetSoundVolume(0.25f);
    EXPECT_FLOAT_EQ(audio::AudioEngine::globalVolume(), 0.25f);
}

TEST_F(InputTest, TextInputsTypeFocusAndSubmit) {
    UIInput input;
    input.SetMaxLength(5);
    std::vector<std::string> events;
    input.onChanged.Add([&] { events.push_back("changed " + input.text()); });
    input.onFocusIn.Add([&] { events.push_back("focus"); });
    input.onSubmit.Add([&] { events.push_back("submit"); });
    input.RequestFocus();
    // Type sets the whole text and cuts it to the maximum length: 5 of the 8 letters stay.
    input.Type("abcdefgh");
    input.Type("abcde");  // same text: no change
    // Blocks typing but not Submit, whose event still arrives.
    input.editable = false;
    input.Type("xyz");
    input.Submit();
    EXPECT_EQ(events, (std::vector<std::string>{"focus", "changed abcde", "submit"}));
}

TEST(TextInputCaret, TypingEditsAtTheCaretAndReplacesTheSelection) {
    Engine engine{loom::ManualClockOptions()};
    auto field = std::make_shared<UIInput>();
    UIInput& input = *field;
    input.SetMaxLength(8);
    int changes = 0;
    input.onChanged.Add([&] { ++changes; });
    input.Insert("cat");
    EXPECT_EQ(input.caret(), 3);
    input.MoveCaret(1);
    input.Insert("oa");  // c|at -> coa|at
    EXPECT_EQ(input.text(), "coaat");
    EXPECT_EQ(input.caret(), 3);
    // With true the caret at 3 stays as the other end of a selection; the next Insert replaces the
    // two selected characters.
    input.MoveCaret(5, true);  // selects "at"
    EXPECT_EQ(input.selectionStart(), 3);
    EXPECT_EQ(input.selectionEnd(), 5);
    input.Insert("st");
    EXPECT_EQ(input.text(), "coast");
    EXPECT_FALSE(input.hasSelection());
    // What does not fit the maximum length is not typed, wherever the caret is.
    input.MoveCaret(0);
    // "coast" leaves room for 3 of the 8 characters, so only "sea" goes in and the caret lands
    // after it.
    input.Insert("seaside ");
    EXPECT_EQ(input.text(), "seacoast");
    EXPECT_EQ(input.caret(), 3);
    // Removes the "a" before the caret, which moves to 2; DeleteForward then takes the "c" after
    // it.
    input.DeleteBackward();
    EXPECT_EQ(input.text(), "secoast");
    input.DeleteForward();
    EXPECT_EQ(input.text(), "seoast");
    input.SelectAll();
    input.DeleteBackward();
    EXPECT_EQ(input.text(), "");
    input.DeleteBackward();  // nothing left: no change, no event
    // Four inserts and three deletions changed the text; the last deletion found it empty and does
    // not count.
    EXPECT_EQ(changes, 7);
    // Code that sets the whole text puts the caret after it.
    input.Type("\xC3\xA9t\xC3\xA9");
    EXPECT_EQ(input.caret(), 3) << "the caret counts characters, not bytes";
    input.MoveCaret(99);
    EXPECT_EQ(input.caret(), 3);
    input.editable = false;
    input.Insert("x");
    EXPECT_EQ(input.text(), "\xC3\xA9t\xC3\xA9");
}

TEST(LayoutTitles, KeysAreLookedUpAndAMissingOneShowsItself) {
    Engine engine{loom::ManualClockOptions()};
    // The part of a title key before the slash arrives as the table and the rest as the key.
    // Returning nullopt makes the text fall back to the full key, table included.
    UIPackage::SetLocalizer([](std::string_view table, std::string_view key) -> std::optional<std::string> {
        if (table == "ButtonLocalization" && key == "Close") return "Schließen";
        return std::nullopt;
    });
    // The view covers four cases: a button with a known key, a button with an unknown one, a plain
    // component with a title child, and a text with a key of its own.
    auto* pkg = UIPackage::AddPackageFromText(R"({"name": "Titled", "items": [
        {"name": "Button", "extension": "button", "size": [80, 30], "children": [
            {"type": "text", "name": "title", "size": [80, 30], "autoSize": "none"}]},
        {"name": "Tile", "size": [100, 100], "children": [
            {"type": "text", "name": "title", "size": [100, 20], "autoSize": "none"}]},
        {"name": "View", "size": [400, 200], "children": [
            {"type": "component", "src": "Button", "name": "Close", "titleKey": "ButtonLocalization/Close"},
            {"type": "component", "src": "Button", "name": "Odd", "titleKey": "ButtonLocalization/Nowhere"},
            {"type": "component", "src": "Tile", "name": "Tile", "titleKey": "ButtonLocalization/Close"},
            {"type": "text", "name": "Label", "textKey": "ButtonLocalization/Close"}]}]})",
                                              "test");
    ASSERT_NE(pkg, nullptr);
    auto view = std::dynamic_pointer_cast<UIComponent>(pkg->CreateObject("View"));
    ASSERT_NE(view, nullptr);
    auto* close = view->GetChild<UIButton>("Close");
    EXPECT_EQ(close->title(), "Schließen");
    EXPECT_EQ(close->GetChild<UITextField>("title")->text(), "Schließen");
    EXPECT_EQ(close->textKey(), "ButtonLocalization/Close");
    EXPECT_EQ(view->GetChild<UIButton>("Odd")->title(), "ButtonLocalization/Nowhere");
    auto* tile = view->GetChild<UIComponent>("Tile");
    EXPECT_EQ(tile->GetChild<UITextField>("title")->text(), "Schließen") << "a plain component's title text";
    EXPECT_EQ(view->GetChild<UITextField>("Label")->text(), "Schließen");
    // The localizer and the package are held statically, so both are taken out again before other
    // tests run.
    UIPackage::SetLocalizer(nullptr);
    UIPackage::RemovePackage("Titled");
}

}  // namespace
