/*
 * Passes a room player's weapon changes on to a weapon controller. Spawning starts the controller
 * before connecting to the player's event, so updates from it reach a controller that has been
 * started. Despawning undoes the connection.
 */
#include "weapons/display/TeamPlayerWeapon.h"

#include "agents/records/NetworkGear.h"
#include "net/TeamManager.h"
#include "weapons/controller/AgentWeaponController.h"

namespace Quillmoor::Weapons::Display {

void TeamPlayerWeapon::Spawned() {
    if (AgentWeaponController* controller = _agentWeaponController.Get()) {
        controller->OnBeforeSpawned();
        controller->OnSpawned(HasStateAuthority());
    }
    if (Networking::TeamPlayer* teamPlayer = _teamPlayer.Get()) {
        _connection = teamPlayer->OnUpdatePlayerWeapon.Connect(
            [this](const Core::Weapons::NetworkGear& gear) { UpdateWeaponDisplay(gear); });
        // Remembers the player actually connected to, so Despawned disconnects from that one even
        // if _teamPlayer is reassigned meanwhile.
        _connectedTo = _teamPlayer;
    }
}

void TeamPlayerWeapon::Despawned(loom::net::NetworkRunner&, bool) {
    if (Networking::TeamPlayer* teamPlayer = _connectedTo.Get())
        teamPlayer->OnUpdatePlayerWeapon.Disconnect(_connection);
    _connectedTo = {};
    _connection = {};
}

void TeamPlayerWeapon::UpdateWeaponDisplay(const Core::Weapons::NetworkGear& gear) {
    AgentWeaponController* controller = _agentWeaponController.Get();
    if (!controller) return;
    // An empty gear (a room player without a weapon yet) takes the controller's fallback.
    uint16_t id = 0;
    const uint8_t level = gear.TryGetBaseWeaponID(id, true) ? gear.Level() : 0;
    // The new primary weapon has to be set first, because the next call makes the current primary
    // default and active.
    controller->Network_SetNewPrimaryWeaponAndMainSkill(id, level);
    controller->Network_SetPrimaryWeaponAsDefaultAndActiveWeapon();
}

}  // namespace Quillmoor::Weapons::Display
