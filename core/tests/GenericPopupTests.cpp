/*
 * Opens the generic popup, the toast and the announcement ticker through their helpers, then reads
 * the screen, clicks its buttons and counts the sounds played. The fixture starts the screens and
 * records a title and content for each GenericPopupStartLogEvent, which tells a popup that
 * received its data from one that opened empty or was never shown. Time moves only as a test runs
 * frames, so the toast and ticker tests measure durations in frames. Their last frame counts
 * therefore depend on those run before them in the same test.
 */
#include "ScreenTestFixture.h"
#include "core/ui/GenericPopUpHelper.h"
#include "core/ui/GenericPopupData.h"
#include "platform/engine/Time.h"

using namespace Quillmoor;
using E = EViewLogicID;
using loom::audio::AudioEngine;

namespace {
class GenericPopupTest : public test::ScreenTest {
protected:
    GenericPopupTest() {
        StartScreens();
        tokens.push_back(hub->Subscribe<GenericPopupStartLogEvent>(
            [this](GenericPopupStartLogEvent& e) { started.push_back(e.Title + "/" + e.Content); }));
    }
    // True for exactly one open popup, so one opened twice would count as not open.
    bool PopupOpen() const { return std::count(Open().begin(), Open().end(), E::GenericPopUp) == 1; }
    std::vector<std::string> started;
};
}  // namespace

TEST_F(GenericPopupTest, OkStyleWiresTheConfirmButtonByItsFlags) {
    // An empty okText gives the label "OK". The last case asks for a close button but is not
    // closable: the button stays hidden and confirming leaves the popup open.
    struct Case {
        const char* name;
        bool closable, closeButton;
        std::string okText;
        bool closesOnConfirm;
        const char* label;
    } cases[] = {
        {"closable", true, false, "", true, "OK"},
        {"own label", true, false, "Retry", true, "Retry"},
        {"cannot be closed", false, true, "", false, "OK"},
    };
    for (auto& c : cases) {
        int confirmed = 0;
        auto data = std::make_shared<GenericPopupData>();
        data->SetupPopup(
            "Title", "Body", [&] { ++confirmed; }, c.okText);
        data->Closable = c.closable;
        if (c.closeButton) data->WithCloseButton();
        // Forgets the sounds of the case before, so the counts of 1 below belong to this popup.
        AudioEngine::ClearCalls();
        GenericPopUpHelper::ShowPopup(data);
        ASSERT_TRUE(PopupOpen()) << c.name;
        EXPECT_EQ(AudioEngine::PostCount("Play_03004_UI_Notification01"), 1) << c.name;
        EXPECT_EQ(driver.Page("GenericPopUpView", "Respone"), "ok") << c.name;
        EXPECT_EQ(driver.Text("GenericPopUpView/Title"), "Title");
        EXPECT_EQ(driver.Text("GenericPopUpView/Content"), "Body");
        EXPECT_EQ(driver.Text("GenericPopUpView/EnterButton"), c.label) << c.name;
        EXPECT_FALSE(driver.IsShown("GenericPopUpView/YesButton"));
        EXPECT_FALSE(driver.IsShown("GenericPopUpView/CloseButton"))
            << c.name << ": only a closable popup shows it";
        ASSERT_TRUE(driver.Click("GenericPopUpView/EnterButton")) << c.name;
        EXPECT_EQ(confirmed, 1) << c.name;
        EXPECT_EQ(AudioEngine::PostCount("Play_03002_UI_Confirm01"), 1) << c.name;
        EXPECT_EQ(PopupOpen(), !c.closesOnConfirm) << c.name;
        if (PopupOpen()) {
            ASSERT_TRUE(driver.Click("GenericPopUpView/EnterButton"));
            EXPECT_EQ(confirmed, 2) << "the confirm action runs on every click";
            // Confirming never closes this popup, so it has to be removed from outside.
            hub->Publish(RemoveViewEvent{E::GenericPopUp, {}});
        }
    }
    // One entry for each popup shown. The second click on the last one adds none.
    EXPECT_EQ(started.size(), 3u);
    EXPECT_EQ(started[0], "Title/Body");
}

