#pragma once
// Turns the tick's movement stick into the player agent's velocity: each tick
// a force toward the target velocity, capped by the current acceleration, so
// the physics engine still resolves walls and bodies. Holds the networked
// movement modifiers (speed, acceleration, immobile/unstoppable/intangible
// sources, steering by the last direction, one-shot velocity override).

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "agents/AgentStateTypes.h"
#include "agents/player/NetworkSourceList.h"
#include "platform/engine/Vector2.h"
#include "platform/net/Quantize.h"

namespace Quillmoor::Agents {

enum class EEnableIntangibleSource : int32_t { GearSkill = 0 };

// The body `Move` drives; the networked 2-D rigidbody in the game, a fake in
// tests.
class IMoveBody {
public:
    virtual ~IMoveBody() = default;
    virtual loom::Vector2 Velocity() const = 0;
    virtual void SetVelocity(loom::Vector2 velocity) = 0;
    virtual float Mass() const = 0;
    // A continuous force over the coming physics step.
    virtual void AddForce(loom::Vector2 force) = 0;
    virtual void SetKinematic(bool kinematic) = 0;
};

class Move {
public:
    static constexpr float kDefaultSpeed = 2.4f;
    static constexpr float kDefaultAcceleration = 20.0f;
    static constexpr int MAX_IMMOBILE_SOURCES = 4;
    static constexpr int MAX_UNSTOPPABLE_SOURCES = 4;
    static constexpr int MAX_INTANGIBLE_BUFF_SOURCES = 4;
    static constexpr int MAX_INTANGIBLE_ENABLE_SOURCE = 4;

    using TotalMultiplier = std::function<float()>;

    // The networked part of the behaviour as it travels and rolls back: the
    // owner keeps it in its words and hands it over around every tick.
    using SourceList = NetworkSourceList<4>;
    struct NetworkState {
        int32_t currentSpeed = 0;
        int32_t currentAcceleration = 0;
        int32_t lastOverrideVelocity[2] = {0, 0};
        int32_t lastNormalizedInput[2] = {0, 0};
        uint8_t ignoreSpeedMultiplier = 0;
        uint8_t isAccelerationEnabled = 1;
        uint8_t hasCheckedOnceIfIsOverrideVelocity = 1;
        uint8_t useLastNormalizedInput = 0;
        SourceList immobile, unstoppable, intangibleBuff, intangibleEnabled;
    };
    NetworkState SaveState() const;
    void LoadState(const NetworkState& state);

    // `catMovementSpeed` is the cat character's stat speed when it has one.
    Move(IMoveBody& body, TotalMultiplier speedMultiplier);

    void OnSpawned(const float* catMovementSpeed, loom::Vector2 defaultLookDirection);
    // The early-tick step: `stick` is the tick record's move value.
    void HandleInput(loom::Vector2 stick, float tickDeltaTime, float timeScale);
    void Network_OnDisabledBehavior();

    void Network_SetSpeed(float targetSpeed) { _network_currentSpeed = Speed::Encode(targetSpeed); }
    void Network_ResetSpeed() { Network_SetSpeed(_defaultSpeed); }
    void Network_SetAcceleration(float a) { _network_currentAcceleration = Speed::Encode(a); }
    void Network_ResetAcceleration() { Network_SetAcceleration(_defaultAcceleration); }
    void Network_SetAccelerationEnabled(bool enabled) { _network_isAccelerationEnabled = enabled; }
    bool Network_IsAccelerationEnabled() const { return _network_isAccelerationEnabled; }
    void Network_SetIgnoreSpeedMultiplier(bool ignore) { _network_ignoreSpeedMultiplier = ignore; }
    void Network_ToggleUseLastNormalizedInput(bool value) { _network_useLastNormalizedInput = value; }
    void Network_OverrideRigidbodyVelocity(loom::Vector2 velocity);

