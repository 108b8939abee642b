/*
 * Plays conversations against a recording UI and compares the calls that reach it: opening,
 * subtitles, response menus, alerts and closing. Tests move time by ticking the manager or by
 * running engine frames, so they decide when a line's display time is over. A registered quest
 * journal lets a chosen response be followed through its script into quest state and back to the
 * UI. Barks and the quest giver are tested on the same loaded content.
 */
#include <gtest/gtest.h>

#include "platform/dialogue/DialogueManager.h"
#include "platform/dialogue/QuestGiver.h"
#include "platform/dialogue/QuestJournal.h"
#include "platform/dialogue/tests/RecordingDialogueUI.h"
#include "platform/engine/Clock.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"

namespace loom::dialogue {
namespace {

using testing::RecordingDialogueUI;
using Calls = std::vector<std::string>;

// Members are destroyed in reverse order of declaration: the journal goes before the manager it is
// registered with, the manager before the UI it shows conversations on, and the engine last.
class ConversationTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(manager.LoadDatabase(QUILLMOOR_TEST_DATA "/hub.json"));
        manager.SetDefaultDialogueUI(&ui);
        // Quest functions in scripts act on the registered journal; without this step the "Yes."
        // response could not give the quest "bone".
        journal.Register(manager);
        player = GameObject::Create("Player");
        warrior = GameObject::Create("Warrior");
        // Keeps a copy of every end, so a test can read title, last line and stop flag after the
        // conversation is over.
        manager.conversationEnded.Connect([this](const ConversationEnd& e) { ends.push_back(e); });
    }

    static EngineOptions ManualTime() {
        EngineOptions o;
        o.clock = std::make_unique<ManualClock>();
        return o;
    }

    // Declared first, so the engine exists before SetUp creates the game objects.
    Engine engine{ManualTime()};
    RecordingDialogueUI ui;  // outlives the conversations shown on it
    DialogueManager manager;
    QuestJournal journal{manager.messages()};
    // Plain pointers; the fixture deletes neither object.
    GameObject* player = nullptr;
    GameObject* warrior = nullptr;
    std::vector<ConversationEnd> ends;
};

// Follows one conversation from opening to close, then starts it again to show that the variable
// set by the first meeting changes the greeting.
TEST_F(ConversationTest, RunsLinesResponsesAndScriptsThroughTheUI) {
    ActiveConversation* c = manager.StartConversation("onboarding001/Start", player, warrior);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->actor(), player);
    EXPECT_EQ(c->conversant(), warrior);
    // First meeting: the condition of "Back again?" fails, the greeting's script runs.
    EXPECT_EQ(ui.calls, (Calls{"Open", "Subtitle Warrior to Cat: Hello, stranger."}));
    EXPECT_EQ(manager.scripts().GetVariable("metWarrior"), Value{true});

    manager.Tick(2.5f);  // the line's display time is over
    // The shovel response is hidden; "Not now." is listed disabled (showInvalid).
    EXPECT_EQ(ui.calls.back(), "Responses [Yes.] [Not now. (disabled)]");
    ASSERT_TRUE(c->waitingForResponse());
    manager.Tick(60.0f);  // without a time-out a choice waits
    EXPECT_TRUE(c->waitingForResponse());

    // Index 0 is "Yes."; choosing it gives the quest, makes it active and moves on to the next
    // line in the same call, with no tick between.
    ui.Choose(0);
    Quest* bone = journal.FindQuest("bone");
    ASSERT_NE(bone, nullptr);
    EXPECT_EQ(bone->state(), QuestState::Active);
    EXPECT_EQ(bone->FindNode("Find")->state, QuestNodeState::Active);
    EXPECT_EQ(ui.calls.back(), "Subtitle Warrior to Cat: Good luck.");
    // The alert is second to last because it is raised before the following subtitle is shown.
    EXPECT_EQ(ui.calls[ui.calls.size() - 2], "Alert Quest accepted");

    manager.Tick(2.5f);
    EXPECT_FALSE(manager.isConversationActive());
    EXPECT_EQ(ui.calls.back(), "Close");
    ASSERT_EQ(ends.size(), 1u);
    EXPECT_EQ(ends[0].title, "onboarding001/Start");
    EXPECT_EQ(ends[0].lastLine, "Good luck.");
    // False marks a conversation that ran to its end; one cut off by a stop call reports true.
    EXPECT_FALSE(ends[0].stopped);

    // A second meeting takes the other branch, in the chosen language.
    ui.calls.clear();
    // The new language changes the speaker's display name from Warrior to Guerrier, while "Cat"
    // and this line's text read the same as before.
    manager.SetLanguage("fr");
    ASSERT_NE(manager.StartConversation("onboarding001/Start", player, warrior), nullptr);
    EXPECT_EQ(ui.calls, (Calls{"Open", "Subtitle Guerrier to Cat: Back again?"}));
}

