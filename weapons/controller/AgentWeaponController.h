#pragma once
// The networked component that owns an agent's weapons: four slots (the
// primary weapon, the augment-skill weapon, the default active weapon the
// agent returns to, and the active weapon that fires), the tick-driven
// weapon model of the active weapon fed with the primary-fire input, and
// the turning of the model's fire events into projectiles from the gun point
// of the aim's quadrant. It switches between the primary and the augment
// weapon, lends a weapon for a while and takes it back on a stored tick,
// sets the skills the weapons grant, reacts to the trigger's state (buffs
// while held or winding up, charge sounds and effects) and carries out the
// callbacks projectiles send back to their spawner.
//
// `Network_` code runs on the state authority and, predicted, on the input
// authority, in every simulated tick; change callbacks and `Local_` code on
// every peer that sees the change.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "agents/player/ActionControllers.h"
#include "agents/player/PlayerControllers.h"
#include "combat/projectiles/ProjectileBase.h"
#include "combat/projectiles/ProjectileSpawner.h"
#include "platform/engine/Handle.h"
#include "platform/engine/Signal.h"
#include "platform/engine/Vector2.h"
#include "platform/engine/Vector3.h"
#include "platform/net/NetworkBehaviour.h"
#include "platform/net/Networked.h"
#include "weapons/controller/LocalAgentWeaponController.h"
#include "weapons/data/NetworkGearInstance.h"
#include "weapons/model/Weapon.h"
#include "weapons/model/WeaponRuntimeContext.h"

namespace loom {
class GameObject;
class Transform;
}  // namespace loom
namespace Quillmoor {
class CharacterBuffController;
}
namespace Quillmoor::Agents {
class Agent;
class AgentDirection;
}  // namespace Quillmoor::Agents

namespace Quillmoor::Weapons::Display {
class AgentWeaponDisplay;
}

