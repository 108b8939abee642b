#pragma once
// The six networked weapon services of an armed agent held together: reset
// before the agent spawns, handed their dependency records when it spawns,
// and the spawner service driven each tick and frame. The services never
// hold the weapon controller: what they need of it reaches them through the
// getters of the records the controller fills at spawn.

#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"
#include "weapons/services/EnergyPackService.h"
#include "weapons/services/ProjectileNetworkStateService.h"
#include "weapons/services/ProjectileSpawnerService.h"
#include "weapons/services/WeaponNetworkStateService.h"
#include "weapons/services/WeaponToggleService.h"

namespace Quillmoor::Agents {
class Agent;
}

namespace Quillmoor::Weapons::Service {
class WeaponInstanceService;
}

namespace Quillmoor::Weapons {

// One record per service that takes one at spawn.
class AgentWeaponServicesDependencies {
public:
    Service::EnergyPackServiceDependencies EnergyPack;
    Service::WeaponNetworkStateServiceDependencies ActiveWeaponNetworkState;
    Service::WeaponToggleServiceDependencies Toggle;
    Service::ProjectileSpawnerServiceDependencies Spawner;
    Service::ProjectileNetworkStateServiceDependencies Projectile;
};

class AgentWeaponServices final : public loom::Component {
public:
    LOOM_COMPONENT(AgentWeaponServices)

    // Configuration: the services on the agent's object.
    void SetServices(Service::EnergyPackService* energyPack, Service::WeaponNetworkStateService* activeWeapon,
                     Service::WeaponToggleService* toggle, Service::WeaponInstanceService* instances,
                     Service::ProjectileSpawnerService* spawner,
                     Service::ProjectileNetworkStateService* projectile);

    void OnBeforeSpawned(Agents::Agent* agent, bool isVisualsOnly);
    void OnSpawned(AgentWeaponServicesDependencies dependencies, bool isVisualOnly);
    void OnLateFixedUpdate();
    void OnRender();

    Service::EnergyPackService* EnergyPack() const { return _energyPackService.Get(); }
    Service::WeaponNetworkStateService* ActiveWeapon() const {
        return _activeWeaponNetworkStateService.Get();
    }
    Service::WeaponToggleService* Toggle() const { return _weaponToggleService.Get(); }
    Service::WeaponInstanceService* WeaponInstances() const { return _weaponInstanceService.Get(); }
    Service::ProjectileSpawnerService* Spawner() const { return _spawnerService.Get(); }
    Service::ProjectileNetworkStateService* Projectile() const { return _projectileNetworkState.Get(); }

private:
    loom::Handle<Service::EnergyPackService> _energyPackService;
    loom::Handle<Service::WeaponNetworkStateService> _activeWeaponNetworkStateService;
    loom::Handle<Service::WeaponToggleService> _weaponToggleService;
    loom::Handle<Service::WeaponInstanceService> _weaponInstanceService;
    loom::Handle<Service::ProjectileSpawnerService> _spawnerService;
    loom::Handle<Service::ProjectileNetworkStateService> _projectileNetworkState;
};

}  // namespace Quillmoor::Weapons