// Three choices that must not count are raised while the menu is open, then a proper one shows
// that the menu still works.
TEST_F(ConversationTest, AChoiceCountsOnlyWhenOfferedAndEnabledOnItsOwnUI) {
    ScopedLogCapture log;
    ActiveConversation* c = manager.StartConversation("onboarding001/Start", player, warrior);
    // Continue ends the line early, so the menu opens without a tick.
    ASSERT_TRUE(manager.Continue(c));
    ASSERT_TRUE(c->waitingForResponse());

    RecordingDialogueUI other;
    // The response itself is genuine; only the sender differs, so this isolates the check of the
    // UI it came from.
    ui.selectedResponse.Raise(&other, ui.responses[0]);  // claims to come from another view
    ui.Choose(1);                                        // disabled
    // A copy of an offered response with its entry id changed: the id decides, and one that is not
    // in the offered menu must be refused.
    Response forged = ui.responses[0];
    forged.entryId = 5;  // hidden by its condition
    ui.selectedResponse.Raise(&ui, forged);
    EXPECT_TRUE(c->waitingForResponse());
    // No quest in the journal proves that none of the three attempts ran the script behind "Yes.".
    EXPECT_EQ(journal.FindQuest("bone"), nullptr);
    EXPECT_TRUE(log->Contains(LogLevel::Warning, "was not offered"));

    ui.Choose(0);
    EXPECT_FALSE(c->waitingForResponse());
}

// Takes one conversation through pause, response time-out and a held last line, then stops two
// that run side by side.
TEST_F(ConversationTest, ContinueSettingsTimeOutPauseAndStop) {
    manager.subtitleSettings().continueOnLastLine = true;
    manager.subtitleSettings().responseTimeout = 3.0f;
    ActiveConversation* c = manager.StartConversation("onboarding001/Start", player, warrior);
    manager.Pause(c);
    // Ten seconds are far more than the line's display time, yet while paused the conversation
    // does not advance to its menu.
    manager.Tick(10.0f);
    EXPECT_FALSE(c->waitingForResponse());
    EXPECT_FALSE(manager.Continue(c));  // paused
    manager.Resume(c);
    manager.Tick(2.5f);
    EXPECT_EQ(ui.calls.back(), "Responses [Yes.] [Not now. (disabled)] timeout 3");
    // 3.5 seconds exceed the time-out of 3, so "Yes." is taken as if the player had chosen it.
    manager.Tick(3.5f);  // time-out takes the first enabled response
    EXPECT_EQ(ui.calls.back(), "Subtitle Warrior to Cat: Good luck.");
    // Without continueOnLastLine the conversation would close once the display time is over; with
    // it even 60 seconds change nothing.
    manager.Tick(60.0f);
    ASSERT_TRUE(c->waitingForContinue());  // the last line waits
    RecordingDialogueUI other;
    EXPECT_FALSE(manager.Continue(c, &other));  // another view's continue button
    EXPECT_TRUE(manager.Continue(c, &ui));
    EXPECT_FALSE(manager.isConversationActive());

    manager.StartConversation("onboarding001/Start", player, warrior);
    // A different UI lets the second conversation run beside the first, which stays on the default
    // one.
    manager.StartConversation("onboarding001/Start", player, warrior, &other);
    EXPECT_EQ(manager.activeConversations().size(), 2u);
    manager.StopAllConversations();
    EXPECT_FALSE(manager.isConversationActive());
    EXPECT_EQ(other.calls.back(), "Close");
    // One end came from the finished conversation and two from the stop, so index 2 belongs to a
    // stopped one.
    ASSERT_EQ(ends.size(), 3u);
    EXPECT_TRUE(ends[2].stopped);
}

