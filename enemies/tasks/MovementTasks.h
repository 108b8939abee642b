/*
 * Declares movement tasks in two layers. CharacterMovementAction resolves the components in
 * OnAwake and gives its subclasses protected helpers, while StopMovement and LookAtNearestAgent
 * keep a component pointer of their own and CarryTarget works from two transforms alone. The
 * loom::bt::Shared fields can be bound to variables of the tree; plain members such as
 * maxDodgeCount belong to one task. Timers and states are ordinary members, so they last from one
 * execution to the next unless a method resets them.
 */
#pragma once
// Tasks that move a character over the path grid through its movement
// component: pursue the nearest player or a target, wander with pauses,
// dodge a threat, stand, stop, face the nearest player, carry an object.
// Movement tasks leave the character standing when they end or are aborted.

#include <string>

#include "enemies/components/AgentListVariable.h"
#include "enemies/tasks/TaskBases.h"
#include "enemies/tasks/TaskSupport.h"
#include "platform/bt/SharedVariable.h"

namespace loom::pathfinding {
// Forward declarations are enough because the classes below hold only pointers to these types.
// Code that calls through such a pointer must include the full header itself.
class LocalAvoidance;
}

namespace Quillmoor::Enemies {
class CharacterFlip;
class CharacterMovement;
}  // namespace Quillmoor::Enemies

namespace Quillmoor::BehaviorTree {

using loom::bt::TaskStatus;

// A task that needs the movement component, resolved (and its absence
// logged once) when the tree is built.
class CharacterMovementAction : public CharacterAction {
public:
    void OnAwake() override;

protected:
    // Keeps the pointer and does not copy the text, so the name must outlive the task. The
    // subclasses here pass string literals, which last for the whole program.
    explicit CharacterMovementAction(const char* className) : _className(className) {}
    Enemies::CharacterMovement* Movement() const { return _movement; }
    // These helpers can be const although they act on the character: constness covers the pointers
    // held here, not the components they point to.
    void StopPursuing() const;
    void Face(loom::Vector3 position) const;
    // Sends a named action to the attack when there is one and it is named.
    void RunAttackAction(const loom::bt::SharedString& name) const;

private:
    const char* _className;
    // Null until OnAwake has run, and still null when the character has no such component, so
    // Movement() can return null. The member is private, so a subclass cannot fill it in and
    // depends on the base OnAwake.
    Enemies::CharacterMovement* _movement = nullptr;
    Enemies::CharacterFlip* _flip = nullptr;
};

class PursueNearestPlayer final : public CharacterMovementAction {
public:
    PursueNearestPlayer() : CharacterMovementAction("PursueNearestPlayer") {}
    loom::bt::SharedFloat MovementSpeed{1.0f};
    loom::bt::SharedBool DontStopPursuing{false};
    loom::bt::SharedBool LookAtTarget{false};
    Enemies::SharedAgentList TargetAgents;
    Agents::FindAgentCondition FindAgentCondition;
    loom::bt::SharedFloat MinUpdateInterval{0.75f};

    float radius() const;
    void DeclareFields(loom::bt::TaskFields& f) override;
    void OnStart() override;
    TaskStatus OnUpdate() override;
    void OnEnd() override;

private:
    void StartPursuing();
    // Kept across executions.
    float _lastRetargetTime = 0.0f;
};

class PursueTarget final : public CharacterMovementAction {
public:
    PursueTarget() : CharacterMovementAction("PursueTarget") {}
    // The target can be given in three forms: an object, an agent or a bare position. Retarget
    // takes only a position, so whichever form is used has to be reduced to one first.
    loom::bt::SharedGameObject Target;
    Enemies::SharedAgent TargetAgent;
    loom::bt::SharedVector3 TargetPosition;
    loom::bt::SharedFloat MovementSpeed{1.0f};
    loom::bt::SharedBool DontStopPursuing{false};
    loom::bt::SharedBool LookAtTarget{false};
    loom::bt::SharedFloat MinUpdateInterval{0.75f};

    void DeclareFields(loom::bt::TaskFields& f) override;
    TaskStatus OnUpdate() override;
    void OnEnd() override;

private:
    void Retarget(loom::Vector3 position);
    // This class overrides no OnStart, so there is no start hook of its own to reset the time when
    // the task runs again.
    float _lastRetargetTime = 0.0f;
};

class CharacterWander final : public CharacterMovementAction {
public:
    enum class EState { Wandering = 0, Pausing = 1 };

