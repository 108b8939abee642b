/*
 * Declares an attack component, the state machine that drives it and the record of functions that
 * joins them. The component owns the networked values and the machine; the machine reads and
 * writes those values through the record and calls the component directly for attack data, buff,
 * death check and movement. Network_ methods advance the cycle, while Local_ methods show a state
 * that has already changed.
 */
#pragma once
// The ittan-momen vanishes, reappears on the nearest player-side agent and
// wraps it in its mummify buff, staying with the victim until that buff
// instance ends. A small state machine runs the cycle on tick deadlines; it
// keeps all of its state in the component's networked properties, which it
// reaches through a record of getters and setters, so every simulating peer
// runs the same machine.

#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>

#include "agents/Agent.h"
#include "core/data/BuffDefinitions.h"
#include "enemies/attacks/AttackSupport.h"
#include "enemies/attacks/CharacterAttack.h"
#include "platform/engine/Guid.h"
#include "platform/net/Networked.h"

namespace loom {
class GameObject;
}

namespace Quillmoor::Enemies {

// NotAttacking is the resting state in which a new cycle can start; the other three are passed in
// numeric order when a wrap succeeds.
enum class EAttackState : int32_t { NotAttacking = 0, Hidden = 1, PreMummify = 2, Mummified = 3 };
// Hide comes from the Attack action and Killed from the character's death. The machine raises the
// others itself as deadlines pass and wraps succeed, fail or end.
enum class EAttackEvent : int32_t {
    Hide = 0,
    TryMummify = 1,
    MummifyFail = 2,
    MummifySuccess = 3,
    MummifyFinish = 4,
    Killed = 5
};

class IttanMomenAttack;

class IttanMomenNetworkState {
public:
    template <class T>
    using Getter = std::function<T()>;
    template <class T>
    using Setter = std::function<void(T)>;

    // The tick and the tick rate have defaults, but the accessors below start empty, and calling
    // an empty std::function throws. All five pairs must therefore be set before the machine runs.
    Getter<int32_t> CurrentTick = [] { return 0; };
    Getter<float> TickRate = [] { return 60.0f; };
    Getter<EAttackState> GetAttackState;
    Setter<EAttackState> SetAttackState;
    Getter<int32_t> GetPreMummifyTick;
    Setter<int32_t> SetPreMummifyTick;
    Getter<int32_t> GetMummifyTick;
    Setter<int32_t> SetMummifyTick;
    Getter<Agents::Agent*> GetMummifiedAgent;
    Setter<Agents::Agent*> SetMummifiedAgent;
    Getter<loom::Guid> GetMummifyBuffGuid;
    Setter<loom::Guid> SetMummifyBuffGuid;

    IttanMomenNetworkState& WithCurrentTick(Getter<int32_t> getter);
    IttanMomenNetworkState& WithTickRate(Getter<float> getter);
    IttanMomenNetworkState& WithAttackState(Getter<EAttackState> getter, Setter<EAttackState> setter);
    IttanMomenNetworkState& WithPreMummifyTick(Getter<int32_t> getter, Setter<int32_t> setter);
    IttanMomenNetworkState& WithMummifyTick(Getter<int32_t> getter, Setter<int32_t> setter);
    IttanMomenNetworkState& WithMummifiedAgent(Getter<Agents::Agent*> getter, Setter<Agents::Agent*> setter);
    IttanMomenNetworkState& WithMummifyBuffGuid(Getter<loom::Guid> getter, Setter<loom::Guid> setter);
};

// Holds a reference to its component and must not outlive it, which the component ensures by
// owning the machine.
class AttackStateMachine {
public:
    static constexpr const char* HIDE_EVENT = "HideEvent";
    static constexpr const char* PRE_MUMMIFY_EVENT = "PreMummifyEvent";
    static constexpr const char* MUMMIFY_EVENT = "MummifyEvent";
    static constexpr const char* MISS_MUMMIFY_EVENT = "MissMummifyEvent";

    AttackStateMachine(IttanMomenAttack& ittanMomen, IttanMomenNetworkState networkState);

