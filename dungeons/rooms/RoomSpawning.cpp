#include "dungeons/rooms/RoomSpawning.h"

#include "dungeons/rooms/CampaignZones.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/Templates.h"
#include "platform/net/NetworkObject.h"
#include "platform/net/NetworkRunner.h"

namespace Quillmoor::DungeonGeneration {

using loom::Log;

bool IsServer(const loom::net::NetworkRunner* runner) { return runner && runner->isServer(); }

void InstantiateLocalProps(const std::vector<Maps::RoomPropData>& props, loom::Vector3 origin, loom::Scene* scene) {
    for (const Maps::RoomPropData& p : props) {
        loom::GameObject* prop = loom::TemplateRegistry::Instance().Instantiate(
            p.Prop, nullptr, origin + p.PropPosition, loom::Quaternion::identity(), scene);
        if (prop) prop->SetActive(p.IsActive);
    }
}

loom::net::NetworkObject* SpawnNetworked(loom::net::NetworkRunner& runner, const std::string& templateName,
                                         loom::Vector3 position) {
    return runner.Spawn(templateName, position, loom::Quaternion::identity(), loom::net::PlayerRef::None());
}

loom::net::NetworkObject* SpawnTeleportZone(loom::net::NetworkRunner& runner, const std::string& templateName,
                                            loom::Vector3 position, const std::vector<loom::Vector3>& destinations) {
    return runner.Spawn(templateName, position, loom::Quaternion::identity(), loom::net::PlayerRef::None(),
                        [&](loom::net::NetworkRunner&, loom::net::NetworkObject& zone) {
                            if (auto* teleport = zone.GetComponent<ITeleportZone>())
                                teleport->OnBeforeSpawn(nullptr, destinations);
                            else
                                Log::Error("The teleport zone template '" + templateName +
                                           "' has no teleport zone to take its destinations");
                        });
}

}  // namespace Quillmoor::DungeonGeneration