    CharacterWander() : CharacterMovementAction("CharacterWander") {}
    loom::bt::SharedFloat MovementSpeed{1.0f};
    loom::bt::SharedFloat WanderDuration{-1.0f};
    loom::bt::SharedFloat MinWanderDistance{3.0f};
    loom::bt::SharedFloat MaxWanderDistance{1.0f};
    loom::bt::SharedBool LookAtDestination{false};
    loom::bt::SharedFloat MaxTimeToReachDestination{6.0f};
    loom::bt::SharedFloat MinPauseDuration{0.5f};
    loom::bt::SharedFloat MaxPauseDuration{2.0f};
    loom::bt::SharedString ActionOnEnterPause;
    loom::bt::SharedString ActionOnExitPause;

    EState state() const { return m_state; }
    void DeclareFields(loom::bt::TaskFields& f) override;
    void OnStart() override;
    TaskStatus OnUpdate() override;
    void OnEnd() override;

private:
    void SetState(EState next);
    void EnterWandering();
    void EnterPausing();
    // Const, so choosing a point cannot change the state or its timers; those changes belong to
    // the non-const methods above.
    loom::Vector3 PickDestination() const;

    // Survives the task: the first start of a new task runs the exit-pause action.
    EState m_state = EState::Pausing;
    float _startTime = 0.0f;
    float _stateTime = 0.0f;
    float _pauseLength = 0.0f;
};

class DodgeNearestAgent final : public CharacterMovementAction {
public:
    // A compile-time constant shared by all instances; unlike dodgeRadius or dodgeCooldown it
    // cannot differ between two tasks.
    static constexpr float kRetargetSeconds = 5.0f;

    DodgeNearestAgent() : CharacterMovementAction("DodgeNearestAgent") {}
    loom::bt::SharedTransform Target;
    Enemies::SharedAgentList TargetAgents;
    loom::bt::SharedGameObject GameObjectTarget;
    Enemies::SharedAgent Agent;
    int maxDodgeCount = 3;
    float dodgeRadius = 3.0f;
    float dodgeCooldown = 1.0f;
    loom::bt::SharedFloat dodgeSpeed{1.0f};
    loom::bt::SharedString ActionOnDodge;
    Agents::FindAgentCondition _findAgentCondition;

    void DeclareFields(loom::bt::TaskFields& f) override;
    // Overrides the OnAwake that resolves the movement component. The base version runs only if
    // this one calls it; without that call Movement() would stay null.
    void OnAwake() override;
    void OnStart() override;
    TaskStatus OnUpdate() override;
    void OnEnd() override;

private:
    void Dodge();
    loom::Vector3 ThreatPosition();

    // A raw pointer with no destructor behind it: destroying the task does not destroy the
    // component.
    loom::pathfinding::LocalAvoidance* _avoidance = nullptr;
    int _dodgeCount = 0;
    float _cooldownEnd = 0.0f;
    float _lastDodgeTime = 0.0f;
};

class CharacterIdle final : public CharacterMovementAction {
public:
    CharacterIdle() : CharacterMovementAction("CharacterIdle") {}
    TaskStatus OnUpdate() override;
};

// Derives from CharacterAction directly, so Movement(), Face() and StopPursuing() are not
// available here and the component is held in its own field.
class StopMovement final : public CharacterAction {
public:
    void OnAwake() override;
    TaskStatus OnUpdate() override;

private:
    Enemies::CharacterMovement* _movement = nullptr;
};

class LookAtNearestAgent final : public CharacterAction {
public:
    loom::bt::SharedTransform Target;
    Enemies::SharedAgentList TargetAgents;
    bool KeepRunning = false;
    Agents::FindAgentCondition _findAgentCondition;

    void DeclareFields(loom::bt::TaskFields& f) override;
    void OnAwake() override;
    TaskStatus OnUpdate() override;

private:
    Enemies::CharacterFlip* _flip = nullptr;
};

// Has no link to a character class; both ends are transforms supplied by the tree, so the carried
// object need not be a character.
class CarryTarget final : public loom::bt::Action {
public:
    loom::bt::SharedTransform Carrier;
    loom::bt::SharedTransform Target;

    void DeclareFields(loom::bt::TaskFields& f) override;
    TaskStatus OnUpdate() override;
};

void RegisterMovementTasks();

}  // namespace Quillmoor::BehaviorTree
