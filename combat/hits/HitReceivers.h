#pragma once
// Receivers that turn a hit's action data into calls on a target's health
// and knockback. They sit in a hittable object's receiver list; the target
// side keeps its own rules (immunity, damageability, whether a push is
// allowed, which peer applies it).

#include <functional>

#include "agents/IHealth.h"
#include "combat/hits/HitboxCallbacks.h"
#include "platform/engine/Component.h"
#include "platform/engine/Vector3.h"

namespace Quillmoor::Core::Projectiles {

// Damage and heal data on enter; nothing on exit.
class HealthHitboxReceiver final : public loom::Component, public IHitboxCallback {
public:
    LOOM_COMPONENT(HealthHitboxReceiver)
    std::function<Agents::IHealth*()> HealthGetter = [] { return static_cast<Agents::IHealth*>(nullptr); };
    // While true, damage data is ignored (heals still land): the target's
    // immunity. Unset, the target is never immune.
    std::function<bool()> IgnoresDamage;

    void OnEnterHitbox(IProjectileActionData& actionData) override;
    void OnExitHitbox(IProjectileActionData&) override {}
};

// Knockback data on enter, handed on with the force toward this target.
class KnockbackHitboxReceiver final : public loom::Component, public IHitboxCallback {
public:
    LOOM_COMPONENT(KnockbackHitboxReceiver)
    using Knockback =
        std::function<void(loom::Vector3 forceVector, float knockbackDuration, float stunDuration)>;
    Knockback OnKnockback;

    void OnEnterHitbox(IProjectileActionData& actionData) override;
    void OnExitHitbox(IProjectileActionData&) override {}
};

// Lets code without projectiles (contact damage, traps) deal a default
// damage record, and the agents' healths read damage records; called once
// when the combat layer starts.
void InstallDefaultDamageRecords();
// Gives every player template's hitbox its callbacks (the player's faction)
// with a health receiver on the agent's health (damage ignored while the
// player is immune) and a knockback receiver that pushes the player as a
// hostile knockback. Installs the damage-record reader too.
void InstallPlayerHitboxReceivers();
// Gives the test character its small networked health and its hitbox the
// callbacks (the character's faction) with a health receiver on it.
void InstallTestCharacterHitReceivers();

}  // namespace Quillmoor::Core::Projectiles
