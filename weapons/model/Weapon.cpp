/*
 * Joins fire, trigger, dispersion, energy and cooldown components, which share one network state,
 * into a weapon. The trigger component asks this class whether a press or hold is allowed and
 * raises events to begin a shot; the handlers here check again, choose a projectile and pass a
 * fire context to the fire component. Its fire request comes back to FireSequence, which draws the
 * dispersion, fires, and then charges energy. Each tick the early update handles hold costs,
 * charging, forced releases and delayed shots, and the late update ends the fire duration, lowers
 * dispersion and regenerates energy.
 */
#include "weapons/model/Weapon.h"

#include "platform/engine/Log.h"

namespace Quillmoor::Core::Weapons {

namespace {
bool AlwaysTrue() {
    return true;
}

// Gives the components an object to work on even when null was passed in. _networkState and
// _properties keep the null, by which FireSequence later refuses to fire.
template <class T>
std::shared_ptr<T> OrNew(std::shared_ptr<T> value) {
    if (value) return value;
    return std::make_shared<std::remove_const_t<T>>();
}
}  // namespace

Weapon::Weapon(const WeaponRuntimeContext& context, std::shared_ptr<WeaponNetworkState> networkState,
               std::shared_ptr<const WeaponProperties> properties)
    : _runtimeContext(context),
      _networkState(std::move(networkState)),
      _properties(std::move(properties)),
      _componentNetworkState(OrNew(_networkState)),
      _componentProperties(OrNew(_properties)),
      _fireComponent(_runtimeContext, _componentNetworkState, _componentProperties->Fire()),
      _triggerComponent(_runtimeContext, _componentNetworkState, _componentProperties->Trigger()),
      _dispersionComponent(_runtimeContext, _componentNetworkState, _componentProperties->Dispersion()),
      _energyComponent(_runtimeContext, _componentNetworkState, _componentProperties->Energy()),
      _cooldownComponent(_runtimeContext, _componentNetworkState, _componentProperties->Cooldown()),
      _externalCanPressTriggerCondition(AlwaysTrue) {
    // These callbacks capture this, so the weapon must stay at its address while the components
    // hold them; a moved or copied weapon would keep calling the old object.
    _triggerComponent.SetPressTriggerCondition([this] { return CanPressTriggerCondition(); });
    _triggerComponent.SetHoldTriggerCondition([this] { return CanHoldTriggerCondition(); });
    _triggerComponent.TryBeginFireOnPressEvent.Connect([this] { TryBeginFireOnPress(); });
    _triggerComponent.TryBeginFireOnHoldEvent.Connect([this] { TryBeginFireOnHold(); });
    _triggerComponent.TryBeginFireOnReleaseEvent.Connect([this](float h) { TryBeginFireOnRelease(h); });
    _fireComponent.OnRequestFireEvent.Connect([this](WeaponFireContext& c) { FireSequence(c); });
    _fireComponent.OnFireEvent.Connect([this](const WeaponFireEvent& e) { OnFireEvent.Raise(e); });
}

void Weapon::SetExternalCanPressTriggerCondition(std::function<bool()> condition) {
    // The condition is called without a test, so an empty function becomes one that allows the
    // press. The energy callback below may be empty and is tested at its call.
    _externalCanPressTriggerCondition = condition ? std::move(condition) : std::function<bool()>(AlwaysTrue);
}

void Weapon::SetPressTriggerWhenNotEnoughEnergyCallback(std::function<void()> callback) {
    _pressTriggerWhenNotEnoughEnergyCallback = std::move(callback);
}

void Weapon::ReleaseTrigger() {
    _fireComponent.TryStartFireDurationOnRelease();
    _triggerComponent.OnReleaseTrigger();
}

void Weapon::OnFixedUpdate() {
    EarlyFixedUpdate_PrimaryWeaponOnly();
    LateFixedUpdate();
}

void Weapon::LateFixedUpdate() {
    _fireComponent.TryEndFireDurationOnReleaseOnTick();
    LateFixedUpdate_Common();
}

void Weapon::LateFixedUpdate_Common() {
    _dispersionComponent.TryDecreaseDispersionOnTick();
    _energyComponent.TryRegenerateOnTick();
}

bool Weapon::CanPressTriggerCondition() {
    // The outside condition comes first and cuts the test short, so a weapon blocked from outside
    // does not report missing energy.
    return _externalCanPressTriggerCondition() && InternalPressTriggerCondition();
}

bool Weapon::CanHoldTriggerCondition() {
    // The weapon has no separate hold condition from outside.
    return _externalCanPressTriggerCondition() && InternalHoldTriggerCondition();
}

bool Weapon::InternalPressTriggerCondition() {
    // Energy is tested before the cooldown, so the callback also runs for a press the cooldown
    // would have refused.
    if (!_energyComponent.HasEnoughEnergy()) {
        if (_pressTriggerWhenNotEnoughEnergyCallback) _pressTriggerWhenNotEnoughEnergyCallback();
        return false;
    }
    const bool cooldownAllows =
        _cooldownComponent.HasFinishedCooldown() || _componentProperties->Trigger().IgnoreCooldownOnPress();
    return cooldownAllows && !_fireComponent.IsWithinFireDurationOnRelease() &&
           !_triggerComponent.IsInChargeAttackDuration();
}

// Asked for holding, it refuses silently when energy is missing, and IgnoreCooldownOnPress does
// not apply: repeated fire waits for the cooldown.
bool Weapon::InternalHoldTriggerCondition() {
    return _energyComponent.HasEnoughEnergy() && _cooldownComponent.HasFinishedCooldown() &&
           !_fireComponent.IsWithinFireDurationOnRelease() && !_triggerComponent.IsInChargeAttackDuration();
}

bool Weapon::InternalCanBeginFireOnPressCondition() const {
    const bool cooldownAllows =
        _cooldownComponent.HasFinishedCooldown() || _componentProperties->Trigger().IgnoreCooldownOnPress();
    return _triggerComponent.IsPressed() && cooldownAllows &&
           !_fireComponent.IsWithinFireDelayOnPress(GetFireOnPressDelay());
}

bool Weapon::InternalCanBeginFireOnHoldCondition() const {
    return _triggerComponent.IsPressed() && _cooldownComponent.HasFinishedCooldown() &&
           !_fireComponent.IsWithinFireDelayOnPress(GetFireOnPressDelay());
}

// Decides each tick whether a pressed shot may leave after its delay. Without a combo the trigger
// must still be down, so letting go during the delay holds the shot back; a charge combo in windup
// holds it back too.
bool Weapon::InternalCanFireAfterOnPressDelayCondition() const {
    const auto& trigger = _componentProperties->Trigger();
    const auto& combo = trigger.Combo();
    bool answer;
    if (combo.HasComboOnPress()) {
        // A combo step fires although the trigger was released meanwhile.
        answer = trigger.IsFireOnPress() &&
                 !(combo.HasComboAndChargeAttack() && _triggerComponent.IsInWindupState());
    } else {
        answer = trigger.IsFireOnPress() && _triggerComponent.IsPressed();
    }
    const bool cooldownAllows = _cooldownComponent.HasFinishedCooldown() || trigger.IgnoreCooldownOnPress();
    return answer && cooldownAllows && !_fireComponent.IsWithinFireDelayOnPress(GetFireOnPressDelay());
}

// Read anew at each call from the current combo count, so a step's start and its delayed shot use
// the same delay only while that count stays unchanged.
float Weapon::GetFireOnPressDelay() const {
    const auto& combo = _componentProperties->Trigger().Combo();
    if (combo.HasComboOnPress()) return combo.GetOnPressComboAttackDelay(_triggerComponent.ComboCount());
    return _componentProperties->Fire().FireDelayOnPress();
}

float Weapon::GetFireOnReleaseDelay() const {
    const auto& combo = _componentProperties->Trigger().Combo();
    if (combo.HasComboAndChargeAttack())
        return combo.ChargeAttack().GetAttackDelay(_triggerComponent.ChargeCount());
    return _componentProperties->Fire().FireDelayOnRelease();
}

void Weapon::SpendHoldEnergy() {
    if (_triggerComponent.IsOnHoldFullyCharged()) {
        _energyComponent.ConsumeEnergyOnHoldFullyChargedOnTick();
    } else {
        _energyComponent.ConsumeEnergyOnHoldOnTick();
    }
    // Restarted on every tick that gets here, even one that costs nothing.
    _energyComponent.ResetRegenerationDelay();
}

// The order matters: hold costs come first so that the forced release sees what is left. With 1
// energy and a hold cost of 1, the pack reaches 0 and an auto-releasing weapon lets go in this
// same tick. Delayed shots come last and see the result of that release.
void Weapon::EarlyFixedUpdate_PrimaryWeaponOnly() {
    const auto& trigger = _componentProperties->Trigger();
    const auto& combo = trigger.Combo();
    // The two hold costs are independent: a weapon that met both would spend twice.
    if (_triggerComponent.IsInWindupState()) SpendHoldEnergy();
    if (trigger.IsFireOnRelease() && _triggerComponent.IsPressed()) SpendHoldEnergy();
    if (combo.HasComboAndChargeAttack()) {
        _triggerComponent.TryEnterWindupStateOnTick();
        _triggerComponent.TryIncrementChargeCountOnTick();
    }
    if (combo.HasComboAndAutoReleaseChargeAttack()) {
        _triggerComponent.TryAutoReleaseChargeAttackAfterMaxHoldDurationOnTick();
    }
    if (trigger.IsAutoReleaseWhenNoEnergy() &&
        (_triggerComponent.IsInWindupState() || _triggerComponent.IsPressed()) &&
        !_energyComponent.HasEnoughEnergy()) {
        // A forced release: it starts no fire duration.
        _triggerComponent.OnReleaseTrigger();
    }
    if ((trigger.IsFireOnRelease() || combo.HasComboAndChargeAttack()) &&
        _cooldownComponent.HasFinishedCooldown()) {
        _fireComponent.TryFireOnReleaseAfterDelayOnTick(GetFireOnReleaseDelay());
    }
    // Once a charge combo has counted a charge, the press shot is withheld and the release path
    // above is left to fire.
    if (InternalCanFireAfterOnPressDelayCondition() &&
        (!combo.HasComboAndChargeAttack() || _triggerComponent.ChargeCount() == 0)) {
        _fireComponent.TryFireOnPressAfterDelayOnTick(GetFireOnPressDelay());
    }
}

void Weapon::TryBeginFireOnPress() {
    if (!InternalCanBeginFireOnPressCondition()) return;
    const auto& combo = _componentProperties->Trigger().Combo();
    // The trigger has already advanced the combo count for this press.
    const IndexedProjectile projectile =
        combo.HasComboOnPress()
            ? _componentProperties->GetOnPressComboProjectile(_triggerComponent.ComboCount())
            : _componentProperties->GetDefaultProjectile();
    WeaponFireContext context;
    context.ProjectileIndex = projectile.Index;
    context.Projectile = projectile.Projectile;
    context.EnergyConsumption = _componentProperties->Energy().ConsumptionPerShot();
    _fireComponent.BeginFireOnPress(context, GetFireOnPressDelay());
    // Comes after the projectile and delay were chosen, because both read the trigger's combo
    // count.
    _triggerComponent.ResetNetworkStateAfterBeginFire();
}

// Holding ignores combos in its choice: it fires the default projectile and passes no delay,
// though a running press delay still blocks it.
void Weapon::TryBeginFireOnHold() {
    if (!InternalCanBeginFireOnHoldCondition()) return;
    const IndexedProjectile projectile = _componentProperties->GetDefaultProjectile();
    WeaponFireContext context;
    context.ProjectileIndex = projectile.Index;
    context.Projectile = projectile.Projectile;
    context.EnergyConsumption = _componentProperties->Energy().ConsumptionPerShot();
    _fireComponent.BeginFireOnHold(context);
    _triggerComponent.ResetNetworkStateAfterBeginFire();
}

void Weapon::TryBeginFireOnRelease(float normalizedHoldDuration) {
    if (!InternalCanBeginFireOnReleaseCondition()) return;
    const auto& trigger = _componentProperties->Trigger();
    IndexedProjectile projectile;
    // A charge combo takes precedence when the weapon also fires on release; each looks up its
    // projectile by the hold duration.
    if (trigger.Combo().HasComboAndChargeAttack()) {
        projectile = _componentProperties->GetChargeAttackProjectile(normalizedHoldDuration);
    } else if (trigger.IsFireOnRelease()) {
        projectile = _componentProperties->GetFireOnReleaseProjectile(normalizedHoldDuration);
    } else {
        projectile = _componentProperties->GetDefaultProjectile();
    }
    // EnergyConsumption keeps its default here, unlike for press and hold: the ticks spent holding
    // were already charged through SpendHoldEnergy.
    WeaponFireContext context;
    context.ProjectileIndex = projectile.Index;
    context.Projectile = projectile.Projectile;
    _fireComponent.BeginFireOnRelease(context, GetFireOnReleaseDelay());
    _triggerComponent.ResetNetworkStateAfterBeginFire();
}

void Weapon::FireSequence(WeaponFireContext& fireContext) {
    // Both checks come before any energy is spent or dispersion drawn, so a weapon built with a
    // null pointer changes nothing here.
    if (!_properties) {
        loom::Log::Error("Weapon.FireSequence: _properties null! Returning...");
        return;
    }
    if (!_networkState) {
        loom::Log::Error("Weapon.FireSequence: _networkState null! Returning...");
        return;
    }
    // Drawn from the dispersion before this shot changes it.
    fireContext.DispersionAngle = _dispersionComponent.GetCurrentRandomDispersionAngle();
    // The owner spawns the volley before the remaining steps run.
    _fireComponent.Fire(fireContext);
    _energyComponent.ConsumeEnergyAndTryResetRegenerationDelayAfterFire(fireContext.EnergyConsumption);
    if (fireContext.EnergyConsumption > 0) _energyComponent.ResetRegenerationDelay();
    _dispersionComponent.ChangeDispersionAfterFire();
    _triggerComponent.ResetNetworkStateAfterFire();
}

// Combo recovery and charge attacks freeze the direction whatever the animation setting says; the
// setting decides only for a held trigger or a running fire duration.
bool Weapon::RequiresFreezeDirection() const {
    if (_triggerComponent.IsInComboRecoveryDuration() || _triggerComponent.IsInChargeAttackDuration())
        return true;
    return _componentProperties->Animation().FreezeDirectionDuringAnimation() &&
           (_triggerComponent.IsPressed() || _fireComponent.IsWithinFireDurationOnRelease());
}

}  // namespace Quillmoor::Core::Weapons
