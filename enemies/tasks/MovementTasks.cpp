/*
 * Steers characters through their movement component: pursuing, wandering, dodging, idling, facing
 * and carrying. Tasks derived from CharacterMovementAction fetch that component once at awake, and
 * their OnUpdate fails while it is missing. The long-running ones share a pattern: each update
 * first checks whether movement is frozen and, if so, halts and stays Running, then refreshes
 * walking and destination and tests for arrival. OnEnd switches walking and pathfinding off, so a
 * task that is cut short leaves no pursuit behind.
 */
#include "enemies/tasks/MovementTasks.h"

#include <algorithm>
#include <cmath>

#include "core/services/Logger.h"
#include "enemies/components/CharacterMovement.h"
#include "enemies/components/CharacterPresentation.h"
#include "platform/bt/TaskRegistry.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Random.h"
#include "platform/engine/Time.h"
#include "platform/engine/Transform.h"
#include "platform/pathfinding/LocalAvoidance.h"
#include "platform/pathfinding/PathfindingSystem.h"

namespace Quillmoor::BehaviorTree {

namespace {

// The engine's vector equality.
bool IsZero(loom::Vector3 v) {
    // Compares the squared length, so vectors shorter than 1e-5 count as zero.
    return v.sqrMagnitude() < 1e-10f;
}

// `length` along the horizontal direction from `from` to `to`, turned about
// the vertical axis by a uniform angle; straight up when the two share x and y.
loom::Vector3 TurnedAway(loom::Vector3 from, loom::Vector3 to, float length) {
    const float dx = to.x - from.x;
    const float dy = to.y - from.y;
    const float planar = std::sqrt(dx * dx + dy * dy);
    // With no horizontal direction to turn, returning here avoids a division by zero.
    if (planar <= 1e-5f) return {0.0f, 0.0f, length};
    // The range spans the full circle, so every heading is equally likely, whatever the starting
    // direction.
    const float angle = loom::Random::Range(-180.0f, 180.0f) * 3.14159265358979f / 180.0f;
    const float ux = dx / planar, uy = dy / planar;
    const float c = std::cos(angle), s = std::sin(angle);
    // Turning a unit vector keeps its length, so the result is `length` long with no vertical
    // part. From (0, 0) to (2, 0) with length 3 and a turn of 90 degrees it is (0, 3).
    return {(ux * c - uy * s) * length, (ux * s + uy * c) * length, 0.0f};
}

}  // namespace

void CharacterMovementAction::OnAwake() {
    CharacterAction::OnAwake();
    // Both pointers are cached for the task's life. A missing movement component is logged, while
    // a missing flip only means that Face does nothing.
    _movement = gameObject() ? gameObject()->GetComponent<Enemies::CharacterMovement>() : nullptr;
    _flip = gameObject() ? gameObject()->GetComponent<Enemies::CharacterFlip>() : nullptr;
    if (!_movement)
        Logger::LogError(std::string(_className) + ".OnAwake: " + ObjectName(*this) +
                         " does not have CharacterMovement!");
}

void CharacterMovementAction::StopPursuing() const {
    if (!_movement) return;
    _movement->Server_TogglePathfinding(false);
    _movement->Server_SetIsWalking(false);
}

void CharacterMovementAction::Face(loom::Vector3 position) const {
    if (_flip) _flip->Server_LookAtPosition(position);
}

void CharacterMovementAction::RunAttackAction(const loom::bt::SharedString& name) const {
    Agents::ICharacterAttack* attack = AttackOf(CharacterAgent());
    // A variable set to none, an empty name or a missing attack component all mean that no action
    // is wanted.
    if (attack && !name.isNone() && !name.value().empty()) attack->Server_InvokeAction(name.value());
}

// Pursuit --------------------------------------------------------------------

float PursueNearestPlayer::radius() const {
    return Movement() ? Movement()->PursueRadius() : 0.0f;
}

void PursueNearestPlayer::DeclareFields(loom::bt::TaskFields& f) {
    f.Add("MovementSpeed", MovementSpeed);
    f.Add("DontStopPursuing", DontStopPursuing);
    f.Add("LookAtTarget", LookAtTarget);
    f.Add("TargetAgents", TargetAgents);
    f.Add("FindAgentCondition", FindAgentCondition);
    f.Add("MinUpdateInterval", MinUpdateInterval);
}

// Uses Movement() unchecked, so callers have to test it first. It marks the character as walking,
// looks up the nearest agent's position and sends it as the destination.
void PursueNearestPlayer::StartPursuing() {
    Movement()->Server_SetIsWalking(true);
    const Agents::AgentList& list = NearestPlayerSearchList(CharacterAgent(), TargetAgents);
    // Distances are judged from the condition's reference position, so it is moved to where the
    // character stands now, before the search.
    FindAgentCondition.UpdateReferencePosition(PositionOf(CharacterAgent()));
    const loom::Vector3 target =
        Agents::CharacterBehaviorUtilities::FindNearestAgentPosition(list, FindAgentCondition);
    Movement()->Server_SetDestination(target, MovementSpeed.value());
    if (LookAtTarget.value()) Face(target);
}

void PursueNearestPlayer::OnStart() {
    if (Movement()) StartPursuing();
}

TaskStatus PursueNearestPlayer::OnUpdate() {
    if (!Movement()) return TaskStatus::Failure;
    if (Movement()->Network_IsMovementFreezed()) {
        // A freeze is not a failure: the pursuit halts but the task stays alive, and the
        // StartPursuing below resumes it once the freeze is over.
        StopPursuing();
        return TaskStatus::Running;
    }
    StartPursuing();
    Agents::Agent* nearest = nullptr;
    // This second search asks for an agent within the radius, unlike StartPursuing, which takes
    // the nearest position whatever its distance.
    FindAgentCondition.UpdateReferencePosition(PositionOf(CharacterAgent()));
    if (Agents::CharacterBehaviorUtilities::HaveAgentWithinRadius(TargetAgentsOf(TargetAgents),
                                                                  FindAgentCondition, nearest) &&
        nearest) {
        const loom::Vector3 at = nearest->transform()->position();
        if (LookAtTarget.value()) Face(at);
        const float now = loom::Time::time();
        if (now - _lastRetargetTime >= MinUpdateInterval.value()) {
            _lastRetargetTime = now;
            Movement()->Server_SetDestination(at, MovementSpeed.value());
        }
    }
    // DontStopPursuing is tested first, so with it set arrival is not even asked for and the task
    // runs until the tree ends it.
    if (!DontStopPursuing.value() && Movement()->Server_HasArrivedAtDestination()) {
        StopPursuing();
        return TaskStatus::Success;
    }
    return TaskStatus::Running;
}

void PursueNearestPlayer::OnEnd() {
    StopPursuing();
}

void PursueTarget::DeclareFields(loom::bt::TaskFields& f) {
    f.Add("Target", Target);
    f.Add("TargetAgent", TargetAgent);
    f.Add("TargetPosition", TargetPosition);
    f.Add("MovementSpeed", MovementSpeed);
    f.Add("DontStopPursuing", DontStopPursuing);
    f.Add("LookAtTarget", LookAtTarget);
    f.Add("MinUpdateInterval", MinUpdateInterval);
}

// Turns the character at every call but sends a new destination only once the interval has passed.
// With an interval of 0.5 and a destination sent at 10.0, calls before 10.5 only turn it. Needs a
// movement component.
void PursueTarget::Retarget(loom::Vector3 position) {
    if (LookAtTarget.value()) Face(position);
    const float now = loom::Time::time();
    if (now - _lastRetargetTime >= MinUpdateInterval.value()) {
        _lastRetargetTime = now;
        Movement()->Server_SetDestination(position, MovementSpeed.value());
    }
}

// Picks the goal in a fixed order: the Target object, then the agent, then the plain position. The
// choice is made anew at each update, so a target that vanishes hands over to the next kind.
TaskStatus PursueTarget::OnUpdate() {
    if (!Movement()) return TaskStatus::Failure;
    if (Movement()->Network_IsMovementFreezed()) {
        StopPursuing();
        return TaskStatus::Running;
    }
    // Set at each update, because a freeze has switched walking off in between.
    Movement()->Server_SetIsWalking(true);
    loom::GameObject* object = Target.value().Get();
    if (!object && TargetAgent.value()) object = TargetAgent.value()->gameObject();
    if (object) {
        Retarget(object->transform()->position());
        if (DontStopPursuing.value() || !Movement()->Server_HasArrivedAtDestination())
            return TaskStatus::Running;
        StopPursuing();
        return TaskStatus::Success;
    }
    // A zero position stands for no position, so the world origin cannot be pursued through this
    // field.
    if (IsZero(TargetPosition.value())) return TaskStatus::Failure;
    Retarget(TargetPosition.value());
    // DontStopPursuing has no part here: a fixed position ends the task on arrival, and OnEnd then
    // stops the pursuit.
    return Movement()->Server_HasArrivedAtDestination() ? TaskStatus::Success : TaskStatus::Running;
}

void PursueTarget::OnEnd() {
    StopPursuing();
}

// Wander ---------------------------------------------------------------------

void CharacterWander::DeclareFields(loom::bt::TaskFields& f) {
    f.Add("MovementSpeed", MovementSpeed);
    f.Add("WanderDuration", WanderDuration);
    f.Add("MinWanderDistance", MinWanderDistance);
    f.Add("MaxWanderDistance", MaxWanderDistance);
    f.Add("LookAtDestination", LookAtDestination);
    f.Add("MaxTimeToReachDestination", MaxTimeToReachDestination);
    f.Add("MinPauseDuration", MinPauseDuration);
    f.Add("MaxPauseDuration", MaxPauseDuration);
    f.Add("ActionOnEnterPause", ActionOnEnterPause);
    f.Add("ActionOnExitPause", ActionOnExitPause);
}

// Runs the enter and exit actions only when the Pausing state is really crossed, so entering a
// state again fires nothing. The new state is stored before either action runs.
void CharacterWander::SetState(EState next) {
    const EState previous = m_state;
    m_state = next;
    if (previous == EState::Pausing && next != EState::Pausing) RunAttackAction(ActionOnExitPause);
    if (previous != EState::Pausing && next == EState::Pausing) RunAttackAction(ActionOnEnterPause);
}

loom::Vector3 CharacterWander::PickDestination() const {
    const float a = MinWanderDistance.value(), b = MaxWanderDistance.value();
    // Ordering the two bounds accepts a minimum and maximum given the wrong way round.
    const float d = loom::Random::Range(std::min(a, b), std::max(a, b));
    const loom::Vector3 u = loom::Random::onUnitSphere();
    const loom::Vector3 own = PositionOf(CharacterAgent());
    // Only x and y of the unit vector are used, so d is an upper limit of the planar distance. For
    // u = (0.6, 0, 0.8) and d = 5 the point lies 3 away. The height stays the character's own.
    const loom::Vector3 p{own.x + u.x * d, own.y + u.y * d, own.z};
    auto* paths = loom::pathfinding::PathfindingSystem::active();
    // Moves the point to the nearest grid node; without an active pathfinding system or a node the
    // raw point is used.
    loom::pathfinding::GridNode* node = paths ? paths->GetNearest(p) : nullptr;
    return node ? node->position() : p;
}

void CharacterWander::EnterWandering() {
    Movement()->Server_SetIsWalking(true);
    const loom::Vector3 destination = PickDestination();
    Movement()->Server_SetDestination(destination, MovementSpeed.value());
    if (LookAtDestination.value()) Face(destination);
    // Start of this leg, from which MaxTimeToReachDestination is counted.
    _stateTime = loom::Time::time();
    SetState(EState::Wandering);
}

void CharacterWander::EnterPausing() {
    Movement()->Server_SetIsWalking(false);
    Movement()->Network_StopMovement();
    _stateTime = loom::Time::time();
    const float longest = MaxPauseDuration.value();
    // A maximum of zero or less means no pause, so wandering resumes at the next update that is
    // not frozen. Otherwise the length is drawn anew for each pause, and a negative minimum counts
    // as 0.
    _pauseLength =
        longest <= 0.0f ? 0.0f : loom::Random::Range(std::max(MinPauseDuration.value(), 0.0f), longest);
    SetState(EState::Pausing);
}

void CharacterWander::OnStart() {
    if (!Movement()) return;
    _startTime = loom::Time::time();
    // Pathfinding is switched on once for the whole run; pauses only stop the walking, and OnEnd
    // switches it off.
    Movement()->Server_TogglePathfinding(true);
    EnterWandering();
}

TaskStatus CharacterWander::OnUpdate() {
    if (!Movement()) return TaskStatus::Failure;
    if (Movement()->Network_IsMovementFreezed()) {
        // Each frozen update restarts the pause clock, so the pause is counted from the end of the
        // freeze. The enter action still runs only once, as SetState sees no change of state.
        EnterPausing();
        return TaskStatus::Running;
    }
    const float now = loom::Time::time();
    // A negative duration means wandering without an end. As the freeze check comes first, the
    // task does not succeed while frozen.
    if (WanderDuration.value() >= 0.0f && now - _startTime >= WanderDuration.value())
        return TaskStatus::Success;
    if (m_state == EState::Wandering) {
        const float limit = MaxTimeToReachDestination.value();
        // The limit keeps a character that cannot reach its point from trying forever: with a
        // limit of 4, a leg begun at 10 ends at 14 at the latest. Zero or less turns it off.
        if (Movement()->Server_HasArrivedAtDestination() || (limit > 0.0f && now - _stateTime >= limit))
            EnterPausing();
        return TaskStatus::Running;
    }
    if (now - _stateTime >= _pauseLength) EnterWandering();
    return TaskStatus::Running;
}

void CharacterWander::OnEnd() {
    if (!Movement()) return;
    Movement()->Server_TogglePathfinding(false);
    Movement()->Server_SetIsWalking(false);
}

// Dodge ----------------------------------------------------------------------

void DodgeNearestAgent::DeclareFields(loom::bt::TaskFields& f) {
    f.Add("Target", Target);
    f.Add("TargetAgents", TargetAgents);
    f.Add("GameObjectTarget", GameObjectTarget);
    f.Add("Agent", Agent);
    f.Add("maxDodgeCount", maxDodgeCount);
    f.Add("dodgeRadius", dodgeRadius);
    f.Add("dodgeCooldown", dodgeCooldown);
    f.Add("dodgeSpeed", dodgeSpeed);
    f.Add("ActionOnDodge", ActionOnDodge);
    f.Add("_findAgentCondition", _findAgentCondition);
}

void DodgeNearestAgent::OnAwake() {
    CharacterMovementAction::OnAwake();
    _avoidance = gameObject() ? gameObject()->GetComponent<loom::pathfinding::LocalAvoidance>() : nullptr;
}

// Starts a fresh count with no cooldown, so the first dodge may come at once. Local avoidance is
// off for the whole run, and OnEnd switches it on again.
void DodgeNearestAgent::OnStart() {
    _dodgeCount = 0;
    _cooldownEnd = 0.0f;
    if (_avoidance) _avoidance->SetEnabled(false);
}

// Takes the first source that is set and alive: the Target transform, the object, the agent, then
// a search among the target agents. When none is found it returns the character's own position.
loom::Vector3 DodgeNearestAgent::ThreatPosition() {
    if (!Target.isNone() && Target.value()) return Target.value()->position();
    if (!GameObjectTarget.isNone() && GameObjectTarget.value())
        return GameObjectTarget.value()->transform()->position();
    if (!Agent.isNone() && Agent.value()) return Agent.value()->transform()->position();
    Agents::Agent* nearest =
        NearestAgentFrom(CharacterAgent(), TargetAgentsOf(TargetAgents), _findAgentCondition);
    return nearest ? nearest->transform()->position() : PositionOf(CharacterAgent());
}

void DodgeNearestAgent::Dodge() {
    const loom::Vector3 own = PositionOf(CharacterAgent());
    // The square root spreads the points evenly over the disc instead of crowding them near its
    // middle: with a radius of 4, a random value of 0.25 gives 2, not 1.
    const float length = dodgeRadius * std::sqrt(loom::Random::value());
    const loom::Vector3 to = own + TurnedAway(ThreatPosition(), own, length);
    Movement()->Server_SetDestination(to, dodgeSpeed.value());
    Face(to);
    // Marks when this destination was chosen, for the retarget check in OnUpdate.
    _lastDodgeTime = loom::Time::time();
}

// Checks run in a fixed order: freeze, cooldown, count, then movement. With two dodges allowed, a
// cooldown of 1 and quick arrivals, it dodges at 0 and 1 seconds and succeeds at 2.
TaskStatus DodgeNearestAgent::OnUpdate() {
    if (!Movement()) return TaskStatus::Failure;
    if (Movement()->Network_IsMovementFreezed()) {
        StopPursuing();
        return TaskStatus::Running;
    }
    Movement()->Server_SetIsWalking(true);
    const float now = loom::Time::time();
    // The count is tested after this, so the last dodge gets its full cooldown before the task
    // succeeds.
    if (now < _cooldownEnd) return TaskStatus::Running;
    if (_dodgeCount >= maxDodgeCount) return TaskStatus::Success;
    // A new dodge starts, and is counted, only when the character has no path or has finished the
    // last one.
    if (!Movement()->Server_HasPath() || Movement()->Server_HasArrived()) {
        Dodge();
        _cooldownEnd = now + dodgeCooldown;
        ++_dodgeCount;
        RunAttackAction(ActionOnDodge);
    } else if (!Movement()->Server_HasArrivedAtDestination() && now - _lastDodgeTime > kRetargetSeconds) {
        // A dodge still under way after kRetargetSeconds gets a new destination. This neither uses
        // up a dodge nor restarts the cooldown or runs the action.
        Dodge();
    }
    return TaskStatus::Running;
}

void DodgeNearestAgent::OnEnd() {
    // Undoes the switch made in OnStart; leaving it out would keep local avoidance off after the
    // dodge.
    if (_avoidance) _avoidance->SetEnabled(true);
    StopPursuing();
}

// Standing and facing ----------------------------------------------------------

TaskStatus CharacterIdle::OnUpdate() {
    if (!Movement()) return TaskStatus::Failure;
    // Clears the walking flag once and succeeds at once; it neither waits nor cancels a
    // destination.
    Movement()->Server_SetIsWalking(false);
    return TaskStatus::Success;
}

void StopMovement::OnAwake() {
    CharacterAction::OnAwake();
    _movement = gameObject() ? gameObject()->GetComponent<Enemies::CharacterMovement>() : nullptr;
}

TaskStatus StopMovement::OnUpdate() {
    // Nothing is logged at awake when the component is missing; the failure here is the only sign.
    if (!_movement) return TaskStatus::Failure;
    _movement->Network_StopMovement();
    return TaskStatus::Success;
}

void LookAtNearestAgent::OnAwake() {
    CharacterAction::OnAwake();
    _flip = gameObject() ? gameObject()->GetComponent<Enemies::CharacterFlip>() : nullptr;
}

void LookAtNearestAgent::DeclareFields(loom::bt::TaskFields& f) {
    f.Add("Target", Target);
    f.Add("TargetAgents", TargetAgents);
    f.Add("KeepRunning", KeepRunning);
    f.Add("_findAgentCondition", _findAgentCondition);
}

TaskStatus LookAtNearestAgent::OnUpdate() {
    const loom::Vector3 own = PositionOf(CharacterAgent());
    loom::Vector3 at = own;
    // An explicit target wins; the search for the nearest agent runs only without one.
    if (!Target.isNone() && Target.value()) {
        at = Target.value()->position();
    } else {
        const Agents::AgentList& list = NearestPlayerSearchList(CharacterAgent(), TargetAgents);
        _findAgentCondition.UpdateReferencePosition(own);
        at = Agents::CharacterBehaviorUtilities::FindNearestAgentPosition(list, _findAgentCondition);
    }
    if (_flip) _flip->Server_LookAtPosition(at);
    // With KeepRunning the task turns the character at every update and gives no result of its
    // own.
    if (KeepRunning) return TaskStatus::Running;
    // A point within 1e-5 of the character gives no direction to look in and counts as failure. A
    // missing flip component does not affect the result.
    return IsZero(at - own) ? TaskStatus::Failure : TaskStatus::Success;
}

void CarryTarget::DeclareFields(loom::bt::TaskFields& f) {
    f.Add("Carrier", Carrier);
    f.Add("Target", Target);
}

// Copies the carrier's position to the target at every update, so the target follows without being
// parented. There is no success: it runs until the tree ends it or one of the two is gone, which
// is logged and fails.
TaskStatus CarryTarget::OnUpdate() {
    if (!Target.value()) {
        Logger::LogError("CarryTarget: Target is not assigned.");
        return TaskStatus::Failure;
    }
    if (!Carrier.value()) {
        Logger::LogError("CarryTarget: Carrier is not assigned.");
        return TaskStatus::Failure;
    }
    Target.value()->SetPosition(Carrier.value()->position());
    return TaskStatus::Running;
}

void RegisterMovementTasks() {
    auto& tasks = loom::bt::TaskRegistry::Instance();
    tasks.Register<PursueNearestPlayer>("PursueNearestPlayer");
    tasks.Register<PursueTarget>("PursueTarget");
    tasks.Register<CharacterWander>("CharacterWander");
    tasks.Register<DodgeNearestAgent>("DodgeNearestAgent");
    tasks.Register<CharacterIdle>("CharacterIdle");
    tasks.Register<StopMovement>("StopMovement");
    tasks.Register<LookAtNearestAgent>("LookAtNearestAgent");
    tasks.Register<CarryTarget>("CarryTarget");
}

}  // namespace Quillmoor::BehaviorTree
