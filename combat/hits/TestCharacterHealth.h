#pragma once
// The hit points of the shipped test character: a small networked health the
// main road's shots can be seen to land on, until the enemy characters' own
// health takes its place. The state authority applies damage and heals; every
// peer hears the change through the local HP-changed callback.

#include <cstdint>

#include "agents/AgentServices.h"
#include "platform/net/NetworkBehaviour.h"
#include "platform/net/Networked.h"

namespace Quillmoor::Core::Projectiles {

class TestCharacterHealth final : public loom::net::NetworkBehaviour,
                                  public Agents::HealthCallbacksOf<Agents::ICharacterHealth> {
public:
    LOOM_COMPONENT(TestCharacterHealth)

    static constexpr int32_t DefaultMaxHP = 1000;
    // The hit points it spawns with.
    int32_t baseMaxHP = DefaultMaxHP;

    TestCharacterHealth();

    // Agent component hooks.
    void OnBeforeSpawned(Agents::AgentSpawnData&) override {}
    void OnLateBeforeSpawned(Agents::AgentSpawnData&) override {}
    void OnSpawned(bool hasStateAuthority) override;
    void OnFixedUpdate() override {}
    void OnRender() override {}
    void OnDespawned() override {}

    int32_t CurrentHP() const override { return _network_currentHP; }
    int32_t BaseMaxHP() const override { return _network_baseMaxHP; }
    int32_t RuntimeMaxHP() const override { return _network_baseMaxHP; }
    bool IsDamageable() const override { return _network_isDamageable; }
    bool IsDead() const override { return _network_currentHP <= 0; }
    Agents::ObjectMaterial GetObjectMaterial() const override { return Agents::ObjectMaterial::Flesh; }
    // State authority only: the hit's final potency, down to 0 at the least.
    void Network_DealDamage(const DamageActionData& damage) override;
    void Network_Heal(int32_t value) override;
    void Network_SetBaseMaxHP(int32_t value) override;
    void Network_SetCurrentHP(int32_t value) override;
    void Network_SetDamageable(bool isDamageable) override;
    void Network_Revive() override;

private:
    bool Authoritative() const;
    loom::net::Networked<int32_t> _network_currentHP{this, "_network_currentHP"};
    loom::net::Networked<int32_t> _network_baseMaxHP{this, "_network_baseMaxHP"};
    loom::net::Networked<bool> _network_isDamageable{this, "_network_isDamageable", true};
};

}  // namespace Quillmoor::Core::Projectiles
