#pragma once
// Throws a character back when a hit carries knockback, holds it in the
// knockback state for the push's travel and then the stun, both counted in
// simulation ticks, and gives the movement back after the travel. Attacks
// refuse to start while the state holds.

#include <cstdint>
#include <vector>

#include "agents/AgentServices.h"
#include "agents/CharacterAgent.h"
#include "agents/player/PlayerKnockback.h"
#include "combat/hits/HitboxCallbacks.h"
#include "enemies/components/CharacterMovement.h"
#include "platform/net/NetworkBehaviour.h"
#include "platform/net/Networked.h"

namespace Quillmoor::Enemies {

// What a push lands on.
class IKnockbackable {
public:
    virtual ~IKnockbackable() = default;
    virtual void Network_Knockback(Agents::EKnockbackSource knockbackSource, loom::Vector3 forceVector,
                                   float knockbackDuration, float stunDuration) = 0;
};

// Told, on the state authority, when a knockback hits, when its stun begins
// and when it is over: a tree's knockback animation follows these.
class IKnockbackPhaseListener {
public:
    virtual ~IKnockbackPhaseListener() = default;
    virtual void OnKnockbackStart() = 0;
    virtual void OnKnockbackStun() = 0;
    virtual void OnKnockbackEnd() = 0;
};

class CharacterKnockback final : public loom::net::NetworkBehaviour,
                                 public Agents::ICharacterKnockback,
                                 public Core::Projectiles::IHitboxCallback,
                                 public IKnockbackable {
public:
    LOOM_COMPONENT(CharacterKnockback)

    static constexpr const char* StunEnterEvent = "StunEnterEvent";
    static constexpr const char* StunRecoverEvent = "StunRecoverEvent";

    CharacterKnockback();

    bool _enableKnockbackWhenDead = false;

    void OnBeforeSpawned(Agents::AgentSpawnData&) override { _local_hasStateAuthority = true; }
    void OnLateBeforeSpawned(Agents::AgentSpawnData&) override { Network_CanKnockback(true); }
    void OnSpawned(bool hasStateAuthority) override { _local_hasStateAuthority = hasStateAuthority; }
    void OnFixedUpdate() override;
    void OnRender() override {}
    void OnDespawned() override {}

    void OnEnterHitbox(Core::Projectiles::IProjectileActionData& actionData) override;
    void OnExitHitbox(Core::Projectiles::IProjectileActionData&) override {}

    void Network_Knockback(Agents::EKnockbackSource knockbackSource, loom::Vector3 forceVector,
                           float knockbackDuration, float stunDuration) override;
    bool Network_CanKnockback(bool logError) const;
    bool Network_IsInKnockbackState() const override { return _network_isInKnockbackState.Get(); }
    void Network_KnockbackEnd() { _network_isInKnockbackState = false; }
    int32_t StartStunTick() const { return _network_startStunTick.Get(); }
    int32_t FinishStunTick() const { return _network_finishStunTick.Get(); }

    void AddPhaseListener(IKnockbackPhaseListener* listener);
    void RemovePhaseListener(IKnockbackPhaseListener* listener);

private:
    CharacterAgent* Agent() const;
    CharacterMovement* Movement() const;
    void Network_TriggerKnockbackSequence(loom::Vector2 force, float knockbackDuration, float stunDuration);

    loom::net::Networked<bool> _network_isInKnockbackState{this, "_network_isInKnockbackState"};
    loom::net::Networked<bool> _network_cachedIsRigidbodyKinematic{this,
                                                                   "_network_cachedIsRigidbodyKinematic"};
    loom::net::Networked<int32_t> _network_startStunTick{this, "_network_startStunTick"};
    loom::net::Networked<int32_t> _network_finishStunTick{this, "_network_finishStunTick"};
    bool _server_cachedIsObstacleAvoidanceEnabled = false;
    bool _local_hasStateAuthority = false;
    std::vector<IKnockbackPhaseListener*> _server_phaseListeners;
    template <class F>
    void TellPhaseListeners(F&& tell);
};

}  // namespace Quillmoor::Enemies
