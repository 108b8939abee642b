// The escort mission's quest panel in the mission screen: the escape bar
// stays hidden until the first progress, then follows it; the screen's
// removal leaves nothing subscribed.

#include <gtest/gtest.h>

#include "core/hub/events/HudEvents.h"
#include "core/hub/events/ScreenEvents.h"
#include "ui/hudwidgets/QuestViews.h"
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

}  // namespace
