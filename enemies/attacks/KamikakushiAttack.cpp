/*
 * Runs the fighter from two stored ticks, one for the next scan and one for the end of its life.
 * Spawning writes the fade-out tick on every peer; the state authority then either hands a hostile
 * fighter the player-side list or makes a first scan. From there each due scan publishes its
 * targets, books the next scan and tries one hit, on the state authority alone. Both ways of
 * ending the fighter lead to the same kill.
 */
#include "enemies/attacks/KamikakushiAttack.h"

#include <cmath>

#include "agents/CharacterBehaviorUtilities.h"
#include "agents/Factions.h"
#include "combat/projectiles/ProjectileActionData.h"
#include "enemies/components/AgentListVariable.h"
#include "enemies/components/CharacterBehavior.h"
#include "enemies/components/CharacterHealth.h"
#include "platform/net/NetworkRunner.h"

namespace Quillmoor::Enemies {

void KamikakushiAttack::OnSpawned(bool hasStateAuthority) {
    CharacterAttack::OnSpawned(hasStateAuthority);
    _network_fadeOutTick = runner()->tick() + SecondsToTicks(_fadeOutTimer);
    if (!hasStateAuthority) return;
    CharacterAgent* agent = Agent();
    Agents::FactionMember* member = agent ? agent->FactionMember() : nullptr;
    if (member && member->IsHostileToPlayers()) {
        if (CharacterBehavior* behavior = Behavior())
            behavior->Server_TrySetVariable(CommonVariables::TARGET_AGENTS,
                                            Agents::AgentManager::PlayerSideAgentList());
        return;
    }
    // The scan at spawn only publishes targets; a hit can come no sooner than the next one,
    // _raycastInterval later.
    Server_ScanAndSchedule(false);
}

void KamikakushiAttack::Server_ScanAndSchedule(bool tryHit) {
    CharacterAgent* agent = Agent();
    if (!agent) return;
    Agents::AgentList found = Server_RaycastForHostileAgents(*this, *agent);
    if (CharacterBehavior* behavior = Behavior())
        behavior->Server_TrySetVariable(CommonVariables::TARGET_AGENTS, found);
    _network_raycastTick = runner()->tick() + SecondsToTicks(_raycastInterval);
    if (tryHit) Server_TryHit(found);
}

void KamikakushiAttack::OnFixedUpdate() {
    if (!_hasStateAuthority || !runner()) return;
    const int32_t tick = runner()->tick();
    // When both fall due on one tick, the scan and its hit come before the fade-out.
    if (IsStrikeTick(_network_raycastTick.Get(), tick)) Server_ScanAndSchedule(true);
    // OnSpawned stores a fade-out tick even for a negative timer, so the sign has to be tested
    // here.
    if (_fadeOutTimer >= 0.0f && IsStrikeTick(_network_fadeOutTick.Get(), tick)) Network_FadeOut();
}

void KamikakushiAttack::Server_TryHit(const Agents::AgentList& targets) {
    Agents::FindAgentCondition condition(transform()->position());
    Agents::Agent* nearest = Agents::CharacterBehaviorUtilities::TryFindNearestAgent(&targets, &condition);
    if (!nearest) return;
    const loom::Vector3 d = nearest->transform()->position() - transform()->position();
    // Compares squares, z included: with a range of 0.1, an offset of (0.03, 0.04, 0) gives 0.0025
    // against 0.01 and hits.
    if (d.x * d.x + d.y * d.y + d.z * d.z > _attackRange * _attackRange) return;
    if (Agents::IHealth* health = nearest->GetHealth()) {
        health->Network_DealDamage(Core::Projectiles::DamageActionData::CreateWithDefaults(
            _potency, static_cast<EAttribute>(_attribute)));
    }
}

void KamikakushiAttack::Network_Explode() {
    Network_KillSelf();
}
void KamikakushiAttack::Network_FadeOut() {
    Network_KillSelf();
}

void KamikakushiAttack::Network_KillSelf() {
    CharacterAgent* agent = Agent();
    Agents::ICharacterHealth* health = nullptr;
    // A character already dead is left alone, so repeated calls change nothing.
    if (!agent || !agent->TryGetCharacterHealth(health) || health->IsDead()) return;
    if (auto* characterHealth = dynamic_cast<CharacterHealth*>(health)) {
        characterHealth->Network_Kill();
    } else {
        health->Network_SetCurrentHP(0);
    }
}

}  // namespace Quillmoor::Enemies
