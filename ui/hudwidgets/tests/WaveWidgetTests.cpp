// The wave bar and the wave action panel on the real game screen, driven
// through the wave generator's callbacks and the round's hub events.

#include <gtest/gtest.h>

#include "campaigns/roguelike/RoguelikeManager.h"
#include "core/hub/events/HudEvents.h"
#include "core/hub/events/MissionTelemetryEvents.h"
#include "maps/definitions/EnemyWaveCallbacks.h"
#include "maps/definitions/WaveSO.h"
#include "platform/ui/Controller.h"
#include "platform/ui/UIText.h"
#include "platform/ui/UIWidgets.h"
#include "ui/hudwidgets/InRoundHud.h"
#include "ui/hudwidgets/WaveWidgets.h"
#include "ui/popups/OverlayPopups.h"
#include "ui/tests/HudTestSupport.h"

using namespace Quillmoor;
using namespace Quillmoor::test;
using C = Quillmoor::Maps::EnemyWaveCallbacks;

namespace {

// The constructor only installs widgets and subscribes; each test opens the game itself, because
// one of them must count callback listeners before the screen exists. Hub events and picked ids
// are kept in arrival order, so tests can compare whole sequences.
class WaveWidgetTest : public HudTest {
protected:
    WaveWidgetTest() {
        InstallInRoundHudWidgets();
        InstallOverlayPopups();  // the revive panel hides, uncovering the cards
        tokens.push_back(hub->Subscribe<MissionActionShowEvent>(
            [this](MissionActionShowEvent& e) { events.push_back("show " + e.ActionID); }));
        tokens.push_back(hub->Subscribe<MissionSelectedActionEvent>(
            [this](MissionSelectedActionEvent& e) { events.push_back("selected " + e.ActionID); }));
    }
    Game::UI_EnemyWaveBar& Bar() { return *Layout().m_EnemyWaveBar; }
    Game::UI_WaveActionPanel& Panel() { return *Layout().m_BuffOptionPanel; }
    std::string Page() { return Panel().m_Page->selectedPage(); }
    // Publishes one offer whose ids also name the cards: id 12 becomes "Buff 12", with a null
    // first argument in place of buff data. A click on a card ends in picks through the callback.
    // Three frames of 0.1 s run before returning, so callers get cards that can already be
    // clicked.
    void Offer(std::vector<uint8_t> ids) {
        ShowBuffOptionsEvent e;
        for (auto id : ids)
            e.BuffOptionPropsList.emplace_back(nullptr, "Buff " + std::to_string(id), "does things", id);
        e.OnClickCallback = [this](uint8_t id) { picks.push_back(id); };
        hub->Publish(e);
        Frames(3, 0.1);  // the cards fade in
    }
    std::vector<std::string> events;
    std::vector<uint8_t> picks;
};

TEST_F(WaveWidgetTest, TheWaveBarCountsWavesFillsBetweenThemAndHidesForGood) {
    OpenGame();
    Maps::WaveSO waves;
    waves.TotalWaveCountWithoutBoss = 2;
    C::OnNormalWaveSetupCallback->Raise(&waves);
    EXPECT_TRUE(Bar().visible());
    EXPECT_EQ(Bar().m_IsLoop->selectedPage(), "false");
    EXPECT_EQ(Bar().m_NextWaveText->text(), "1/2");

    C::OnNextNormalWaveStartCallback->Raise(120);
    // The bar shows elapsed time, not the remainder it is given: 120 - 120 = 0 here, and 120 - 30
    // = 90 below, with the maximum kept at the 120 from the wave's start.
    C::OnTickRemainsUntilNextNormalWaveCallback->Raise(120);
    EXPECT_DOUBLE_EQ(Bar().value(), 0);
    C::OnTickRemainsUntilNextNormalWaveCallback->Raise(30);
    EXPECT_DOUBLE_EQ(Bar().value(), 90);
    EXPECT_DOUBLE_EQ(Bar().max(), 120);

    // The index is zero-based and the text adds one, so index 2 reads as 3. It isn't clamped to
    // the total of 2, which leaves boss waves out.
    C::OnWaveIndexChangedCallback->Raise(2);  // a boss wave after the normal ones
    EXPECT_EQ(Bar().m_NextWaveText->text(), "3/2");
    C::OnNormalWaveFinishedCallback->Raise();
    EXPECT_FALSE(Bar().visible());

    // A looping schedule keeps the bar and writes no text; none hides the bar.
    Maps::WaveSO loop;
    loop._isLoop = true;
    // The total of 9 would show up in the text if a looping setup wrote one; the old "3/2" staying
    // in place proves that it did not.
    loop.TotalWaveCountWithoutBoss = 9;
    C::OnNormalWaveSetupCallback->Raise(&loop);
    EXPECT_TRUE(Bar().visible());
    EXPECT_EQ(Bar().m_IsLoop->selectedPage(), "true");
    EXPECT_EQ(Bar().m_NextWaveText->text(), "3/2");
    C::OnNormalWaveSetupCallback->Raise(nullptr);
    EXPECT_FALSE(Bar().visible());
}

TEST_F(WaveWidgetTest, TheScreensRemovalStopsTheWaveBarsCallbacks) {
    // The callbacks are static and outlive a screen, so the test compares against a baseline
    // instead of expecting zero listeners.
    auto counts = [] {
        return std::vector<size_t>{
            C::OnWaveIndexChangedCallback->Count(), C::OnNextNormalWaveStartCallback->Count(),
            C::OnTickRemainsUntilNextNormalWaveCallback->Count(), C::OnNormalWaveSetupCallback->Count(),
            C::OnNormalWaveFinishedCallback->Count()};
    };
    const auto before = counts();
    OpenGame();
    auto opened = before;
    // Opening the screen must add exactly one listener to each callback; a double subscription
    // fails here just as a missing one does.
    for (auto& c : opened) ++c;
    EXPECT_EQ(counts(), opened);
    ViewHelper::messageHub->Publish(RemoveAllViewsEvent{});
    EXPECT_EQ(counts(), before);
}

TEST_F(WaveWidgetTest, AnOfferShowsItsCardsAndTakesOnePick) {
    OpenGame();
    Offer({7, 12});
    EXPECT_EQ(Page(), "Buff");
    auto* list = Panel().m_BuffOptionPage->m_BuffOptions;
    ASSERT_EQ(list->numChildren(), 2);
    EXPECT_EQ(UI_BuffOption::Of(list->GetChildAt(1))->view()->m_Name->text(), "Buff 12");
    // One show event per card, in the order offered, and no selection yet.
    EXPECT_EQ(events, (std::vector<std::string>{"show 7", "show 12"}));

    const std::string card = "GameView_Mobile/BuffOptionPanel/BuffOptionPage/BuffOptions/";
    // The driver finds objects by path, so the cards need names of their own. They can be named
    // only after the offer has filled the list.
    list->GetChildAt(1)->SetName("second");
    list->GetChildAt(0)->SetName("first");
    EXPECT_TRUE(driver.Click(card + "second"));
    EXPECT_EQ(Page(), "WaitingPlayer");
    // Further clicks on the same offer grant nothing more.
    Panel().m_Page->SetSelectedPage("Buff");
    driver.Click(card + "first");
    driver.Click(card + "second");
    EXPECT_EQ(picks, (std::vector<uint8_t>{12}));
    EXPECT_EQ(UI_WaveActionPanel::Of(&Panel())->upgradeCount(), 1);

    // The next offer reuses the cards and takes a pick again.
    hub->Publish(HideBuffOptionsEvent{});
    // The list shrinks from two cards to one, and the pick taken by the previous offer no longer
    // blocks this one.
    Offer({3});
    ASSERT_EQ(list->numChildren(), 1);
    list->GetChildAt(0)->SetName("only");
    EXPECT_TRUE(driver.Click(card + "only"));
    EXPECT_EQ(picks, (std::vector<uint8_t>{12, 3}));
    EXPECT_EQ(events.back(), "selected 3");
}

TEST_F(WaveWidgetTest, TheExperienceBarTweensAndTheTutorialShowsThePanelWithoutIt) {
    OpenGame();
    EXPECT_TRUE(Panel().visible());
    EXPECT_TRUE(Panel().m_ExpBar->visible());
    // Maximum and level are written at once, but the value is tweened: strictly between 0 and 40
    // after 0.1 s, and exactly 40 after 0.3 s.
    hub->Publish(RoguelikeMode::UpdateRoguelikeExpUIEvent{40, 80, 3});
    EXPECT_DOUBLE_EQ(Panel().m_ExpBar->max(), 80);
    EXPECT_EQ(Panel().m_ExpBar->m_Level->text(), "3");
    Frames(1, 0.1);
    EXPECT_GT(Panel().m_ExpBar->value(), 0);
    EXPECT_LT(Panel().m_ExpBar->value(), 40);
    Frames(2, 0.1);
    EXPECT_DOUBLE_EQ(Panel().m_ExpBar->value(), 40);

    ViewHelper::messageHub->Publish(RemoveAllViewsEvent{});
    // The flag is set between removing the old screen and opening the next, so the new screen is
    // built with it.
    tutorialMap = true;
    OpenGame();
    EXPECT_TRUE(Panel().visible());
    EXPECT_FALSE(Panel().m_ExpBar->visible());
}

}  // namespace
