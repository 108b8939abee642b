#pragma once
// The controllers the player agent drives itself, in a fixed order, rather
// than through a component list: weapons, skills, gear stats, being revived
// and reviving others. The weapon and skill subsystems implement them on
// their own components and hand them to the agent at set-up.

#include <cstdint>

#include "agents/AgentServices.h"
#include "agents/records/NetworkGear.h"
#include "core/hub/events/EventFieldTypes.h"
#include "core/projectiles/StatGetters.h"
#include "platform/engine/Vector2.h"

namespace Quillmoor::Agents {

// The life-cycle hooks every driven controller receives.
class IPlayerAgentController {
public:
    virtual ~IPlayerAgentController() = default;
    virtual void OnBeforeSpawned() {}
    virtual void OnSpawned(bool hasStateAuthority) { (void)hasStateAuthority; }
    virtual void OnFixedUpdate() {}
    virtual void OnRender() {}
    virtual void OnDespawned() {}
};

class IAgentWeaponController : public IPlayerAgentController {
public:
    virtual void Network_SetNewPrimaryWeaponAndMainSkill(uint16_t weaponID, uint8_t level) = 0;
    virtual void Network_SetPrimaryWeaponAsDefaultAndActiveWeapon() = 0;
    // Weapon id 0 means none.
    virtual void Network_SetNewAugmentSkillWeaponAndAugmentSkill(uint16_t weaponID, uint8_t level) = 0;
    // The networked gear; the empty gear while none is set.
    virtual Core::Weapons::NetworkGear Network_PrimaryWeapon() const = 0;
    virtual Core::Weapons::NetworkGear Network_AugmentSkillWeapon() const = 0;
    virtual void AddDisableSource(uint8_t source) = 0;
    virtual void RemoveDisableSource(uint8_t source) = 0;
    // The collect button: pressed hands the hand over to the collection gun,
    // released gives it back to the active weapon.
    virtual void Network_OnCollectPressed() {}
    virtual void Network_OnCollectReleased() {}
    // Once per rendered frame on the input authority, with the frame's
    // unnormalised aim: an auto-aimed marker follows it.
    virtual void Local_UpdateTelegraph_OnUpdateAutoAim(loom::Vector2 aimDirection) { (void)aimDirection; }
};

class IAgentSkillController : public IPlayerAgentController {
public:
    virtual void Network_SetSkill(ESkillType slot, int32_t gearSkillID) = 0;
    virtual void Network_ResetAllSkillCooldownAndStack() = 0;
    // Rebuilds the player's skill widgets.
    virtual void Local_ForceInitializePlayerUI() = 0;
    // The agent died (in the simulation): running casts are cancelled.
    virtual void Network_OnAgentDead() {}
};

class IAgentGearController {
public:
    virtual ~IAgentGearController() = default;
    virtual const Core::Projectiles::IAttackStatGetter* AttackStatGetter() const = 0;
    virtual const Core::Projectiles::IDefenceStatGetter* DefenceStatGetter() const = 0;
};

class IPlayerBeingRevivedController : public IPlayerAgentController, public IAgentBeingRevivedController {};
class IAgentRevivingOthersController : public IPlayerAgentController {
public:
    // Registers on the nearest dead agent (the first reviver starts the
    // timer, later ones stack); nothing without one.
    virtual void Network_TryStartRevivingOthers() = 0;
    // Takes this reviver off the dead agent it is reviving.
    virtual void Network_StopRevivingOthers() = 0;
};

}  // namespace Quillmoor::Agents
