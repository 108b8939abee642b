/*
 * Helpers for attacks: hooking a character's death, taking buffs off, spawning projectiles,
 * letting go of held objects and testing for walls. Apart from DeathSubscription they are free
 * functions that keep no state of their own. That class shares one flag with the callback it
 * leaves in the health, and clearing the flag is how it detaches. Both wall tests count the same
 * colliders as walls.
 */
#include "enemies/attacks/AttackSupport.h"

#include <algorithm>

#include "agents/Factions.h"
#include "agents/NetworkGlobal.h"
#include "combat/buffs/CharacterBuffController.h"
#include "combat/projectiles/ProjectileSpawner.h"
#include "core/services/Logger.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Transform.h"
#include "platform/pathfinding/PathfindingSystem.h"
#include "platform/physics/Collider2D.h"
#include "platform/physics/PhysicsWorld.h"

namespace Quillmoor::Enemies {

// Ends this object's earlier link first, so at most one of its handlers is live. A null agent, or
// one without health, leaves nothing subscribed.
void DeathSubscription::Subscribe(Agents::CharacterAgent* agent, std::function<void()> handler) {
    Unsubscribe();
    Agents::ICharacterHealth* health = nullptr;
    if (!agent || !agent->TryGetCharacterHealth(health)) return;
    _alive = std::make_shared<bool>(true);
    auto before = health->Network_OnAgentDead();
    // The link owns a share of the flag and never touches this object, so it can outlive it.
    // Destroying the object does not clear the flag; only Unsubscribe does, so call that before
    // anything the handler uses goes away.
    health->SetNetwork_OnAgentDead([before, alive = _alive, handler = std::move(handler)] {
        if (before) before();
        if (*alive) handler();
    });
}

void DeathSubscription::Unsubscribe() {
    // The link in the health keeps its own share, so the flag must turn false before this one is
    // dropped; a reset alone would leave the handler live.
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
    // A missing spawner or a negative answer counts as not spawned, and neither logs a warning
    // here.
    return spawner && spawner->Network_SpawnProjectile(projectile, position) >= 0;
}

void ReturnToWorldRoot(loom::Transform& transform, bool hasStateAuthority) {
    loom::Transform* root = nullptr;
    // A null root stands for the scene root; the authority ends there too when the scene has no
    // path-finding system.
    if (hasStateAuthority) {
        if (auto* paths = loom::pathfinding::PathfindingSystem::For(transform.gameObject()->scene()))
            root = paths->transform();
    }
    transform.SetParent(root, true);
}

float ClearDistanceAlong(loom::Scene* scene, loom::Vector2 from, loom::Vector2 direction, float length) {
    loom::physics::PhysicsWorld* world = loom::physics::PhysicsWorld::Find(scene);
    if (!world || length <= 0.0f) return length;
    loom::physics::RaycastHit2D hits[16];
    const int count = world->RaycastAll(from, direction, length, loom::physics::ContactFilter2D{}, hits);
    for (int i = 0; i < count; ++i) {
        const loom::physics::Collider2D* hit = hits[i].collider;
        // Returns at the first match, so it relies on hits coming nearest first. With length 5, a
        // trigger at 1 and a wall at 3, the answer is 3.
        if (hit && !hit->isTrigger() && !hit->attachedRigidbody()) return std::min(length, hits[i].distance);
    }
    return length;
}

bool ClearOfWallsAt(loom::Scene* scene, loom::Vector2 at, float radius) {
    loom::physics::PhysicsWorld* world = loom::physics::PhysicsWorld::Find(scene);
    // Without a physics world every place counts as clear, as in ClearDistanceAlong.
    if (!world) return true;
    for (const loom::physics::Collider2D* hit :
         world->OverlapCircleAll(at, radius, loom::physics::ContactFilter2D{}))
        if (hit && !hit->isTrigger() && !hit->attachedRigidbody()) return false;
    return true;
}

}  // namespace Quillmoor::Enemies
