/*
 * Shows a weapon on a cat without a network session by wiring the weapon display, a local
 * controller and the weapon services together. OnSpawned does the wiring and shows the fallback
 * weapon; later weapon changes go through the same controller. Most links are getters that read
 * this component's members when called, so it must outlive their use.
 */
#include "home/appearance/Local_AgentWeaponController.h"

#include "home/appearance/IsoCatDisplay.h"
#include "platform/engine/Log.h"
#include "platform/engine/Transform.h"
#include "weapons/controller/AgentWeaponServices.h"
#include "weapons/controller/LocalAgentWeaponController.h"
#include "weapons/data/NetworkGearInstance.h"
#include "weapons/display/AgentWeaponDisplay.h"
#include "weapons/model/WeaponProperties.h"

namespace Quillmoor::Home {

// Constructor and destructor are defined here because the unique_ptr member needs the complete
// LocalAgentWeaponController, which the header only declares.
Local_AgentWeaponController::Local_AgentWeaponController() = default;
Local_AgentWeaponController::~Local_AgentWeaponController() = default;

void Local_AgentWeaponController::OnSpawned() {
    _local_RuntimeProjectilePrefabList.clear();
    // The weapon models hang under the cat's weapon display roots.
    if (auto* display = _agentWeaponDisplay.Get(); display && _isoCatDisplay) {
        auto parents = _isoCatDisplay->Local_GetActiveWeaponDisplayParents();
        // Fills empty slots only, so a parent already set is kept. The shorter list sets the
        // limit: six parents for four slots leave the last two unused.
        for (size_t i = 0; i < parents.size() && i < display->_activeWeaponDisplayParents.size(); ++i)
            if (!display->_activeWeaponDisplayParents[i])
                display->_activeWeaponDisplayParents[i] = parents[i];
        if (!display->_isoCatDisplay) {
            const loom::Handle<IsoCatDisplay> cat = _isoCatDisplay;
            display->_isoCatDisplay = [cat]() -> Agents::ICatDisplay* { return cat.Get(); };
        }
    }
    // The controller has to exist before the first weapon is set, as the setter skips the visuals
    // without one.
    Local_InitLocalController();
    Local_SetActiveWeaponAndUpdateVisuals(FALLBACK_PRIMARY_WEAPON_ID);
    if (auto* services = _services.Get()) {
        Weapons::AgentWeaponServicesDependencies dependencies;
        dependencies.Toggle.LocalControllerGetter = [this]() -> Weapons::Service::ILocalWeaponDisplay* {
            return _localController.get();
        };
        services->OnSpawned(std::move(dependencies), true);
    }
}

void Local_AgentWeaponController::Local_InitLocalController() {
    auto controller = std::make_unique<Weapons::LocalAgentWeaponController>();
    controller->IsVisualOnly = true;
    // With no session to ask, some getters give fixed answers: no projectile spawner, player index
    // 0, and input authority held.
    controller->WithAgent(_agent)
        .WithProjectileSpawner([] { return static_cast<Core::Projectiles::ProjectileSpawner*>(nullptr); })
        .WithGearController(_gearController)
        .WithWeaponDisplay([this] { return _agentWeaponDisplay.Get(); })
        .WithIsoCatDisplay([this]() -> Agents::ICatDisplay* { return _isoCatDisplay.Get(); })
        .WithInputAuthority([] { return loom::net::PlayerRef::FromIndex(0); })
        .WithHasInputAuthority([] { return true; })
        .WithServices([this] { return _services.Get(); })
        .WithRuntimeProjectilePrefabList([this] { return &_local_RuntimeProjectilePrefabList; });
    _localController = std::move(controller);
}

void Local_AgentWeaponController::Local_SetActiveWeaponAndUpdateVisuals(uint16_t baseWeaponID) {
    // Refused before anything is changed, so _activeWeapon and the visuals still agree.
    if (baseWeaponID == 0) {
        loom::Log::Error("Local_AgentWeaponController: weapon id 0 names no weapon; the shown weapon stays.");
        return;
    }
    _activeWeapon = Core::Weapons::NetworkGear::Create(baseWeaponID, 0);
    auto properties = Core::Weapons::GetWeaponProperties(_activeWeapon);
    // The weapon display hands the weapon's sprites on to the cat's rigs.
    if (_localController) _localController->Local_UpdateVisualsOnlyFromActiveWeapon(properties);
}

}  // namespace Quillmoor::Home
