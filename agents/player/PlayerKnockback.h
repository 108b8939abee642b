#pragma once
// Pushes the player's body by an impulse, stops it once the push has run its
// duration and ends the knockback after the stun. A hostile push is dropped
// while a gear skill has switched hostile knockback off, any push while the
// player teleports.

#include <cstdint>
#include <functional>
#include <vector>

#include "agents/player/Move.h"
#include "agents/player/NetworkSourceList.h"
#include "agents/player/PlayerHealth.h"
#include "platform/engine/Vector2.h"

namespace Quillmoor::Agents {

enum class EKnockbackSource : int32_t { Self = 0, Hostile = 1 };
enum class EDisableHostileKnockbackSource : int32_t { GearSkill = 0 };

class PlayerKnockback {
public:
    using ApplyImpulse = std::function<void(loom::Vector2)>;
    using IsTeleporting = std::function<bool()>;

    PlayerKnockback(Move& move, ApplyImpulse applyImpulse, IsTeleporting isTeleporting);

    void OnSpawned();
    // `currentTick` is 0 when the runner has no simulation.
    void Network_Knockback(EKnockbackSource source, loom::Vector2 forceVector, float knockbackDuration,
                           float stunDuration, int32_t currentTick, int32_t tickRate);
    // Each simulation tick: stops the body at the stun tick and ends the
    // knockback at the finish tick.
    void FixedUpdateNetwork(int32_t currentTick);

    void DisableHostileKnockback(EDisableHostileKnockbackSource source);
    void EnableHostileKnockback(EDisableHostileKnockbackSource source);

    // The networked part for the owner's words.
    struct NetworkState {
        int32_t isInKnockbackState = 0;
        int32_t startStunTick = 0;
        int32_t finishStunTick = 0;
        NetworkSourceList<4> hostileDisabled;
    };
    NetworkState SaveState() const;
    void LoadState(const NetworkState& state);

    bool IsInKnockbackState() const { return _network_isInKnockbackState; }
    KnockbackTicks Ticks() const { return {_network_startStunTick, _network_finishStunTick}; }

private:
    Move& _moveBehavior;
    ApplyImpulse _applyImpulse;
    IsTeleporting _isTeleporting;
    bool _network_isInKnockbackState = false;
    int32_t _network_startStunTick = 0;
    int32_t _network_finishStunTick = 0;
    std::vector<EDisableHostileKnockbackSource> _network_disableHostileKnockbackSources;
};

}  // namespace Quillmoor::Agents