TEST_F(GenericPopupTest, TheCloseButtonClosesWithoutConfirming) {
    int confirmed = 0;
    auto data = std::make_shared<GenericPopupData>();
    // SetupPopup returns the data itself, so the close button can be chained on. Closable is left
    // at its default, which lets the button show.
    data->SetupPopup("Update", "Please update", [&] { ++confirmed; }).WithCloseButton();
    GenericPopUpHelper::ShowPopup(data);
    ASSERT_TRUE(driver.IsShown("GenericPopUpView/CloseButton"));
    ASSERT_TRUE(driver.Click("GenericPopUpView/CloseButton"));
    EXPECT_EQ(confirmed, 0);
    EXPECT_FALSE(PopupOpen());
}

TEST_F(GenericPopupTest, YesNoStyleRunsItsActionWithItsSoundAndCloses) {
    for (bool yes : {true, false}) {
        std::string answer;
        auto data = std::make_shared<GenericPopupData>();
        data->SetupPopupWithYesNo(
            "Quit?", "Really", [&] { answer = "yes"; }, [&] { answer = "no"; });
        // Set to show that this style ignores it: the button that would carry the label stays
        // hidden.
        data->OkButtonText = "ignored";
        data->Closable = false;  // no effect on this style
        AudioEngine::ClearCalls();
        GenericPopUpHelper::ShowPopup(data);
        EXPECT_EQ(driver.Page("GenericPopUpView", "Respone"), "yesno");
        EXPECT_FALSE(driver.IsShown("GenericPopUpView/EnterButton"));
        ASSERT_TRUE(driver.Click(yes ? "GenericPopUpView/YesButton" : "GenericPopUpView/NoButton"));
        EXPECT_EQ(answer, yes ? "yes" : "no");
        EXPECT_EQ(AudioEngine::PostCount(yes ? "Play_03002_UI_Confirm01" : "Play_03001_UI_Close01"), 1);
        EXPECT_FALSE(PopupOpen());
    }
}

TEST_F(GenericPopupTest, ASecondRequestWhileOpenOnlyRunsItsPreparationAndIsLost) {
    auto first = std::make_shared<GenericPopupData>();
    first->SetupPopup("First", "A");
    auto second = std::make_shared<GenericPopupData>();
    second->SetupPopup("Second", "B");
    int before = 0;
    loom::ScopedLogCapture log;
    GenericPopUpHelper::ShowPopup(first);
    // The popup is already open, so the preparation runs once but the new data is dropped. The
    // title stays "First" and no second start is logged.
    GenericPopUpHelper::ShowPopup(second, [&] { ++before; });
    EXPECT_EQ(before, 1);
    EXPECT_TRUE(log->Contains("GenericPopupHelper.ShowPopup: Second, B"));
    EXPECT_EQ(driver.Text("GenericPopUpView/Title"), "First");
    EXPECT_EQ(started, (std::vector<std::string>{"First/A"}));
}

TEST_F(GenericPopupTest, MissingPopupDataLeavesAnEmptyPopupOpen) {
    loom::ScopedLogCapture log;
    // No view information at all, as opposed to information without the popup's key further down.
    // Each has its own error message.
    ViewHelper::AddPopup(E::GenericPopUp, {});
    EXPECT_TRUE(log->Contains(loom::LogLevel::Error, "GenericPopupViewLogic.CreatePopup: viewInfo null!"));
    // Clears the empty popup away, so the next request opens a new one and is not dropped as a
    // second request.
    hub->Publish(RemoveAllViewsEvent{false});
    ViewHelper::AddPopup(E::GenericPopUp, {{"Other", 1}});
    EXPECT_TRUE(log->Contains(loom::LogLevel::Error, "does not contain key GenericPopupData!"));
    EXPECT_TRUE(PopupOpen());
    // The start event needs the title and content, so a popup without data logs none.
    EXPECT_TRUE(started.empty());
}

