/*
 * Runs the tasks that connect behaviour trees to the message hub and the dialogue manager.
 * NPCDespawn publishes a request and finishes at once, and CheckQuestNodeState answers from the
 * journal in one update. StartConversation spans several updates: OnStart sets _status, the
 * manager's end signal may change it, and OnUpdate only reports it. Its listener captures the task
 * itself, so it has to be disconnected before the task goes away.
 */
#include "enemies/tasks/NpcTasks.h"

#include "core/hub/MessageHubSingleton.h"
#include "core/hub/events/MissionEvents.h"
#include "enemies/npcs/NPC.h"
#include "enemies/npcs/NpcDialogue.h"
#include "platform/bt/TaskFields.h"
#include "platform/bt/TaskRegistry.h"
#include "platform/dialogue/QuestJournal.h"
#include "platform/engine/Log.h"

namespace Quillmoor::BehaviorTree {

using Enemies::NpcDialogue;
using loom::Log;

TaskStatus NPCDespawn::OnUpdate() {
    if (!NPC()) {
        Log::Error("Make sure there is a NPC script for this gameobject");
        return TaskStatus::Failure;
    }
    RemoveNPCEvent e;
    e.npcId = NPC()->RuntimeNpcId();
    // Success means the request was made, not that the character is gone. With no hub nothing is
    // published and the task still succeeds.
    if (auto* hub = MessageHubSingleton::Instance()) hub->Publish(e);
    return TaskStatus::Success;
}

StartConversation::StartConversation() {
    waitForConversationCompletion.SetValue(true);
}

// The connected lambda holds this; left connected, it would be called on a destroyed task.
StartConversation::~StartConversation() {
    StopListening();
}

void StartConversation::DeclareFields(loom::bt::TaskFields& f) {
    f.Add("conversation", conversation);
    f.Add("actor", actor);
    f.Add("conversant", conversant);
    f.Add("waitForConversationCompletion", waitForConversationCompletion);
    f.Add("lastLine", lastLine);
}

void StartConversation::StopListening() {
    if (!_listening) return;
    if (loom::dialogue::DialogueManager* m = NpcDialogue::Get()) m->conversationEnded.Disconnect(_connection);
    _listening = false;
}

void StartConversation::OnStart() {
    // Drops a listener left from an earlier run; otherwise _connection would be overwritten and
    // the old one could no longer be disconnected.
    StopListening();
    const std::string title = conversation.value();
    loom::GameObject* actorObject = actor.value().Get();
    loom::GameObject* conversantObject = conversant.value().Get();
    // Failure has two uses: the early returns below leave it as the result, and the last line of
    // this method reads it as "not completed yet".
    _status = TaskStatus::Failure;
    if (!actorObject) {
        Log::Warning("StartConversation Task: actor is null");
        return;
    }
    if (title.empty()) {
        Log::Warning("StartConversation Task: conversation is empty");
        return;
    }
    loom::dialogue::DialogueManager* m = NpcDialogue::Get();
    if (!m) return;
    const bool wait = waitForConversationCompletion.value();
    if (wait) {
        // Only the end of a conversation with this title on our actor
        // completes the task.
        loom::Handle<loom::GameObject> mapped(actorObject);
        // Connected before the conversation starts, so an end signalled from within
        // StartConversation is still caught. The title is captured by value because the local is
        // gone when the signal arrives.
        _connection =
            m->conversationEnded.Connect([this, mapped, title](const loom::dialogue::ConversationEnd& end) {
                if (end.actor.Get() == mapped.Get() && end.title == title)
                    OnConversationComplete(end.lastLine);
            });
        _listening = true;
    }
    m->StartConversation(title, actorObject, conversantObject);
    // If the conversation already ended during the call above, _status is Success and must stay
    // so: the listener is gone, and Running would never be changed.
    if (_status == TaskStatus::Failure) _status = wait ? TaskStatus::Running : TaskStatus::Success;
}

// Covers a task that is ended while still waiting; after a normal completion the listener is
// already off and this does nothing.
void StartConversation::OnEnd() {
    StopListening();
}

void StartConversation::OnConversationComplete(const std::string& line) {
    lastLine.SetValue(line);
    _status = TaskStatus::Success;
    StopListening();
}

void CheckQuestNodeState::DeclareFields(loom::bt::TaskFields& f) {
    f.Add("QuestId", QuestId);
    f.Add("QuestNodeId", QuestNodeId);
    f.Add("TargetState", TargetState);
}

TaskStatus CheckQuestNodeState::OnUpdate() {
    loom::dialogue::QuestJournal* journal = NpcDialogue::PlayerJournal();
    loom::dialogue::Quest* quest = journal ? journal->FindQuest(QuestId.value()) : nullptr;
    const auto* node = quest ? quest->FindNode(QuestNodeId.value()) : nullptr;
    // A missing journal, quest or node counts as state 0. For an unknown quest, TargetState 0
    // therefore gives Success and TargetState 1 gives Failure.
    const int state = node ? static_cast<int>(node->state) : 0;
    return state == TargetState ? TaskStatus::Success : TaskStatus::Failure;
}

void RegisterNpcTasks() {
    auto& tasks = loom::bt::TaskRegistry::Instance();
    tasks.Register<NPCDespawn>("NPCDespawn");
    tasks.Register<StartConversation>("StartConversation");
    tasks.Register<CheckQuestNodeState>("CheckQuestNodeState");
}

}  // namespace Quillmoor::BehaviorTree
