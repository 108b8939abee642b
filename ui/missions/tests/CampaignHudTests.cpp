// The campaign chapters' HUD pieces made from the shipped package and fed by
// the chapters' hub events, on the manual clock.

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "core/hub/events/CampaignEvents.h"
#include "core/hub/events/CampaignHudEvents.h"
#include "core/hub/events/MissionEvents.h"
#include "core/localization/LocalizationData.h"
#include "core/services/Logger.h"
#include "core/tests/ScreenTestFixture.h"
#include "platform/engine/Log.h"
#include "platform/engine/Time.h"
#include "platform/localization/LocalizationSettings.h"
#include "platform/ui/Controller.h"
#include "ui/missions/CampaignHuds.h"
#include "ui/missions/ResultPanel.h"

using namespace Quillmoor;
using namespace Quillmoor::test;
using GameComplete = MessageHubEvents::GameCompleteEvent;

namespace {

// Builds one HUD at a time from the "Campaign" package, connects it to the hub and checks its
// widgets after each published event. Time moves only through `Frames`, so the waits in the tests
// are exact sums of frame steps.
class CampaignHudTest : public ScreenTest {
protected:
    CampaignHudTest() {
        loom::Log::SetStderrEnabled(getenv("RUN_LOG") != nullptr);
        hubOwner->gameObject()->AddComponent<Logger>();
        auto& texts = loom::localization::LocalizationSettings::Instance();
        texts.Configure(std::string(QUILLMOOR_SOURCE_DIR) + "/content/Localization");
        auto ready = texts.InitializationOperation();
        // Waits for the text table for at most 500 rounds of 10 ms, about 5 s. Each round also
        // runs a frame, so work that needs the main loop can go on.
        for (int i = 0; i < 500 && !texts.GetTable("CampaignLocalization"); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            Frames(1);
        }
        RegisterMissionScreens();
        StartScreens();
    }
    ~CampaignHudTest() override {
        // Lets the HUD clean up while `root`, which owns it, is still alive; members are destroyed
        // only after this body.
        if (view) view->OnRemove();
    }
    template <class T>
    T* Make(const char* item) {
        // `root` owns the object, while `view` and the returned pointer only look into it. An item
        // of another class gives null, which the tests assert on.
        root = loom::ui::UIPackage::CreateObject("Campaign", item);
        auto* hud = dynamic_cast<T*>(root.get());
        view = hud;
        if (hud) hud->Init(tokens, hub);
        return hud;
    }
    // Negative points mean a text without a number, so 0 can still be passed as a real score.
    static std::string Text(const char* key, int points = -1) {
        return points < 0
                   ? Localization::LocalizationData::GetLocaleString("CampaignLocalization", key)
                   : Localization::LocalizationData::GetLocaleString("CampaignLocalization", key, points);
    }