TEST_F(GenericPopupTest, ToastShowsForAFrameAndThreeRealSecondsThroughAPause) {
    // With scaled time at a standstill, the toast can close only if its three seconds are counted
    // in real time.
    loom::Time::SetTimeScale(0.0f);
    GenericPopUpHelper::ShowToast("Saved");
    EXPECT_FALSE(driver.IsShown("GenericToastView/TopToast")) << "the toast waits one frame";
    Frames(1);
    EXPECT_TRUE(driver.IsShown("GenericToastView/TopToast"));
    EXPECT_EQ(driver.Text("GenericToastView/TopToast/title"), "Saved");
    // This makes 30 frames since the request and the toast is still open. After 32 it must be
    // closed.
    Frames(29);
    EXPECT_EQ(std::count(Open().begin(), Open().end(), E::GenericToast), 1);
    Frames(2);
    EXPECT_EQ(std::count(Open().begin(), Open().end(), E::GenericToast), 0);
    // The time scale is global, so it is set back for the tests after this one.
    loom::Time::SetTimeScale(1.0f);
}

TEST_F(GenericPopupTest, AnEarlierToastRoutineNeverClosesALaterToast) {
    GenericPopUpHelper::ShowToast("first");
    Frames(10);
    hub->Publish(RemoveAllViewsEvent{false});  // closed early; its routine still waits
    GenericPopUpHelper::ShowToast("second");
    // The first routine has now had 35 frames and is past its end, while the second toast has had
    // only 25 and must stay. Ten more bring the second to 35, and it closes by its own routine.
    Frames(25);  // the first routine's three seconds are over
    EXPECT_EQ(std::count(Open().begin(), Open().end(), E::GenericToast), 1);
    EXPECT_EQ(driver.Text("GenericToastView/TopToast/title"), "second");
    Frames(10);
    EXPECT_EQ(std::count(Open().begin(), Open().end(), E::GenericToast), 0);
}

// Closed with the other screens and not opened again, the toast's routine
// ends without touching what was closed.
TEST_F(GenericPopupTest, AToastClosedWithTheOtherScreensEndsItsRoutineQuietly) {
    GenericPopUpHelper::ShowToast("first");
    Frames(10);
    hub->Publish(RemoveAllViewsEvent{false});
    Frames(25);
    EXPECT_EQ(std::count(Open().begin(), Open().end(), E::GenericToast), 0);
    // The routine that ended early must leave nothing behind that keeps a new toast from showing.
    GenericPopUpHelper::ShowToast("second");
    Frames(1);
    EXPECT_EQ(driver.Text("GenericToastView/TopToast/title"), "second");
}

TEST_F(GenericPopupTest, TickerScrollsThreeTimesFadesAndCloses) {
    GenericPopUpHelper::ShowAnnouncementTicker("Maintenance tonight");
    auto* root = driver.Find("GenericAnnouncementTickerView");
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->sortingOrder(), 999);
    Frames(1);
    auto* title = driver.Find("GenericAnnouncementTickerView/TickerText/Title");
    EXPECT_TRUE(title->onStage());
    // The title waits 10 units beyond the right edge at 1136 and moves left from there, so a
    // smaller x means that it is scrolling.
    EXPECT_EQ(title->x(), 1136.0f + 10.0f);
    EXPECT_EQ(driver.Text("GenericAnnouncementTickerView/TickerText/Title"), "Maintenance tonight");
    Frames(50);  // halfway through the first pass
    EXPECT_LT(title->x(), 1146.0f);
    // The ticker is still open after 301 frames in all, and 25 more must be enough for the fade to
    // end and the view to close.
    Frames(250);  // the three passes are over and the fade has begun
    EXPECT_EQ(std::count(Open().begin(), Open().end(), E::GenericAnnouncementTicker), 1);
    Frames(25);
    EXPECT_EQ(std::count(Open().begin(), Open().end(), E::GenericAnnouncementTicker), 0);
}
