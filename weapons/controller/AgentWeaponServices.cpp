/*
 * Passes each spawn step, tick and frame on to the agent's weapon services, testing every handle
 * so that an absent service is skipped and the others still run. A visuals-only agent uses just
 * the toggle service in both spawn steps. Otherwise OnBeforeSpawned resets or prepares the
 * services, and OnSpawned then gives each its record before initialising it. The tick and frame
 * calls go to the spawner service alone.
 */
#include "weapons/controller/AgentWeaponServices.h"

#include "agents/Agent.h"
#include "weapons/instances/WeaponInstances.h"

namespace Quillmoor::Weapons {

void AgentWeaponServices::SetServices(Service::EnergyPackService* energyPack,
                                      Service::WeaponNetworkStateService* activeWeapon,
                                      Service::WeaponToggleService* toggle,
                                      Service::WeaponInstanceService* instances,
                                      Service::ProjectileSpawnerService* spawner,
                                      Service::ProjectileNetworkStateService* projectile) {
    _energyPackService = energyPack;
    _activeWeaponNetworkStateService = activeWeapon;
    _weaponToggleService = toggle;
    _weaponInstanceService = instances;
    _spawnerService = spawner;
    _projectileNetworkState = projectile;
}

void AgentWeaponServices::OnBeforeSpawned(Agents::Agent* agent, bool isVisualsOnly) {
    if (isVisualsOnly) {
        if (auto* toggle = Toggle()) toggle->Network_ResetNetworkState();
        return;
    }
    if (auto* state = ActiveWeapon()) state->Network_ResetNetworkState();
    // A null agent gives the energy service a null stat, while the instance service below receives
    // the agent pointer itself.
    if (auto* energy = EnergyPack()) energy->OnBeforeSpawned(agent ? agent->CharacterStat() : nullptr);
    if (auto* toggle = Toggle()) toggle->Network_ResetNetworkState();
    if (auto* instances = WeaponInstances()) instances->OnBeforeSpawned(agent);
    if (auto* spawner = Spawner()) spawner->OnBeforeSpawned();
    if (auto* projectile = Projectile()) projectile->OnBeforeSpawned();
}

void AgentWeaponServices::OnSpawned(AgentWeaponServicesDependencies dependencies, bool isVisualOnly) {
    if (isVisualOnly) {
        if (auto* toggle = Toggle()) {
            // Only the toggle record is moved out here; the other four are dropped with the
            // by-value parameter.
            toggle->InjectDependencies(std::move(dependencies.Toggle));
            toggle->SetIsVisualOnly(true);
        }
        return;
    }
    // The record goes in before InitializeOnSpawn, so it is already in place when the initialiser
    // runs. The toggle service has no such second call.
    if (auto* state = ActiveWeapon()) {
        state->InjectDependencies(std::move(dependencies.ActiveWeaponNetworkState));
        state->InitializeOnSpawn();
    }
    if (auto* energy = EnergyPack()) {
        energy->InjectDependencies(std::move(dependencies.EnergyPack));
        energy->InitializeOnSpawn();
    }
    if (auto* toggle = Toggle()) toggle->InjectDependencies(std::move(dependencies.Toggle));
    if (auto* spawner = Spawner()) {
        spawner->InjectDependencies(std::move(dependencies.Spawner));
        spawner->InitializeOnSpawned();
    }
    if (auto* projectile = Projectile()) {
        projectile->InjectDependencies(std::move(dependencies.Projectile));
        projectile->InitializeOnSpawned();
    }
}

void AgentWeaponServices::OnLateFixedUpdate() {
    if (auto* spawner = Spawner()) spawner->OnFixedUpdate();
}

void AgentWeaponServices::OnRender() {
    if (auto* spawner = Spawner()) spawner->OnRender();
}

}  // namespace Quillmoor::Weapons