namespace Quillmoor::Weapons {

class AgentWeaponServices;

class AgentWeaponController final : public loom::net::NetworkBehaviour,
                                    public Agents::IAgentWeaponController,
                                    public Agents::IWeaponTriggerController {
public:
    LOOM_COMPONENT(AgentWeaponController)

    static constexpr uint16_t FALLBACK_PRIMARY_WEAPON_ID = 1001;
    static constexpr float LOB_MIN_DISTANCE = 0.5f;
    // The switch-back tick when none is scheduled: no simulated tick is negative.
    static constexpr int32_t NO_SWITCH_BACK_TICK = -1;

    struct CallbackName {
        static constexpr const char* StartDashToFireDirection = "StartDashToFireDirection";
        static constexpr const char* EndDash = "EndDash";
        static constexpr const char* AddBuff = "AddBuff";
        static constexpr const char* RemoveBuff = "RemoveBuff";
    };
    struct CallbackParameters {
        static constexpr const char* FireDirection = "FireDirection";
        static constexpr const char* StartDashSpeed = "StartDashSpeed";
        static constexpr const char* BuffID = "BuffID";
    };

    // A particle effect the charge reactions clear and play; the scene's
    // effects layer implements it.
    class IChargeEffect {
    public:
        virtual ~IChargeEffect() = default;
        virtual void ClearAndPlay() = 0;
        virtual void Stop() = 0;
    };

    AgentWeaponController();

    // Configuration (the template's references).
    loom::Handle<Agents::Agent> _agent;
    loom::Handle<Agents::AgentDirection> _agentDirection;
    loom::Handle<AgentWeaponServices> _services;
    loom::Handle<loom::Transform> _agentWeaponDisplay;
    // The models of the held weapon (presenting peers draw them).
    loom::Handle<Display::AgentWeaponDisplay> _weaponDisplay;
    // The world-space bar of the weapon's cooldown and windup; may be absent.
    loom::Handle<CooldownBar> _cooldownBar;
    Agents::IAgentGearController* _gearController = nullptr;
    Agents::IAgentSkillController* _skillController = nullptr;
    Agents::ISkillInputController* _skillInput = nullptr;
    // Offsets from this component's position, ordered up-left, down-left,
    // down-right, up-right.
    std::vector<loom::Vector3> _gunPointWeaponPositions;
    bool _isVisualsOnly = false;
    loom::Handle<loom::GameObject> _windupStateVfx;
    std::vector<IChargeEffect*> _chargeCountUpVfx;
    std::vector<IChargeEffect*> _maxChargeCountUpVfx;

    loom::Signal<> Local_OnUpdateWeaponDisplayEvent;
    loom::Signal<> Local_OnWeaponFiredEvent;
    loom::Signal<> Local_OnEnterWindupStateEvent;
    loom::Signal<> Local_OnExitWindupStateEvent;

    // Driven by the owning agent.
    void OnBeforeSpawned() override;
    void OnSpawned(bool hasStateAuthority) override;
    void OnFixedUpdate() override;
    void OnRender() override;
    void OnDespawned() override;

    // Primary fire and collect input (IWeaponTriggerController).
    void Network_OnPrimaryFirePressed() override;
    void Network_OnPrimaryFireHeld() override;
    void Network_OnPrimaryFireReleased() override;
    void Network_OnShootDisabled() override;
    std::optional<uint16_t> Network_PrimaryWeaponID() const override;
    bool IsInWindupState() const override;
    void Network_OnCollectPressed() override;
    void Network_OnCollectReleased() override;
    // The local aim of this frame reaches the aim marker the skill layer installs.
    void Local_UpdateTelegraph_OnUpdateAutoAim(loom::Vector2 aimDirection) override {
        if (Local_OnUpdateAutoAim) Local_OnUpdateAutoAim(aimDirection);
    }
    std::function<void(loom::Vector2)> Local_OnUpdateAutoAim;

    // Slots.
    void Network_SetNewPrimaryWeaponAndMainSkill(uint16_t weaponID, uint8_t level) override;
    void Network_SetPrimaryWeapon(uint16_t weaponID, uint8_t level, uint16_t instanceID);
    void Network_SetMainSkillFromPrimaryWeapon();
    void Network_SetNewAugmentSkillWeaponAndAugmentSkill(uint16_t weaponID, uint8_t level) override;
    void Network_SetAugmentSkillWeapon(uint16_t weaponID, uint8_t level, uint16_t instanceID);
    void Network_SetAugmentSkillFromAugmentWeapon();
    bool Network_SetDefaultActiveWeapon(const Core::Weapons::NetworkGearInstance& gear);
    void Network_PermanentlySetDefaultActiveWeapon(uint16_t weaponID, uint8_t level, uint16_t instanceID);
    void Network_TemporarilySetDefaultActiveWeapon(uint16_t weaponID, uint8_t level, uint16_t instanceID,
                                                   float duration);
    void Network_SetPrimaryWeaponAsDefaultAndActiveWeapon() override;
    void Network_SetAugmentSkillWeaponAsDefaultAndActiveWeapon();
    void Network_TrySwitchPrimaryAndSecondaryWeapon_SetAsDefaultAndActiveWeapon() override;
    void Network_SetDefaultActiveWeaponAsActiveWeapon();
    void Network_ForceResetActiveWeapon();
    void Network_SetAugmentSkillWeaponAsActiveWeapon();
    void Network_SetActiveWeapon_ResetNetworkState_SetupCallbacks_UpdateVisualsAndData(
        const Core::Weapons::NetworkGearInstance& gear);

    // Skill hooks.
    void Network_OnBeforeSkillStarted(ESkillType skillType);
    void Network_OnBeforeSkillEnded();

    // IAgentWeaponController.
    Core::Weapons::NetworkGear Network_PrimaryWeapon() const override {
        return _network_primaryWeapon.Get().Gear();
    }
    Core::Weapons::NetworkGear Network_AugmentSkillWeapon() const override {
        return _network_augmentSkillWeapon.Get().Gear();
    }
    void AddDisableSource(uint8_t source) override;
    void RemoveDisableSource(uint8_t source) override;

    // Slot reads; an empty active, default or primary slot logs and reads 0.
    Core::Weapons::NetworkGearInstance Network_ActiveWeapon() const { return _network_activeWeapon; }
    Core::Weapons::NetworkGearInstance Network_DefaultActiveWeapon() const {
        return _network_defaultActiveWeapon;
    }
    uint16_t Network_ActiveWeaponID() const { return _network_activeWeapon.Get().BaseWeaponID(); }
    uint8_t Network_ActiveWeaponLevel() const { return _network_activeWeapon.Get().Level(); }
    uint16_t Network_ActiveWeaponInstanceID() const { return _network_activeWeapon.Get().InstanceID(); }
    uint16_t Network_DefaultActiveWeaponID() const {
        return _network_defaultActiveWeapon.Get().BaseWeaponID();
    }
    uint8_t Network_DefaultActiveWeaponLevel() const { return _network_defaultActiveWeapon.Get().Level(); }
    uint16_t Network_DefaultActiveWeaponInstanceID() const {
        return _network_defaultActiveWeapon.Get().InstanceID();
    }
    uint8_t Network_PrimaryWeaponLevel() const { return _network_primaryWeapon.Get().Level(); }
    uint16_t Network_PrimaryWeaponInstanceID() const { return _network_primaryWeapon.Get().InstanceID(); }
    bool Network_HasAugmentSkillWeapon() const { return !_network_augmentSkillWeapon.Get().IsEmpty(); }
    uint16_t Network_AugmentSkillWeaponID() const;
    uint8_t Network_AugmentSkillWeaponLevel() const;
    uint16_t Network_AugmentSkillWeaponInstanceID() const {
        return _network_augmentSkillWeapon.Get().InstanceID();
    }
    int32_t Network_FireCount() const { return _network_fireCount; }
    int32_t Network_SetActiveWeaponCount() const { return _network_setActiveWeaponCount; }
    int32_t Network_TickToSetPrimaryWeaponAsActive() const { return _network_tickToSetPrimaryWeaponAsActive; }

    const Core::Weapons::WeaponRuntimeContext* Local_Context() const {
        return _local_weaponRuntimeContext.get();
    }
    bool IsVisualsOnly() const { return _isVisualsOnly; }
    AgentWeaponServices* Services() const { return _services.Get(); }
    LocalAgentWeaponController* LocalController() const { return _localController.get(); }
    Core::Weapons::Weapon* ActiveWeaponModel() const { return _localNetwork_activeWeapon.get(); }
    const std::vector<Core::Projectiles::ProjectileBase*>& RuntimeProjectilePrefabList() const {
        return _local_RuntimeProjectilePrefabList;
    }

    // Aim and geometry.
    loom::Vector2 Network_GetActiveWeaponAimDirection_Normalized() const;
    loom::Vector2 Network_GetLookDirection_Unnormalized() const;
    loom::Vector2 Network_GetAimDirection_Unnormalized() const;
    loom::Vector3 Network_GetProjectileSpawnCenter(bool fromGunPoint) const;
    // The agent's telegraph position, no farther from the agent than the
    // active weapon's telegraph distance (at least LOB_MIN_DISTANCE): the
    // input record's value is the client's word alone.
    loom::Vector3 Network_GetTelegraphPosition() const;
    // The same within another reach (a skill's telegraph distance).
    loom::Vector3 Network_GetTelegraphPosition(float maxDistance) const;
    Core::Projectiles::FireParameters GetDefaultSpawnProjectileParameters() const;
    bool Network_RequiresFreezeDirection() const;
    bool ActiveWeaponCanPressTriggerCondition() const;

    // Fire and reactions.
    void Network_OnFireEvent(const Core::Weapons::WeaponFireEvent& e);
    void Network_OnIsTriggerPressedChanged(bool isTriggerPressed);
    void Network_OnIsInWindupStateChanged(bool isInWindupState);
    void Network_OnChargeCountChanged(int32_t chargeCount);
    void Network_InvokeCallback(const Core::Projectiles::ProjectileSpawner::CallbackContext& context);
    void Network_InvokeCallback(const std::string& callbackName,
                                const std::map<std::string, std::vector<std::string>>& callbackParameters);

    // The description of a held weapon; the weapon's definition when unset.
    static inline std::function<std::shared_ptr<const Core::Weapons::WeaponProperties>(
        const Core::Weapons::NetworkGearInstance&)>
        WeaponPropertiesOf;

    // Which skill is active, if any; the skill layer installs a finer
    // answer. Unset: any active skill counts as the main skill.
    std::function<std::optional<ESkillType>()> ActiveSkillTypeGetter;

private:
    bool IsAnySkillActive() const;
    std::optional<ESkillType> ActiveSkillType() const;
    bool IsPlayer() const;
    loom::net::PlayerRef InputAuthorityPlayer() const;
    int32_t CurrentTick() const;
    // Sounds and effects of the trigger reactions: once, in the forward
    // tick, on a peer that presents.
    bool Network_ShouldPresentReaction() const;
    void Local_InitLocalController();
    void Local_CreateWeaponModel(std::shared_ptr<const Core::Weapons::WeaponProperties> properties);
    void Network_EnsureActiveWeaponModel();
    void Local_InitializeAgentWeaponServicesOnSpawn();
    void OnNetworkActiveWeaponChanged();
    void OnFireCountChanged();
    std::shared_ptr<const Core::Weapons::WeaponProperties> ActiveWeaponProperties() const;
    CharacterBuffController* BuffController() const;
    void PostAgentSound(const std::string& name) const;

    loom::net::Networked<Core::Weapons::NetworkGearInstance> _network_activeWeapon{this,
                                                                                   "_network_activeWeapon"};
    loom::net::Networked<Core::Weapons::NetworkGearInstance> _network_defaultActiveWeapon{
        this, "_network_defaultActiveWeapon"};
    loom::net::Networked<Core::Weapons::NetworkGearInstance> _network_primaryWeapon{this,
                                                                                    "_network_primaryWeapon"};
    loom::net::Networked<Core::Weapons::NetworkGearInstance> _network_augmentSkillWeapon{
        this, "_network_augmentSkillWeapon"};
    loom::net::Networked<int32_t> _network_setActiveWeaponCount{this, "_network_setActiveWeaponCount"};
    loom::net::Networked<int32_t> _network_fireCount{this, "_network_fireCount"};
    loom::net::Networked<int32_t> _network_tickToSetPrimaryWeaponAsActive{
        this, "_network_tickToSetPrimaryWeaponAsActive", NO_SWITCH_BACK_TICK};

    bool _local_hasStateAuthority = false;
    std::vector<Core::Projectiles::ProjectileBase*> _local_RuntimeProjectilePrefabList;
    std::unique_ptr<Core::Weapons::Weapon> _localNetwork_activeWeapon;
    // The set-active count the model was made for.
    int32_t _local_modelSetActiveWeaponCount = -1;
    std::unique_ptr<Core::Weapons::WeaponRuntimeContext> _local_weaponRuntimeContext;
    std::unique_ptr<LocalAgentWeaponController> _localController;
    std::vector<std::pair<loom::Signal<>*, loom::SignalConnection>> _local_forwarding;
};

}  // namespace Quillmoor::Weapons
