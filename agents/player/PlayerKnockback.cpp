/*
 * Runs a knockback by tick: Network_Knockback fixes the two ticks and applies the impulse, then
 * FixedUpdateNetwork stops the body at the first and ends the state at the second. Sources that
 * disable hostile knockback are kept in a list, and one entry is enough to block it.
 */
#include "agents/player/PlayerKnockback.h"

#include <algorithm>
#include <utility>

namespace Quillmoor::Agents {

PlayerKnockback::PlayerKnockback(Move& move, ApplyImpulse applyImpulse, IsTeleporting isTeleporting)
    : _moveBehavior(move), _applyImpulse(std::move(applyImpulse)), _isTeleporting(std::move(isTeleporting)) {
    _network_disableHostileKnockbackSources.reserve(1);
}

void PlayerKnockback::OnSpawned() {
    _network_isInKnockbackState = false;
    _network_startStunTick = _network_finishStunTick = 0;
    _network_disableHostileKnockbackSources.clear();
}

void PlayerKnockback::Network_Knockback(EKnockbackSource source, loom::Vector2 forceVector,
                                        float knockbackDuration, float stunDuration, int32_t currentTick,
                                        int32_t tickRate) {
    // A push during a teleport is dropped, not delayed.
    if (_isTeleporting && _isTeleporting()) return;
    if (source == EKnockbackSource::Hostile && !_network_disableHostileKnockbackSources.empty()) return;
    const KnockbackTicks t = ComputeKnockbackTicks(currentTick, tickRate, knockbackDuration, stunDuration);
    // A new knockback replaces the ticks of one still running, so the durations do not add up.
    _network_startStunTick = t.startStunTick;
    _network_finishStunTick = t.finishStunTick;
    _network_isInKnockbackState = true;
    if (_applyImpulse) _applyImpulse(forceVector);
}

void PlayerKnockback::FixedUpdateNetwork(int32_t currentTick) {
    // Zero is also the reset value of both ticks, so without this return tick 0 would match them.
    if (currentTick == 0) return;
    // Exact matches, so this must run for every tick. With ticks 115 and 146, the body stops at
    // 115 and the state lasts until 146.
    if (currentTick == _network_startStunTick) _moveBehavior.Local_SetRigidbodyVelocityZero();
    if (currentTick == _network_finishStunTick) _network_isInKnockbackState = false;
}

void PlayerKnockback::DisableHostileKnockback(EDisableHostileKnockbackSource source) {
    auto& list = _network_disableHostileKnockbackSources;
    // Each source is listed once, so a single EnableHostileKnockback call removes it however often
    // it was added.
    if (std::find(list.begin(), list.end(), source) == list.end()) list.push_back(source);
}

void PlayerKnockback::EnableHostileKnockback(EDisableHostileKnockbackSource source) {
    std::erase(_network_disableHostileKnockbackSources, source);
}

PlayerKnockback::NetworkState PlayerKnockback::SaveState() const {
    NetworkState s;
    s.isInKnockbackState = _network_isInKnockbackState ? 1 : 0;
    s.startStunTick = _network_startStunTick;
    s.finishStunTick = _network_finishStunTick;
    s.hostileDisabled = NetworkSourceList<4>::From(_network_disableHostileKnockbackSources);
    return s;
}

// Restores the ticks without applying the impulse again.
void PlayerKnockback::LoadState(const NetworkState& s) {
    _network_isInKnockbackState = s.isInKnockbackState != 0;
    _network_startStunTick = s.startStunTick;
    _network_finishStunTick = s.finishStunTick;
    s.hostileDisabled.To(_network_disableHostileKnockbackSources);
}

}  // namespace Quillmoor::Agents
