#pragma once
// Collection gun hits. A collectable is an object whose hitbox callbacks hold
// an ICollectable receiver; the player's collection gun hits it with a
// collect action through the same hit processing as projectiles, so the
// receivers see the collect data on enter and on exit.

#include "combat/projectiles/ProjectileActionData.h"

namespace Quillmoor::Agents {
class Agent;
}

namespace Quillmoor::Core::Projectiles {

class HitboxCallbacks;

// Aimed at by the collection gun.
class ICollectable {
public:
    virtual ~ICollectable() = default;
    virtual void StartToCollect(Agents::Agent* agent) = 0;
    virtual void StopCollecting(Agents::Agent* agent) = 0;
};

struct CollectHits {
    // The collect action every gun hit carries, but for its instigator (the
    // collecting agent's object): hits all heights, targets of any
    // relationship.
    static Models::CollectActionData ConfiguredActionData();

    // The hitbox callbacks of `target` when they hold a collectable; null
    // otherwise.
    static HitboxCallbacks* CollectableCallbacks(loom::GameObject& target);
    // One collect hit of `collector`'s gun on `target`, with the context of
    // the collector's first projectile spawner (or of the collector itself
    // when it has none). True when the target's hitbox was overlapped.
    static bool Network_ProcessCollectHit(loom::GameObject& target, Agents::Agent& collector);

    // Hands both to the player's collection gun; once, when the combat layer
    // starts.
    static void Install();
};

}  // namespace Quillmoor::Core::Projectiles
