#pragma once
// Tasks that tie the trees of non-player and scripted characters to the
// NPC manager and to the dialogue and quest system: `NPCDespawn` asks the
// manager to remove its character, `StartConversation` starts a
// conversation and can wait for its end, `CheckQuestNodeState` tests a
// quest node of the player's journal.

#include <string>

#include "enemies/tasks/TaskBases.h"
#include "platform/bt/SharedVariable.h"
#include "platform/bt/Task.h"
#include "platform/engine/Signal.h"

namespace Quillmoor::Enemies {
class NPC;
}

namespace Quillmoor::BehaviorTree {

using loom::bt::TaskStatus;

class NPCAction : public OwnerTask<loom::bt::Action, Enemies::NPC> {
protected:
    Enemies::NPC* NPC() const { return _owner; }
};

class NPCDespawn final : public NPCAction {
public:
    TaskStatus OnUpdate() override;
};

class StartConversation final : public loom::bt::Action {
public:
    loom::bt::SharedString conversation;
    loom::bt::SharedGameObject actor;
    loom::bt::SharedGameObject conversant;
    loom::bt::SharedBool waitForConversationCompletion;
    loom::bt::SharedString lastLine;

    StartConversation();
    ~StartConversation() override;
    void DeclareFields(loom::bt::TaskFields& f) override;
    void OnStart() override;
    TaskStatus OnUpdate() override { return _status; }
    void OnEnd() override;
    // The dialogue system ended the conversation started on our actor.
    void OnConversationComplete(const std::string& line);

private:
    void StopListening();
    TaskStatus _status = TaskStatus::Failure;
    loom::SignalConnection _connection = 0;
    bool _listening = false;
};

class CheckQuestNodeState final : public loom::bt::Conditional {
public:
    loom::bt::SharedString QuestId;
    loom::bt::SharedString QuestNodeId;
    // Inactive 0, Active 1, True 2.
    int TargetState = 0;

    void DeclareFields(loom::bt::TaskFields& f) override;
    TaskStatus OnUpdate() override;
};

void RegisterNpcTasks();

}  // namespace Quillmoor::BehaviorTree
