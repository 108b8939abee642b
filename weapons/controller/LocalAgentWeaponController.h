#pragma once
// The presentation half of an agent's weapon controller: a plain object on
// every peer that turns changes of the networked weapon state into what the
// player sees and hears. It holds the active weapon's properties, rebuilds
// the weapon's projectile templates on the agent's spawner (a fire event's
// projectile index is a position in that list), plays the trigger and charge
// sounds from change callbacks (so once per change, never in a resimulated
// tick, never where nothing is presented) and announces local fires.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/GameObject.h"
#include "platform/engine/Handle.h"
#include "platform/engine/Signal.h"
#include "platform/net/PlayerRef.h"
#include "weapons/model/WeaponProperties.h"
#include "weapons/services/EnergyPackService.h"
#include "weapons/services/WeaponToggleService.h"

namespace Quillmoor {
class CooldownBar;
}
namespace Quillmoor::Agents {
class Agent;
class IAgentGearController;
class ICatDisplay;
}  // namespace Quillmoor::Agents
namespace Quillmoor::Core::Projectiles {
class ProjectileBase;
class ProjectileSpawner;
}  // namespace Quillmoor::Core::Projectiles

namespace Quillmoor::Weapons::Display {
class AgentWeaponDisplay;
}

namespace Quillmoor::Weapons {

class AgentWeaponServices;

class LocalAgentWeaponController final : public Service::ILocalWeaponDisplay,
                                         public Service::ILocalEnergyPackListener {
public:
    using PrefabList = std::vector<Core::Projectiles::ProjectileBase*>;

    bool IsVisualOnly = false;

    loom::Signal<> Local_OnUpdateWeaponDisplayEvent;
    loom::Signal<> Local_OnWeaponFiredEvent;
    loom::Signal<> Local_OnEnterWindupStateEvent;
    loom::Signal<> Local_OnExitWindupStateEvent;

    LocalAgentWeaponController& WithAgent(Agents::Agent* agent) {
        _agent = agent;
        return *this;
    }
    LocalAgentWeaponController& WithProjectileSpawner(
        std::function<Core::Projectiles::ProjectileSpawner*()> getter) {
        _getProjectileSpawner = std::move(getter);
        return *this;
    }
    // The agent's weapon models, replaced with each weapon on presenting peers.
    LocalAgentWeaponController& WithWeaponDisplay(std::function<Display::AgentWeaponDisplay*()> getter) {
        _getWeaponDisplay = std::move(getter);
        return *this;
    }
    // The character's display: weapon animation type and animator triggers.
    LocalAgentWeaponController& WithIsoCatDisplay(std::function<Agents::ICatDisplay*()> getter) {
        _getIsoCatDisplay = std::move(getter);
        return *this;
    }
    // The world-space cooldown bar; may be absent.
    LocalAgentWeaponController& WithCooldownBar(std::function<CooldownBar*()> getter) {
        _getCooldownBar = std::move(getter);
        return *this;
    }
    LocalAgentWeaponController& WithGearController(Agents::IAgentGearController* gear) {
        _gearController = gear;
        return *this;
    }
    LocalAgentWeaponController& WithInputAuthority(std::function<loom::net::PlayerRef()> getter) {
        _getInputAuthority = std::move(getter);
        return *this;
    }
    LocalAgentWeaponController& WithHasInputAuthority(std::function<bool()> getter) {
        _hasInputAuthorityGetter = std::move(getter);
        return *this;
    }
    LocalAgentWeaponController& WithServices(std::function<AgentWeaponServices*()> getter) {
        _getServices = std::move(getter);
        return *this;
    }
    LocalAgentWeaponController& WithRuntimeProjectilePrefabList(std::function<PrefabList*()> getter) {
        _getRuntimeProjectilePrefabList = std::move(getter);
        return *this;
    }
    LocalAgentWeaponController& WithActiveWeaponProperties(
        std::shared_ptr<const Core::Weapons::WeaponProperties> p) {
        _activeWeaponProperties = std::move(p);
        return *this;
    }

    const std::shared_ptr<const Core::Weapons::WeaponProperties>& Local_ActiveWeaponProperties() const {
        return _activeWeaponProperties;
    }

    // Refreshes: visuals, projectile templates and the spawner's attack stat.
    void Local_UpdateVisualsAndDataFromCachedWeaponProperties();
    void Local_UpdateVisualsAndDataFromActiveWeapon(
        std::shared_ptr<const Core::Weapons::WeaponProperties> properties);
    // Visuals only: a display-only model never touches a spawner.
    void Local_UpdateVisualsOnlyFromActiveWeapon(
        std::shared_ptr<const Core::Weapons::WeaponProperties> properties);
    void Local_OnFireEvent();
    void Local_UpdateActiveWeaponDisplay(bool isActiveWeaponEnabled, bool isCollectionGunEnabled) override;
    // Every animator of the character's display gets a non-empty trigger and
    // the weapon models look up while it plays; an empty one ends the look-up.
    void Local_SetAnimatorTrigger(const std::string& animationEvent);
    void Local_UpdateActiveWeaponDisplayInstance(
        const Core::Weapons::Display::WeaponDisplayAsset* displayAsset);
    void Local_UpdateActiveWeaponHandheldVisuals(
        const Core::Weapons::Display::WeaponDisplayAsset* displayAsset);
    // The weapon-selection look of the character (icon and holding type).
    void Local_UpdateSelectWeaponVisuals(const Core::Weapons::WeaponProperties* properties);
    // The shoot button locks the aim of a player's agent.
    void Local_EnableMobileAimLock();

    // Change handlers of the networked weapon state.
    void Local_OnIsTriggerPressedChanged();
    void Local_OnIsInWindupStateChanged();
    void Local_OnChargeCountChanged(int32_t previousChargeCount, int32_t currentChargeCount);
    void Local_UpdateCooldownBarAttackDuration();
    void Local_UpdateCooldownBarChargeAttackDuration();
    void Local_UpdateCooldownBarSemiAutoAttackDuration();
    // The bar's windup after the charge count reached `chargeCount`.
    void Local_UpdateCooldownBarWindupDuration(int32_t chargeCount);
    // The effect shown while the trigger is held; null when none is.
    loom::GameObject* Local_HoldEffectInstance() const { return _vfxOnHoldInstance.Get(); }

    // The energy bar of the local player.
    void Local_OnEnergyChanged() override;
    void Local_IsEnergyInDepletedStateChanged() override;

    void Local_StartSoundLoop(const std::string& name) const;
    void Local_StopSoundLoop(const std::string& name) const;
    void Local_PostSoundEvent(const std::string& name) const;

    // Whether sounds and effects play on this peer (not on a dedicated server).
    static bool Presents();

private:
    void Local_UpdateActiveWeaponVisuals();
    void Local_UpdateActiveWeaponProjectileVisualsAndData();
    void Local_SetActiveWeaponProjectileSpawnerAttackStatGetter();
    const Core::Weapons::WeaponNetworkState* ActiveWeaponNetworkState() const;
    CooldownBar* PresentedCooldownBar() const;
    void Local_SpawnHoldEffect();
    void Local_ReturnHoldEffect();

    Agents::Agent* _agent = nullptr;
    Agents::IAgentGearController* _gearController = nullptr;
    std::function<Display::AgentWeaponDisplay*()> _getWeaponDisplay;
    std::function<Agents::ICatDisplay*()> _getIsoCatDisplay;
    std::function<CooldownBar*()> _getCooldownBar;
    loom::Handle<loom::GameObject> _vfxOnHoldInstance;
    std::function<Core::Projectiles::ProjectileSpawner*()> _getProjectileSpawner = [] {
        return static_cast<Core::Projectiles::ProjectileSpawner*>(nullptr);
    };
    std::function<loom::net::PlayerRef()> _getInputAuthority = [] { return loom::net::PlayerRef::None(); };
    std::function<bool()> _hasInputAuthorityGetter = [] { return false; };
    std::function<AgentWeaponServices*()> _getServices = [] {
        return static_cast<AgentWeaponServices*>(nullptr);
    };
    std::function<PrefabList*()> _getRuntimeProjectilePrefabList = [] {
        return static_cast<PrefabList*>(nullptr);
    };
    std::shared_ptr<const Core::Weapons::WeaponProperties> _activeWeaponProperties;
    bool _local_isActiveWeaponShown = true;
    bool _local_isCollectionGunShown = false;
};

}  // namespace Quillmoor::Weapons
