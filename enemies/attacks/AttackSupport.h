#pragma once
// Small habits shared by the kinds that hold on to something: a handler on
// the character's networked death that can be taken off again (the health
// keeps one chained callback, so taking off only silences this link), the
// parent an object returns to when it is let go, and how far the way from a
// character is clear of walls, for what it sets down or sends out beside it.

#include <functional>
#include <memory>
#include <string_view>

#include "agents/CharacterAgent.h"
#include "platform/engine/Guid.h"
#include "platform/engine/Vector2.h"

namespace loom {
class Scene;
class Transform;
}  // namespace loom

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

// How far from `from` along `direction` (of unit length) the way is clear,
// up to `length`: the distance to the first solid collider without a body
// (a wall of the map's collision tiles, a resource, a nest) in `scene`'s
// physics, `length` when there is none. Bodies (characters) do not stop it.
float ClearDistanceAlong(loom::Scene* scene, loom::Vector2 from, loom::Vector2 direction, float length);
// Whether a circle of `radius` at `at` overlaps no such collider.
bool ClearOfWallsAt(loom::Scene* scene, loom::Vector2 at, float radius);

}  // namespace Quillmoor::Enemies
