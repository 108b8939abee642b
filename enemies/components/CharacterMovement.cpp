/*
 * Switches a character's body between two drivers: the path agent, which needs a kinematic body,
 * and physics, which needs a dynamic one. The spawn hooks find the parts, apply speed and
 * acceleration, and connect the networked lists to the agent's state manager. Destinations then
 * turn path finding on, forces and velocities turn it off and free the body, and a stop turns off
 * path finding and avoidance and makes the body kinematic again. The kinematic setting is
 * networked, so its change callback repeats it on the local body.
 */
#include "enemies/components/CharacterMovement.h"

#include <algorithm>
#include <exception>

#include "agents/records/CharacterData.h"
#include "agents/records/CharacterStateManager.h"
#include "core/services/Logger.h"
#include "net/context/GameContext.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Transform.h"

namespace Quillmoor::Enemies {

CharacterMovement::CharacterMovement() {
    _network_isKinematic.OnChanged([this](bool, bool now) {
        if (_rigidbody) _rigidbody->SetIsKinematic(now);
    });
    _network_isWalking.OnChanged([this](bool, bool now) {
        if (CharacterAgent* agent = Agent()) agent->Local_TrySetAnimatorBool(IsWalking, now);
    });
}

CharacterAgent* CharacterMovement::Agent() const {
    return gameObject() ? gameObject()->GetComponent<CharacterAgent>() : nullptr;
}

// Called from both spawn hooks, and whichever runs first does the lookup. Without a game object it
// returns before setting the flag, so a later call can try again. A body given through
// SetRigidbody beforehand is kept.
void CharacterMovement::FindParts() {
    if (_partsFound || !gameObject()) return;
    _partsFound = true;
    if (!_rigidbody) _rigidbody = gameObject()->GetComponent<loom::physics::Rigidbody2D>();
    _pathAgent = gameObject()->GetComponent<loom::pathfinding::PathAgent>();
    _avoidance = gameObject()->GetComponent<loom::pathfinding::LocalAvoidance>();
    CharacterAgent* agent = Agent();
    _movementData = nullptr;
    Agents::CharacterMovementData* data = nullptr;
    if (agent && agent->Data() && agent->Data()->TryGetDataComponent(data)) _movementData = data;
}

void CharacterMovement::LogNoRigidbody() const {
    Logger::LogError(std::string(gameObject() ? gameObject()->name() : "") +
                     ": CharacterMovement does not have rigidbody! Cannot add force!");
}

bool CharacterMovement::HasRigidbody(bool logError) const {
    if (!_rigidbody && logError) LogNoRigidbody();
    return _rigidbody != nullptr;
}

// Starts the character standing still with avoidance on. The parts must be found first, since both
// toggles do nothing while their pointers are null.
void CharacterMovement::OnBeforeSpawned(Agents::AgentSpawnData&) {
    _local_hasStateAuthority = true;
    FindParts();
    // Without a path agent the walking operations have nothing to drive;
    // say so once and let them do nothing.
    if (!_pathAgent)
        Logger::LogError(std::string(gameObject()->name()) +
                         ": CharacterMovement has no path agent! Destinations and acceleration are skipped.");
    Server_TogglePathfinding(false);
    Server_ToggleObstacleAvoidance(true);
}

// The character's own data gives the defaults, and the first entry for the current mission
// replaces both. With a default speed of 2 and an entry of 3 for mission "1-1", the character gets
// 3 there and 2 in missions without an entry. Without movement data nothing is applied, mission
// entries included.
void CharacterMovement::OnLateBeforeSpawned(Agents::AgentSpawnData&) {
    if (!_movementData) return;
    float speed = _movementData->MovementSpeed;
    float acceleration = _movementData->MovementAcceleration;
    CharacterAgent* agent = Agent();
    if (agent && agent->Data() && Maps::Models::GameContext::IsMissionMap()) {
        // Keyed by the room's mission id itself ("1-1"), not its analytics form.
        const std::string missionId = Maps::Models::GameContext::SessionMissionId();
        for (const auto& entry : agent->Data()->MissionCharacterBaseStatList()) {
            if (entry.MissionID != missionId) continue;
            speed = entry.CharacterBaseStat.MovementSpeed;
            acceleration = entry.CharacterBaseStat.MovementAcceleration;
            break;
        }
    }
    // Speed goes to the behavior's variable rather than to the path agent, whose speed is set
    // along with a destination. Acceleration goes to the path agent directly.
    Agents::ICharacterBehavior* behavior = nullptr;
    if (agent && agent->TryGetCharacterBehavior(behavior))
        behavior->Server_TrySetFloatVariable(MOVEMENT_SPEED, speed);
    if (_pathAgent) _pathAgent->SetMaxAcceleration(acceleration);
}

void CharacterMovement::OnSpawned(bool hasStateAuthority) {
    FindParts();
    _local_hasStateAuthority = hasStateAuthority;
    if (_rigidbody) {
        _rigidbody->SetIsKinematic(true);
        _rigidbody->SetGravityScale(0.0f);
    }
    // The authority writes the networked kinematic value and empties both lists, so sources left
    // from an earlier spawn do not hold the new character.
    if (hasStateAuthority) {
        if (_rigidbody) _network_isKinematic = true;
        _network_isFreezeMovementEnabledList.Clear();
        _network_isImmovableEnabledList.Clear();
    } else {
        // A proxy moves only by its networked transform, for good.
        if (_pathAgent) {
            _pathAgent->SetCanMove(false);
            _pathAgent->SetCanSearch(false);
        }
        if (_avoidance) _avoidance->SetEnabled(false);
    }
    CharacterAgent* agent = Agent();
    if (!agent) return;
    auto& states = agent->GetCharacterStateManager();
    // Each state is a set of source ids and is on while its list has an entry. If sources 4 and 7
    // both freeze the character, removing 4 leaves it frozen until 7 is removed too. The closures
    // refer to the member lists, so they are valid only while this component exists.
    auto registerList = [&](Agents::EBooleanCharacterState state, auto& list) {
        states.RegisterBooleanState(
            state, [&list] { return list.Count() > 0; },
            [&list](int32_t id) {
                const auto values = list.ToVector();
                return std::find(values.begin(), values.end(), id) != values.end();
            },
            [&list](int32_t id) { list.Add(id); }, [&list](int32_t id) { list.Remove(id); });
    };
    registerList(Agents::EBooleanCharacterState::Immobile, _network_isFreezeMovementEnabledList);
    registerList(Agents::EBooleanCharacterState::Immovable, _network_isImmovableEnabledList);
    Agents::ICharacterHealth* health = nullptr;
    if (agent->TryGetCharacterHealth(health)) {
        // The handler already set is kept and runs first; the stop is added after it, so a
        // character that dies while walking or being pushed comes to rest.
        auto before = health->Network_OnAgentDead();
        health->SetNetwork_OnAgentDead([this, before] {
            if (before) before();
            Network_StopMovement();
        });
    }
}

// Keeps the path agent's present maximum speed, which is the one given with the last explicit
// speed if there was one.
void CharacterMovement::Server_SetDestination(loom::Vector3 target) {
    if (_pathAgent) Server_SetDestination(target, _pathAgent->maxSpeed());
}

// Turning path finding on also makes the body kinematic, which ends a push or set velocity still
// in progress. An exception from the path agent is logged and goes no further, but path finding
// stays enabled. Avoidance is left as it was.
void CharacterMovement::Server_SetDestination(loom::Vector3 target, float speed) {
    if (!_pathAgent) return;
    if (_constrainDestinationHeight) target.z = transform()->position().z;
    Server_TogglePathfinding(true);
    try {
        _pathAgent->SetMaxSpeed(speed);
        _pathAgent->SetDestination(target);
        _pathAgent->SearchPath();
    } catch (const std::exception& e) {
        Logger::LogError(std::string(gameObject()->name()) + ": " + e.what());
    }
}

// Without a path agent this gives the zero vector, which a caller cannot tell from a real
// destination at the origin.
loom::Vector3 CharacterMovement::Server_GetDestination() const {
    return _pathAgent ? _pathAgent->destination() : loom::Vector3{};
}

bool CharacterMovement::Server_HasArrivedAtDestination() const {
    return _pathAgent && (_pathAgent->reachedDestination() || _pathAgent->reachedEndOfPath());
}

// Unlike Server_HasArrivedAtDestination, this answers false while a path is still being computed,
// and true when there is no path left to follow. A missing path agent counts as not arrived in
// both.
bool CharacterMovement::Server_HasArrived() const {
    if (!_pathAgent || _pathAgent->pathPending()) return false;
    return _pathAgent->reachedEndOfPath() || !_pathAgent->hasPath();
}

bool CharacterMovement::Server_HasPath() const {
    return _pathAgent && _pathAgent->hasPath();
}

// Turning it off also moves the destination to where the character stands, so the old target is
// not kept for the next time it is enabled. The body's kinematic setting changes only when turning
// on.
void CharacterMovement::Server_TogglePathfinding(bool isEnabled) {
    if (!_pathAgent) return;
    _pathAgent->SetCanMove(isEnabled);
    _pathAgent->SetCanSearch(isEnabled);
    if (isEnabled)
        Network_ToggleRigidbodyAsKinematic(true);
    else
        _pathAgent->SetDestination(transform()->position());
}

// Leaves searching and the destination alone, so ending the pause lets the agent go on to the same
// target. Server_TogglePathfinding(false) would drop that target.
void CharacterMovement::Server_PauseMovement(bool isPause) {
    if (_pathAgent) _pathAgent->SetCanMove(!isPause);
    if (isPause && _rigidbody) _rigidbody->SetVelocity({0.0f, 0.0f});
}

void CharacterMovement::Server_ToggleObstacleAvoidance(bool isEnabled) {
    if (_avoidance) _avoidance->SetEnabled(isEnabled);
}

bool CharacterMovement::Server_IsObstacleAvoidanceEnabled() const {
    return _avoidance && _avoidance->enabled();
}

// Path finding and avoidance are turned off first so they do not steer against the velocity. The
// body stays dynamic afterwards, until a stop or a new destination makes it kinematic.
void CharacterMovement::Server_SetVelocity(loom::Vector2 velocity) {
    if (!_rigidbody) {
        LogNoRigidbody();
        return;
    }
    Server_TogglePathfinding(false);
    Server_ToggleObstacleAvoidance(false);
    Network_ToggleRigidbodyAsKinematic(false);
    _rigidbody->SetVelocity(velocity);
}

void CharacterMovement::Network_AddForce(loom::Vector2 force, loom::physics::ForceMode2D mode) {
    if (!_rigidbody) {
        LogNoRigidbody();
        return;
    }
    // An immovable character returns before anything is switched, so its walk goes on undisturbed
    // by the push.
    if (Network_IsImmovable()) return;
    if (HasStateAuthority()) {
        Server_TogglePathfinding(false);
        Server_ToggleObstacleAvoidance(false);
    }
    // Must precede the force, because a kinematic body does not react to forces.
    Network_ToggleRigidbodyAsKinematic(false);
    _rigidbody->AddForce(force, mode);
}

// Path finding and avoidance are turned off even without a body. Avoidance stays off afterwards,
// so a caller that wants it back must enable it, as the knockback does at the start of its stun.
void CharacterMovement::Network_StopMovement() {
    if (HasStateAuthority()) {
        Server_TogglePathfinding(false);
        Server_ToggleObstacleAvoidance(false);
    }
    if (!_rigidbody) return;
    Network_ToggleRigidbodyAsKinematic(true);
    _rigidbody->SetVelocity({0.0f, 0.0f});
}

// Sets the local body at once as well as the networked value, so code that follows in the same
// call, such as adding a force, already finds the body in the new mode.
void CharacterMovement::Network_ToggleRigidbodyAsKinematic(bool isKinematic) {
    if (!_rigidbody) return;
    _rigidbody->SetIsKinematic(isKinematic);
    _network_isKinematic = isKinematic;
}

}  // namespace Quillmoor::Enemies
