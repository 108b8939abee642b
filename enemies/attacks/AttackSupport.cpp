#include "enemies/attacks/AttackSupport.h"

#include "agents/Factions.h"
#include "agents/NetworkGlobal.h"
#include "combat/buffs/CharacterBuffController.h"
#include "combat/projectiles/ProjectileSpawner.h"
#include "core/services/Logger.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Transform.h"
#include "platform/pathfinding/PathfindingSystem.h"

namespace Quillmoor::Enemies {

void DeathSubscription::Subscribe(Agents::CharacterAgent* agent, std::function<void()> handler) {
    Unsubscribe();
    Agents::ICharacterHealth* health = nullptr;
    if (!agent || !agent->TryGetCharacterHealth(health)) return;
    _alive = std::make_shared<bool>(true);
    auto before = health->Network_OnAgentDead();
    health->SetNetwork_OnAgentDead([before, alive = _alive, handler = std::move(handler)] {
        if (before) before();
        if (*alive) handler();
    });
}

void DeathSubscription::Unsubscribe() {
    if (_alive) *_alive = false;
    _alive.reset();
}

void TryRemoveBuffInstance(Agents::Agent* agent, const loom::Guid& instanceGuid) {
    if (!agent || instanceGuid == loom::Guid::Empty()) return;
    if (auto* buffs = dynamic_cast<CharacterBuffController*>(agent->CharacterBuffController()))
        buffs->Network_TryRemoveBuffInstance(instanceGuid);
}

bool HasBuffInstance(const Agents::Agent* agent, const loom::Guid& instanceGuid) {
    const Agents::ICharacterBuffController* buffs = agent ? agent->CharacterBuffController() : nullptr;
    return buffs && buffs->Network_HasBuffInstance(instanceGuid);
}

bool SpawnThroughStandaloneSpawner(Agents::CharacterAgent& character,
                                   Core::Projectiles::ProjectileBase* projectile, loom::Vector3 position,
                                   std::string_view owner) {
    if (!projectile) {
        Logger::LogWarning(std::string(character.gameObject()->name()) + "." + std::string(owner) +
                           ": no projectile to spawn!");
        return false;
    }
    Agents::FactionMember* member = character.FactionMember();
    Agents::Faction* faction = member ? member->GetFaction() : nullptr;
    auto* spawner = dynamic_cast<Core::Projectiles::ProjectileSpawner*>(
        Networking::NetworkGlobal::GetStandaloneProjectileSpawner(faction));
    return spawner && spawner->Network_SpawnProjectile(projectile, position) >= 0;
}

void ReturnToWorldRoot(loom::Transform& transform, bool hasStateAuthority) {
    loom::Transform* root = nullptr;
    if (hasStateAuthority) {
        if (auto* paths = loom::pathfinding::PathfindingSystem::For(transform.gameObject()->scene()))
            root = paths->transform();
    }
    transform.SetParent(root, true);
}

}  // namespace Quillmoor::Enemies