// Entry 1 waits for a message with a given parameter, entry 2 for a message with any parameter.
// Time alone must not move either of them on.
TEST_F(ConversationTest, ALineWaitingForAMessageHoldsUntilThatMessageComes) {
    ASSERT_TRUE(manager.LoadDatabaseText(
        R"json({"name": "lessons", "actors": [{"name": "Player", "displayName": "Cat", "isPlayer": true}],
        "conversations": [{"title": "lessons/Run", "actor": "Player", "conversant": "Player", "entries": [
          {"id": 0, "links": [1]},
          {"id": 1, "speaker": "Player", "text": "Step.", "script": "WaitForMessage('Common', 'Stepped'); SendMessage('Tutorial', 'Step')", "links": [2]},
          {"id": 2, "speaker": "Player", "text": "Any jump.", "script": "WaitForMessage('Jumped')", "links": [3]},
          {"id": 3, "speaker": "Player", "text": "Done."}]}]})json",
        "lessons"));
    ActiveConversation* c = manager.StartConversation("lessons/Run", player, player);
    ASSERT_NE(c, nullptr);
    manager.Tick(60.0f);
    // The message matches but the parameter "Other" does not, so the wait stays open.
    manager.messages().Send("Player", "Common", "Other");
    manager.Tick(60.0f);
    EXPECT_EQ(ui.calls.back(), "Subtitle Cat to Cat: Step.") << "held by its wait, not by the other answer";
    manager.messages().Send("Player", "Common", "Stepped");
    // Entry 2 has not been shown, so its script has not yet made the wait that this message would
    // answer.
    manager.messages().Send("Player", "Jumped", "early");  // before its line: not counted for it
    manager.Tick(2.5f);
    EXPECT_EQ(ui.calls.back(), "Subtitle Cat to Cat: Any jump.");
    manager.Tick(60.0f);
    EXPECT_EQ(ui.calls.back(), "Subtitle Cat to Cat: Any jump.");
    // The wait named no parameter, so "high" answers it as any other would.
    manager.messages().Send("Player", "Jumped", "high");
    manager.messages().Send("Player", "Common", "Stepped");  // an old wait answers once only
    manager.Tick(2.5f);
    EXPECT_EQ(ui.calls.back(), "Subtitle Cat to Cat: Done.");
    manager.Tick(2.5f);
    EXPECT_FALSE(manager.isConversationActive());

    // A conversation stopped while it waits leaves no listener behind once
    // the next wait is made.
    const size_t listeners = manager.messages().ListenerCount();
    manager.StopConversation(manager.StartConversation("lessons/Run", player, player));
    ASSERT_NE(manager.StartConversation("lessons/Run", player, player), nullptr);
    EXPECT_EQ(manager.messages().ListenerCount(), listeners + 1);
    manager.StopAllConversations();

    // Outside a conversation the call is the script's error.
    ScriptResult r = manager.scripts().Run("WaitForMessage('Common')", "content");
    EXPECT_NE(r.error.find("in a conversation's script only"), std::string::npos) << r.error;
}

TEST_F(ConversationTest, AdvancesFromTheEngineLoopOnceAttached) {
    manager.AttachTo(engine);
    manager.StartConversation("onboarding001/Start", player, warrior);
    // 200 frames of 1/60 second are about 3.3 seconds, enough to outlast the first line. The menu
    // then has no time-out, so it is still the last call.
    engine.RunFrames(200, 1.0 / 60.0);
    EXPECT_EQ(ui.calls.back(), "Responses [Yes.] [Not now. (disabled)]");
    // Ends the link while both the manager and the engine still exist.
    manager.Detach();
}

// Two separate refusals, each giving null and its own error: a title that no database holds, and a
// known title with no UI to show it on.
TEST_F(ConversationTest, UnknownConversationOrMissingUIIsAnError) {
    ScopedLogCapture log;
    EXPECT_EQ(manager.StartConversation("nope", player, warrior), nullptr);
    EXPECT_TRUE(log->Contains(LogLevel::Error, "\"nope\" is in no loaded dialogue database"));
    manager.SetDefaultDialogueUI(nullptr);
    EXPECT_EQ(manager.StartConversation("onboarding001/Start", player, warrior), nullptr);
    EXPECT_TRUE(log->Contains(LogLevel::Error, "there is no dialogue UI"));
}

