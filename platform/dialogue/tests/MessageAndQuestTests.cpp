/*
 * Tests the message system alone and then the quests that live on it. A message sent to the system
 * reaches matching listeners and, through the journal, the counters of active quests; scripts
 * reach the same quests by id. Changes come back through the journal's signals, which the quest
 * fixture writes into a single list, so tests compare the order of different kinds of change as
 * well as their values. Indicator states are checked at the end.
 */
#include <gtest/gtest.h>

#include <functional>

#include "platform/dialogue/DialogueManager.h"
#include "platform/dialogue/MessageSystem.h"
#include "platform/dialogue/QuestIndicatorManager.h"
#include "platform/dialogue/QuestJournal.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"

namespace loom::dialogue {
namespace {

// Writes into a log shared by reference, so one list shows the order in which several listeners
// were called. The log must outlive the listener.
struct Listener : IMessageHandler {
    Listener(std::string name, std::vector<std::string>& log) : name(std::move(name)), log(log) {}
    void OnMessage(const MessageArgs& a) override {
        // Logged before `then` runs, so whatever a nested send records comes after the message
        // that caused it.
        log.push_back(name + ":" + a.message + "/" + a.parameter);
        if (then) then(a);
    }
    std::string name;
    std::vector<std::string>& log;
    // Optional reaction to a message; while it is empty the listener just logs.
    std::function<void(const MessageArgs&)> then;
};

TEST(MessageSystem, DeliversToMatchingListenersInRegistrationOrder) {
    MessageSystem messages;
    std::vector<std::string> log;
    Listener zone("zone", log), any("any", log), other("other", log);
    messages.AddListener(&zone, "EnterZone", "TutorialDestination");
    // Registered without a parameter, so it hears "EnterZone" with any parameter, unlike `zone`.
    messages.AddListener(&any, "EnterZone");
    messages.AddListener(&other, "Common", "MissionStarted");
    messages.AddListener(&zone, "EnterZone", "TutorialDestination");  // kept once

    messages.Send("Player", "EnterZone", "TutorialDestination");
    messages.Send("Player", "EnterZone", "EscapeZone");
    // Differs from the registered "MissionStarted" in letter case alone, so `other` never appears
    // in the log.
    messages.Send("Player", "Common", "missionstarted");  // parameters compare exactly
    EXPECT_EQ(log,
              (std::vector<std::string>{"zone:EnterZone/TutorialDestination",
                                        "any:EnterZone/TutorialDestination", "any:EnterZone/EscapeZone"}));

    messages.RemoveListener(&any);
    log.clear();
    messages.Send("Player", "EnterZone", "EscapeZone");
    EXPECT_TRUE(log.empty());
    // Four registrations were made, one of them a repeat that added nothing; three less the
    // removed `any` leaves two.
    EXPECT_EQ(messages.ListenerCount(), 2u);
}

// A sender is either a game object or a text, and the first value reads as an integer with 0 as
// the answer when there is none.
TEST(MessageSystem, CarriesSenderAndValues) {
    Engine engine;
    MessageSystem messages;
    std::vector<std::string> log;
    Listener l("l", log);
    MessageArgs seen;
    // Copies the arguments, so they can be examined after Send has returned.
    l.then = [&](const MessageArgs& a) { seen = a; };
    messages.AddListener(&l, "MessageHub");
    GameObject* player = GameObject::Create("Player");

    messages.Send(player, "MessageHub", "PauseEnemySpawnEvent", {int64_t{1}, std::string("x")});
    EXPECT_EQ(seen.sender.object.Get(), player);
    EXPECT_FALSE(seen.sender.IsText());
    EXPECT_EQ(seen.FirstValueAsInt(), 1);
    messages.Send("Player", "MessageHub", "PauseEnemySpawnEvent");
    EXPECT_TRUE(seen.sender.IsText());
    EXPECT_EQ(seen.sender.text, "Player");
    EXPECT_EQ(seen.FirstValueAsInt(), 0);
    // A text value is not converted even when it looks like a number, so "7" reads as 0.
    messages.Send("Player", "MessageHub", "P", {std::string("7")});
    EXPECT_EQ(seen.FirstValueAsInt(), 0);
}

TEST(MessageSystem, ListenersMayChangeRegistrationsDuringDeliveryAndLoopsAreBounded) {
    ScopedLogCapture capture;
    MessageSystem messages;
    std::vector<std::string> log;
    Listener first("first", log), second("second", log), late("late", log);
    // `first` is called first because it registered first. It removes `second` before its turn and
    // adds `late` in the middle of the same delivery.
    first.then = [&](const MessageArgs&) {
        messages.RemoveListener(&second);
        messages.AddListener(&late, "Ping");
    };
    messages.AddListener(&first, "Ping");
    messages.AddListener(&second, "Ping");
    messages.Send("x", "Ping", "");
    // The removal counts at once and the addition only from the next send: `second` is skipped and
    // `late` is not called yet.
    EXPECT_EQ(log, (std::vector<std::string>{"first:Ping/"}));
    log.clear();
    // Cleared so that the next send shows the registrations as the first one left them.
    first.then = nullptr;
    messages.Send("x", "Ping", "");
    EXPECT_EQ(log, (std::vector<std::string>{"first:Ping/", "late:Ping/"}));

    // A listener that answers every message with the same message.
    Listener echo("echo", log);
    int depth = 0;
    // Each delivery sends again before it returns, so the calls nest until the limit refuses one.
    echo.then = [&](const MessageArgs& a) {
        ++depth;
        messages.Send("echo", a.message, a.parameter);
    };
    messages.AddListener(&echo, "Echo");
    messages.Send("x", "Echo", "");
    // The outermost send counts as a level, so exactly kMaxNesting deliveries happen before the
    // next send is refused with an error.
    EXPECT_EQ(depth, MessageSystem::kMaxNesting);
    EXPECT_TRUE(capture->Contains(LogLevel::Error, "nested more than"));
}

// Turns each signal into a short text such as "bone waitingToStart->active", "bone Bones=1" or
// "bone Return true", all in one list.
class QuestTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(manager.LoadDatabase(QUILLMOOR_TEST_DATA "/hub.json"));
        journal.Register(manager);
        journal.questStateChanged.Connect([this](Quest& q, QuestState before) {
            // The signal passes the old state; the quest already holds the new one when handlers
            // run.
            changes.push_back(q.id() + " " + ToString(before) + "->" + ToString(q.state()));
        });
        journal.counterChanged.Connect([this](Quest& q, const std::string& name, int64_t value) {
            changes.push_back(q.id() + " " + name + "=" + std::to_string(value));
        });
        journal.nodeStateChanged.Connect([this](Quest& q, const std::string& node, QuestNodeState s) {
            changes.push_back(q.id() + " " + node + " " + ToString(s));
        });
    }
    DialogueManager manager;
    QuestJournal journal{manager.messages()};
    std::vector<std::string> changes;
};

