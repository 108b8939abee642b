#pragma once
// The bases of the game's tree tasks. Trees run on the state authority
// only, so tasks call the character's Server_ and Network_ operations
// directly. Each base finds its component on the tree's owner once, when
// the tree is built; a missing one stays null and the derived task decides.

#include "agents/Agent.h"
#include "agents/CharacterAgent.h"
#include "platform/bt/Task.h"
#include "platform/engine/GameObject.h"

namespace Quillmoor::BehaviorTree {

template <class Base, class Owner>
class OwnerTask : public Base {
public:
    void OnAwake() override {
        Base::OnAwake();
        loom::GameObject* object = this->gameObject();
        _owner = object ? object->template GetComponent<Owner>() : nullptr;
    }

protected:
    Owner* _owner = nullptr;
};

class CharacterAction : public OwnerTask<loom::bt::Action, Agents::CharacterAgent> {
protected:
    Agents::CharacterAgent* CharacterAgent() const { return _owner; }
};
class CharacterConditional : public OwnerTask<loom::bt::Conditional, Agents::CharacterAgent> {
protected:
    Agents::CharacterAgent* CharacterAgent() const { return _owner; }
};
class AgentAction : public OwnerTask<loom::bt::Action, Agents::Agent> {
protected:
    Agents::Agent* Agent() const { return _owner; }
};
class AgentConditional : public OwnerTask<loom::bt::Conditional, Agents::Agent> {
protected:
    Agents::Agent* Agent() const { return _owner; }
};

// Registers the game's tasks and composites under their class names, and
// the variable kinds they use; safe to call more than once.
void RegisterEnemyTasks();

}  // namespace Quillmoor::BehaviorTree
