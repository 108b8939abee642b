#pragma once
// The scene side of stamping a room: networked objects that the server alone
// spawns (clients receive them through the session) and local objects that
// every peer makes itself, all placed relative to the room's origin.

#include <string>
#include <vector>

#include "maps/definitions/RoomDataSO.h"
#include "platform/engine/Vector3.h"

namespace loom {
class GameObject;
class Scene;
}
namespace loom::net {
class NetworkRunner;
class NetworkObject;
}

namespace Quillmoor::DungeonGeneration {

// Whether this peer spawns the networked objects of a build step.
bool IsServer(const loom::net::NetworkRunner* runner);

// A room's local props, each at origin + its position, active as recorded,
// in `scene`.
void InstantiateLocalProps(const std::vector<Maps::RoomPropData>& props, loom::Vector3 origin, loom::Scene* scene);

// Spawns a networked template at `position` with the identity rotation and
// no input authority; null (with an error line) when it can't.
loom::net::NetworkObject* SpawnNetworked(loom::net::NetworkRunner& runner, const std::string& templateName,
                                         loom::Vector3 position);

// Spawns a teleport zone whose destinations are set before it goes live.
loom::net::NetworkObject* SpawnTeleportZone(loom::net::NetworkRunner& runner, const std::string& templateName,
                                            loom::Vector3 position, const std::vector<loom::Vector3>& destinations);

}  // namespace Quillmoor::DungeonGeneration
