#pragma once
// The bridge between trees and a character's attack: named actions at the
// start and end of a task, the attack itself once or on an interval, and
// checks and waits on the attack's named facts and the character's
// networked flags. The names belong to each attack kind; these tasks pass
// the tree's strings through.

#include <string>

#include "agents/AgentServices.h"
#include "agents/CharacterAgent.h"
#include "enemies/tasks/TaskBases.h"
#include "platform/bt/SharedVariable.h"

namespace loom::bt {

// The character's networked flag a task reads, by number or by name.
template <>
struct VariableTraits<Quillmoor::Agents::CharacterAgent::ENetworkBoolState> {
    static constexpr const char* kName = "ENetworkBoolState";
    static Json ToJson(Quillmoor::Agents::CharacterAgent::ENetworkBoolState v) { return static_cast<int>(v); }
    static bool FromJson(const Json& j, Quillmoor::Agents::CharacterAgent::ENetworkBoolState& out,
                         std::string& error);
};

}  // namespace loom::bt

namespace Quillmoor::BehaviorTree {

using loom::bt::TaskStatus;

class InvokeAction final : public CharacterAction {
public:
    loom::bt::SharedString OnStartAction;
    loom::bt::SharedString OnEndAction;
    loom::bt::SharedBool KeepRunning{false};

    void DeclareFields(loom::bt::TaskFields& f) override;
    void OnAwake() override;
    void OnStart() override;
    TaskStatus OnUpdate() override;
    void OnEnd() override;

private:
    Agents::ICharacterAttack* _characterAttack = nullptr;
};

class TriggerCharacterAttack final : public CharacterAction {
public:
    Agents::ICharacterAttack* CharacterAttack = nullptr;
    bool Loop = false;
    loom::bt::SharedFloat AttackInterval;
    std::string AttackEventName;

    void DeclareFields(loom::bt::TaskFields& f) override;
    void OnAwake() override;
    TaskStatus OnUpdate() override;

private:
    // Kept across executions: a new one attacks at once only when the last
    // left it at or below 0.
    float _attackTimer = 0.0f;
};

class CheckForAttackBool final : public CharacterConditional {
public:
    loom::bt::SharedString TargetBoolName;
    loom::bt::SharedBool TargetValue;
    void DeclareFields(loom::bt::TaskFields& f) override;
    TaskStatus OnUpdate() override;
};

class CheckForAttackString final : public CharacterConditional {
public:
    loom::bt::SharedString TargetStringName;
    loom::bt::SharedString TargetValue;
    void DeclareFields(loom::bt::TaskFields& f) override;
    TaskStatus OnUpdate() override;
};

class CheckForNetworkBool final : public CharacterConditional {
public:
    Agents::CharacterAgent::ENetworkBoolState TargetNetworkBool =
        Agents::CharacterAgent::ENetworkBoolState::IsSpawning;
    loom::bt::SharedBool TargetValue;
    void DeclareFields(loom::bt::TaskFields& f) override;
    TaskStatus OnUpdate() override;
};

class WaitForAttackBool final : public CharacterAction {
public:
    loom::bt::SharedString TargetBoolName;
    loom::bt::SharedBool TargetValue;
    void DeclareFields(loom::bt::TaskFields& f) override;
    TaskStatus OnUpdate() override;
};

class WaitForNetworkBool final : public CharacterAction {
public:
    Agents::CharacterAgent::ENetworkBoolState TargetNetworkBool =
        Agents::CharacterAgent::ENetworkBoolState::IsSpawning;
    loom::bt::SharedBool TargetValue;
    void DeclareFields(loom::bt::TaskFields& f) override;
    TaskStatus OnUpdate() override;
};

// Writes its starting value into the variable and waits until someone else
// writes the other one.
class WaitUntilBoolToggle final : public loom::bt::Conditional {
public:
    loom::bt::SharedBool SharedBool;
    bool initFlag = false;
    void DeclareFields(loom::bt::TaskFields& f) override;
    void OnStart() override { SharedBool.SetValue(initFlag); }
    TaskStatus OnUpdate() override {
        return SharedBool.value() == initFlag ? TaskStatus::Running : TaskStatus::Success;
    }
};

class CheckCharacterKnockback final : public CharacterConditional {
public:
    TaskStatus OnUpdate() override;
};

class CharacterDeadSequenceEnd final : public CharacterAction {
public:
    TaskStatus OnUpdate() override;
};

// Registers the tasks above under their class names.
void RegisterAttackTasks();

}  // namespace Quillmoor::BehaviorTree
