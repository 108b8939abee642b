/*
 * Lets a tree act on a character's attack and read its state. InvokeAction and
 * TriggerCharacterAttack look the attack up once in OnAwake and keep the pointer, while the checks
 * and waits look up the attack or agent afresh on each update. A check answers at once and treats
 * a missing attack or agent as Failure; a wait treats it as not yet and stays Running.
 * RegisterAttackTasks makes the tasks available to trees by name and has to run before a tree that
 * uses them is built.
 */
#include "enemies/tasks/AttackTasks.h"

#include "core/services/Logger.h"
#include "enemies/components/CharacterBehavior.h"
#include "enemies/tasks/TaskSupport.h"
#include "platform/bt/TaskRegistry.h"
#include "platform/engine/Time.h"

namespace loom::bt {

bool VariableTraits<Quillmoor::Agents::CharacterAgent::ENetworkBoolState>::FromJson(
    const Json& j, Quillmoor::Agents::CharacterAgent::ENetworkBoolState& out, std::string& error) {
    using State = Quillmoor::Agents::CharacterAgent::ENetworkBoolState;
    static const std::pair<const char*, State> kNames[] = {{"IsSpawning", State::IsSpawning},
                                                           {"IsInKnockbackState", State::IsInKnockbackState},
                                                           {"IsDead", State::IsDead},
                                                           {"IsFollowingPlayer", State::IsFollowingPlayer}};
    // This is the form ToJson writes. The range is tested on the 64-bit value before narrowing to
    // int, so 4294967296 is refused instead of wrapping round to 0.
    if (j.is_number_integer() && j.get<int64_t>() >= 0 && j.get<int64_t>() <= 3) {
        out = static_cast<State>(j.get<int>());
        return true;
    }
    // Names must match exactly, case included: "IsDead" is found and "isdead" falls through to the
    // error.
    if (j.is_string()) {
        for (const auto& [name, state] : kNames) {
            if (j.get<std::string>() == name) {
                out = state;
                return true;
            }
        }
    }
    error = "expected a networked flag (0 to 3 or its name)";
    return false;
}

}  // namespace loom::bt

