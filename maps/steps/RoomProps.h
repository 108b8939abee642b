#pragma once
// The scene side of stamping a room: networked objects that the server alone
// spawns (clients receive them through the session) and local objects that
// every peer makes itself, all placed relative to the room's origin; and the
// copy of a room's cell into a map tile.

#include <string>
#include <vector>

#include "maps/definitions/RoomDataSO.h"
#include "platform/engine/Vector3.h"

namespace loom {
class GameObject;
class Scene;
}  // namespace loom
namespace loom::net {
class NetworkRunner;
class NetworkObject;
}  // namespace loom::net

namespace Quillmoor::Maps {

// Whether this peer spawns the networked objects of a build step.
bool IsServer(const loom::net::NetworkRunner* runner);

// A room's local props, each at origin + its position, active as recorded,
// in `scene`.
void InstantiateLocalProps(const std::vector<RoomPropData>& props, loom::Vector3 origin, loom::Scene* scene);

// Spawns a networked template at `position` with the identity rotation and
// no input authority; null (with an error line) when it can't.
loom::net::NetworkObject* SpawnNetworked(loom::net::NetworkRunner& runner, const std::string& templateName,
                                         loom::Vector3 position);

// The room cell's map id (a copy), kinds and id; its trigger flag only when
// asked. Carpets and occupancy are not copied.
void StampRoomTile(TileRef tile, const RoomTileData& cell, bool copyTrigger);

}  // namespace Quillmoor::Maps
