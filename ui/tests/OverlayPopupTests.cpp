// The mission screen's overlays on the real game screen: the revive panel's
// two answers, the warning and alert banners' timing, and the emote wheel's
// sectors.

#include <gtest/gtest.h>

#include "core/hub/events/AnalyticsEvents.h"
#include "core/hub/events/ButtonEvents.h"
#include "core/hub/events/MissionEvents.h"
#include "core/hub/events/ReviveEvents.h"
#include "core/hub/events/ScreenEvents.h"
#include "core/hub/events/ShopEvents.h"
#include "core/ui/RewardedAds.h"
#include "platform/ui/Controller.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/UIText.h"
#include "ui/emotes/EmoteEvents.h"
#include "ui/emotes/EmoteWheel.h"
#include "ui/hud/DialogueBridge.h"
#include "ui/popups/OverlayPopups.h"
#include "ui/tests/HudTestSupport.h"

using namespace Quillmoor;
using namespace Quillmoor::test;

namespace {

// Exercises the revive panel, the warning and alert banners and the emote wheel on an opened game
// screen: hub events, clicks and touches go in, widget state and recorded answers come out. The
// fixture installs the overlays and the text lookup, subscribes its recorders, fills the room and
// opens the screen last. The list in events keeps the order in which pause, answers and outcome
// were published. No advert is shown; its reward callback is kept, and a test calls it at the
// moment it needs. The banner tests count time in frames of fixed length.
class OverlayTest : public HudTest {
protected:
    OverlayTest() {
        InstallOverlayPopups();
        InstallPresentationHudWidgets();
        // Returns the key as its own text, so the checks compare with keys. RetryText is the
        // exception: it reads the field retryText at each call, so a test can change or empty that
        // text after the screen has opened.
        HudServices::Current().localize = [this](const std::string&, const std::string& key) {
            return key == "RetryText" ? retryText : key;
        };
        tokens.push_back(hub->Subscribe<ServerPauseGameEvent>([this](ServerPauseGameEvent& e) {
            events.push_back(std::string(e.IsPause ? "pause" : "resume") +
                             (e.PauseSource == EPauseSource::RevivePanel ? " revive" : " other"));
        }));
        tokens.push_back(hub->Subscribe<FailMissionEvent>([this] { events.push_back("fail"); }));
        tokens.push_back(
            hub->Subscribe<RevivePanelContinueMissionEvent>([this] { events.push_back("continue"); }));
        tokens.push_back(hub->Subscribe<ReviveWatchAdNoButtonEvent>([this] { events.push_back("no"); }));
        tokens.push_back(hub->Subscribe<ReviveWatchAdYesButtonEvent>([this] { events.push_back("yes"); }));
        // Notes the request with the number of its reward type, then keeps the callback. Nothing
        // is earned until a test calls pendingReward.
        RewardedAds::SetShow([this](AdRewardType type, RewardedAds::OnEarned earned) {
            events.push_back("advert " + std::to_string(static_cast<int>(type)));
            pendingReward = std::move(earned);
        });
        Room({{1, "Mirel", 40}});
        OpenGame();
    }
    // The hook captures this fixture, so it is taken out before the fixture is gone.
    ~OverlayTest() override { RewardedAds::SetShow(nullptr); }
    loom::ui::UIComponent* Part(const char* name) { return Layout().GetChild<loom::ui::UIComponent>(name); }
    // Both callbacks only leave a mark in events, which shows whether the offer was answered and
    // at which point among the published events.
    void Offer() {
        ShowRevivePanelEvent e;
        e.OnWatchedAdCallback = [this] { events.push_back("watched callback"); };
        e.OnExitRevivePanelCallback = [this] { events.push_back("exit callback"); };
        hub->Publish(e);
    }
    std::string retryText = "Try again";
    std::vector<std::string> events;
    // Empty until an advert is first asked for. Calling it counts as having watched the advert to
    // its end.
    RewardedAds::OnEarned pendingReward;
};

TEST_F(OverlayTest, QuitFailsTheMissionAndASecondOfferWhileOpenIsIgnored) {
    auto panel = UI_RevivePanel::Of(Part("RevivePanel"));
    ASSERT_NE(panel, nullptr);
    EXPECT_FALSE(panel->view()->visible());
    EXPECT_EQ(panel->m_title->text(), "ReviveChanceTitle");
    EXPECT_EQ(panel->m_content->text(), "ReviveChanceContent");
    Offer();
    // The second offer brings an exit callback of its own. After the No only the first one's mark
    // is in the list, and there is one pause: the second offer neither replaced the first nor
    // paused the round again.
    ShowRevivePanelEvent second;
    second.OnExitRevivePanelCallback = [this] { events.push_back("second exit callback"); };
    hub->Publish(second);
    EXPECT_TRUE(panel->view()->visible());
    EXPECT_FALSE(panel->m_Loading->visible());
    EXPECT_TRUE(driver.Click("GameView_Mobile/RevivePanel/NoButton"));
    // The order is part of the check: the offer's callback and the answer come first, then the
    // round resumes, and only then does the mission fail.
    EXPECT_EQ(events,
              (std::vector<std::string>{"pause revive", "exit callback", "no", "resume revive", "fail"}));
    EXPECT_FALSE(panel->view()->visible());
}

TEST_F(OverlayTest, WatchingTheAdvertContinuesAndAFailedLoadOffersARetry) {
    auto panel = UI_RevivePanel::Of(Part("RevivePanel"));
    Offer();
    EXPECT_TRUE(driver.Click("GameView_Mobile/RevivePanel/YesButton"));
    EXPECT_TRUE(panel->m_Loading->visible());
    // The advert could not load: the panel stays paused with the retry text.
    hub->Publish(LoadAdFailedEvent{});
    EXPECT_FALSE(panel->m_Loading->visible());
    EXPECT_EQ(panel->m_YesButton->title(), "Try again");
    retryText.clear();
    hub->Publish(LoadAdFailedEvent{});
    EXPECT_EQ(panel->m_YesButton->title(), "Retry") << "an empty text falls back";
    EXPECT_TRUE(panel->view()->visible());
    // Drops what the offer and the first click recorded, so the list below starts with the second
    // click.
    events.clear();
    EXPECT_TRUE(driver.Click("GameView_Mobile/RevivePanel/YesButton"));
    ASSERT_TRUE(pendingReward);
    pendingReward({"revive", 1});
    EXPECT_EQ(events,
              (std::vector<std::string>{"yes", "advert 1", "watched callback", "resume revive", "continue"}));
    EXPECT_FALSE(panel->view()->visible());
}

// The state authority took the offer as turned down while the advert was
// loading: the panel closes with the round resumed and answers nothing, the
// advert's late reward revives nobody, and the next offer opens afresh.
TEST_F(OverlayTest, AClosedOfferHidesThePanelAndItsLateAdvertRevivesNobody) {
    auto panel = UI_RevivePanel::Of(Part("RevivePanel"));
    Offer();
    EXPECT_TRUE(driver.Click("GameView_Mobile/RevivePanel/YesButton"));
    ASSERT_TRUE(pendingReward);
    events.clear();
    hub->Publish(ReviveOfferClosedEvent{});
    EXPECT_FALSE(panel->view()->visible());
    EXPECT_FALSE(panel->m_Loading->visible());
    EXPECT_EQ(events, std::vector<std::string>{"resume revive"});
    // This callback belongs to the offer that has just been closed. Called now, it must bring
    // neither the watched callback nor a continue, and the closing event repeated after it must
    // not resume the round a second time.
    pendingReward({"revive", 1});
    hub->Publish(ReviveOfferClosedEvent{});
    EXPECT_EQ(events, std::vector<std::string>{"resume revive"}) << "nothing more once closed";
    Offer();
    EXPECT_TRUE(panel->view()->visible());
    EXPECT_TRUE(driver.Click("GameView_Mobile/RevivePanel/NoButton"));
    // The list was not cleared after the closing, so its first entry is still the resume from
    // there. The other five belong to the new offer.
    EXPECT_EQ(events, (std::vector<std::string>{"resume revive", "pause revive", "exit callback", "no",
                                                "resume revive", "fail"}));
}

TEST_F(OverlayTest, AWarningHidesItsDurationAfterItsShowAndANewerOneRestarts) {
    auto warning = UI_WarningPopup::Of(Part("WarningPopup"));
    ASSERT_NE(warning, nullptr);
    hub->Publish(ShowWarningPopupEvent{"Boss incoming", 2.0f});
    EXPECT_EQ(warning->m_WarningText->text(), "Boss incoming");
    Frames(1, 0.01);
    EXPECT_TRUE(warning->m_Show->playing());
    Frames(10, 0.1);
    hub->Publish(ShowWarningPopupEvent{"Second wave", 2.0f});
    EXPECT_EQ(warning->m_WarningText->text(), "Second wave");
    // This is 2.5 s after the first warning, whose 2 s are over, but only 1.5 s after the second.
    // The 6 frames that follow bring the second to 2.1 s, just past its own end.
    Frames(15, 0.1);
    EXPECT_FALSE(warning->m_Hide->playing()) << "the first warning's hide was cancelled";
    Frames(6, 0.1);
    EXPECT_TRUE(warning->m_Hide->playing());
}

TEST_F(OverlayTest, AnAlertStaysItsDurationAfterItsShowCompletesOneSecondWhenZero) {
    auto alert = UI_AlertPopup::Of(Part("AlertPopup"));
    ASSERT_NE(alert, nullptr);
    EXPECT_FALSE(alert->m_AlertMessage->parent()->visible());
    for (float duration : {0.0f, 2.0f}) {
        hub->Publish(ShowAlertEvent{"Ore found", duration});
        auto* view = alert->m_AlertMessage->parent();
        EXPECT_TRUE(view->visible());
        EXPECT_EQ(alert->m_AlertMessage->text(), "Ore found");
        // The show transition takes 0.3 s; the hide starts `stay` after it.
        const int stay = duration <= 0 ? 10 : 20;
        // Stops two frames short of the hide, and the next four frames go two beyond it. With
        // duration 0 the hide is due at 1.3 s and the checks fall at 1.1 s and 1.5 s; with 2.0 it
        // is due at 2.3 s and they fall at 2.1 s and 2.5 s.
        Frames(3 + stay - 2, 0.1);
        EXPECT_FALSE(alert->m_Hide->playing()) << duration;
        Frames(4, 0.1);
        EXPECT_TRUE(alert->m_Hide->playing()) << duration;
        // The view stays visible while its hide transition plays and disappears at the end. This
        // also brings the panel back to its hidden state before the second round.
        Frames(5, 0.1);
        EXPECT_FALSE(view->visible());
    }
}

TEST(EmoteSectors, DirectionsPickTheirButtons) {
    // Turns an angle, counted clockwise from straight up, into an offset of length 50. Y grows
    // downwards, hence the minus before the cosine: 90 degrees gives about (50, 0), to the right.
    // The added 1 turns the index into a button number from 1 to 6.
    auto at = [](float degrees) {
        const float r = degrees * 3.14159265f / 180.0f;
        return EmoteSectorAt({std::sin(r) * 50, -std::cos(r) * 50}, 6) + 1;
    };
    // Six sectors of 60 degrees are centred on 0, 60, 120 and so on, so button 1 lies around
    // straight up and takes both 350 and 30. A direction on the far edge of a sector still belongs
    // to it: 30 gives 1, 90 gives 2 and 270 gives 5, while 31 is already button 2.
    const std::pair<float, int> cases[] = {{90, 2}, {180, 4}, {350, 1}, {30, 1},
                                           {31, 2}, {0, 1},   {270, 5}, {300, 6}};
    for (auto [degrees, button] : cases) EXPECT_EQ(at(degrees), button) << degrees;
    EXPECT_EQ(EmoteSectorAt({0, 0}, 6), 0) << "the centre reads as straight up";
}

TEST_F(OverlayTest, TheWheelHighlightsTheSectorUnderTheFingerAndKeepsItAcrossHideAndShow) {
    auto wheel = UI_EmoteWheel::Of(Part("EmoteWheel"));
    ASSERT_NE(wheel, nullptr);
    // The event carries a callback that the wheel answers during the publish. Starting from -2
    // keeps a request nobody answered apart from -1, the answer for no highlight.
    auto current = [this] {
        int32_t chosen = -2;
        hub->Publish(EmoteEvents::RequestCurrentEmoteFromEmoteWheelEvent{[&](int32_t i) { chosen = i; }});
        return chosen;
    };
    EXPECT_EQ(current(), -1) << "nothing highlighted yet";
    auto* stage = loom::ui::UIRoot::inst();
    const loom::Vector2 centre{500, 300};
    // The finger is already down when the wheel appears, and the moves below are given relative to
    // this point.
    stage->TouchBegin(centre);
    hub->Publish(ShowEmoteWheelEvent{});
    Frames(2, 0.1);
    EXPECT_TRUE(Part("EmoteWheel")->visible());
    EXPECT_FLOAT_EQ(Part("EmoteWheel")->alpha(), 1.0f);
    stage->TouchMove({centre.x + 60, centre.y});  // to the right: button 2
    // The answer is an index from 0, so button 2 reads as 1 and button 4, further down, as 3.
    EXPECT_EQ(current(), 1);
    // The highlight is a page of the button's own controller: the chosen one shows "over" and the
    // others have to be on "up".
    EXPECT_EQ(wheel->button(1)->GetController("button")->selectedPage(), "over");
    EXPECT_EQ(wheel->button(0)->GetController("button")->selectedPage(), "up");
    stage->TouchMove({centre.x, centre.y + 60});  // down: button 4
    EXPECT_EQ(current(), 3);
    stage->TouchEnd({centre.x, centre.y + 60});
    hub->Publish(HideEmoteWheelEvent{});
    Frames(3, 0.1);
    EXPECT_FALSE(Part("EmoteWheel")->visible());
    stage->TouchMove({centre.x - 60, centre.y});  // hidden: no change
    EXPECT_EQ(current(), 3) << "the last highlight stays";
}

TEST_F(OverlayTest, IconsAreSetOnceAndShortListsLeaveButtonsEmpty) {
    auto wheel = UI_EmoteWheel::Of(Part("EmoteWheel"));
    std::vector<const Texture2D*> four(4, reinterpret_cast<const Texture2D*>(&retryText));
    // Four icons meet six buttons, so the indexes 0 to 3 are filled and 4 and 5 stay null. The
    // wheel counts as set up all the same.
    hub->Publish(EmoteEvents::InitEmoteIconsEvent{four});
    EXPECT_TRUE(wheel->isIconsSetup());
    EXPECT_NE(wheel->icon(3), nullptr);
    EXPECT_EQ(wheel->icon(4), nullptr);
    EXPECT_EQ(wheel->icon(5), nullptr);
    hub->Publish(EmoteEvents::InitEmoteIconsEvent{{}});
    EXPECT_NE(wheel->icon(0), nullptr) << "only the first list counts";
}

}  // namespace