namespace Quillmoor::BehaviorTree {

// The attack's fact, or false after the line that says why it cannot be read.
bool CheckAttackBool(const loom::bt::Task& task, Agents::CharacterAgent* agent,
                     const loom::bt::SharedString& name, const loom::bt::SharedBool& value, bool& out) {
    const std::string prefix = ObjectName(task) + ".CheckForAttackBool: ";
    // An unset variable is a mistake in the tree, so it is logged and told apart from a fact that
    // is really false. The name is checked first because the message further down prints it.
    if (name.isNone()) {
        Logger::LogError(prefix + "TargetBoolName == null! Unable to check value! Returning false...");
        return false;
    }
    if (value.isNone()) {
        Logger::LogError(prefix + "TargetValue == null! Unable to check value! Returning false...");
        return false;
    }
    Agents::ICharacterAttack* attack = AttackOf(agent);
    if (!attack) {
        Logger::LogError(prefix + "No CharacterAttack component! Unable to check " + name.value() +
                         "! Returning false...");
        return false;
    }
    // The one place out is written. The return value says whether the fact could be read, and out
    // says what it was; callers need both.
    out = attack->Server_CheckBool(name.value());
    return true;
}

void InvokeAction::DeclareFields(loom::bt::TaskFields& f) {
    f.Add("OnStartAction", OnStartAction);
    f.Add("OnEndAction", OnEndAction);
    f.Add("KeepRunning", KeepRunning);
}

// The attack is looked up here once and reused by the other methods. If it is missing, OnStart and
// OnEnd do nothing and OnUpdate fails.
void InvokeAction::OnAwake() {
    CharacterAction::OnAwake();
    _characterAttack = AttackOf(CharacterAgent());
    if (!_characterAttack)
        Logger::LogError("InvokeAction: " + ObjectName(*this) + " CharacterAttack is not assigned.");
}

// An empty name means no action at this end of the task, so a tree can fill in just one of the
// two.
void InvokeAction::OnStart() {
    if (_characterAttack && !OnStartAction.value().empty())
        _characterAttack->Server_InvokeAction(OnStartAction.value());
}

TaskStatus InvokeAction::OnUpdate() {
    if (!_characterAttack) {
        Logger::LogError("InvokeAction: CharacterAttack is not assigned.");
        return TaskStatus::Failure;
    }
    // KeepRunning is read on each update, so clearing the shared variable lets a held task succeed
    // on its next update.
    return KeepRunning.value() ? TaskStatus::Running : TaskStatus::Success;
}

void InvokeAction::OnEnd() {
    if (_characterAttack && !OnEndAction.value().empty())
        _characterAttack->Server_InvokeAction(OnEndAction.value());
}

void TriggerCharacterAttack::DeclareFields(loom::bt::TaskFields& f) {
    f.Add("Loop", Loop);
    f.Add("AttackInterval", AttackInterval);
    f.Add("AttackEventName", AttackEventName);
}

void TriggerCharacterAttack::OnAwake() {
    CharacterAction::OnAwake();
    // An attack that was set beforehand is kept.
    if (!CharacterAttack) CharacterAttack = AttackOf(CharacterAgent());
}

TaskStatus TriggerCharacterAttack::OnUpdate() {
    if (!CharacterAttack) {
        Logger::LogError("TriggerCharacterAttack: CharacterAttack is not assigned.");
        return TaskStatus::Failure;
    }
    // A single attack succeeds in the same update and leaves the timer alone. With Loop the task
    // stays Running until the tree ends it.
    if (!Loop) {
        CharacterAttack->Attack(AttackEventName);
        return TaskStatus::Success;
    }
    // Attacks first and subtracts afterwards, so the frame of the attack counts towards the
    // interval. With an interval of 1 and frames of 0.25 s, updates 1, 5 and 9 attack. Overshoot
    // is dropped because the timer is overwritten, not added to: with frames of 0.3 s it falls to
    // -0.2 after four updates, and the attacks come 1.2 s apart.
    if (_attackTimer <= 0.0f) {
        _attackTimer = AttackInterval.value();
        CharacterAttack->Attack(AttackEventName);
    }
    _attackTimer -= loom::Time::deltaTime();
    return TaskStatus::Running;
}

void CheckForAttackBool::DeclareFields(loom::bt::TaskFields& f) {
    f.Add("TargetBoolName", TargetBoolName);
    f.Add("TargetValue", TargetValue);
}

TaskStatus CheckForAttackBool::OnUpdate() {
    bool value = false;
    // The return value has to be tested before the comparison. value starts as false, so with a
    // TargetValue of false a character without an attack would otherwise count as a match.
    if (!CheckAttackBool(*this, CharacterAgent(), TargetBoolName, TargetValue, value))
        return TaskStatus::Failure;
    return Result(value == TargetValue.value());
}

void CheckForAttackString::DeclareFields(loom::bt::TaskFields& f) {
    f.Add("TargetStringName", TargetStringName);
    f.Add("TargetValue", TargetValue);
}

// Follows the same order as CheckAttackBool: both variables, then the attack, then the comparison.
// Text must be equal exactly, and each early exit logs its reason and fails.
TaskStatus CheckForAttackString::OnUpdate() {
    const std::string prefix = ObjectName(*this) + ".CheckForAttackString: ";
    if (TargetStringName.isNone()) {
        Logger::LogError(prefix + "TargetStringName == null! Unable to check value! Returning false...");
        return TaskStatus::Failure;
    }
    if (TargetValue.isNone()) {
        Logger::LogError(prefix + "TargetValue == null! Unable to check value! Returning false...");
        return TaskStatus::Failure;
    }
    Agents::ICharacterAttack* attack = AttackOf(CharacterAgent());
    if (!attack) {
        Logger::LogError(prefix + "No CharacterAttack component! Unable to check " +
                         TargetStringName.value() + "! Returning false...");
        return TaskStatus::Failure;
    }
    return Result(attack->Server_CheckString(TargetStringName.value()) == TargetValue.value());
}

void CheckForNetworkBool::DeclareFields(loom::bt::TaskFields& f) {
    f.Add("TargetNetworkBool", TargetNetworkBool);
    f.Add("TargetValue", TargetValue);
}

TaskStatus CheckForNetworkBool::OnUpdate() {
    Agents::CharacterAgent* agent = CharacterAgent();
    // Without an agent the result is false whatever TargetValue holds, so a check for a flag being
    // false does not pass on a missing agent.
    return Result(agent && agent->GetNetworkBoolValue(TargetNetworkBool) == TargetValue.value());
}

void WaitForAttackBool::DeclareFields(loom::bt::TaskFields& f) {
    f.Add("TargetBoolName", TargetBoolName);
    f.Add("TargetValue", TargetValue);
}

// A missing attack is not logged and does not fail. Since the lookup is repeated on each update,
// an attack that turns up later is picked up.
TaskStatus WaitForAttackBool::OnUpdate() {
    Agents::ICharacterAttack* attack = AttackOf(CharacterAgent());
    if (attack && attack->Server_CheckBool(TargetBoolName.value()) == TargetValue.value())
        return TaskStatus::Success;
    return TaskStatus::Running;
}

void WaitForNetworkBool::DeclareFields(loom::bt::TaskFields& f) {
    f.Add("TargetNetworkBool", TargetNetworkBool);
    f.Add("TargetValue", TargetValue);
}

// Waits in the same way on the agent: while there is none the task keeps Running, even when
// TargetValue is false.
TaskStatus WaitForNetworkBool::OnUpdate() {
    Agents::CharacterAgent* agent = CharacterAgent();
    if (agent && agent->GetNetworkBoolValue(TargetNetworkBool) == TargetValue.value())
        return TaskStatus::Success;
    return TaskStatus::Running;
}

void WaitUntilBoolToggle::DeclareFields(loom::bt::TaskFields& f) {
    f.Add("SharedBool", SharedBool);
    f.Add("initFlag", initFlag);
}

TaskStatus CheckCharacterKnockback::OnUpdate() {
    Agents::ICharacterKnockback* knockback = nullptr;
    Agents::CharacterAgent* agent = CharacterAgent();
    // The order matters: the lookup fills knockback, and the state is read only after it has
    // succeeded.
    return Result(agent && agent->TryGetCharacterKnockback(knockback) &&
                  knockback->Network_IsInKnockbackState());
}

// Returns Success in the same update, so the behavior is told once per execution. An object
// without the component gives Failure and nobody is told.
TaskStatus CharacterDeadSequenceEnd::OnUpdate() {
    auto* behavior = gameObject() ? gameObject()->GetComponent<Enemies::CharacterBehavior>() : nullptr;
    if (!behavior) return TaskStatus::Failure;
    behavior->Server_OnDeadSequenceEnd();
    return TaskStatus::Success;
}

void RegisterAttackTasks() {
    // The static's initializer runs on the first call alone, so calling this function again
    // registers nothing twice. The strings are the names trees refer to; renaming one breaks the
    // trees that use it.
    static const bool registered = [] {
        auto& tasks = loom::bt::TaskRegistry::Instance();
        tasks.Register<InvokeAction>("InvokeAction");
        tasks.Register<TriggerCharacterAttack>("TriggerCharacterAttack");
        tasks.Register<CheckForAttackBool>("CheckForAttackBool");
        tasks.Register<CheckForAttackString>("CheckForAttackString");
        tasks.Register<CheckForNetworkBool>("CheckForNetworkBool");
        tasks.Register<WaitForAttackBool>("WaitForAttackBool");
        tasks.Register<WaitForNetworkBool>("WaitForNetworkBool");
        tasks.Register<WaitUntilBoolToggle>("WaitUntilBoolToggle");
        tasks.Register<CheckCharacterKnockback>("CheckCharacterKnockback");
        tasks.Register<CharacterDeadSequenceEnd>("CharacterDeadSequenceEnd");
        return true;
    }();
    (void)registered;
}

}  // namespace Quillmoor::BehaviorTree
