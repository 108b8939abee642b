#pragma once
// The scene side of stamping a room: networked objects that the server alone
// spawns (clients receive them through the session) and local objects that
// every peer makes itself, all placed relative to the room's origin.

#include <string>
#include <vector>

#include "maps/definitions/RoomDataSO.h"
#include "maps/steps/RoomProps.h"
#include "platform/engine/Vector3.h"

namespace loom {
class GameObject;
class Scene;
}  // namespace loom
namespace loom::net {
class NetworkRunner;
class NetworkObject;
}  // namespace loom::net

namespace Quillmoor::DungeonGeneration {

// The stamping helpers the map build shares.
using Maps::InstantiateLocalProps;
using Maps::IsServer;
using Maps::SpawnNetworked;

// Spawns a teleport zone whose destinations are set before it goes live.
loom::net::NetworkObject* SpawnTeleportZone(loom::net::NetworkRunner& runner, const std::string& templateName,
                                            loom::Vector3 position,
                                            const std::vector<loom::Vector3>& destinations);

}  // namespace Quillmoor::DungeonGeneration
