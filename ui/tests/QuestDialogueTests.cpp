// The quest journal and a conversation of the dialogue system driving the
// HUD's quest tracker, alerts and dialogue panel through the bridges, with
// the shipped mission quest database.

#include <gtest/gtest.h>

#include "core/hub/events/HudEvents.h"
#include "core/tests/ScreenTestFixture.h"
#include "platform/dialogue/DialogueManager.h"
#include "platform/dialogue/QuestJournal.h"
#include "ui/hud/DialogueBridge.h"

using namespace Quillmoor;
using namespace loom::dialogue;

namespace {

// Runs a real dialogue manager and quest journal on the shipped database and records what the
// bridges publish on the hub. SetUp loads the database, makes the dialogue bridge the default UI
// and registers the journal with the manager, so that a conversation's script can add quests to
// it. Show, hide and update go into one list that keeps their order, while alerts, spoken lines
// and offers are kept apart. Tests that attach the tracker or the alert bridge to the journal
// detach it again before they end.
class QuestDialogueTest : public test::ScreenTest {
protected:
    void SetUp() override {
        // A fatal failure in SetUp makes GoogleTest skip the test body, so a database that fails
        // to load is reported here and not as a missing quest later.
        ASSERT_TRUE(manager.LoadDatabase(std::string(QUILLMOOR_SOURCE_DIR) +
                                         "/content/Data/Dialogue/MissionQuests.json"));
        manager.SetDefaultDialogueUI(&dialogue);
        journal.Register(manager);
        tokens.push_back(hub->Subscribe<QuestHUD::ShowHUDEvent>([this] { events.push_back("show"); }));
        tokens.push_back(hub->Subscribe<QuestHUD::HideHUDEvent>([this] { events.push_back("hide"); }));
        tokens.push_back(
            hub->Subscribe<QuestHUD::UpdateContentEvent>([this](QuestHUD::UpdateContentEvent& e) {
                events.push_back("update");
                last = e;
            }));
        tokens.push_back(hub->Subscribe<ShowAlertEvent>([this](ShowAlertEvent& e) { alerts.push_back(e); }));
        // Spoken lines and the exit share one list, which lets a test check that the exit comes
        // after the last line.
        tokens.push_back(hub->Subscribe<DialogLineUpdateEvent>(
            [this](DialogLineUpdateEvent& e) { lines.push_back(e.SpeakerName + ": " + e.DialogLine); }));
        tokens.push_back(hub->Subscribe<DialogResponsesUpdateEvent>(
            [this](DialogResponsesUpdateEvent& e) { offers.push_back(e); }));
        tokens.push_back(hub->Subscribe<DialogExitEvent>([this] { lines.push_back("exit"); }));
    }
    void AddAll() {
        // Each id must be in the loaded database, since the found asset is dereferenced.
        for (const char* id : {"m01g001", "m01g002", "m01g003", "m01g004", "m01g005"})
            journal.AddQuest(*manager.FindQuestAsset(id));
    }
    static std::vector<std::string> Headings(const std::vector<QuestHUD::QuestHUDContent>& list) {
        std::vector<std::string> out;
        for (const auto& q : list) out.push_back(q.questId + " " + q.heading);
        return out;
    }

