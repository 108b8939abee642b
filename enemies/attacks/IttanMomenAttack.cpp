/*
 * Runs a timed hide, jump and wrap cycle as a tick-driven state machine. The component turns the
 * Attack action into a Hide event, calls the machine on each fixed update and reports death to it
 * as a Killed event. The machine keeps deadlines as absolute ticks and goes from Hidden to
 * PreMummify to Mummified and back to NotAttacking; a failed wrap goes back early. State changes
 * return through the networked property's callback, which switches collider, ground display and
 * animation. OnSpawned has to run first because it builds the machine; until then updates and
 * events do nothing.
 */
#include "enemies/attacks/IttanMomenAttack.h"

#include <cmath>

#include "agents/AgentManager.h"
#include "agents/CharacterBehaviorUtilities.h"
#include "core/data/BuffDefinitions.h"
#include "core/services/Logger.h"
#include "enemies/components/CharacterBehavior.h"
#include "platform/engine/GameObject.h"
#include "platform/net/NetworkRunner.h"

namespace Quillmoor::Enemies {

// The With methods move the given function into the record and return the record itself, so
// OnSpawned can chain them.
IttanMomenNetworkState& IttanMomenNetworkState::WithCurrentTick(Getter<int32_t> getter) {
    CurrentTick = std::move(getter);
    return *this;
}
IttanMomenNetworkState& IttanMomenNetworkState::WithTickRate(Getter<float> getter) {
    TickRate = std::move(getter);
    return *this;
}
// Getter and setter must reach the same value without delay: entering Hidden writes the state and
// may then trigger an event that reads it back in the same call.
IttanMomenNetworkState& IttanMomenNetworkState::WithAttackState(Getter<EAttackState> getter,
                                                                Setter<EAttackState> setter) {
    GetAttackState = std::move(getter);
    SetAttackState = std::move(setter);
    return *this;
}
IttanMomenNetworkState& IttanMomenNetworkState::WithPreMummifyTick(Getter<int32_t> getter,
                                                                   Setter<int32_t> setter) {
    GetPreMummifyTick = std::move(getter);
    SetPreMummifyTick = std::move(setter);
    return *this;
}
IttanMomenNetworkState& IttanMomenNetworkState::WithMummifyTick(Getter<int32_t> getter,
                                                                Setter<int32_t> setter) {
    GetMummifyTick = std::move(getter);
    SetMummifyTick = std::move(setter);
    return *this;
}
IttanMomenNetworkState& IttanMomenNetworkState::WithMummifiedAgent(Getter<Agents::Agent*> getter,
                                                                   Setter<Agents::Agent*> setter) {
    GetMummifiedAgent = std::move(getter);
    SetMummifiedAgent = std::move(setter);
    return *this;
}
IttanMomenNetworkState& IttanMomenNetworkState::WithMummifyBuffGuid(Getter<loom::Guid> getter,
                                                                    Setter<loom::Guid> setter) {
    GetMummifyBuffGuid = std::move(getter);
    SetMummifyBuffGuid = std::move(setter);
    return *this;
}

AttackStateMachine::AttackStateMachine(IttanMomenAttack& ittanMomen, IttanMomenNetworkState networkState)
    : _ittanMomen(ittanMomen), _networkState(std::move(networkState)) {}

int32_t AttackStateMachine::TicksOf(float seconds) const {
    return static_cast<int32_t>(std::ceil(seconds * _networkState.TickRate()));
}

void AttackStateMachine::Network_OnFixedUpdate() {
    const int32_t tick = _networkState.CurrentTick();
    // Read before the deadlines are handled, so a wrap that succeeds in this update is first
    // checked for its end in the next one.
    const EAttackState state = _networkState.GetAttackState();
    // A deadline fires on the tick that equals it. It is not cleared afterwards, because later
    // ticks no longer match it.
    if (tick == _networkState.GetPreMummifyTick()) Network_TriggerEvent(EAttackEvent::TryMummify);
    if (tick == _networkState.GetMummifyTick()) Network_TryMummifyNearestAgent();
    if (state == EAttackState::Mummified) Network_CheckIfMummifyFinished();
}

// Applies an event to the current state. A pair of state and event not listed in the switch
// changes nothing, so a Hide sent in the middle of a cycle neither restarts it nor moves its
// deadlines.
void AttackStateMachine::Network_TriggerEvent(EAttackEvent attackEvent) {
    // Killed is accepted in every state and comes before the death check, which would otherwise
    // drop it, as the character may already count as dead by then.
    if (attackEvent == EAttackEvent::Killed) {
        // Both deadlines go too: a pending wrap must not land on a victim
        // after death.
        Network_ResetMummifyNetworkState();
        _networkState.SetPreMummifyTick(0);
        _networkState.SetMummifyTick(0);
        _networkState.SetAttackState(EAttackState::NotAttacking);
        return;
    }
    if (_ittanMomen.Network_IsDead()) return;
    const EAttackState state = _networkState.GetAttackState();
    switch (state) {
        case EAttackState::NotAttacking:
            if (attackEvent == EAttackEvent::Hide) Network_EnterHiddenState();
            break;
        case EAttackState::Hidden:
            if (attackEvent == EAttackEvent::TryMummify) Network_EnterPreMummifyState();
            break;
        case EAttackState::PreMummify:
            if (attackEvent == EAttackEvent::MummifySuccess)
                _networkState.SetAttackState(EAttackState::Mummified);
            if (attackEvent == EAttackEvent::MummifyFail)
                _networkState.SetAttackState(EAttackState::NotAttacking);
            break;
        case EAttackState::Mummified:
            if (attackEvent == EAttackEvent::MummifyFinish)
                _networkState.SetAttackState(EAttackState::NotAttacking);
            break;
    }
}

void AttackStateMachine::Network_EnterHiddenState() {
    // The state has to be Hidden before TryMummify is triggered below, since that event is ignored
    // in the other states.
    _networkState.SetAttackState(EAttackState::Hidden);
    const auto* data = _ittanMomen.AttackData();
    // Missing attack data counts as no hiding time, so the cycle moves on at once.
    const int32_t ticks = TicksOf(data ? data->HideDuration : 0.0f);
    if (ticks == 0) {
        Network_TriggerEvent(EAttackEvent::TryMummify);
    } else {
        // Hiding for 0.5 s at 60 ticks per second from tick 1000 puts the deadline at tick 1030.
        _networkState.SetPreMummifyTick(_networkState.CurrentTick() + ticks);
    }
}

void AttackStateMachine::Network_EnterPreMummifyState() {
    // Set before the wrap is tried, because MummifySuccess and MummifyFail are accepted in
    // PreMummify alone. With a zero duration the attempt happens inside this very call.
    _networkState.SetAttackState(EAttackState::PreMummify);
    // The nearest agent is measured from where the ittan-momen hid, so the position is taken
    // before the move.
    const loom::Vector3 own = _ittanMomen.transform()->position();
    Agents::FindAgentCondition condition(own);
    _ittanMomen.Network_MoveTo(Agents::CharacterBehaviorUtilities::FindNearestAgentPosition(
        Agents::AgentManager::PlayerSideAgentList(), condition));
    const auto* data = _ittanMomen.AttackData();
    const int32_t ticks = TicksOf(data ? data->PreMummifyDuration : 0.0f);
    if (ticks == 0) {
        Network_TryMummifyNearestAgent();
    } else {
        // The victim is not chosen yet. The pause gives agents time to leave the spot, and the
        // attempt at the deadline searches again from the new position.
        _networkState.SetMummifyTick(_networkState.CurrentTick() + ticks);
    }
}

// Tries to wrap the nearest living player-side agent within the success range. An attempt by a
// living ittan-momen ends in MummifySuccess or MummifyFail, so PreMummify is left either way.
void AttackStateMachine::Network_TryMummifyNearestAgent() {
    // A dead ittan-momen wraps no one, so no buff is left without an owner.
    if (_ittanMomen.Network_IsDead()) return;
    Agents::AgentList candidates;
    for (Agents::Agent* agent : Agents::AgentManager::GetAlivePlayerSideAgents())
        candidates.emplace_back(agent);
    const auto* data = _ittanMomen.AttackData();
    Agents::FindAgentCondition condition(_ittanMomen.transform()->position());
    // MummifySuccessRange limits the wrap itself; MummifyRange is a separate value that is handed
    // to the behavior. Missing data leaves a radius of 0.
    condition.WithRadius(data ? data->MummifySuccessRange : 0.0f);
    Agents::Agent* victim = nullptr;
    loom::Guid guid;
    const BuffData* buff = _ittanMomen.MummifyBuff();
    if (Agents::CharacterBehaviorUtilities::HaveAgentWithinRadius(candidates, condition, victim) && victim &&
        buff) {
        Agents::ICharacterBuffController* buffs = victim->CharacterBuffController();
        // The buff comes first and decides the outcome: if it is refused, or the victim has no
        // buff controller, nothing is recorded, the ittan-momen stays put and the attempt fails.
        if (buffs && buffs->Network_TryAddBuff(*buff, guid)) {
            _ittanMomen.Network_MoveTo(victim->transform()->position());
            // Victim and buff guid are stored before the state becomes Mummified, as the end check
            // in that state relies on both.
            _networkState.SetMummifiedAgent(victim);
            _networkState.SetMummifyBuffGuid(guid);
            Network_TriggerEvent(EAttackEvent::MummifySuccess);
            return;
        }
    }
    Network_TriggerEvent(EAttackEvent::MummifyFail);
}

// Ends the wrap once the victim no longer carries the recorded buff instance. The guid is compared
// rather than the kind of buff, so another mummify buff on the same victim does not prolong this
// wrap.
void AttackStateMachine::Network_CheckIfMummifyFinished() {
    Agents::Agent* victim = _networkState.GetMummifiedAgent();
    if (victim) {
        const Agents::ICharacterBuffController* buffs = victim->CharacterBuffController();
        if (buffs && buffs->Network_HasBuffInstance(_networkState.GetMummifyBuffGuid())) return;
        // The victim may have moved while wrapped, so the ittan-momen is put at its present
        // position before it shows itself again.
        _ittanMomen.Network_MoveTo(victim->transform()->position());
    }
    // A victim that is gone ends the wrap as finished where the ittan-momen is.
    Network_ResetMummifyNetworkState();
    Network_TriggerEvent(EAttackEvent::MummifyFinish);
}

// Forgets the victim and the buff guid. It does not take the buff off the victim, and it leaves
// the state and the deadlines to the caller.
void AttackStateMachine::Network_ResetMummifyNetworkState() {
    _networkState.SetMummifiedAgent(nullptr);
    _networkState.SetMummifyBuffGuid(loom::Guid::Empty());
}

void AttackStateMachine::Local_OnAttackStateChanged(EAttackState previous, EAttackState current) {
    Local_OnEnterAnyState(current);
    Local_TryPlayAnimation(previous, current);
}

// The feet collider and the ground display are on in NotAttacking and off during the whole cycle,
// from hiding to the end of the wrap. Either reference may be unset.
void AttackStateMachine::Local_OnEnterAnyState(EAttackState current) {
    const bool grounded = current == EAttackState::NotAttacking;
    if (_ittanMomen._feetCollider) _ittanMomen._feetCollider->SetActive(grounded);
    if (_ittanMomen._groundDisplay) _ittanMomen._groundDisplay->SetActive(grounded);
}

void AttackStateMachine::Local_TryPlayAnimation(EAttackState, EAttackState current) {
    // Death sets the state back to NotAttacking, which would otherwise play the miss animation on
    // a dead character.
    if (_ittanMomen.Network_IsDead()) return;
    const char* trigger = MISS_MUMMIFY_EVENT;
    switch (current) {
        // Reached after a failed attempt and after a finished wrap alike, so both play this
        // trigger.
        case EAttackState::NotAttacking:
            trigger = MISS_MUMMIFY_EVENT;
            break;
        case EAttackState::Hidden:
            trigger = HIDE_EVENT;
            break;
        case EAttackState::PreMummify:
            trigger = PRE_MUMMIFY_EVENT;
            break;
        case EAttackState::Mummified:
            trigger = MUMMIFY_EVENT;
            break;
    }
    if (CharacterAgent* agent = _ittanMomen.GetComponent<CharacterAgent>())
        agent->Local_TryPlayAnimation(trigger);
}

// The callback is registered at construction, while the machine exists from OnSpawned on, hence
// the null check.
IttanMomenAttack::IttanMomenAttack() {
    _network_attackState.OnChanged([this](EAttackState previous, EAttackState current) {
        if (_localNetwork_attackStateMachine)
            _localNetwork_attackStateMachine->Local_OnAttackStateChanged(previous, current);
    });
}

EAttackState IttanMomenAttack::AttackState() const {
    // Without a network object the property is not read and the ittan-momen counts as not
    // attacking.
    return object() ? _network_attackState.Get() : EAttackState::NotAttacking;
}

// Looks the victim up through the runner on each call. A null result means no victim or one that
// can no longer be found, and the machine treats both as the end of the wrap.
Agents::Agent* IttanMomenAttack::MummifiedAgent() const {
    Agents::Agent* agent = nullptr;
    if (runner()) runner()->TryFindBehaviour(_network_mummifiedAgent.Get(), agent);
    return agent;
}

loom::Guid IttanMomenAttack::MummifyBuffGuid() const {
    return _network_mummifyBuffGuid.Get();
}

void IttanMomenAttack::OnValidate() const {
    CharacterAttack::OnValidate();
    if (!_ittanMomenAttackData) Logger::LogError("IttanMomenAttack: the attack data is not assigned!");
    if (!_mummifyBuffData) Logger::LogError("IttanMomenAttack: the mummify buff is not assigned!");
    if (!_feetCollider) Logger::LogError("IttanMomenAttack: the feet collider is not assigned!");
    if (!_groundDisplay) Logger::LogError("IttanMomenAttack: the ground display is not assigned!");
}

void IttanMomenAttack::OnBeforeSpawned(Agents::AgentSpawnData& spawnData) {
    CharacterAttack::OnBeforeSpawned(spawnData);
    // Without its own asset the ittan-momen takes the character's values.
    if (!_ittanMomenAttackData) _ittanMomenAttackData = AttackDataAs<Agents::IttanMomenAttackData>();
    // Clears what an earlier life may have left, so an old deadline or victim cannot carry over
    // into the new spawn.
    _network_attackState = EAttackState::NotAttacking;
    _network_preMummifyTick = 0;
    _network_mummifyTick = 0;
    _network_mummifiedAgent = {};
    _network_mummifyBuffGuid = loom::Guid::Empty();
}

void IttanMomenAttack::OnLateBeforeSpawned(Agents::AgentSpawnData&) {
    if (!_ittanMomenAttackData) return;
    if (CharacterBehavior* behavior = Behavior()) {
        // These two values go to the behavior, and the state machine does not read them itself.
        behavior->Server_TrySetVariable(Variables::MUMMIFY_RANGE, _ittanMomenAttackData->MummifyRange);
        behavior->Server_TrySetVariable(Variables::MUMMIFY_INTERVAL, _ittanMomenAttackData->MummifyInterval);
    }
}

void IttanMomenAttack::OnSpawned(bool hasStateAuthority) {
    CharacterAttack::OnSpawned(hasStateAuthority);
    // The same fallback as in OnBeforeSpawned, so the data is also there on a peer where that
    // method did not run.
    if (!_ittanMomenAttackData) _ittanMomenAttackData = AttackDataAs<Agents::IttanMomenAttackData>();
    _deathSubscription.Subscribe(Agent(), [this] { Network_OnDeath(); });
    IttanMomenNetworkState state;
    // The functions capture this component and read its properties when called, so the machine
    // sees current values, not copies from the time of spawning.
    state.WithCurrentTick([this] { return runner() ? runner()->tick() : 0; })
        .WithTickRate([this] { return runner() ? static_cast<float>(runner()->tickRate()) : 60.0f; })
        .WithAttackState([this] { return _network_attackState.Get(); },
                         [this](EAttackState value) { _network_attackState = value; })
        .WithPreMummifyTick([this] { return _network_preMummifyTick.Get(); },
                            [this](int32_t value) { _network_preMummifyTick = value; })
        .WithMummifyTick([this] { return _network_mummifyTick.Get(); },
                         [this](int32_t value) { _network_mummifyTick = value; })
        .WithMummifiedAgent([this] { return MummifiedAgent(); },
                            [this](Agents::Agent* agent) {
                                _network_mummifiedAgent =
                                    loom::net::NetworkBehaviourRef<Agents::Agent>(agent);
                            })
        .WithMummifyBuffGuid([this] { return _network_mummifyBuffGuid.Get(); },
                             [this](loom::Guid guid) { _network_mummifyBuffGuid = guid; });
    // A new machine is built on each spawn. It holds no progress of its own, so replacing it loses
    // nothing.
    _localNetwork_attackStateMachine = std::make_unique<AttackStateMachine>(*this, std::move(state));
}

void IttanMomenAttack::OnFixedUpdate() {
    if (_localNetwork_attackStateMachine) _localNetwork_attackStateMachine->Network_OnFixedUpdate();
}

void IttanMomenAttack::OnDespawned() {
    _deathSubscription.Unsubscribe();
}

void IttanMomenAttack::Server_InvokeAction(std::string_view actionName) {
    if (actionName == ActionName::ATTACK) Network_TriggerAttackEvent(EAttackEvent::Hide);
}

bool IttanMomenAttack::Server_CheckBool(std::string_view boolName) {
    // True from hiding through the wrap, not just while an agent is wrapped. Other names give
    // false.
    return boolName == BoolName::IS_MUMMIFYING && AttackState() != EAttackState::NotAttacking;
}

void IttanMomenAttack::Network_TriggerAttackEvent(EAttackEvent attackEvent) {
    if (_localNetwork_attackStateMachine) _localNetwork_attackStateMachine->Network_TriggerEvent(attackEvent);
}

void IttanMomenAttack::Network_OnDeath() {
    Network_TriggerAttackEvent(EAttackEvent::Killed);
}

bool IttanMomenAttack::Network_IsDead() const {
    CharacterAgent* agent = GetComponent<CharacterAgent>();
    Agents::ICharacterHealth* health = nullptr;
    // A character without an agent or health component counts as alive.
    return agent && agent->TryGetCharacterHealth(health) && health->IsDead();
}

void IttanMomenAttack::Network_MoveTo(loom::Vector3 position) {
    if (CharacterAgent* agent = Agent()) {
        // The agent's own setter is preferred, and the bare transform is moved when there is no
        // agent.
        agent->SetTransformPosition(position);
    } else {
        transform()->SetPosition(position);
    }
}

}  // namespace Quillmoor::Enemies
