#pragma once
// Small habits shared by the kinds that hold on to something: a handler on
// the character's networked death that can be taken off again (the health
// keeps one chained callback, so taking off only silences this link), and
// the parent an object returns to when it is let go.

#include <functional>
#include <memory>
#include <string_view>

#include "agents/CharacterAgent.h"
#include "platform/engine/Guid.h"

namespace loom {
class Transform;
}

namespace Quillmoor::Core::Projectiles {
class ProjectileBase;
}

namespace Quillmoor::Enemies {

class DeathSubscription {
public:
    // Chains `handler` after what the health already runs at death.
    void Subscribe(Agents::CharacterAgent* agent, std::function<void()> handler);
    // The handler no longer runs; what it was chained to still does.
    void Unsubscribe();

private:
    std::shared_ptr<bool> _alive;
};

// Takes exactly that buff instance off the agent; nothing without a buff
// list or an empty id.
void TryRemoveBuffInstance(Agents::Agent* agent, const loom::Guid& instanceGuid);
// Whether the agent still carries the instance.
bool HasBuffInstance(const Agents::Agent* agent, const loom::Guid& instanceGuid);

// Spawns the projectile at the position through the stand-alone spawner of
// the character's faction; false (with a warning) without a projectile.
bool SpawnThroughStandaloneSpawner(Agents::CharacterAgent& character,
                                   Core::Projectiles::ProjectileBase* projectile, loom::Vector3 position,
                                   std::string_view owner);

// The state authority keeps characters under the path-finding root so the
// walking graph moves them; other peers under the scene root.
void ReturnToWorldRoot(loom::Transform& transform, bool hasStateAuthority);

}  // namespace Quillmoor::Enemies