    // Members are built in this order and destroyed in reverse. The journal's initialiser calls
    // manager.messages(), so the manager has to stand above it.
    DialogueManager manager;
    QuestJournal journal{manager.messages()};
    DialogueHudBridge dialogue{*hub};
    QuestHudBridge tracker{*hub};
    QuestAlertBridge alertBridge{*hub};
    std::vector<std::string> events;
    QuestHUD::UpdateContentEvent last;
    std::vector<ShowAlertEvent> alerts;
    std::vector<std::string> lines;
    std::vector<DialogResponsesUpdateEvent> offers;
};

TEST_F(QuestDialogueTest, TheTrackerListsTrackedQuestsByGroupAndState) {
    AddAll();
    // Only this quest is activated by hand; m01g002 and m01g003 are listed below without such a
    // call.
    journal.FindQuest("m01g001")->SetState(QuestState::Active);
    journal.SetQuestHUD(&tracker);
    tracker.Show(journal);
    tracker.Show(journal);
    EXPECT_EQ(std::count(events.begin(), events.end(), "show"), 1) << "a second show changes nothing";
    EXPECT_EQ(Headings(last.coreQuestContent), (std::vector<std::string>{"m01g001 Clear the orchard"}));
    EXPECT_EQ(Headings(last.generalQuestContent), (std::vector<std::string>{"m01g002 Gather berries"}));
    EXPECT_EQ(Headings(last.sideQuestContent), (std::vector<std::string>{"m01g003 Find the lost kitten"}))
        << "a group of another name and an untracked quest are listed nowhere";

    // Subtasks: body and icon items with their nodes; other kinds are left out.
    const auto& core = last.coreQuestContent.at(0);
    // Only the Bugs step is listed so far; Crate joins once its node turns Active below.
    ASSERT_EQ(core.subtasks.size(), 1u);
    EXPECT_EQ(core.subtasks[0].QuestNodeId, "Bugs");
    EXPECT_FALSE(core.subtasks[0].IsCompleted);
    const auto& general = last.generalQuestContent.at(0);
    ASSERT_EQ(general.subtasks.size(), 1u) << "the button item and the empty item without a node add nothing";
    EXPECT_EQ(general.subtasks[0].Caption, "Five berries");

    // The journal repaints on every change.
    Quest* orchard = journal.FindQuest("m01g001");
    orchard->SetNodeState("Bugs", QuestNodeState::True);
    orchard->SetNodeState("Crate", QuestNodeState::Active);
    // Each repaint assigns last anew, which can leave earlier references such as core dangling, so
    // the entry is fetched again.
    const auto& updated = last.coreQuestContent.at(0);
    ASSERT_EQ(updated.subtasks.size(), 2u);
    EXPECT_EQ(updated.subtasks[0].Caption, "Bugs defeated");
    EXPECT_TRUE(updated.subtasks[0].IsCompleted);
    EXPECT_EQ(updated.subtasks[1].Icon, "ui://Game/Crate");

    // Success is not tracked by default, failure is.
    orchard->SetState(QuestState::Success);
    EXPECT_TRUE(last.coreQuestContent.empty());
    orchard->SetState(QuestState::Failure);
    // The failed quest comes back under another heading: "Clear the orchard" has become "The
    // orchard is lost".
    EXPECT_EQ(Headings(last.coreQuestContent), (std::vector<std::string>{"m01g001 The orchard is lost"}));
    // The tracker is declared after the journal and so dies first; detaching it keeps the journal
    // from holding a dead pointer.
    journal.SetQuestHUD(nullptr);
}

TEST_F(QuestDialogueTest, ShowAndHideOnlyOnAChangeUnlessTheTrackerAsks) {
    AddAll();
    tracker.Hide();
    EXPECT_TRUE(events.empty()) << "hidden already";
    hub->Publish<QuestHUD::RequestUpdateContentEvent>();
    EXPECT_EQ(events, (std::vector<std::string>{"hide"}))
        << "before any journal: a forced hide and nothing to paint";
    events.clear();
    // Toggle hands over the journal, and the tracker has to keep it: the request below carries
    // none and still leads to an update.
    tracker.Toggle(journal);
    EXPECT_EQ(events, (std::vector<std::string>{"show", "update"}));
    events.clear();
    hub->Publish<QuestHUD::RequestUpdateContentEvent>();
    EXPECT_EQ(events, (std::vector<std::string>{"update", "show"}))
        << "repaint without showing, then a forced show";
    events.clear();
    tracker.Toggle(journal);
    EXPECT_EQ(events, (std::vector<std::string>{"hide"}));
}

TEST_F(QuestDialogueTest, AConversationOffersTwoChoicesAndOnlyAnIndexOfTheOfferCounts) {
    journal.SetQuestAlertUI(&alertBridge);
    // A peer that is not the room host sees the offer greyed; the host's
    // choice still reaches it.
    auto host = DialogueHudBridge::isRoomHost;
    // The hook is static and outlives this test, so its old value is put back at the end. The
    // cinema test, which expects clickable responses, would otherwise still see a guest.
    DialogueHudBridge::isRoomHost = [] { return false; };
    ASSERT_NE(manager.StartConversation("m01g001/Briefing", nullptr, nullptr), nullptr);
    ASSERT_EQ(offers.size(), 1u);
    EXPECT_EQ(offers[0].SpeakerName, "Mission Control");
    ASSERT_EQ(offers[0].ResponseList.size(), 2u);
    EXPECT_EQ(offers[0].ResponseList[0].ResponseText, "On my way.");
    EXPECT_FALSE(offers[0].ResponseList[0].IsClickable);
    EXPECT_FALSE(offers[0].ResponseList[1].IsClickable);

    // Two responses make 0 and 1 the valid indices: 2 is the first past the end and -1 the first
    // below. The conversation has to stay open through all three, as the valid choice that follows
    // must still work.
    for (int bad : {2, -1, 99}) hub->Publish(ReceiveDialogChoiceEvent{bad});
    EXPECT_EQ(journal.FindQuest("m01g001"), nullptr) << "a choice beyond the responses does nothing";

    hub->Publish(ReceiveDialogChoiceEvent{0});
    ASSERT_NE(journal.FindQuest("m01g001"), nullptr) << "the chosen response ran its script";
    EXPECT_EQ(journal.FindQuest("m01g001")->state(), QuestState::Active);
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0].Message, "New quest: Clear the orchard") << "alert texts joined without separator";
    EXPECT_FLOAT_EQ(alerts[0].Duration, 3.0f);
    // Ten seconds are enough for the closing line to run out and the conversation to end, which
    // gives the final "exit".
    manager.Tick(10.0f);
    EXPECT_EQ(lines, (std::vector<std::string>{"Mission Control: The orchard is overrun. Will you clear it?",
                                               "Mission Control: Good hunting.", "exit"}));
    // As with the tracker, the alert bridge is destroyed before the journal that points to it.
    journal.SetQuestAlertUI(nullptr);
    DialogueHudBridge::isRoomHost = host;
}