TEST_F(QuestTest, StatesNodesAndCountersChangeAndNotify) {
    Quest* bone = journal.AddQuest(*manager.FindQuestAsset("bone"));
    EXPECT_EQ(bone->state(), QuestState::WaitingToStart);
    // Adding a quest that the journal holds returns the running one and does not start a second.
    EXPECT_EQ(journal.AddQuest(*manager.FindQuestAsset("bone")), bone);

    manager.messages().Send("Player", "Collect", "Bone");  // not counted before the quest is active
    bone->SetState(QuestState::Active);
    manager.messages().Send("Player", "Collect", "Bone");
    manager.messages().Send("Player", "Collect", "Stick");
    manager.messages().Send("Player", "Set Quest Counter", "Bones", {int64_t{99}});  // clamped to max 3
    manager.messages().Send("Player", "Collect", "Bone");  // at max: no change, no notice
    ASSERT_TRUE(
        manager.scripts()
            .Run("SetQuestNodeState('bone', 'Return', 'true'); SetQuestState('bone', 'success')", "finish")
            .ok);
    // The Bone sent before the start, the Stick and the Bone at the maximum leave no entry; the 99
    // appears as 3, the value after clamping.
    EXPECT_EQ(changes,
              (std::vector<std::string>{"bone waitingToStart->active", "bone Bones=1", "bone Bones=3",
                                        "bone Return true", "bone active->success"}));
    EXPECT_EQ(manager.scripts().Run("return GetQuestCounter('bone', 'Bones')", "read").value,
              Value{int64_t{3}});

    changes.clear();
    bone->Reset();
    // Reset reports what really changes, in the order state, nodes, counters. The counter falls
    // from 3 to its start value 0.
    EXPECT_EQ(changes, (std::vector<std::string>{"bone success->waitingToStart", "bone Return inactive",
                                                 "bone Bones=0"}));
    journal.ResetToInitialState();
    // `bone` must not be used from here on, since the journal has dropped its quests.
    EXPECT_TRUE(journal.quests().empty());
}

// A wrong quest call fails its script with a readable error and leaves the quests as they were.
TEST_F(QuestTest, BadQuestCallsFromScriptsFailTheScriptOnly) {
    const char* cases[][2] = {
        {"SetQuestState('missing', 'active')", "no quest \"missing\""},
        {"SetQuestState('bone', 'finished')", "unknown quest state"},
        {"SetQuestNodeState('bone', 'Nope', 'true')", "no node"},
        {"SetQuestCounter('bone', 'Bones', 'three')", "must be an integer"},
        {"GiveQuest('nope')", "no loaded database"},
        {"SetQuestState(12, 'active')", "must be the quest id"},
    };
    // With "bone" present, the rows that name it fail on their state, node or value and not on a
    // missing quest.
    journal.AddQuest(*manager.FindQuestAsset("bone"));
    for (auto& [code, expected] : cases) {
        ScriptResult r = manager.scripts().Run(code, "content");
        EXPECT_FALSE(r.ok) << code;
        EXPECT_NE(r.error.find(expected), std::string::npos) << r.error;
        // rfind with position 0 matches at the start alone, so this requires the error to begin
        // with the chunk name passed to Run.
        EXPECT_EQ(r.error.rfind("content", 0), 0u) << r.error;
    }
    EXPECT_EQ(journal.FindQuest("bone")->state(), QuestState::WaitingToStart);
    ScopedLogCapture log;
    // The counter message came with no value to set. It was sent from code and not from a script,
    // so the error goes to the log.
    manager.messages().Send("x", "Set Quest Counter", "Bones");
    EXPECT_TRUE(log->Contains(LogLevel::Error, "carries no number"));

    // Without a registered journal the quest functions fail, they do not crash.
    {
        // Registering takes the place of the fixture's journal, and destruction clears the
        // registration without bringing the earlier one back, so the manager has none afterwards.
        QuestJournal gone(manager.messages());
        gone.Register(manager);
    }
    EXPECT_EQ(manager.playerJournal(), nullptr);
    ScriptResult r = manager.scripts().Run("GetQuestState('bone')", "content");
    EXPECT_NE(r.error.find("there is no player quest journal"), std::string::npos) << r.error;
}

