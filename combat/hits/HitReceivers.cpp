#include "combat/hits/HitReceivers.h"

#include "agents/AgentServices.h"
#include "combat/projectiles/ProjectileActionData.h"

namespace Quillmoor::Core::Projectiles {

void HealthHitboxReceiver::OnEnterHitbox(IProjectileActionData& actionData) {
    Agents::IHealth* health = HealthGetter ? HealthGetter() : nullptr;
    if (!health) return;
    if (auto* damage = dynamic_cast<DamageActionData*>(&actionData)) {
        health->Network_DealDamage(*damage);
    } else if (auto* heal = dynamic_cast<HealActionData*>(&actionData)) {
        health->Network_Heal(heal->HealAmount);
    }
}

void KnockbackHitboxReceiver::OnEnterHitbox(IProjectileActionData& actionData) {
    auto* knockback = dynamic_cast<KnockbackActionData*>(&actionData);
    if (!knockback || !OnKnockback) return;
    OnKnockback(knockback->ForceVector, knockback->KnockbackDuration, knockback->StunDuration);
}

void InstallDefaultDamageRecords() {
    Agents::DamageRecords::DealDefaultDamage = [](Agents::IHealth& health, int32_t potency, EAttribute attribute) {
        health.Network_DealDamage(DamageActionData::CreateWithDefaults(potency, attribute));
    };
}

}  // namespace Quillmoor::Core::Projectiles
