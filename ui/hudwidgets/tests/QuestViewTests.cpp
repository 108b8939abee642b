// The quest panels in the mission screen: the escort mission's escape bar
// stays hidden until the first progress, then follows it; the tower-defence
// panel makes a bar per tower the manager names and follows each tower's
// health. The screen's removal leaves nothing subscribed.

#include <gtest/gtest.h>

#include "core/hub/events/HudEvents.h"
#include "core/hub/events/MissionEvents.h"
#include "core/hub/events/ScreenEvents.h"
#include "ui/hudwidgets/QuestViews.h"
#include "ui/missions/CampaignHuds.h"
#include "ui/tests/HudTestSupport.h"

using namespace Quillmoor;
using namespace Quillmoor::test;

namespace {

class QuestViewTest : public HudTest {};

TEST_F(QuestViewTest, TheEscapeBarShowsFromTheFirstProgressOn) {
    InstallQuestViews();
    questId = "m00g006";
    const auto before = Subscriptions();
    OpenGame();
    ASSERT_EQ(Layout().m_QuestView->url(), "ui://Game/m00g006");
    auto* panel = Layout().m_QuestView->componentAs<Game::UI_m00g006>();
    ASSERT_NE(panel, nullptr);
    auto* bar = panel->m_EscapeZoneProgress;
    EXPECT_FALSE(bar->visible());

    hub->Publish(UpdateEscapeZoneProgressEvent{3.0f, 12.0f});
    EXPECT_TRUE(bar->visible());
    EXPECT_DOUBLE_EQ(bar->max(), 12.0);
    EXPECT_DOUBLE_EQ(bar->value(), 3.0);
    hub->Publish(UpdateEscapeZoneProgressEvent{9.5f, 12.0f});
    EXPECT_DOUBLE_EQ(bar->value(), 9.5);

    hub->Publish(RemoveAllViewsEvent{});
    EXPECT_EQ(Subscriptions(), before);
}

TEST_F(QuestViewTest, TheTowerPanelHasABarPerTowerThatFollowsItsHealthUntilARestartContinueOrRemoval) {
    InstallQuestViews();
    questId = "TowerDefence";
    // The tower-defence manager, answering with its towers in table order.
    [[maybe_unused]] auto manager = hub->Subscribe<RequestTowerIDEvent>([](RequestTowerIDEvent& e) {
        if (e.Response) e.Response({"Tower0", "Tower1"});
    });
    const auto before = Subscriptions();
    OpenGame();
    ASSERT_EQ(Layout().m_QuestView->url(), "ui://Game/TowerDefence");
    auto* part = Layout().m_QuestView->componentAs<Game::UI_TowerDefence>();
    ASSERT_NE(part, nullptr);
    auto panel = UI_TowerDefence::Of(part);
    ASSERT_EQ(part->m_TowerDefenceHealthBars->numChildren(), 2);
    UI_HpBar* bars[] = {panel->BarAt(0), panel->BarAt(1)};
    ASSERT_NE(bars[0], nullptr);
    ASSERT_NE(bars[1], nullptr);
    EXPECT_EQ(bars[0]->TowerID, "Tower0");
    EXPECT_EQ(bars[1]->TowerID, "Tower1");
    // Kept past the screen's removal, which disposes them after resetting.
    const std::shared_ptr<loom::ui::UIObject> kept[] = {bars[0]->shared_from_this(),
                                                        bars[1]->shared_from_this()};
    const std::shared_ptr<loom::ui::UIProgressBar> fills[] = {
        std::static_pointer_cast<loom::ui::UIProgressBar>(bars[0]->m_hpProgressBar->shared_from_this()),
        std::static_pointer_cast<loom::ui::UIProgressBar>(bars[1]->m_hpProgressBar->shared_from_this())};
    auto values = [&] { return std::vector<double>{fills[0]->value(), fills[1]->value()}; };
    EXPECT_EQ(values(), (std::vector<double>{100, 100}));

    hub->Publish(TowerDamagedEvent{"Tower1", 200, 50});
    EXPECT_EQ(values(), (std::vector<double>{100, 25}));
    EXPECT_TRUE(bars[1]->isFlashing());
    hub->Publish(TowerDamagedEvent{"Tower7", 100, 1});  // no such tower
    EXPECT_EQ(values(), (std::vector<double>{100, 25}));

    // Each of these puts every bar back to full and stops its flash.
    struct Case {
        const char* what;
        std::function<void()> publish;
    };
    const Case cases[] = {
        {"restart", [&] { hub->Publish(RestartQuestEvent{}); }},
        {"continue", [&] { hub->Publish(RevivePanelContinueMissionEvent{}); }},
        {"removal", [&] { hub->Publish(RemoveAllViewsEvent{}); }},
    };
    for (const Case& c : cases) {
        hub->Publish(TowerDamagedEvent{"Tower0", 100, 10});
        hub->Publish(TowerDamagedEvent{"Tower1", 100, 60});
        EXPECT_EQ(values(), (std::vector<double>{10, 60})) << c.what;
        c.publish();
        EXPECT_EQ(values(), (std::vector<double>{100, 100})) << c.what;
        EXPECT_FALSE(bars[0]->isFlashing()) << c.what;
    }
    EXPECT_EQ(Subscriptions(), before);
}

}  // namespace
