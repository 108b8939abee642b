#pragma once
// A character's walk over the path-finding grid and its body. Path finding
// and avoidance run on the state authority only; other peers show the
// character where its networked transform puts it. The body is kinematic
// while the path agent drives it and dynamic only while a force or velocity
// moves it, until a stop makes it kinematic again.

#include <cstdint>

#include "agents/AgentServices.h"
#include "agents/CharacterAgent.h"
#include "platform/engine/Component.h"
#include "platform/engine/Vector2.h"
#include "platform/engine/Vector3.h"
#include "platform/net/NetworkBehaviour.h"
#include "platform/net/Networked.h"
#include "platform/pathfinding/LocalAvoidance.h"
#include "platform/pathfinding/PathAgent.h"
#include "platform/physics/Rigidbody2D.h"

namespace Quillmoor::Enemies {

using Agents::CharacterAgent;

class CharacterMovement final : public loom::net::NetworkBehaviour, public Agents::ICharacterMovement {
public:
    LOOM_COMPONENT(CharacterMovement)

    static constexpr int MAX_ENABLE_SOURCES = 8;
    static constexpr const char* MOVEMENT_SPEED = "MovementSpeed";
    static constexpr const char* IsWalking = "IsWalking";

    CharacterMovement();

    // Settings; the body, path agent and avoidance are taken from the same
    // object when not set.
    float _pursueRadius = 3.0f;
    bool _constrainDestinationHeight = false;
    void SetRigidbody(loom::physics::Rigidbody2D* body) { _rigidbody = body; }
    float PursueRadius() const { return _pursueRadius; }

    void OnBeforeSpawned(Agents::AgentSpawnData& spawnData) override;
    void OnLateBeforeSpawned(Agents::AgentSpawnData& spawnData) override;
    void OnSpawned(bool hasStateAuthority) override;
    void OnFixedUpdate() override {}
    void OnRender() override {}
    void OnDespawned() override {}

    void Server_SetDestination(loom::Vector3 target);
    void Server_SetDestination(loom::Vector3 target, float speed);
    loom::Vector3 Server_GetDestination() const;
    bool Server_HasArrivedAtDestination() const;
    bool Server_HasArrived() const;
    bool Server_HasPath() const;
    void Server_TogglePathfinding(bool isEnabled);
    void Server_PauseMovement(bool isPause);
    void Server_ToggleObstacleAvoidance(bool isEnabled);
    bool Server_IsObstacleAvoidanceEnabled() const;
    void Server_SetVelocity(loom::Vector2 velocity);
    void Server_SetIsWalking(bool isWalking) { _network_isWalking = isWalking; }

    void Network_AddForce(loom::Vector2 force, loom::physics::ForceMode2D mode);
    void Network_StopMovement();
    void Network_ToggleRigidbodyAsKinematic(bool isKinematic);
    bool Network_IsRigidbodyKinematic() const { return _network_isKinematic.Get(); }
    bool Network_IsMovementFreezed() const { return _network_isFreezeMovementEnabledList.Count() > 0; }
    bool Network_IsImmovable() const { return _network_isImmovableEnabledList.Count() > 0; }
    bool HasRigidbody(bool logError) const;
    loom::physics::Rigidbody2D* Rigidbody() const { return _rigidbody; }

private:
    CharacterAgent* Agent() const;
    void FindParts();
    void LogNoRigidbody() const;

    loom::net::Networked<bool> _network_isWalking{this, "_network_isWalking"};
    // The body is kinematic by default.
    loom::net::Networked<bool> _network_isKinematic{this, "_network_isKinematic", true};
    loom::net::NetworkLinkedList<int32_t, MAX_ENABLE_SOURCES> _network_isFreezeMovementEnabledList{
        this, "_network_isFreezeMovementEnabledList"};
    loom::net::NetworkLinkedList<int32_t, MAX_ENABLE_SOURCES> _network_isImmovableEnabledList{
        this, "_network_isImmovableEnabledList"};

    loom::physics::Rigidbody2D* _rigidbody = nullptr;
    loom::pathfinding::PathAgent* _pathAgent = nullptr;
    loom::pathfinding::LocalAvoidance* _avoidance = nullptr;
    const Agents::CharacterMovementData* _movementData = nullptr;
    bool _local_hasStateAuthority = false;
    bool _partsFound = false;
};

}  // namespace Quillmoor::Enemies
