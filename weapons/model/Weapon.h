#pragma once
// The engine-free model of one equipped weapon. Given a tick rate, views onto
// networked state and the weapon's definition, it turns the trigger input of
// network ticks into fire events, one volley each. It keeps no state of its
// own between ticks except the pending shot of a delayed fire: everything else
// is read and written through the views at each call.
//
// Per tick, on the state authority and the input authority: PressTrigger on
// the tick the button goes down, HoldTrigger on every tick it is down
// (that one included), ReleaseTrigger on the tick it goes up, then
// OnFixedUpdate.

#include <functional>
#include <memory>

#include "platform/engine/Signal.h"
#include "weapons/model/WeaponCooldown.h"
#include "weapons/model/WeaponDispersion.h"
#include "weapons/model/WeaponEnergy.h"
#include "weapons/model/WeaponFire.h"
#include "weapons/model/WeaponProperties.h"
#include "weapons/model/WeaponTrigger.h"

namespace Quillmoor::Core::Weapons {

class Weapon {
public:
    // Raised once per volley.
    loom::Signal<const WeaponFireEvent&> OnFireEvent;

    Weapon(const WeaponRuntimeContext& context, std::shared_ptr<WeaponNetworkState> networkState,
           std::shared_ptr<const WeaponProperties> properties);
    Weapon(const Weapon&) = delete;
    Weapon& operator=(const Weapon&) = delete;

    const std::shared_ptr<const WeaponProperties>& Properties() const { return _properties; }
    const std::shared_ptr<WeaponNetworkState>& NetworkState() const { return _networkState; }
    const WeaponTrigger& Trigger() const { return _triggerComponent; }

    void PressTrigger() { _triggerComponent.OnPressTrigger(); }
    void HoldTrigger() { _triggerComponent.OnHoldTrigger(); }
    // The fire duration starts while the trigger still reads as pressed.
    void ReleaseTrigger();
    void OnFixedUpdate();
    void EarlyFixedUpdate() { EarlyFixedUpdate_PrimaryWeaponOnly(); }
    void EarlyFixedUpdate_PrimaryWeaponOnly();
    void LateFixedUpdate();
    void LateFixedUpdate_PrimaryWeaponOnly() { _fireComponent.TryEndFireDurationOnReleaseOnTick(); }
    void LateFixedUpdate_Common();

    void SetExternalCanPressTriggerCondition(std::function<bool()> condition);
    void SetPressTriggerWhenNotEnoughEnergyCallback(std::function<void()> callback);
    // Until called the weapon has unlimited energy.
    void SetEnergyPack(std::shared_ptr<IWeaponEnergyPack> energyPack) {
        _energyComponent.SetEnergyPack(std::move(energyPack));
    }
    // Whether the agent's facing must stay fixed now.
    bool RequiresFreezeDirection() const;
    void EndFireDurationOnRelease() { _fireComponent.EndFireDurationOnRelease(); }
    void OnDestroy() {}

private:
    bool CanPressTriggerCondition();
    bool CanHoldTriggerCondition();
    bool InternalPressTriggerCondition();
    bool InternalHoldTriggerCondition();
    bool InternalCanBeginFireOnPressCondition() const;
    bool InternalCanFireAfterOnPressDelayCondition() const;
    bool InternalCanBeginFireOnHoldCondition() const;
    bool InternalCanBeginFireOnReleaseCondition() const { return _cooldownComponent.HasFinishedCooldown(); }
    void TryBeginFireOnPress();
    void TryBeginFireOnHold();
    void TryBeginFireOnRelease(float normalizedHoldDuration);
    void FireSequence(WeaponFireContext& fireContext);
    float GetFireOnPressDelay() const;
    float GetFireOnReleaseDelay() const;
    void SpendHoldEnergy();

    WeaponRuntimeContext _runtimeContext;
    std::shared_ptr<WeaponNetworkState> _networkState;
    std::shared_ptr<const WeaponProperties> _properties;
    // What the components read when the weapon was given none (it then fires nothing).
    std::shared_ptr<WeaponNetworkState> _componentNetworkState;
    std::shared_ptr<const WeaponProperties> _componentProperties;
    WeaponFire _fireComponent;
    WeaponTrigger _triggerComponent;
    WeaponDispersion _dispersionComponent;
    WeaponEnergy _energyComponent;
    WeaponCooldown _cooldownComponent;
    std::function<bool()> _externalCanPressTriggerCondition;
    std::function<void()> _pressTriggerWhenNotEnoughEnergyCallback;
};

}  // namespace Quillmoor::Core::Weapons