    // The character state manager's boolean states by source id.
    bool Network_AddImmobile(int32_t source) {
        return AddSource(_network_isImmobileEnabledList, source, MAX_IMMOBILE_SOURCES);
    }
    void Network_RemoveImmobile(int32_t source) { RemoveSource(_network_isImmobileEnabledList, source); }
    bool Network_AddUnstoppable(int32_t source) {
        return AddSource(_network_isUnstoppableEnabledList, source, MAX_UNSTOPPABLE_SOURCES);
    }
    void Network_RemoveUnstoppable(int32_t source);
    bool Network_AddIntangibleBuff(int32_t source);
    void Network_RemoveIntangibleBuff(int32_t source);
    void Network_EnableIntangible(EEnableIntangibleSource source);
    void Network_DisableIntangible(EEnableIntangibleSource source);

    bool Network_HasImmobile(int32_t s) const { return HasSource(_network_isImmobileEnabledList, s); }
    bool Network_HasUnstoppable(int32_t s) const { return HasSource(_network_isUnstoppableEnabledList, s); }
    bool Network_HasIntangibleBuff(int32_t s) const {
        return HasSource(_network_isIntangibleBuffEnabledList, s);
    }

    bool Network_IsImmobile() const { return !_network_isImmobileEnabledList.empty(); }
    bool Network_IsUnstoppable() const { return !_network_isUnstoppableEnabledList.empty(); }
    bool Network_IsIntangible() const {
        return !_network_isIntangibleBuffEnabledList.empty() ||
               !_network_isIntangibleBuffEnabledSources.empty();
    }

    loom::Vector2 Network_GetRuntimeDirection(loom::Vector2 playerInput) const;
    float Network_GetRuntimeSpeed() const;
    float Network_CurrentSpeed() const { return Speed::Decode(_network_currentSpeed); }
    float Network_CurrentAcceleration() const { return Speed::Decode(_network_currentAcceleration); }
    loom::Vector2 Network_LastNormalizedInput() const;

    void Local_SetRigidbodyKinematic(EDisableDynamicRigidbodySource source);
    void Local_SetRigidbodyDynamic(EDisableDynamicRigidbodySource source);
    void Local_SetRigidbodyVelocityZero() { _body.SetVelocity({}); }

    // The feet collider's layer follows the intangible state.
    const char* FeetLayer() const { return Network_IsIntangible() ? "GhostCharacter" : "Player"; }

private:
    using Speed = loom::net::RoundedFloat<10>;
    using Fine = loom::net::RoundedFloat<1000>;

    static bool AddSource(std::vector<int32_t>& list, int32_t source, int capacity);
    static void RemoveSource(std::vector<int32_t>& list, int32_t source);
    static bool HasSource(const std::vector<int32_t>& list, int32_t source) {
        for (int32_t x : list)
            if (x == source) return true;
        return false;
    }
    void TryForceOverrideVelocityOnTick();
    void Local_UpdateRigidbodyDynamic();

    IMoveBody& _body;
    TotalMultiplier _speedMultiplier;

    int32_t _network_currentSpeed = 0;
    bool _network_ignoreSpeedMultiplier = false;
    int32_t _network_currentAcceleration = 0;
    bool _network_isAccelerationEnabled = true;
    int32_t _network_lastOverrideVelocity[2] = {0, 0};
    bool _network_hasCheckedOnceIfIsOverrideVelocity = true;
    std::vector<int32_t> _network_isImmobileEnabledList;
    std::vector<int32_t> _network_isUnstoppableEnabledList;
    std::vector<int32_t> _network_isIntangibleBuffEnabledList;
    std::vector<EEnableIntangibleSource> _network_isIntangibleBuffEnabledSources;
    int32_t _network_lastNormalizedInput[2] = {0, 0};
    bool _network_useLastNormalizedInput = false;

    std::vector<EDisableDynamicRigidbodySource> _local_disableDynamicRigidbodySources;
    float _defaultSpeed = kDefaultSpeed;
    float _defaultAcceleration = kDefaultAcceleration;
};

}  // namespace Quillmoor::Agents
