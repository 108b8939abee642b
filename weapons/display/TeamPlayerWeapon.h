#pragma once
// The weapon in the hands of a team room's stage avatar: a visuals-only
// weapon controller that follows the primary weapon of the avatar's room
// player. It keeps no networked state of its own; every peer drives its own
// copy from the avatar's weapon event.

#include "platform/engine/Handle.h"
#include "platform/engine/Signal.h"
#include "platform/net/NetworkBehaviour.h"

namespace Quillmoor::Core::Weapons {
struct NetworkGear;
}
namespace Quillmoor::Networking {
class TeamPlayer;
}
namespace Quillmoor::Weapons {
class AgentWeaponController;
}

namespace Quillmoor::Weapons::Display {

class TeamPlayerWeapon final : public loom::net::NetworkBehaviour {
public:
    LOOM_COMPONENT(TeamPlayerWeapon)

    loom::Handle<Networking::TeamPlayer> _teamPlayer;
    loom::Handle<AgentWeaponController> _agentWeaponController;

    // The room player's primary weapon becomes the controller's primary,
    // default and active weapon.
    void UpdateWeaponDisplay(const Core::Weapons::NetworkGear& gear);

protected:
    void Spawned() override;
    void Despawned(loom::net::NetworkRunner& runner, bool hasState) override;

private:
    loom::Handle<Networking::TeamPlayer> _connectedTo;
    loom::SignalConnection _connection{};
};

}  // namespace Quillmoor::Weapons::Display
