/*
 * Spawns single enemies on the server from a template name, template id or scene template. The
 * asynchronous entry waits for the global runner and picks the overload that fits the key; all
 * three overloads share one helper. That helper adjusts the position, spawns without input
 * authority, then parents the enemy to the pathfinding system and enables its behaviour tree.
 */
#include "agents/DEPRECATED_EnemyGenerator.h"

#include "agents/NetworkGlobal.h"
#include "core/services/Logger.h"
#include "platform/bt/BehaviorTree.h"
#include "platform/engine/Format.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Wait.h"
#include "platform/net/NetworkObject.h"
#include "platform/net/NetworkRunner.h"
#include "platform/pathfinding/PathfindingSystem.h"

namespace Quillmoor::Agents {

namespace {

loom::net::NetworkRunner::BeforeSpawned PreSpawn(const PreSpawnInfo& preSpawnInfo) {
    // The info is captured by value, so the callback does not depend on the caller's object still
    // existing. Objects without an IPreSpawnPrefab component are left as they are.
    return [preSpawnInfo](loom::net::NetworkRunner&, loom::net::NetworkObject& object) {
        if (auto* preSpawn = object.GetComponent<IPreSpawnPrefab>()) preSpawn->OnBeforePreSpawn(preSpawnInfo);
    };
}

// A template because the key is a name, an id or a scene key, while the steps around the spawn are
// the same for each. A failed spawn passes through as null, which the init step accepts.
template <class Key>
loom::net::NetworkObject* SpawnOne(loom::net::NetworkRunner& runner, const Key& key, loom::Vector3 position,
                                   const PreSpawnInfo& preSpawnInfo, bool offsetYPosition) {
    const loom::Vector3 at = DEPRECATED_EnemyGenerator::OffsetSpawnPosition(position, offsetYPosition);
    loom::net::NetworkObject* spawned = runner.Spawn(key, at, loom::Quaternion::identity(),
                                                     loom::net::PlayerRef::None(), PreSpawn(preSpawnInfo));
    DEPRECATED_EnemyGenerator::Server_InitSpawnedEnemy(spawned);
    return spawned;
}

}  // namespace

// The parameters are taken by value because the coroutine may be suspended for many frames, and a
// reference could outlive the caller's object.
loom::Task<void> DEPRECATED_EnemyGenerator::SpawnEnemyAsync(SpawnEnemyParameters parameters) {
    while (!Networking::NetworkGlobal::GlobalRunner()) co_await loom::NextFrame();
    loom::net::NetworkRunner* runner = Networking::NetworkGlobal::GlobalRunner();
    // Checked after the wait, since the role cannot be asked before a runner exists. Clients leave
    // without spawning.
    if (!runner->isServer()) co_return;
    // The pointer form of any_cast gives null on a mismatch instead of throwing, so the types can
    // be tried in turn. The match is exact: a plain std::string fits none of the three and ends
    // with nothing spawned and nothing logged.
    if (const auto* ref = std::any_cast<NetworkTemplateRef>(&parameters.enemyObject)) {
        Server_SpawnSingleEnemy(*runner, *ref, parameters.spawnPosition, parameters.preSpawnInfo,
                                parameters.offsetYPosition);
    } else if (const auto* id = std::any_cast<loom::net::NetworkTemplateId>(&parameters.enemyObject)) {
        Server_SpawnSingleEnemy(*runner, *id, parameters.spawnPosition, parameters.preSpawnInfo,
                                parameters.offsetYPosition);
    } else if (const auto* scene = std::any_cast<loom::TemplateRef>(&parameters.enemyObject)) {
        Server_SpawnSingleEnemy(*runner, *scene, parameters.spawnPosition, parameters.preSpawnInfo,
                                parameters.offsetYPosition);
    }
}

loom::net::NetworkObject* DEPRECATED_EnemyGenerator::Server_SpawnSingleEnemy(
    loom::net::NetworkRunner& runner, const NetworkTemplateRef& networkTemplate, loom::Vector3 position,
    const PreSpawnInfo& preSpawnInfo, bool offsetYPosition) {
    return SpawnOne(runner, networkTemplate.name, position, preSpawnInfo, offsetYPosition);
}

loom::net::NetworkObject* DEPRECATED_EnemyGenerator::Server_SpawnSingleEnemy(
    loom::net::NetworkRunner& runner, loom::net::NetworkTemplateId templateId, loom::Vector3 position,
    const PreSpawnInfo& preSpawnInfo, bool offsetYPosition) {
    return SpawnOne(runner, templateId, position, preSpawnInfo, offsetYPosition);
}

loom::net::NetworkObject* DEPRECATED_EnemyGenerator::Server_SpawnSingleEnemy(
    loom::net::NetworkRunner& runner, const loom::TemplateRef& sceneTemplate, loom::Vector3 position,
    const PreSpawnInfo& preSpawnInfo, bool offsetYPosition) {
    return SpawnOne(runner, sceneTemplate.key, position, preSpawnInfo, offsetYPosition);
}

loom::Vector3 DEPRECATED_EnemyGenerator::OffsetSpawnPosition(loom::Vector3 tileWorldPosition,
                                                             bool offsetYPosition) {
    // A low Z is only reported and the position is kept: 1.5 is logged and still used, while
    // exactly 2 passes silently.
    if (tileWorldPosition.z < 2.0f) {
        Logger::LogError(
            loom::Format("EnemyGenerator.OffsetSpawnPosition(): Warning! tileWorldPosition ({0}, {1}, {2}) Z "
                         "< 2! Continuing "
                         "execution anyways... [Debug Info] offsetYPosition: {3}",
                         tileWorldPosition.x, tileWorldPosition.y, tileWorldPosition.z, offsetYPosition));
    }
    if (!offsetYPosition) return tileWorldPosition;
    // Lowers Y by a quarter unit, so 1.0 becomes 0.75; X and Z stay unchanged.
    return {tileWorldPosition.x, tileWorldPosition.y - 0.25f, tileWorldPosition.z};
}

void DEPRECATED_EnemyGenerator::Server_InitSpawnedEnemy(loom::net::NetworkObject* object) {
    if (!object) return;
    // Read before parenting, since the parent's transform can affect the position read afterwards.
    const loom::Vector3 p = object->transform()->position();
    if (auto* system = loom::pathfinding::PathfindingSystem::For(object->gameObject()->scene())) {
        object->transform()->SetParent(system->transform(), false);
    }
    // The saved value is written as a local position, so under a parent it is measured from the
    // pathfinding system's transform. It equals the spawn point in the world as long as that
    // transform sits at the origin without rotation or scale.
    object->transform()->SetLocalPosition(p);
    // Comes last, so that a tree enabled here starts with parent and position already in place.
    if (auto* tree = object->GetComponent<loom::bt::BehaviorTree>()) tree->SetEnabled(true);
}

}  // namespace Quillmoor::Agents