    std::shared_ptr<loom::ui::UIObject> root;
    IQuestView* view = nullptr;
};

TEST_F(CampaignHudTest, TheHealthBarRoundsHalfToEvenAndColoursAndFlashesByPercent) {
    struct Case {
        int32_t max, current, percent;
        loom::Color bar, flashTo;
        bool flash;
    };
    const loom::Color green = loom::Color::green(), yellow = loom::Color::yellow(), red = loom::Color::red(),
                      white = loom::Color::white();
    // Covers both sides of each limit: green from 50 percent, yellow from 25 to 49, red below. 1
    // of 8 is 12.5 and rounds to the even 12; 1 of 3 gives 33. A maximum of 0 counts as 0 percent,
    // whatever the current value. Anything below full health flashes, to red, or to white when the
    // bar itself is red.
    const Case cases[] = {
        {100, 100, 100, green, {}, false}, {100, 50, 50, green, red, true}, {100, 49, 49, yellow, red, true},
        {100, 25, 25, yellow, red, true},  {100, 24, 24, red, white, true}, {3, 1, 33, yellow, red, true},
        {8, 1, 12, red, white, true},      {0, 0, 0, red, white, true},     {0, 5, 0, red, white, true},
    };
    auto holder = loom::ui::UIPackage::CreateObject("Campaign", "HpBar");
    auto* bar = dynamic_cast<UI_HpBar*>(holder.get());
    ASSERT_NE(bar, nullptr) << "the package item is made as the hand-written class";
    bar->Init("Top");
    EXPECT_EQ(bar->TowerID, "Top");
    ASSERT_NE(bar->bar(), nullptr);
    for (const Case& c : cases) {
        const std::string label = std::to_string(c.current) + "/" + std::to_string(c.max);
        EXPECT_EQ(HealthPercent(c.max, c.current), c.percent) << label;
        int started = 0;
        // The callback counts the flashes that start: none at full health, exactly one for each
        // other case.
        bar->Update(c.max, c.current, [&] { ++started; });
        EXPECT_EQ(bar->m_hpProgressBar->value(), c.percent) << label;
        EXPECT_EQ(bar->bar()->fillColor, c.bar) << label;
        EXPECT_EQ(bar->isFlashing(), c.flash) << label;
        if (!c.flash) {
            Frames(3, 0.05);
            EXPECT_EQ(started, 0) << label;
            EXPECT_EQ(bar->m_barBg->fillColor, loom::Color::black()) << label;
            continue;
        }
        Frames(2, 0.05);  // half way out: the background has reached its flash colour
        EXPECT_EQ(started, 1) << label;
        EXPECT_EQ(bar->m_barBg->fillColor, c.flashTo) << label;
        // 0.1 s went by on the way out; these 0.15 s cover the way back with a frame to spare, so
        // the background is black before the next case.
        Frames(3, 0.05);  // and back
        EXPECT_FALSE(bar->isFlashing()) << label;
        EXPECT_EQ(bar->m_barBg->fillColor, loom::Color::black()) << label;
    }
    // 1 of 4 is 25 percent, which starts a flash; the reset comes before any frame runs and so has
    // to stop it midway. The empty callback must be accepted too.
    bar->Update(4, 1, {});
    bar->Reset();
    EXPECT_FALSE(bar->isFlashing());
    EXPECT_EQ(bar->m_hpProgressBar->value(), 100);
    EXPECT_EQ(bar->bar()->fillColor, green);
}

TEST_F(CampaignHudTest, ChapterTwoCountsUpAndFollowsItsDrillsByIdAndItsEnd) {
    auto* hud = Make<UI_Campaign002>("Campaign002");
    ASSERT_NE(hud, nullptr);
    EXPECT_EQ(hud->m_CountUpTimerText->text(), "00:00");
    EXPECT_EQ(hud->m_ScoreText->text(), Text("Camp001_Scores", 0));
    // Runs the clock 20 s forward, so the start time sent next, 12.5 s ago, lies after zero. The
    // event carries a start time, and the HUD shows the time since: 12 seconds and 500
    // thousandths.
    Frames(200, 0.1);
    hub->Publish(Camp002_UpdateTimerEvent{loom::Time::time() - 12.5f});
    EXPECT_EQ(hud->m_CountUpTimerText->text(), "12:500");
    hub->Publish(Camp002_UpdateScoreEvent{42});
    EXPECT_EQ(hud->m_ScoreText->text(), Text("Camp001_Scores", 42));

    // Two drills with different times tell the bars apart: after 5 s, 5 of 10 s leaves 50 percent
    // and 15 of 20 s leaves 75. The tolerance of 2 allows for a frame's step.
    hub->Publish(Camp002_DrillSpawnedEvent{7, 10.0f});
    hub->Publish(Camp002_DrillSpawnedEvent{9, 20.0f});
    auto* list = hud->m_DrillCountdownList;
    ASSERT_EQ(list->numChildren(), 2);
    Frames(50, 0.1);  // 5 s: halfway and a quarter of the way down
    auto* first = dynamic_cast<UI_Campaign002DrillCountdown*>(list->GetChildAt(0));
    auto* second = dynamic_cast<UI_Campaign002DrillCountdown*>(list->GetChildAt(1));
    ASSERT_TRUE(first && second);
    EXPECT_NEAR(first->value(), 50, 2);
    EXPECT_NEAR(second->value(), 75, 2);
    hub->Publish(Camp002_DrillDestroyedEvent{7});
    hub->Publish(Camp002_DrillSelfDestructEvent{123});  // unknown: nothing
    // Drill 7 is gone and the unknown id 123 removed nothing, so the one bar left must be that of
    // drill 9.
    ASSERT_EQ(list->numChildren(), 1);
    EXPECT_EQ(dynamic_cast<UI_Campaign002DrillCountdown*>(list->GetChildAt(0))->DrillId, 9);
    hub->Publish(Camp002_DrillSelfDestructEvent{9});
    EXPECT_EQ(list->numChildren(), 0);

    hub->Publish(Camp002_SelfDestructWarningToggledEvent{true});
    EXPECT_EQ(hud->m_WarningController->selectedIndex(), 1);
    hub->Publish(Camp002_SelfDestructWarningToggledEvent{false});
    EXPECT_EQ(hud->m_WarningController->selectedIndex(), 0);

    using Reason = Campaign002::EEndCampaignReason;
    struct Case {
        Reason reason;
        const char* title;
        bool drillTransition;
    };
    // Must be in place before the loop, whose last case logs the error checked at the end.
    loom::ScopedLogCapture log;
    // The value 5 is none of the named reasons: it falls back to the completed title and the
    // player-died transition, and logs an error.
    for (const Case& c : {Case{Reason::DrillSelfDestruct, "Camp002_DrillExploded", true},
                          Case{Reason::PlayerDeath, "Camp002_Died", false},
                          Case{static_cast<Reason>(5), "Camp002_Completed", false}}) {
        // Both transitions are stopped first, so `playing` tells only what this event started and
        // not what an earlier case left running.
        hud->m_DrillSelfDestructTransition->Stop();
        hud->m_PlayerDiedTransition->Stop();
        hub->Publish(Camp002_BeforeEndCampaignEvent{c.reason});
        EXPECT_EQ(hud->m_OnSelfDestructTitle->text(), Text(c.title)) << c.title;
        EXPECT_EQ(hud->m_DrillSelfDestructTransition->playing(), c.drillTransition) << c.title;
        EXPECT_EQ(hud->m_PlayerDiedTransition->playing(), !c.drillTransition) << c.title;
    }
    EXPECT_TRUE(log->Contains(loom::LogLevel::Error,
                              "UI_Campaign002.OnBeforeEndCampaign: did not handle end reason 5!"));
}

TEST_F(CampaignHudTest, ChapterThreeShowsItsOrbsTimerAndDamageNoteAndStartsAgainOnRestart) {
    int started = 0;
    // Subscribed before the HUD is made, because its `Init` already publishes the start event.
    tokens.push_back(hub->Subscribe<Camp003_StartCampaign>([&] { ++started; }));
    auto* hud = Make<UI_Campaign003>("Campaign003");
    ASSERT_NE(hud, nullptr);
    EXPECT_EQ(started, 1);
    EXPECT_FALSE(hud->m_Timer->visible());
    EXPECT_FALSE(hud->m_OreOnDamagedGroup->visible());
    auto* top = dynamic_cast<UI_HpBar*>(hud->m_TopHpBar);
    auto* bottom = dynamic_cast<UI_HpBar*>(hud->m_BottomHpBar);
    ASSERT_TRUE(top && bottom);
    EXPECT_EQ(top->TowerID, "Top");
    EXPECT_EQ(bottom->TowerID, "Bottom");

    // Taken before any timer event, to show that "00:16" changes nothing and that "00:15" is the
    // first time to turn yellow.
    const loom::Color normal = hud->m_Timer->textFormat().color;
    hub->Publish(Camp003_TimerUpdateEvent{"00:16"});
    EXPECT_TRUE(hud->m_Timer->visible() && top->visible() && bottom->visible());
    EXPECT_EQ(hud->m_Timer->textFormat().color, normal);
    hub->Publish(Camp003_TimerUpdateEvent{"00:15"});
    EXPECT_EQ(hud->m_Timer->textFormat().color, loom::Color::yellow());
    hub->Publish(Camp003_TimerUpdateEvent{"00:14"});
    EXPECT_EQ(hud->m_Timer->textFormat().color, loom::Color::yellow());

    // Each orb's event moves its own bar only: the bottom one goes to 49 while the top one stays
    // at 100.
    hub->Publish(Camp003_OnOrbDamaged{EOrbPosition::Bottom, 100, 49});
    EXPECT_EQ(bottom->m_hpProgressBar->value(), 49);
    EXPECT_EQ(top->m_hpProgressBar->value(), 100);
    Frames(1, 0.05);
    EXPECT_TRUE(hud->m_OreOnDamagedGroup->visible());
    Frames(15, 0.1);  // a second hit 1.5 s later starts the 2 s note again
    hub->Publish(Camp003_OnOrbDamaged{EOrbPosition::Top, 100, 10});
    // Now 3 s after the first hit but 1.5 s after the second, so the note is visible only if the
    // second hit restarted its 2 s. The 0.8 s that follow bring it to 2.3 s, and it hides.
    Frames(15, 0.1);
    EXPECT_TRUE(hud->m_OreOnDamagedGroup->visible());
    Frames(8, 0.1);
    EXPECT_FALSE(hud->m_OreOnDamagedGroup->visible());
    EXPECT_EQ(top->m_hpProgressBar->value(), 10);

    // A restart hides the timer and refills both bars, but does not bring back the timer's first
    // colour.
    hub->Publish(RestartQuestEvent{});
    EXPECT_FALSE(hud->m_Timer->visible());
    EXPECT_EQ(hud->m_Timer->text(), "00:00");
    EXPECT_EQ(top->m_hpProgressBar->value(), 100);
    EXPECT_EQ(bottom->m_hpProgressBar->value(), 100);
    EXPECT_EQ(hud->m_Timer->textFormat().color, loom::Color::yellow()) << "yellow for good";

    // Shows the pieces again after the restart, so that the win can be seen to leave them and the
    // loss to hide them.
    hub->Publish(Camp003_ShowViewEvent{true});
    hub->Publish(GameComplete(true));
    EXPECT_TRUE(hud->m_Timer->visible());
    hub->Publish(GameComplete(false));
    EXPECT_FALSE(hud->m_Timer->visible() || top->visible() || bottom->visible());
}

TEST_F(CampaignHudTest, ChapterFourShowsItsStartScoreColoursAndFadeOut) {
    auto* hud = Make<UI_Campaign004>("Campaign004");
    ASSERT_NE(hud, nullptr);
    EXPECT_FALSE(hud->m_Timer->visible());
    EXPECT_EQ(hud->m_Score->text(), "0");
    EXPECT_EQ(hud->m_Score->textFormat().color, loom::Color::red());

    int startDone = 0;
    // The event carries a callback that the HUD runs when the start card is done. Only then do the
    // card hide and the timer and score appear.
    hub->Publish(Camp004_ShowMissionStartEvent{[&] { ++startDone; }});
    auto* start = hud->m_CustomMissionStart;
    EXPECT_TRUE(start->visible());
    EXPECT_EQ(start->m_MissionTitle->text(), Text("Camp004_FinalTrialDescription"));
    EXPECT_EQ(start->m_MapName->text(), Text("Camp004_FinalTrialTitle"));
    Frames(10, 0.1);
    EXPECT_EQ(startDone, 1);
    EXPECT_FALSE(start->visible());
    EXPECT_TRUE(hud->m_Timer->visible() && hud->m_Score->visible());

    // Pairs each hint event with its controller page: normal attack is 1, skill is 2, none is 0.
    // None comes last, so it has to lead back from a page other than 0.
    for (auto [event, index] : {std::pair{0, 1}, std::pair{1, 2}, std::pair{2, 0}}) {
        if (event == 0) hub->Publish(Camp004_ShowNormalAttackHintEvent{});
        if (event == 1) hub->Publish(Camp004_ShowSkillHintEvent{});
        if (event == 2) hub->Publish(Camp004_ShowNoneHintEvent{});
        EXPECT_EQ(hud->m_TutorialStep->selectedIndex(), index);
    }

    hub->Publish(Camp004_KilledEnemyUpdatePointEvent{17});
    EXPECT_EQ(hud->m_Score->text(), "17");
    struct Case {
        uint8_t r, g, b, a;
        bool fire;
    };
    // The fire shows for any colour but opaque white: an alpha of 254 is enough to light it. The
    // closing white checks that it goes out again.
    for (const Case& c : {Case{255, 255, 255, 255, false}, Case{255, 128, 0, 255, true},
                          Case{255, 255, 255, 254, true}, Case{255, 255, 255, 255, false}}) {
        Camp004_ScoreUpdateColorEvent e;
        e.Color = {c.r, c.g, c.b, c.a};
        hub->Publish(e);
        EXPECT_EQ(hud->m_OnFireGif->visible(), c.fire) << int(c.g) << " " << int(c.a);
    }
    Camp004_TimerUpdateColorEvent timerColour;
    // The timer's colour runs from 0 to 1, unlike the score's, which is given from 0 to 255.
    timerColour.Color = {1, 0, 0, 1};
    hub->Publish(timerColour);
    EXPECT_EQ(hud->m_Timer->textFormat().color, loom::Color::red());

    int fadeDone = 0;
    hub->Publish(Camp004_PreCompletedFadeoutEvent{[&] { ++fadeDone; }});
    // The callback must wait for the fade and not run inside `Publish`; a second of frames later
    // it has run once.
    EXPECT_EQ(fadeDone, 0);
    Frames(10, 0.1);
    EXPECT_EQ(fadeDone, 1);

    // Unlike chapter three, a restart here also resets the timer's colour, from the red set above
    // to white.
    hub->Publish(RestartQuestEvent{});
    EXPECT_EQ(hud->m_Timer->text(), "00:00");
    EXPECT_EQ(hud->m_Timer->textFormat().color, loom::Color::white());
    EXPECT_EQ(hud->m_Score->text(), "0");
    EXPECT_FALSE(hud->m_OnFireGif->visible());
    hub->Publish(GameComplete(false));
    EXPECT_FALSE(hud->m_Timer->visible());
}

TEST_F(CampaignHudTest, ChapterOneShowsTimerAndScoreAndHidesOnALoss) {
    int started = 0;
    // As in chapter three, `Init` publishes the start event, so the subscription has to come
    // first.
    tokens.push_back(hub->Subscribe<Camp001_StartCampaign>([&] { ++started; }));
    auto* hud = Make<UI_Campaign001>("Campaign001");
    ASSERT_NE(hud, nullptr);
    EXPECT_EQ(started, 1);
    hub->Publish(Camp001_TimerUpdateEvent{"02:10"});
    hub->Publish(Camp001_KilledEnemyUpdatePointEvent{8});
    EXPECT_EQ(hud->m_Timer->text(), "02:10");
    EXPECT_EQ(hud->m_Score->text(), Text("Camp001_Scores", 8));
    // A win keeps the HUD on screen; only the loss hides it, and here through the one group that
    // holds it.
    hub->Publish(GameComplete(true));
    EXPECT_TRUE(hud->m_Main->visible());
    hub->Publish(GameComplete(false));
    EXPECT_FALSE(hud->m_Main->visible());
}

}  // namespace
