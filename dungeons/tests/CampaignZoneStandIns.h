#pragma once
// Stand-ins for the zone components of the campaigns layer, for tests that
// load the shipped maps below it (the map build, the mission round): the
// secret base's zone templates are made of these, so under their names and
// fields the templates load as they do in the game.

#include <string>
#include <vector>

#include "dungeons/rooms/CampaignZones.h"
#include "platform/engine/Component.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Handle.h"
#include "platform/engine/Reflection.h"
#include "platform/net/NetworkBehaviour.h"

namespace Quillmoor::DungeonGeneration::Testing::CampaignStandIns {

struct TeleportZone final : loom::net::NetworkBehaviour, ITeleportZone {
    LOOM_COMPONENT(TeleportZone)
    void OnBeforeSpawn(const Maps::MapEntryDataSO*, const std::vector<loom::Vector3>&) override {}
};
struct PlayerZone final : loom::net::NetworkBehaviour {
    LOOM_COMPONENT(PlayerZone)
    std::vector<loom::Handle<loom::GameObject>> _callbacks;
    static void Reflect(loom::Fields<PlayerZone>& f) { f.Add("_callbacks", &PlayerZone::_callbacks); }
};
struct OnTrigger2DCallbacks final : loom::Component {
    LOOM_COMPONENT(OnTrigger2DCallbacks)
};
struct ZoneTriggerSendMessage final : loom::Component {
    LOOM_COMPONENT(ZoneTriggerSendMessage)
    std::string zoneName;
    static void Reflect(loom::Fields<ZoneTriggerSendMessage>& f) {
        f.Add("zoneName", &ZoneTriggerSendMessage::zoneName);
    }
};
template <class T>
void RegisterStandIn() {
    auto& components = loom::ComponentRegistry::Instance();
    if (!components.Has(T::StaticTypeName())) components.Register<T>();
}
inline void Register() {
    RegisterStandIn<TeleportZone>();
    RegisterStandIn<PlayerZone>();
    RegisterStandIn<OnTrigger2DCallbacks>();
    RegisterStandIn<ZoneTriggerSendMessage>();
}
}  // namespace Quillmoor::DungeonGeneration::Testing::CampaignStandIns