TEST_F(QuestDialogueTest, InCinemaModeLinesAreBarksButChoicesStillShow) {
    std::vector<std::string> barks;
    dialogue.bark = [&](const Subtitle& s, bool skipSequence) {
        // The suffix makes the skipSequence flag part of the compared text, so one comparison
        // checks both.
        barks.push_back(s.formattedText + (skipSequence ? " (no sequence)" : ""));
    };
    hub->Publish(EnterCinemaModeEvent{});
    ASSERT_NE(manager.StartConversation("m01g001/Briefing", nullptr, nullptr), nullptr);
    ASSERT_EQ(offers.size(), 1u);
    EXPECT_TRUE(offers[0].ResponseList[0].IsClickable) << "outside a room this peer decides";
    // Index 1 takes the other response, so the second bark is the reply to a refusal and not "Good
    // hunting."
    hub->Publish(ReceiveDialogChoiceEvent{1});
    manager.Tick(10.0f);
    EXPECT_EQ(barks, (std::vector<std::string>{"The orchard is overrun. Will you clear it? (no sequence)",
                                               "Come back when you are ready. (no sequence)"}));
    EXPECT_EQ(lines, (std::vector<std::string>{"exit"})) << "no panel lines in cinema mode";
    hub->Publish(ExitCinemaModeEvent{});
    EXPECT_FALSE(dialogue.isInCinemaMode());
}

}  // namespace
