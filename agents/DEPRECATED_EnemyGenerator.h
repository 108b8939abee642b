#pragma once
// The older way of putting one enemy on the map: spawned straight through
// the runner, without the character spawner and without a spawn request.
// Nothing calls it any more; it keeps its behaviour for the old entry point.

#include <any>
#include <map>
#include <string>

#include "core/content/PreSpawnPrefab.h"
#include "platform/engine/Reflection.h"
#include "platform/engine/Task.h"
#include "platform/engine/Vector3.h"
#include "platform/net/Types.h"

namespace loom::net {
class NetworkObject;
class NetworkRunner;
}  // namespace loom::net

namespace Quillmoor::Agents {

class DEPRECATED_EnemyGenerator {
public:
    // A reference to a networked object template (by its name).
    struct NetworkTemplateRef {
        std::string name;
    };

    struct SpawnEnemyParameters {
        SpawnEnemyParameters(NetworkTemplateRef networkTemplate, loom::Vector3 position,
                             PreSpawnInfo preSpawnInfo, bool offsetY, std::any placedObjectData = {})
            : enemyObject(std::move(networkTemplate)),
              spawnPosition(position),
              preSpawnInfo(std::move(preSpawnInfo)),
              offsetYPosition(offsetY),
              placedObjectData(std::move(placedObjectData)) {}
        SpawnEnemyParameters(loom::TemplateRef sceneTemplate, loom::Vector3 position,
                             PreSpawnInfo preSpawnInfo, bool offsetY, std::any placedObjectData = {})
            : enemyObject(std::move(sceneTemplate)),
              spawnPosition(position),
              preSpawnInfo(std::move(preSpawnInfo)),
              offsetYPosition(offsetY),
              placedObjectData(std::move(placedObjectData)) {}
        SpawnEnemyParameters() = default;

        // A NetworkTemplateRef, a loom::net::NetworkTemplateId or a
        // loom::TemplateRef; anything else spawns nothing.
        std::any enemyObject;
        loom::Vector3 spawnPosition;
        PreSpawnInfo preSpawnInfo;
        bool offsetYPosition = false;
        std::any placedObjectData;  // carried along, not read
    };

    // Returns at once; the work goes on over frames.
    static loom::Task<void> SpawnEnemyAsync(SpawnEnemyParameters parameters);

    static loom::net::NetworkObject* Server_SpawnSingleEnemy(loom::net::NetworkRunner& runner,
                                                             const NetworkTemplateRef& networkTemplate,
                                                             loom::Vector3 position,
                                                             const PreSpawnInfo& preSpawnInfo,
                                                             bool offsetYPosition);
    static loom::net::NetworkObject* Server_SpawnSingleEnemy(loom::net::NetworkRunner& runner,
                                                             loom::net::NetworkTemplateId templateId,
                                                             loom::Vector3 position,
                                                             const PreSpawnInfo& preSpawnInfo,
                                                             bool offsetYPosition);
    static loom::net::NetworkObject* Server_SpawnSingleEnemy(loom::net::NetworkRunner& runner,
                                                             const loom::TemplateRef& sceneTemplate,
                                                             loom::Vector3 position,
                                                             const PreSpawnInfo& preSpawnInfo,
                                                             bool offsetYPosition);
    static loom::Vector3 OffsetSpawnPosition(loom::Vector3 tileWorldPosition, bool offsetYPosition);
    static void Server_InitSpawnedEnemy(loom::net::NetworkObject* object);
};

}  // namespace Quillmoor::Agents
