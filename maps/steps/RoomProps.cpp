/*
 * Creates a room's local props, spawns networked templates and copies room cells onto map tiles;
 * the functions keep no state, and SpawnNetworked leaves the server check to its caller.
 */
#include "maps/steps/RoomProps.h"

#include <memory>

#include "platform/engine/GameObject.h"
#include "platform/engine/Templates.h"
#include "platform/net/NetworkObject.h"
#include "platform/net/NetworkRunner.h"

namespace Quillmoor::Maps {

bool IsServer(const loom::net::NetworkRunner* runner) {
    return runner && runner->isServer();
}

void InstantiateLocalProps(const std::vector<RoomPropData>& props, loom::Vector3 origin, loom::Scene* scene) {
    for (const RoomPropData& p : props) {
        loom::GameObject* prop = loom::TemplateRegistry::Instance().Instantiate(
            p.Prop, nullptr, origin + p.PropPosition, loom::Quaternion::identity(), scene);
        // A template that yields no object is skipped, and the remaining props are still made.
        if (prop) prop->SetActive(p.IsActive);
    }
}

loom::net::NetworkObject* SpawnNetworked(loom::net::NetworkRunner& runner, const std::string& templateName,
                                         loom::Vector3 position) {
    return runner.Spawn(templateName, position, loom::Quaternion::identity(), loom::net::PlayerRef::None());
}

void StampRoomTile(TileRef tile, const RoomTileData& cell, bool copyTrigger) {
    // A new MapId for each stamped tile, so a change made through one tile's pointer reaches
    // neither the room's cell nor another tile.
    tile.MapId = std::make_shared<MapId>(cell.MapId);
    tile.TileType = cell.TileType;
    tile.AreaType = cell.AreaType;
    tile.TileAreaType = cell.TileAreaType;
    tile.TileId = cell.TileId;
    if (copyTrigger) tile.HasTrigger = cell.HasTrigger;
}

}  // namespace Quillmoor::Maps
