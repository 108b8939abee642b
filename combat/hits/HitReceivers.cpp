/*
 * Turns the data of a hit into calls on a target's health and knockback, and wires up the
 * receivers that do it for players and the test character. The install functions store hooks;
 * components are added when a hook runs for a given agent, and hits then arrive through the
 * callback list of its hitbox. Each receiver picks out its own kind of data by cast and ignores
 * the rest, so one hit can carry damage, healing and a push together.
 */
#include "combat/hits/HitReceivers.h"

#include "agents/AgentServices.h"
#include "agents/AgentTemplates.h"
#include "agents/CharacterAgent.h"
#include "agents/Factions.h"
#include "agents/player/PlayerAgent.h"
#include "agents/player/PlayerKnockback.h"
#include "combat/buffs/CharacterBuffController.h"
#include "combat/hits/TestCharacterHealth.h"
#include "combat/projectiles/ProjectileActionData.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Handle.h"
#include "platform/net/NetworkRunner.h"

namespace Quillmoor::Core::Projectiles {

void HealthHitboxReceiver::OnEnterHitbox(IProjectileActionData& actionData) {
    // The health is asked for at every hit rather than kept, so an agent that is gone gives null
    // and the hit does nothing.
    Agents::IHealth* health = HealthGetter ? HealthGetter() : nullptr;
    if (!health) return;
    if (auto* damage = dynamic_cast<DamageActionData*>(&actionData)) {
        // Asked inside the damage branch alone, so immunity never blocks a heal.
        if (IgnoresDamage && IgnoresDamage()) return;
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

namespace {
// Both public installers below need this reader, so either may run first or alone; a second run
// stores an equal reader again.
void InstallDamageRecordReader() {
    Agents::DamageRecords::Read = [](const DamageActionData& data) {
        Agents::DamageRecords::Hit hit;
        hit.potency = data.FinalPotency;
        hit.attack = data.FinalAttackStat;
        hit.mainAttribute = data.MainAttribute;
        hit.damageMultiplier = data.FinalDamageMultiplier;
        // Without an instigator the record keeps its default faction and instigator.
        if (data.DamageInstigator) {
            hit.instigatorFaction = data.DamageInstigator->Faction();
            hit.instigator = data.DamageInstigator->GetInputAuthority();
        }
        return hit;
    };
}
}  // namespace

void InstallDefaultDamageRecords() {
    InstallDamageRecordReader();
    Agents::DamageRecords::DealDefaultDamage = [](Agents::IHealth& health, int32_t potency,
                                                  EAttribute attribute) {
        health.Network_DealDamage(DamageActionData::CreateWithDefaults(potency, attribute));
    };
}

void InstallPlayerHitboxReceivers() {
    InstallDamageRecordReader();
    Agents::PlayerHitboxExtension = [](loom::GameObject& hitbox, Agents::PlayerAgent& agent) {
        auto* callbacks = hitbox.AddComponent<HitboxCallbacks>();
        callbacks->_factionMember = agent.GetComponent<Agents::FactionMember>();
        // The lambdas below can outlive the agent, so they hold a handle and test it at each call;
        // the bare reference would dangle.
        const loom::Handle<Agents::PlayerAgent> player(&agent);
        auto* health = hitbox.AddComponent<HealthHitboxReceiver>();
        health->HealthGetter = [player] { return player ? player->GetHealth() : nullptr; };
        health->IgnoresDamage = [player] { return player && player->PlayerHealth().IsImmune(); };
        auto* knockback = hitbox.AddComponent<KnockbackHitboxReceiver>();
        knockback->OnKnockback = [player](loom::Vector3 force, float duration, float stun) {
            Agents::PlayerAgent* target = player.Get();
            Agents::PlayerKnockback* push = target ? target->PlayerKnockback() : nullptr;
            if (!push) return;
            loom::net::NetworkRunner* runner = target->runner();
            const bool simulating = runner && runner->isInSimulation();
            // Only x and y of the force are used. Outside simulation the start tick is 0, and
            // without a runner the rate falls back to 60 ticks a second.
            push->Network_Knockback(Agents::EKnockbackSource::Hostile, {force.x, force.y}, duration, stun,
                                    simulating ? runner->tick() : 0, runner ? runner->tickRate() : 60);
        };
        callbacks->AddCallback(health);
        callbacks->AddCallback(knockback);
        // The player's buffs live on its root and take the add-buff data of
        // the hits this hitbox receives.
        auto* buffs = agent.gameObject()->AddComponent<Quillmoor::CharacterBuffController>();
        buffs->agent = loom::Handle<Agents::Agent>(&agent);
        buffs->isPlayer = true;
        callbacks->AddCallback(buffs);
    };
}

void InstallTestCharacterHitReceivers() {
    Agents::TestCharacterHitExtension = [](loom::GameObject& hitbox, Agents::CharacterAgent& agent) {
        agent.gameObject()->AddComponent<TestCharacterHealth>();
        auto* callbacks = hitbox.AddComponent<HitboxCallbacks>();
        callbacks->_factionMember = agent.GetComponent<Agents::FactionMember>();
        const loom::Handle<Agents::CharacterAgent> character(&agent);
        auto* health = hitbox.AddComponent<HealthHitboxReceiver>();
        // IgnoresDamage stays unset here, so all damage data that matches the hitbox reaches the
        // health.
        health->HealthGetter = [character] { return character ? character->GetHealth() : nullptr; };
        callbacks->AddCallback(health);
    };
}

}  // namespace Quillmoor::Core::Projectiles