// Reset stops conversations and clears script variables but keeps the databases, while removal
// takes the content away as well.
TEST_F(ConversationTest, RemovingADatabaseStopsItsConversationsAndResetKeepsLoaded) {
    manager.StartConversation("onboarding001/Start", player, warrior);
    manager.scripts().SetVariable("x", int64_t{1});
    manager.ResetDatabase();
    EXPECT_FALSE(manager.isConversationActive());
    EXPECT_TRUE(IsNil(manager.scripts().GetVariable("x")));
    EXPECT_NE(manager.FindConversation("onboarding001/Start"), nullptr);

    // Started again so that the removal has a running conversation to stop.
    manager.StartConversation("onboarding001/Start", player, warrior);
    EXPECT_TRUE(manager.RemoveDatabase("hub"));
    EXPECT_FALSE(manager.isConversationActive());
    EXPECT_EQ(manager.FindQuestAsset("bone"), nullptr);
    // The second removal finds nothing of that name and reports it by returning false.
    EXPECT_FALSE(manager.RemoveDatabase("hub"));
}

// Keeps the formatted text of each bark in order. It never counts as playing, so Hide has nothing
// to do.
class RecordingBarkUI : public IBarkUI {
public:
    void Bark(const Subtitle& s) override { lines.push_back(s.formattedText); }
    bool isPlaying() const override { return false; }
    void Hide() override {}
    std::vector<std::string> lines;
};

// The history object passed to each call carries the position from one bark to the next, so each
// order gets a history of its own.
TEST_F(ConversationTest, BarksFollowTheirHistory) {
    RecordingBarkUI bark;
    BarkHistory sequential(BarkOrder::Sequential);
    // Three lines and four barks: the fourth wraps round to "Hi.".
    for (int i = 0; i < 4; ++i) manager.Bark("DefaultBark/Greet", warrior, player, sequential, bark);
    EXPECT_EQ(bark.lines, (std::vector<std::string>{"Hi.", "Hey.", "Yo.", "Hi."}));

    // Custom random: each line once per round, never the same twice in a row.
    bark.lines.clear();
    BarkHistory shuffled(BarkOrder::CustomRandom);
    for (int i = 0; i < 30; ++i) manager.Bark("DefaultBark/Greet", warrior, player, shuffled, bark);
    for (size_t round = 0; round < 10; ++round) {
        // Takes one round of three, for example barks 6 to 8 for round 2, and sorts it, so the
        // check holds for whatever order the shuffle gave.
        std::vector<std::string> lines(bark.lines.begin() + round * 3, bark.lines.begin() + round * 3 + 3);
        std::sort(lines.begin(), lines.end());
        EXPECT_EQ(lines, (std::vector<std::string>{"Hey.", "Hi.", "Yo."}));
    }
    // Also compares across rounds, such as bark 3 with bark 2, where a new shuffle could otherwise
    // repeat the last line.
    for (size_t i = 1; i < bark.lines.size(); ++i) EXPECT_NE(bark.lines[i], bark.lines[i - 1]);
}

// A quest is offered while it is neither in the journal nor cooling down; with nothing to offer,
// the giver plays its fallback conversation.
TEST_F(ConversationTest, QuestGiverOffersThenCoolsDown) {
    QuestGiver giver(manager, "Warrior", warrior);
    ASSERT_TRUE(giver.AddQuest("bone"));
    giver.SetNoQuestsConversation("DefaultBark/Greet");
    giver.Initialize();
    ASSERT_EQ(giver.OfferableQuests(journal).size(), 1u);

    ActiveConversation* c = giver.StartDialogue(player, journal);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->title(), "onboarding001/Start");
    // Stopped before any response is chosen, so the quest has not been given yet and the next step
    // can give it directly.
    manager.StopAllConversations();

    ASSERT_NE(giver.GiveQuestToJournal("bone", journal), nullptr);
    EXPECT_TRUE(giver.OfferableQuests(journal).empty());
    // Empties the journal, so from here the cooldown is the one thing that keeps the quest from
    // being offered.
    journal.ResetToInitialState();
    EXPECT_TRUE(giver.IsCoolingDown("bone"));
    EXPECT_TRUE(giver.OfferableQuests(journal).empty());
    c = giver.StartDialogue(player, journal);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->title(), "DefaultBark/Greet");
    manager.StopAllConversations();
    // The cooldown runs on the manager's ticks; five seconds are enough to end it.
    manager.Tick(5.0f);
    EXPECT_EQ(giver.OfferableQuests(journal).size(), 1u);
}

}  // namespace
}  // namespace loom::dialogue