    void Network_OnFixedUpdate();
    void Network_TriggerEvent(EAttackEvent attackEvent);
    // Also called straight from Network_EnterPreMummifyState when there is no waiting time.
    void Network_TryMummifyNearestAgent();
    void Network_CheckIfMummifyFinished();
    void Network_ResetMummifyNetworkState();
    void Network_EnterHiddenState();
    void Network_EnterPreMummifyState();

    void Local_OnAttackStateChanged(EAttackState previous, EAttackState current);
    // Sets the collider and the ground display from the new state alone, so the result does not
    // depend on the states passed before.
    void Local_OnEnterAnyState(EAttackState current);
    void Local_TryPlayAnimation(EAttackState previous, EAttackState current);

private:
    int32_t TicksOf(float seconds) const;

    IttanMomenAttack& _ittanMomen;
    IttanMomenNetworkState _networkState;
};

class IttanMomenAttack final : public CharacterAttack {
public:
    LOOM_COMPONENT(IttanMomenAttack)

    struct ActionName {
        static constexpr const char* ATTACK = "Attack";
    };
    struct BoolName {
        static constexpr const char* IS_MUMMIFYING = "IsMummifying";
    };
    struct Variables {
        static constexpr const char* MUMMIFY_RANGE = "MummifyRange";
        static constexpr const char* MUMMIFY_INTERVAL = "MummifyInterval";
    };

    IttanMomenAttack();

    // Editor references.
    const Agents::IttanMomenAttackData* _ittanMomenAttackData = nullptr;
    // Needed for a wrap: while it is null, each attempt ends as MummifyFail.
    const BuffData* _mummifyBuffData = nullptr;
    loom::GameObject* _feetCollider = nullptr;
    loom::GameObject* _groundDisplay = nullptr;

    const Agents::IttanMomenAttackData* AttackData() const { return _ittanMomenAttackData; }
    const BuffData* MummifyBuff() const { return _mummifyBuffData; }
    // Can be called without a network object, and then gives NotAttacking.
    EAttackState AttackState() const;
    Agents::Agent* MummifiedAgent() const;
    loom::Guid MummifyBuffGuid() const;

    void OnValidate() const override;
    void OnBeforeSpawned(Agents::AgentSpawnData& spawnData) override;
    void OnLateBeforeSpawned(Agents::AgentSpawnData& spawnData) override;
    void OnSpawned(bool hasStateAuthority) override;
    void OnFixedUpdate() override;
    void OnDespawned() override;

    void Server_InvokeAction(std::string_view actionName) override;
    bool Server_CheckBool(std::string_view boolName) override;

    void Network_TriggerAttackEvent(EAttackEvent attackEvent);
    void Network_OnDeath();
    bool Network_IsDead() const;

    // Moves the character (body and transform) to the position.
    void Network_MoveTo(loom::Vector3 position);

private:
    loom::net::Networked<EAttackState> _network_attackState{this, "_network_attackState"};
    // Both deadlines are absolute ticks, not remaining time, so they need no counting down.
    // Spawning and death set them to 0.
    loom::net::Networked<int32_t> _network_preMummifyTick{this, "_network_preMummifyTick"};
    loom::net::Networked<int32_t> _network_mummifyTick{this, "_network_mummifyTick"};
    // Stored as a network reference rather than a pointer, so that each peer can find its own
    // object for the victim.
    loom::net::Networked<loom::net::NetworkBehaviourRef<Agents::Agent>> _network_mummifiedAgent{
        this, "_network_mummifiedAgent"};
    // Names the one buff instance this wrap added; the wrap lasts as long as the victim carries
    // it.
    loom::net::Networked<loom::Guid> _network_mummifyBuffGuid{this, "_network_mummifyBuffGuid"};

    // Null until OnSpawned has run, so its users in the component check it first.
    std::unique_ptr<AttackStateMachine> _localNetwork_attackStateMachine;
    DeathSubscription _deathSubscription;
};

}  // namespace Quillmoor::Enemies
