#include "weapons/controller/PlayerWeapons.h"

#include "agents/AgentDirection.h"
#include "agents/AgentTemplates.h"
#include "agents/Factions.h"
#include "agents/player/PlayerAgent.h"
#include "combat/hits/HitboxCallbacks.h"
#include "combat/projectiles/ProjectileSpawner.h"
#include "combat/projectiles/ProjectileSpawnerStore.h"
#include "platform/engine/GameObject.h"
#include "weapons/controller/AgentWeaponController.h"
#include "weapons/controller/AgentWeaponServices.h"
#include "weapons/instances/WeaponInstances.h"

namespace Quillmoor::Weapons {

namespace {

Service::WeaponToggleSources* TogglePair(loom::GameObject& root) {
    auto* pair = root.AddComponent<Service::WeaponToggleSources>();
    pair->SetStores(root.AddComponent<Service::WeaponToggleSourceStore>(),
                    root.AddComponent<Service::WeaponToggleSourceStore>());
    return pair;
}

void ArmPlayer(loom::GameObject& root, Agents::PlayerAgent& agent) {
    auto* spawner = root.AddComponent<Core::Projectiles::ProjectileSpawner>();
    spawner->SetStore(root.AddComponent<Core::Projectiles::ProjectileSpawnerStore_32>());

    auto* projectile = root.AddComponent<Service::ProjectileNetworkStateService>();
    auto* spawnerService = root.AddComponent<Service::ProjectileSpawnerService>();
    spawnerService->SetAgent(&agent);
    spawnerService->SetFactionMember(agent.FactionMember());
    std::vector<Core::Projectiles::HitboxCallbacks*> own;
    for (auto* callbacks : root.GetComponentsInChildren<Core::Projectiles::HitboxCallbacks>(true)) own.push_back(callbacks);
    spawnerService->SetHitboxCallbacksList(own);
    spawnerService->SetSpawners({spawner});

    auto* toggle = root.AddComponent<Service::WeaponToggleService>();
    auto* all = TogglePair(root);
    auto* active = TogglePair(root);
    auto* primary = TogglePair(root);
    auto* gun = TogglePair(root);
    toggle->SetSources(all, active, primary, gun);

    auto* energy = root.AddComponent<Service::EnergyPackService>();
    auto* state = root.AddComponent<Service::WeaponNetworkStateService>();
    auto* instances = root.AddComponent<Service::WeaponInstanceService>();
    auto* services = root.AddComponent<AgentWeaponServices>();
    services->SetServices(energy, state, toggle, instances, spawnerService, projectile);

    auto* controller = root.AddComponent<AgentWeaponController>();
    controller->_agent = loom::Handle<Agents::Agent>(&agent);
    controller->_agentDirection = loom::Handle<Agents::AgentDirection>(root.GetComponent<Agents::AgentDirection>());
    controller->_services = loom::Handle<AgentWeaponServices>(services);
    if (loom::Transform* display = root.transform()->Find("WeaponDisplay"))
        controller->_agentWeaponDisplay = loom::Handle<loom::Transform>(display);
    // Up-left, down-left, down-right, up-right of the cat's hands.
    controller->_gunPointWeaponPositions = {{-0.3f, 0.45f, 0.0f}, {-0.3f, 0.15f, 0.0f}, {0.3f, 0.15f, 0.0f}, {0.3f, 0.45f, 0.0f}};
}

}  // namespace

void InstallPlayerWeaponController() {
    Service::RegisterWeaponInstanceTemplate();
    Agents::PlayerWeaponExtension = ArmPlayer;
}

}  // namespace Quillmoor::Weapons
