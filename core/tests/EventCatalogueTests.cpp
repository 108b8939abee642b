/*
 * Covers values that events work out or default by themselves. A finished game builds its key from
 * callbacks in the shared game context, while other events are checked for field order, unset
 * optionals and what a request holds when no subscriber fills it.
 */
#include <gtest/gtest.h>

#include "core/hub/MessageHub.h"
#include "core/hub/events/AccountEvents.h"
#include "core/hub/events/AnalyticsEvents.h"
#include "core/hub/events/BossEvents.h"
#include "core/hub/events/CombatEvents.h"
#include "core/hub/events/HomeSpaceEvents.h"
#include "core/hub/events/InventoryEvents.h"
#include "core/hub/events/MissionEvents.h"
#include "core/hub/events/ScreenEvents.h"
#include "core/hub/events/SessionEvents.h"
#include "core/hub/events/TutorialEvents.h"

using namespace Quillmoor;
using namespace Quillmoor::MessageHubEvents;

namespace {

struct GameContextGuard {
    // The context is shared, so the destructor empties it even when a test leaves early.
    ~GameContextGuard() { GameContextView::Current() = {}; }
};

TEST(EventCatalogue, GameCompleteEventDerivesItsKeyFromTheGameContext) {
    GameContextGuard guard;
    EXPECT_FALSE(GameCompleteEvent(true).EventKey.has_value());

    auto& context = GameContextView::Current();
    context.IsMissionMap = [] { return true; };
    context.CurrentMissionId = [] { return std::string("3-2"); };
    context.IsQuickMatch = [] { return true; };
    context.CurrentQuestId = [] { return std::string("m00g001"); };
    // The dash in "3-2" becomes an underscore in the key.
    EXPECT_EQ(GameCompleteEvent(true).EventKey, "mission_3_2_success");
    EXPECT_EQ(GameCompleteEvent(false).EventKey, "mission_3_2_failed");

    context.IsMissionMap = [] { return false; };
    // Off a mission map, a quick match takes the quest id instead, so "3-2" no longer appears.
    GameCompleteEvent quick(false);
    EXPECT_TRUE(quick.IsWin == false);
    EXPECT_EQ(quick.EventKey, "mission_m00g001_failed");
}

TEST(EventCatalogue, FieldsFollowTheConstructorOrderAndDefaults) {
    auto stack = UpdateSkillStackUIEvent{ESkillType::AugmentSkill, true}.WithCooldownDuration(2.5f);
    EXPECT_FALSE(stack.StackCount.has_value());
    EXPECT_EQ(stack.CooldownDuration, 2.5f);

    MissionCompletedEvent completed{PlayerLootPageDataStruct{PlayerRef{2}, 1, 0, 9}, 120.0f, true};
    // -1 marks a time that was not given, which 0 could not do.
    EXPECT_EQ(completed.secondaryObjectiveCompletionTime, -1.0f);
    EXPECT_EQ(completed.playerLootPageData.KillEnemyCount, 9);

    // A request answered by nobody reads unset.
    MessageHub hub;
    RequestCurrentSelectedPlanetEvent request;
    // Publishing takes the request itself, so a subscriber could write its answer into these
    // fields.
    hub.Publish(request);
    EXPECT_EQ(request.SelectedPlanetID, 0);
    EXPECT_TRUE(request.SelectedMissionID.empty());
}

}  // namespace
