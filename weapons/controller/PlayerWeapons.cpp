/*
 * Builds the weapon side of a character in code: it adds the components to the root object, points
 * them at each other and creates the child objects they show. Arm does this in full for agents;
 * players and other characters differ only in how the display their weapon animates is found.
 * Stage cats and team room avatars get a visuals-only controller with weapon models but no
 * projectile spawner. The callbacks handed out run after set-up, so they look things up when
 * called. InstallPlayerWeaponController connects this to two extension hooks.
 */
#include "weapons/controller/PlayerWeapons.h"

#include <functional>
#include <string>
#include <utility>

#include "agents/AgentDirection.h"
#include "agents/AgentTemplates.h"
#include "agents/Factions.h"
#include "agents/player/PlayerAgent.h"
#include "combat/hits/HitboxCallbacks.h"
#include "combat/projectiles/ProjectileSpawner.h"
#include "combat/projectiles/ProjectileSpawnerStore.h"
#include "net/NetworkTemplates.h"
#include "net/TeamManager.h"
#include "platform/engine/GameObject.h"
#include "weapons/controller/AgentWeaponController.h"
#include "weapons/controller/AgentWeaponServices.h"
#include "weapons/display/AgentWeaponDisplay.h"
#include "weapons/display/CooldownBar.h"
#include "weapons/display/EnergyBar.h"
#include "weapons/display/TeamPlayerWeapon.h"
#include "weapons/instances/WeaponInstances.h"
#include "weapons/stats/AgentGearController.h"

