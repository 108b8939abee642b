#pragma once
// The weapon controller of a cat model outside any session (screens, the
// reward cat): the visual-only half of the weapon controller, the weapon
// services in visual-only mode, and one weapon shown by its base id, with no
// network object, input or projectiles.

#include <cstdint>
#include <memory>
#include <vector>

#include "agents/records/NetworkGear.h"
#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"

namespace Quillmoor::Agents {
class Agent;
class IAgentGearController;
}  // namespace Quillmoor::Agents
namespace Quillmoor::Core::Projectiles {
class ProjectileBase;
}
namespace Quillmoor::Weapons {
class AgentWeaponServices;
class LocalAgentWeaponController;
}  // namespace Quillmoor::Weapons
namespace Quillmoor::Weapons::Display {
class AgentWeaponDisplay;
}

namespace Quillmoor::Home {

class IsoCatDisplay;

class Local_AgentWeaponController : public loom::Component {
public:
    LOOM_COMPONENT(Local_AgentWeaponController)

    static constexpr uint16_t FALLBACK_PRIMARY_WEAPON_ID = 1001;

    Local_AgentWeaponController();
    ~Local_AgentWeaponController() override;

    // Scene values.
    Agents::IAgentGearController* _gearController = nullptr;
    loom::Handle<Weapons::Display::AgentWeaponDisplay> _agentWeaponDisplay;
    Agents::Agent* _agent = nullptr;
    loom::Handle<IsoCatDisplay> _isoCatDisplay;
    loom::Handle<Weapons::AgentWeaponServices> _services;

    // Once, right after the model is made: builds the visual-only controller
    // and shows the fallback weapon.
    void OnSpawned();
    // Shows the weapon at level 0; 0 names no weapon and is refused.
    void Local_SetActiveWeaponAndUpdateVisuals(uint16_t baseWeaponID);

    const Core::Weapons::NetworkGear& ActiveWeapon() const { return _activeWeapon; }
    Weapons::LocalAgentWeaponController* LocalController() const { return _localController.get(); }

private:
    void Local_InitLocalController();

    Core::Weapons::NetworkGear _activeWeapon;
    std::unique_ptr<Weapons::LocalAgentWeaponController> _localController;
    std::vector<Core::Projectiles::ProjectileBase*> _local_RuntimeProjectilePrefabList;
};

}  // namespace Quillmoor::Home
