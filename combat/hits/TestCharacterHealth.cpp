/*
 * Keeps a character's hit points in networked values, the current ones held between 0 and a
 * maximum of at least 1. OnSpawned fills them on the state authority; later changes pass through
 * Authoritative(), so other peers and resimulated ticks leave them alone.
 */
#include "combat/hits/TestCharacterHealth.h"

#include <algorithm>

#include "combat/projectiles/ProjectileActionData.h"
#include "platform/engine/Format.h"
#include "platform/engine/Log.h"
#include "platform/net/NetworkRunner.h"

namespace Quillmoor::Core::Projectiles {

TestCharacterHealth::TestCharacterHealth() {
    // Every peer, the state authority included, hears each change once.
    _network_currentHP.OnChanged([this](int32_t before, int32_t now) {
        // The callback is fetched at each change, so one set after construction is heard too.
        if (const auto& changed = Local_OnAgentHPChanged()) changed(OnChanged<int32_t>(before, now));
    });
}

void TestCharacterHealth::OnSpawned(bool hasStateAuthority) {
    if (!hasStateAuthority) return;
    _network_baseMaxHP = std::max(baseMaxHP, 1);
    _network_currentHP = _network_baseMaxHP.Get();
}

// A missing runner counts as a forward tick, which leaves authority alone to decide.
bool TestCharacterHealth::Authoritative() const {
    // Resimulated ticks replay what the state authority already decided.
    return HasStateAuthority() && (!runner() || runner()->isForward());
}

void TestCharacterHealth::Network_DealDamage(const DamageActionData& damage) {
    if (!Authoritative() || IsDead() || !IsDamageable() || damage.FinalPotency <= 0) return;
    const int32_t before = _network_currentHP;
    // A hit for 50 on 30 hit points gives max(-20, 0) = 0. The IsDead() test above then turns
    // later hits away, so one death raises the callbacks below once.
    const int32_t after = std::max(before - damage.FinalPotency, 0);
    _network_currentHP = after;
    loom::Log::Info(loom::Format("TestCharacterHealth: took {0} damage, hit points {1} -> {2}",
                                 damage.FinalPotency, before, after));
    if (after == 0) {
        if (Server_OnAgentDead()) Server_OnAgentDead()(nullptr);
        if (Network_OnAgentDead()) Network_OnAgentDead()();
    }
}

void TestCharacterHealth::Network_Heal(int32_t value) {
    if (!Authoritative() || IsDead() || value <= 0) return;
    _network_currentHP = std::min(_network_currentHP + value, RuntimeMaxHP());
}

void TestCharacterHealth::Network_SetBaseMaxHP(int32_t value) {
    if (!Authoritative()) return;
    _network_baseMaxHP = std::max(value, 1);
    // Lowering the maximum cuts the current hit points, but raising it heals nothing: 1000 of 1000
    // set to 600 becomes 600 of 600, and set back to 1000 becomes 600 of 1000.
    if (_network_currentHP > _network_baseMaxHP) _network_currentHP = _network_baseMaxHP.Get();
}

void TestCharacterHealth::Network_SetCurrentHP(int32_t value) {
    if (!Authoritative()) return;
    _network_currentHP = std::clamp(value, 0, RuntimeMaxHP());
}

void TestCharacterHealth::Network_SetDamageable(bool isDamageable) {
    if (Authoritative()) _network_isDamageable = isDamageable;
}

void TestCharacterHealth::Network_Revive() {
    if (Authoritative() && IsDead()) _network_currentHP = RuntimeMaxHP();
}

}  // namespace Quillmoor::Core::Projectiles
