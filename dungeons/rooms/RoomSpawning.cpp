/*
 * Spawns one networked object and gives its zone component the destinations in the callback passed
 * along with the spawn.
 */
#include "dungeons/rooms/RoomSpawning.h"

#include "dungeons/rooms/CampaignZones.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/Templates.h"
#include "platform/net/NetworkObject.h"
#include "platform/net/NetworkRunner.h"

namespace Quillmoor::DungeonGeneration {

using loom::Log;

loom::net::NetworkObject* SpawnTeleportZone(loom::net::NetworkRunner& runner, const std::string& templateName,
                                            loom::Vector3 position,
                                            const std::vector<loom::Vector3>& destinations) {
    // The callback holds `templateName` and `destinations` by reference, so it may only run while
    // this call is on the stack.
    return runner.Spawn(templateName, position, loom::Quaternion::identity(), loom::net::PlayerRef::None(),
                        [&](loom::net::NetworkRunner&, loom::net::NetworkObject& zone) {
                            // A template without the component is only logged: the object is still
                            // spawned and returned, so a non-null result does not prove the
                            // destinations were set.
                            if (auto* teleport = zone.GetComponent<ITeleportZone>())
                                teleport->OnBeforeSpawn(nullptr, destinations);
                            else
                                Log::Error("The teleport zone template '" + templateName +
                                           "' has no teleport zone to take its destinations");
                        });
}

}  // namespace Quillmoor::DungeonGeneration
