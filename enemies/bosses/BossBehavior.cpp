#include "enemies/bosses/BossBehavior.h"

#include "enemies/bosses/BossServices.h"

#include <algorithm>

#include "agents/AgentManager.h"
#include "agents/CharacterAgent.h"
#include "core/hub/MessageHubSingleton.h"
#include "core/hub/events/BossEvents.h"
#include "core/services/Logger.h"
#include "enemies/components/CharacterBehavior.h"
#include "enemies/components/CharacterHealth.h"
#include "maps/steps/BossRoomSteps.h"
#include "platform/engine/Format.h"
#include "platform/engine/Handle.h"

namespace Quillmoor::Enemies {

int32_t ClampBossSpawnCount(int32_t count, std::string_view what) {
    if (count <= MaxBossSpawnCount) return count;
    Logger::LogError(loom::Format("{0}: {1} is above the bound of {2}; spawning {2}", std::string(what),
                                  count, MaxBossSpawnCount));
    return MaxBossSpawnCount;
}

Agents::CharacterAgent* BossBehavior::Agent() const {
    return GetComponent<Agents::CharacterAgent>();
}
CharacterHealth* BossBehavior::Health() const {
    Agents::CharacterAgent* agent = Agent();
    Agents::ICharacterHealth* health = nullptr;
    if (!agent || !agent->TryGetCharacterHealth(health)) return nullptr;
    return dynamic_cast<CharacterHealth*>(health);
}
Agents::ICharacterBehavior* BossBehavior::Behavior() const {
    Agents::CharacterAgent* agent = Agent();
    Agents::ICharacterBehavior* behavior = nullptr;
    return agent && agent->TryGetCharacterBehavior(behavior) ? behavior : nullptr;
}

void BossBehavior::Spawned() {
    CharacterHealth* health = Health();
    _hasHealth = health != nullptr;
    if (!health) {
        Logger::LogError("BossBehavior.Spawned: No character health!");
        return;
    }
    // The flag is networked: the authority writes it, the others receive it.
    if (HasStateAuthority()) health->Network_SetDamageable(_isDamageableOnSpawned);
    if (!_registerWithBossBattleManager) return;
    Maps::IBossBattleManager* manager = Maps::IBossBattleManager::Instance();
    if (!manager) {
        Logger::LogError("BossBehavior.Spawned: the scene has no boss battle manager!");
        return;
    }
    Agents::CharacterAgent* agent = Agent();
    manager->RegisterBossCharacter(agent);
    health->SetServer_OnAgentDead(Appended(health->Server_OnAgentDead(), [](Agents::Agent* dead) {
        if (Maps::IBossBattleManager* current = Maps::IBossBattleManager::Instance())
            current->Server_OnBossCharacterDead(dead);
    }));
    // The first write at spawn is not reported by the health, so the bar
    // hears only real changes.
    loom::Handle<CharacterHealth> handle(health);
    health->SetLocal_OnAgentHPChanged(
        Appended(health->Local_OnAgentHPChanged(), [handle](OnChanged<int32_t>) {
            if (!handle) return;
            if (auto* hub = MessageHubSingleton::Instance())
                hub->Publish(UpdateBossCurrentHPEvent{handle->CurrentHP()});
        }));
}

void BossBehavior::TriggerBoss() {
    CharacterHealth* health = Health();
    if (!health) return;
    if (HasStateAuthority()) {
        if (Agents::ICharacterBehavior* behavior = Behavior()) {
            // A wave hands its boss the players' cats as it spawns; a boss a
            // room placed before anyone arrived was handed no one, and its
            // parts (the claws, the head) would strike their own spots. It
            // hunts the cats of the players' side from its battle's start.
            Agents::AgentList* targets = behavior->Server_TryGetAgentListVariable("TargetAgents");
            if (targets && targets->empty()) *targets = Agents::AgentManager::PlayerSideCats();
            behavior->Server_TryToggleBehaviorTree(true);
        }
        health->Network_SetDamageable(true);
    }
    BossBattleEvent event;
    event.hasTriggerBattle = true;
    event.currentHp = health->CurrentHP();
    event.maxHp = health->RuntimeMaxHP();
    if (Agents::CharacterAgent* agent = Agent(); agent && agent->Data())
        event.bossName = agent->Data()->CharacterName();
    if (auto* hub = MessageHubSingleton::Instance()) hub->Publish(event);
}

void BossBehavior::Despawned(loom::net::NetworkRunner&, bool) {
    if (!_hasHealth || !HasStateAuthority()) return;
    if (Agents::ICharacterBehavior* behavior = Behavior()) behavior->Server_TryToggleBehaviorTree(false);
}

}  // namespace Quillmoor::Enemies
