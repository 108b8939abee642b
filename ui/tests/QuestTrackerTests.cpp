// The quest tracker on the real game screen, fed by content events: rows kept
// by id across updates, new tasks only from the list that supplies them, the
// reveal after the heading, and marks written only on a change.

#include <gtest/gtest.h>

#include "core/hub/events/HudEvents.h"
#include "core/hub/events/ScreenEvents.h"
#include "ui/hud/QuestTracker.h"
#include "ui/tests/HudTestSupport.h"

using namespace Quillmoor;
using namespace Quillmoor::test;

namespace {

using loom::ui::UIObject;

QuestHUDContent Quest(std::string id, std::string heading, std::vector<QuestHUDSubtaskData> steps = {}) {
    return {std::move(id), std::move(heading), std::move(steps)};
}
QuestHUDSubtaskData Step(std::string id, std::string caption, bool done = false) {
    return {std::move(id), std::move(caption), done, ""};
}

class QuestTrackerTest : public HudTest {
protected:
    QuestTrackerTest() {
        InstallQuestTrackerHudWidget();
        tokens.push_back(hub->Subscribe<QuestHUD::RequestUpdateContentEvent>([this] { ++requests; }));
        Room({{1, "Mirel", 40}});
        OpenGame();
        tracker = UI_QuestHUD::Of(Layout().GetChild("QuestHUD"));
    }
    void Send(std::vector<QuestHUDContent> general, std::vector<QuestHUDContent> core = {},
              std::vector<QuestHUDContent> side = {}) {
        QuestHUD::UpdateContentEvent e;
        e.generalQuestContent = std::move(general);
        e.coreQuestContent = std::move(core);
        e.sideQuestContent = std::move(side);
        hub->Publish(e);
    }
    std::vector<std::string> TaskIds() const {
        std::vector<std::string> ids;
        for (const auto& child : tracker->m_TaskList->children())
            ids.push_back(UI_QuestHUD_Task::Of(child.get())->QuestId());
        return ids;
    }
    std::unique_ptr<UI_QuestHUD_Task> Task(int i) const {
        return UI_QuestHUD_Task::Of(tracker->m_TaskList->GetChildAt(i));
    }
    std::unique_ptr<UI_QuestHUD_Subtask> Row(int task, int row) const {
        return UI_QuestHUD_Subtask::Of(Task(task)->m_SubtaskList->GetChildAt(row));
    }
    int requests = 0;
    std::shared_ptr<UI_QuestHUD> tracker;
};

TEST_F(QuestTrackerTest, TheSameContentTwiceKeepsEveryRowAndAStepsMarkFlipsOnce) {
    ASSERT_NE(tracker, nullptr);
    EXPECT_EQ(requests, 1) << "the tracker asks for its content when it starts";
    EXPECT_FALSE(tracker->view()->visible());
    hub->Publish<QuestHUD::ShowHUDEvent>();
    EXPECT_TRUE(driver.IsShown("GameView_Mobile/QuestHUD"));

    const auto content =
        std::vector{Quest("q1", "Find the seeds", {Step("s1", "Dig", true), Step("s2", "Plant")})};
    Send(content);
    ASSERT_EQ(TaskIds(), std::vector<std::string>{"q1"});
    EXPECT_FALSE(Row(0, 0)->view()->visible()) << "rows wait for the heading";
    Frames(10);
    ASSERT_TRUE(Row(0, 0)->view()->visible());
    EXPECT_EQ(Row(0, 0)->m_ShowCheckMark->selectedIndex(), 0) << "a new task's rows start unchecked";
    EXPECT_EQ(Row(0, 0)->m_Caption->text(), "Dig");

    UIObject* task = tracker->m_TaskList->GetChildAt(0);
    UIObject* row0 = Task(0)->m_SubtaskList->GetChildAt(0);
    UIObject* row1 = Task(0)->m_SubtaskList->GetChildAt(1);
    int markChanges = 0;
    Row(0, 0)->m_ShowCheckMark->onChanged.Add([&] { ++markChanges; });
    for (int i = 0; i < 3; ++i) Send(content);
    EXPECT_EQ(tracker->m_TaskList->GetChildAt(0), task);
    EXPECT_EQ(Task(0)->m_SubtaskList->GetChildAt(0), row0);
    EXPECT_EQ(Task(0)->m_SubtaskList->GetChildAt(1), row1);
    EXPECT_FALSE(Task(0)->m_ShowQuestHeadling->playing()) << "no reveal for what stays";
    EXPECT_FALSE(Row(0, 1)->m_ShowSubtask->playing());
    EXPECT_EQ(Row(0, 0)->m_ShowCheckMark->selectedIndex(), 1);
    EXPECT_EQ(markChanges, 1) << "the mark is written only on a change";

    hub->Publish<QuestHUD::HideHUDEvent>();
    EXPECT_FALSE(tracker->view()->visible());
}

TEST_F(QuestTrackerTest, NewTasksComeFromOneListAndRowsLeaveByTheirIds) {
    // Core supplies new tasks only while the general list is empty; the side
    // list and an empty id never show; a repeated id gives one task.
    Send({}, {Quest("c1", "Core one")}, {Quest("side", "Side")});
    EXPECT_EQ(TaskIds(), std::vector<std::string>{"c1"});
    Send({Quest("g1", "General"), Quest("", "No id"), Quest("g1", "Again")},
         {Quest("c1", "Core one"), Quest("c2", "New core")});
    EXPECT_EQ(TaskIds(), (std::vector<std::string>{"c1", "g1"})) << "c1 stays updated, c2 is not added";
    EXPECT_EQ(Task(1)->m_Heading->text(), "General");

    // The heading is never rewritten; a step that leaves goes, a new one of a
    // shown task appears at once.
    Send({Quest("g1", "Renamed", {Step("a", "First")})}, {Quest("c1", "Core one")});
    Frames(10);
    Send({Quest("g1", "Renamed again", {Step("b", "Second")})}, {Quest("c1", "Core one")});
    EXPECT_EQ(Task(1)->m_Heading->text(), "General");
    ASSERT_EQ(Task(1)->m_SubtaskList->numChildren(), 1);
    EXPECT_EQ(Row(1, 0)->QuestNodeId(), "b");
    EXPECT_TRUE(Row(1, 0)->view()->visible());

    // A quest in neither list leaves without going back to the pool.
    const int pooled = tracker->m_TaskList->poolSize();
    Send({Quest("g1", "General")});
    EXPECT_EQ(TaskIds(), std::vector<std::string>{"g1"});
    EXPECT_EQ(tracker->m_TaskList->poolSize(), pooled);
    Send({});
    EXPECT_TRUE(TaskIds().empty());
}

TEST_F(QuestTrackerTest, ARemovedScreenStopsListening) {
    ASSERT_NE(tracker, nullptr);
    const size_t open = Subscriptions();
    hub->Publish(RemoveAllViewsEvent{});
    Frames(2);
    EXPECT_LE(Subscriptions() + 3, open) << "the tracker's three subscriptions are gone";
    // A handler still subscribed would write to the removed rows.
    Send({Quest("g1", "General")});
    hub->Publish<QuestHUD::ShowHUDEvent>();
}

}  // namespace