namespace Quillmoor::Weapons {

namespace {

// Each call adds a new set of three components, two stores and the sources component that uses
// them, so four calls on one root leave twelve.
Service::WeaponToggleSources* TogglePair(loom::GameObject& root) {
    auto* pair = root.AddComponent<Service::WeaponToggleSources>();
    pair->SetStores(root.AddComponent<Service::WeaponToggleSourceStore>(),
                    root.AddComponent<Service::WeaponToggleSourceStore>());
    return pair;
}

// The weapon models under `display`: one rig per facing quadrant and the
// collection gun's parent, shown by the controller's weapon.
Display::AgentWeaponDisplay* AddWeaponModels(loom::Transform& display, AgentWeaponController& controller) {
    auto* models = display.gameObject()->AddComponent<Display::AgentWeaponDisplay>();
    // Copied once, here: the controller's direction handle has to be set before this call, as Arm
    // does. The stage callers leave it unset.
    models->_agentDirection = controller._agentDirection;
    models->_weaponController = loom::Handle<AgentWeaponController>(&controller);
    // The size of the parents array decides how many rigs are made, and rig i lands in slot i, so
    // Rig0 is slot 0.
    for (size_t i = 0; i < models->_activeWeaponDisplayParents.size(); ++i) {
        auto* rig = loom::GameObject::Create("Rig" + std::to_string(i), display.gameObject());
        models->_activeWeaponDisplayParents[i] = loom::Handle<loom::Transform>(rig->transform());
    }
    auto* gunParent = loom::GameObject::Create("CollectionGun", display.gameObject());
    models->_collectionGunDisplayParent = loom::Handle<loom::Transform>(gunParent->transform());
    gunParent->SetActive(false);
    controller._agentWeaponDisplay = loom::Handle<loom::Transform>(&display);
    controller._weaponDisplay = loom::Handle<Display::AgentWeaponDisplay>(models);
    return models;
}

// The controller, its services and the projectile spawner on `root`;
// `catDisplay` answers the display the held weapon animates, if any.
AgentWeaponController* Arm(loom::GameObject& root, Agents::Agent& agent,
                           std::function<Agents::ICatDisplay*()> catDisplay) {
    auto* spawner = root.AddComponent<Core::Projectiles::ProjectileSpawner>();
    spawner->SetStore(root.AddComponent<Core::Projectiles::ProjectileSpawnerStore_32>());

    auto* projectile = root.AddComponent<Service::ProjectileNetworkStateService>();
    auto* spawnerService = root.AddComponent<Service::ProjectileSpawnerService>();
    spawnerService->SetAgent(&agent);
    // The faction member and, further down, the agent direction are looked up on the root, so both
    // have to be there before the character is armed.
    spawnerService->SetFactionMember(root.GetComponent<Agents::FactionMember>());
    std::vector<Core::Projectiles::HitboxCallbacks*> own;
    // A snapshot: callbacks added beneath the root after this point are not in the list.
    for (auto* callbacks : root.GetComponentsInChildren<Core::Projectiles::HitboxCallbacks>(true))
        own.push_back(callbacks);
    spawnerService->SetHitboxCallbacksList(own);
    spawnerService->SetSpawners({spawner});

    auto* toggle = root.AddComponent<Service::WeaponToggleService>();
    // One statement per pair fixes the order in which the components are added; C++ leaves the
    // order in which call arguments are evaluated open.
    auto* all = TogglePair(root);
    auto* active = TogglePair(root);
    auto* primary = TogglePair(root);
    auto* gun = TogglePair(root);
    toggle->SetSources(all, active, primary, gun);

    auto* energy = root.AddComponent<Service::EnergyPackService>();
    // The local player's energy above the cat; its fill scales in x.
    auto* energyObject = loom::GameObject::Create("EnergyBar", &root);
    energyObject->transform()->SetLocalPosition({0.0f, 1.1f, 0.0f});
    auto* energyBar = energyObject->AddComponent<EnergyBar>();
    energyBar->fill =
        loom::Handle<loom::Transform>(loom::GameObject::Create("Fill", energyObject)->transform());
    energyObject->SetActive(false);
    energy->_energyBar = energyBar;
    auto* state = root.AddComponent<Service::WeaponNetworkStateService>();
    auto* instances = root.AddComponent<Service::WeaponInstanceService>();
    auto* services = root.AddComponent<AgentWeaponServices>();
    services->SetServices(energy, state, toggle, instances, spawnerService, projectile);

    auto* controller = root.AddComponent<AgentWeaponController>();
    controller->_agent = loom::Handle<Agents::Agent>(&agent);
    controller->_agentDirection =
        loom::Handle<Agents::AgentDirection>(root.GetComponent<Agents::AgentDirection>());
    controller->_services = loom::Handle<AgentWeaponServices>(services);
    // A root without a WeaponDisplay child is still armed, except for the models: the controller's
    // two display handles stay unset and catDisplay is dropped.
    if (loom::Transform* display = root.transform()->Find("WeaponDisplay")) {
        AddWeaponModels(*display, *controller)->_isoCatDisplay = std::move(catDisplay);
    }
    // The weapon's cooldown and windup under the cat; its fill scales in x.
    auto* bar = loom::GameObject::Create("CooldownBar", &root);
    bar->transform()->SetLocalPosition({0.0f, -0.35f, 0.0f});
    auto* cooldown = bar->AddComponent<CooldownBar>();
    cooldown->fill = loom::Handle<loom::Transform>(loom::GameObject::Create("Fill", bar)->transform());
    controller->_cooldownBar = loom::Handle<CooldownBar>(cooldown);
    // The gear totals the agent's shots and hits read, from the weapons the
    // controller holds; its attack getter reaches the spawner with the weapon.
    auto* gear = root.AddComponent<AgentGearController>();
    gear->SetAgent(&agent);
    // The getters outlive this function, so they hold a handle instead of a pointer. Once the
    // controller is gone the handle tests false and the gear reads as empty.
    const loom::Handle<AgentWeaponController> held(controller);
    AgentGearControllerDependencies weapons;
    weapons.ActiveWeaponGetter = [held] {
        return held ? held->Network_ActiveWeapon().Gear() : Core::Weapons::NetworkGear::Empty();
    };
    weapons.PrimaryWeaponGetter = [held] {
        return held ? held->Network_PrimaryWeapon() : Core::Weapons::NetworkGear::Empty();
    };
    // The secondary slot is fed by the augment skill weapon. Like the primary it already is gear,
    // whereas the active weapon has to be asked for its Gear().
    weapons.SecondaryWeaponGetter = [held] {
        return held ? held->Network_AugmentSkillWeapon() : Core::Weapons::NetworkGear::Empty();
    };
    gear->InjectDependencies(std::move(weapons));
    controller->_gearController = gear;
    // Up-left, down-left, down-right, up-right of the cat's hands.
    controller->_gunPointWeaponPositions = {
        {-0.3f, 0.45f, 0.0f}, {-0.3f, 0.15f, 0.0f}, {0.3f, 0.15f, 0.0f}, {0.3f, 0.45f, 0.0f}};
    return controller;
}

// The player is held by handle, so the display reads as null once the player is gone.
void ArmPlayer(loom::GameObject& root, Agents::PlayerAgent& agent) {
    const loom::Handle<Agents::PlayerAgent> player(&agent);
    Arm(root, agent, [player]() -> Agents::ICatDisplay* { return player ? player->CatDisplay() : nullptr; });
}

}  // namespace

AgentWeaponController* ArmCharacter(loom::GameObject& root, Agents::Agent& agent) {
    loom::GameObject* self = &root;
    // The display is searched for at every call, so one added after arming is found too. The plain
    // pointer relies on the root outliving the callback, which is stored on the models beneath it.
    return Arm(root, agent, [self]() -> Agents::ICatDisplay* {
        return self->GetComponentInChildren<Agents::ICatDisplay>();
    });
}

AgentWeaponController* ArmStageCat(loom::GameObject& root, loom::Transform& display) {
    auto* toggle = root.AddComponent<Service::WeaponToggleService>();
    toggle->SetSources(TogglePair(root), TogglePair(root), TogglePair(root), TogglePair(root));
    auto* services = root.AddComponent<AgentWeaponServices>();
    // Of the six services just the toggle exists here, so nothing may expect energy, networked
    // state, instances or projectiles from this controller.
    services->SetServices(nullptr, nullptr, toggle, nullptr, nullptr, nullptr);
    auto* controller = root.AddComponent<AgentWeaponController>();
    controller->_isVisualsOnly = true;
    controller->_services = loom::Handle<AgentWeaponServices>(services);
    AddWeaponModels(display, *controller);
    return controller;
}

// Has to run before any player template is built, because the hooks set here are what arms it.
void InstallPlayerWeaponController() {
    Service::RegisterWeaponInstanceTemplate();
    Agents::PlayerWeaponExtension = ArmPlayer;
    // The stage avatar of a team room holds its room player's weapon.
    Networking::TeamPlayerExtension = [](loom::GameObject& root) {
        // Unlike the stage cat, this avatar's controller is given no services at all.
        auto* controller = root.AddComponent<AgentWeaponController>();
        controller->_isVisualsOnly = true;
        // The avatar's visible weapon: the models its cat holds on the stage.
        AddWeaponModels(*loom::GameObject::Create("WeaponDisplay", &root)->transform(), *controller);
        auto* weapon = root.AddComponent<Display::TeamPlayerWeapon>();
        // The team player component must already be on the root when the hook runs.
        weapon->_teamPlayer =
            loom::Handle<Networking::TeamPlayer>(root.GetComponent<Networking::TeamPlayer>());
        weapon->_agentWeaponController = loom::Handle<AgentWeaponController>(controller);
    };
}

}  // namespace Quillmoor::Weapons
