#pragma once
// Arms every player template: the weapon controller with its six services,
// the projectile spawner and the weapon instances' template. Installed once
// at start-up by every process that builds players (the client, the server
// and the tools that act as one), so the players' networked words match on
// every peer.

namespace Quillmoor::Weapons {

void InstallPlayerWeaponController();

}  // namespace Quillmoor::Weapons