// The first two arguments of SendMessage are message and parameter; the rest become values, here 1
// and 'x'. The sender is the text "Dialogue".
TEST_F(QuestTest, ScriptsSendMessagesWithValues) {
    std::vector<std::string> log;
    Listener hub("hub", log);
    MessageArgs seen;
    hub.then = [&](const MessageArgs& a) { seen = a; };
    manager.messages().AddListener(&hub, "MessageHub");
    ASSERT_TRUE(manager.scripts().Run("SendMessage('MessageHub', 'PauseEnemySpawnEvent', 1, 'x')", "s").ok);
    EXPECT_EQ(log, (std::vector<std::string>{"hub:MessageHub/PauseEnemySpawnEvent"}));
    EXPECT_EQ(seen.sender.text, "Dialogue");
    EXPECT_EQ(seen.FirstValueAsInt(), 1);
    EXPECT_EQ(seen.values.size(), 2u);
    // The manager belongs to the fixture and outlives this local listener, so the registration
    // must be removed before the test returns.
    manager.messages().RemoveListener(&hub);
}

// The script of "Taken" sends the counter's value as a page message, and the script of "Done" ends
// the quest, so the values received show when scripts ran and what they read.
TEST_F(QuestTest, ACounterMessageScriptAnswersOnceTheCountersCountedAndOnlyWhileActive) {
    ASSERT_TRUE(manager.LoadDatabaseText(R"j({"name": "lesson", "quests": [{"id": "lesson", "counters": [
        {"name": "Taken", "messages": [{"message": "Lesson", "parameter": "Taken",
          "script": "SendMessage('Lesson', 'Page', GetQuestCounter('lesson', 'Taken'))"}]},
        {"name": "Done", "messages": [{"message": "Lesson", "parameter": "Done",
          "script": "SetQuestState('lesson', 'success')"}]}]}]})j",
                                         "lesson.json"));
    std::vector<std::string> log;
    Listener pages("pages", log);
    std::vector<int64_t> values;
    pages.then = [&](const MessageArgs& a) { values.push_back(a.FirstValueAsInt()); };
    // Limited to "Page", the script's answer. No counter matches that parameter, so the answer
    // does not set off another one.
    manager.messages().AddListener(&pages, "Lesson", "Page");
    Quest* lesson = journal.AddQuest(*manager.FindQuestAsset("lesson"));
    manager.messages().Send("Player", "Lesson", "Taken");  // not yet active: no answer
    lesson->SetState(QuestState::Active);
    manager.messages().Send("Player", "Lesson", "Taken");
    manager.messages().Send("Player", "Lesson", "Done");
    manager.messages().Send("Player", "Lesson", "Taken");  // over: no answer
    // One value of 1 proves three things: the message before the start was not counted, or it
    // would be 2; counting came before the script, or it would be 0; and the ended quest gave no
    // second answer.
    EXPECT_EQ(values, (std::vector<int64_t>{1})) << "the answer reads the counter it just counted";
    EXPECT_EQ(lesson->state(), QuestState::Success);
    manager.messages().RemoveListener(&pages);
}

// States are kept per quest and the indicator shows the strongest of them, with talk above offer.
TEST_F(QuestTest, IndicatorShowsTheStrongestState) {
    QuestIndicatorManager indicator(manager);
    indicator.Initialize("Warrior");
    std::vector<QuestIndicatorState> seen;
    indicator.stateChanged.Connect([&](QuestIndicatorState s) { seen.push_back(s); });
    indicator.SetIndicatorState("bone", QuestIndicatorState::Offer);
    // The script finds the indicator by "Warrior", the id it was initialized with.
    ASSERT_TRUE(manager.scripts().Run("SetQuestIndicatorState('Warrior', 'stick', 'talk')", "s").ok);
    // Clearing "stick" uncovers the offer still held for "bone", so Offer is reported again and
    // not None.
    indicator.SetIndicatorState("stick", QuestIndicatorState::None);
    EXPECT_EQ(seen, (std::vector<QuestIndicatorState>{QuestIndicatorState::Offer, QuestIndicatorState::Talk,
                                                      QuestIndicatorState::Offer}));
}

}  // namespace
}  // namespace loom::dialogue
