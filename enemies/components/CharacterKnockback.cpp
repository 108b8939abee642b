/*
 * Runs a knockback as a tick-driven sequence. A hitbox hit or a direct call passes the capability
 * check, then the trigger saves the body's settings, writes the two phase ticks, raises the
 * networked state and pushes through CharacterMovement. The fixed update compares the current tick
 * with those ticks to stop the body and later clear the state. Changes of the networked state
 * drive the stun animations, while phase listeners are called directly on the state authority.
 */
#include "enemies/components/CharacterKnockback.h"

#include <algorithm>

#include "agents/player/PlayerHealth.h"
#include "combat/projectiles/ProjectileActionData.h"
#include "core/services/Logger.h"
#include "platform/engine/GameObject.h"
#include "platform/net/NetworkRunner.h"

namespace Quillmoor::Enemies {

// The animation hangs on the networked flag rather than on the push itself, so a peer plays it
// when it sees the flag change. A dead character is skipped so that neither stun event is sent to
// its animator.
CharacterKnockback::CharacterKnockback() {
    _network_isInKnockbackState.OnChanged([this](bool, bool now) {
        CharacterAgent* agent = Agent();
        if (!agent) return;
        Agents::ICharacterHealth* health = nullptr;
        if (agent->TryGetCharacterHealth(health) && health->IsDead()) return;
        agent->Local_TryPlayAnimation(now ? StunEnterEvent : StunRecoverEvent);
    });
}

CharacterAgent* CharacterKnockback::Agent() const {
    return gameObject() ? gameObject()->GetComponent<CharacterAgent>() : nullptr;
}
CharacterMovement* CharacterKnockback::Movement() const {
    return gameObject() ? gameObject()->GetComponent<CharacterMovement>() : nullptr;
}

// Needs both a CharacterMovement and a body. The missing body is logged by HasRigidbody, which
// receives the same logError flag.
bool CharacterKnockback::Network_CanKnockback(bool logError) const {
    CharacterMovement* movement = Movement();
    if (!movement) {
        if (logError) {
            CharacterAgent* agent = Agent();
            Logger::LogError(
                std::string(agent ? agent->gameObject()->name() : "") +
                ".CharacterKnockback: No CharacterMovement or Rigidbody component! Cannot knockback!");
        }
        return false;
    }
    return movement->HasRigidbody(logError);
}

// Null and already listed pointers are ignored, so a listener hears each phase once. The list does
// not own its entries: a listener must be removed before it is destroyed.
void CharacterKnockback::AddPhaseListener(IKnockbackPhaseListener* listener) {
    if (listener && std::find(_server_phaseListeners.begin(), _server_phaseListeners.end(), listener) ==
                        _server_phaseListeners.end())
        _server_phaseListeners.push_back(listener);
}

void CharacterKnockback::RemovePhaseListener(IKnockbackPhaseListener* listener) {
    std::erase(_server_phaseListeners, listener);
}

// Walks a copy so that changes to the list cannot invalidate the loop, and looks each entry up
// again so that one removed by an earlier listener is not called. A listener added meanwhile first
// hears the next phase.
template <class F>
void CharacterKnockback::TellPhaseListeners(F&& tell) {
    if (!HasStateAuthority()) return;
    // A listener may leave while it is told.
    const std::vector<IKnockbackPhaseListener*> listeners = _server_phaseListeners;
    for (IKnockbackPhaseListener* listener : listeners) {
        if (std::find(_server_phaseListeners.begin(), _server_phaseListeners.end(), listener) !=
            _server_phaseListeners.end())
            tell(*listener);
    }
}

void CharacterKnockback::OnEnterHitbox(Core::Projectiles::IProjectileActionData& actionData) {
    if (auto* knockback = dynamic_cast<Core::Projectiles::KnockbackActionData*>(&actionData))
        Network_Knockback(Agents::EKnockbackSource::Hostile, knockback->ForceVector,
                          knockback->KnockbackDuration, knockback->StunDuration);
}

// The source plays no part in the result, and the force loses its z because the body is
// two-dimensional.
void CharacterKnockback::Network_Knockback(Agents::EKnockbackSource, loom::Vector3 forceVector,
                                           float knockbackDuration, float stunDuration) {
    if (Network_CanKnockback(true))
        Network_TriggerKnockbackSequence({forceVector.x, forceVector.y}, knockbackDuration, stunDuration);
}

void CharacterKnockback::Network_TriggerKnockbackSequence(loom::Vector2 force, float knockbackDuration,
                                                          float stunDuration) {
    CharacterMovement* movement = Movement();
    loom::net::NetworkRunner* runner = this->runner();
    if (!movement || !runner) return;
    // Saved only on the first push of a sequence, and before the force changes both settings. If a
    // kinematic character is hit again in mid-flight, the body is already dynamic; saving then
    // would store false and lose the true that the stun must put back.
    if (!_network_isInKnockbackState.Get()) {
        _network_cachedIsRigidbodyKinematic = movement->Network_IsRigidbodyKinematic();
        if (HasStateAuthority())
            _server_cachedIsObstacleAvoidanceEnabled = movement->Server_IsObstacleAvoidanceEnabled();
    }
    const Agents::KnockbackTicks ticks =
        Agents::ComputeKnockbackTicks(runner->tick(), runner->tickRate(), knockbackDuration, stunDuration);
    // A further push overwrites both ticks, so the sequence is timed from the latest hit and
    // listeners can hear a second start before any end.
    _network_startStunTick = ticks.startStunTick;
    _network_finishStunTick = ticks.finishStunTick;
    _network_isInKnockbackState = true;
    movement->Network_AddForce(force, loom::physics::ForceMode2D::Impulse);
    TellPhaseListeners([](IKnockbackPhaseListener& l) { l.OnKnockbackStart(); });
}

void CharacterKnockback::OnFixedUpdate() {
    loom::net::NetworkRunner* runner = this->runner();
    if (!runner || runner->tick() == 0 || !IsSpawned()) return;
    const int32_t tick = runner->tick();
    // Phases fire on an exact tick match. With ticks 130 and 160, the body stops at 130 and the
    // state clears at 160. If both ticks are equal, listeners hear the stun and then the end in
    // the same update.
    if (tick == _network_startStunTick.Get()) {
        if (CharacterMovement* movement = Movement()) {
            // The stop must come first: it makes the body kinematic and turns avoidance off, which
            // would overwrite the restored values. Path finding is not restored here and stays off
            // until something enables it, such as a new destination.
            movement->Network_StopMovement();
            movement->Network_ToggleRigidbodyAsKinematic(_network_cachedIsRigidbodyKinematic.Get());
            if (HasStateAuthority())
                movement->Server_ToggleObstacleAvoidance(_server_cachedIsObstacleAvoidanceEnabled);
        }
        TellPhaseListeners([](IKnockbackPhaseListener& l) { l.OnKnockbackStun(); });
    }
    if (tick == _network_finishStunTick.Get()) {
        _network_isInKnockbackState = false;
        TellPhaseListeners([](IKnockbackPhaseListener& l) { l.OnKnockbackEnd(); });
    }
}

}  // namespace Quillmoor::Enemies
