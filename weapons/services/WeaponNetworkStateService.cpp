/*
 * Connects the networked weapon fields to two audiences. The weapon model works through views
 * whose getters and setters are closures over these fields, and the trigger view's change events
 * go to the simulation handlers in the dependencies. Separately, change callbacks on six of the
 * fields call the local weapon controller for presentation. Both routes look their target up when
 * the change happens, so controllers may come and go, but the closures hold references to this
 * component and must not be used after it is destroyed.
 */
#include "weapons/services/WeaponNetworkStateService.h"

#include "platform/net/NetworkRunner.h"
#include "weapons/controller/LocalAgentWeaponController.h"
#include "weapons/services/ProjectileNetworkStateService.h"

namespace Quillmoor::Weapons::Service {

using namespace Core::Weapons;

// Subscribing here ties the callbacks to the component's lifetime, so a repeated spawn, which
// rebuilds the views, doesn't register them twice. Each one tests for a local controller, since
// the dependencies return null by default.
WeaponNetworkStateService::WeaponNetworkStateService() {
    _network_isTriggerPressed.OnChanged([this](bool, bool) { Local_OnIsTriggerPressedChanged(); });
    _network_isInWindupState.OnChanged([this](bool, bool) { Local_OnIsInWindupStateChanged(); });
    _network_chargeCount.OnChanged(
        [this](int32_t before, int32_t now) { Local_OnChargeCountChanged(before, now); });
    // The old and new ticks are ignored: the change itself is the signal, and the controller is
    // only told to refresh its bar.
    _network_lastBeginFireOnPressTick.OnChanged([this](int32_t, int32_t) {
        if (auto* local = _local_externalDependencies.LocalController())
            local->Local_UpdateCooldownBarAttackDuration();
    });
    _network_lastBeginFireOnReleaseTick.OnChanged([this](int32_t, int32_t) {
        if (auto* local = _local_externalDependencies.LocalController())
            local->Local_UpdateCooldownBarChargeAttackDuration();
    });
    _network_lastFiredTick.OnChanged([this](int32_t, int32_t) {
        if (auto* local = _local_externalDependencies.LocalController())
            local->Local_UpdateCooldownBarSemiAutoAttackDuration();
    });
}

// Gives 0 while there is no runner, the same value a reset stores in the tick fields.
int32_t WeaponNetworkStateService::CurrentTick() const {
    return runner() ? runner()->tick() : 0;
}

void WeaponNetworkStateService::Local_OnIsTriggerPressedChanged() {
    if (auto* local = _local_externalDependencies.LocalController()) local->Local_OnIsTriggerPressedChanged();
}
void WeaponNetworkStateService::Local_OnIsInWindupStateChanged() {
    if (auto* local = _local_externalDependencies.LocalController()) local->Local_OnIsInWindupStateChanged();
}
// Unlike the trigger and windup callbacks, this one passes both values on, so the controller can
// tell a rise from a drop, such as 1 to 2 against 2 to 0.
void WeaponNetworkStateService::Local_OnChargeCountChanged(int32_t previous, int32_t current) {
    if (auto* local = _local_externalDependencies.LocalController())
        local->Local_OnChargeCountChanged(previous, current);
}

namespace {
// The closure captures the field by reference and reads it at each call, so a view sees the
// present networked value instead of a copy from the time it was built.
template <class T>
Getter<T> Read(loom::net::Networked<T>& p) {
    return [&p] { return p.Get(); };
}
// Assigns to the networked field itself, so a write made through a view also counts as a change
// for the callbacks registered in the constructor.
template <class T>
Setter<T> Write(loom::net::Networked<T>& p) {
    return [&p](T v) { p = v; };
}
}  // namespace

// Builds the four sub-views, trigger, cooldown, dispersion and fire, and attaches them to one new
// state object. Code that kept the shared pointer of an earlier state still holds that old object,
// so NetworkState should be asked again after a spawn.
void WeaponNetworkStateService::Local_InitializeWeaponNetworkState() {
    auto state = std::make_shared<WeaponNetworkState>();
    state->WithCurrentTick([this] { return CurrentTick(); });

    auto trigger = std::make_shared<WeaponTriggerNetworkState>();
    trigger->WithIsTriggerPressed(Read(_network_isTriggerPressed), Write(_network_isTriggerPressed))
        .WithWasTriggerPressedBeforeFire(Read(_network_wasTriggerPressedBeforeFire),
                                         Write(_network_wasTriggerPressedBeforeFire))
        .WithTickTriggerWasPressedBeforeFire(Read(_network_tickTriggerPressedBeforeFire),
                                             Write(_network_tickTriggerPressedBeforeFire))
        .WithTickTriggerWasReleased(Read(_network_tickTriggerReleased), Write(_network_tickTriggerReleased))
        .WithComboCount(Read(_network_comboCount), Write(_network_comboCount))
        .WithIsInWindupState(Read(_network_isInWindupState), Write(_network_isInWindupState))
        .WithChargeCount(Read(_network_chargeCount), Write(_network_chargeCount));
    state->WithTriggerNetworkState(trigger);

    auto cooldown = std::make_shared<WeaponCooldownNetworkState>();
    // The factor is looked up at each use, so a buff that starts in the middle of a cooldown is
    // visible at the next read. Without a projectile service the factor is 1.0, which leaves the
    // cooldown unchanged.
    cooldown->WithRuntimeMultiplier([this] {
        ProjectileNetworkStateService* projectile =
            _local_externalDependencies.ProjectileNetworkStateService();
        return projectile ? projectile->WeaponCooldownReductionMultiplier() : 1.0f;
    });
    state->WithCooldownNetworkState(cooldown);

    auto dispersion = std::make_shared<WeaponDispersionNetworkState>();
    // The angle can be written through the view, but zero dispersion is read-only here and counts
    // as off when there is no projectile service.
    dispersion->WithDispersionAngle(Read(_network_dispersionAngle), Write(_network_dispersionAngle))
        .WithIsZeroDispersion([this] {
            ProjectileNetworkStateService* projectile =
                _local_externalDependencies.ProjectileNetworkStateService();
            return projectile && projectile->Network_IsZeroDispersion();
        });
    state->WithDispersionNetworkState(dispersion);

    // Makes a callback that stamps a field with the tick at which it is called, not the tick at
    // which the view was built: called at tick 240, it stores 240. The inner capture refers to the
    // networked field itself, so it stays valid after this helper returns.
    auto now = [this](loom::net::Networked<int32_t>& p) { return [this, &p] { p = CurrentTick(); }; };
    auto fire = std::make_shared<WeaponFireNetworkState>();
    // The four ticks get a getter and a stamping callback but no setter, so the model can mark an
    // event as happening now but can't write an arbitrary tick.
    fire->WithLastBeginFireOnPressTick(Read(_network_lastBeginFireOnPressTick))
        .WithResetLastBeginFireOnPressTickCallback(now(_network_lastBeginFireOnPressTick))
        .WithLastBeginFireOnReleaseTick(Read(_network_lastBeginFireOnReleaseTick))
        .WithResetLastBeginFireOnReleaseTickCallback(now(_network_lastBeginFireOnReleaseTick))
        .WithLastFiredTick(Read(_network_lastFiredTick))
        .WithResetLastFiredTickCallback(now(_network_lastFiredTick))
        .WithLastBeginFireDurationOnReleaseTick(Read(_network_lastBeginFireDurationOnReleaseTick))
        .WithResetLastBeginFireDurationOnReleaseTickCallback(now(_network_lastBeginFireDurationOnReleaseTick))
        .WithIsOnFireDurationOnRelease(Read(_network_isOnFireDurationOnRelease),
                                       Write(_network_isOnFireDurationOnRelease))
        .WithProjectileCountOffset([this] {
            ProjectileNetworkStateService* projectile =
                _local_externalDependencies.ProjectileNetworkStateService();
            return projectile ? projectile->ProjectileCountOffset() : 0;
        });
    state->WithFireNetworkState(fire);

    // Stored before the trigger events are connected; from here on Network_ResetNetworkState goes
    // through the views.
    _local_weaponNetworkState = state;
    // The handler is asked for at each change: the controller's weapon of the moment answers.
    trigger->OnIsPressedChanged.Connect(
        [this](bool value) { _local_externalDependencies.Network_OnIsTriggerPressedChanged()(value); });
    trigger->OnIsInWindupStateChanged.Connect(
        [this](bool value) { _local_externalDependencies.Network_OnIsInWindupStateChanged()(value); });
    trigger->OnChargeCountChanged.Connect(
        [this](int32_t value) { _local_externalDependencies.Network_OnChargeCountChanged()(value); });
}

// Both branches clear the same thirteen fields and differ only in the route, so a field added to
// one must be added to the other as well.
void WeaponNetworkStateService::Network_ResetNetworkState() {
    // The views are kept after a spawn, so a reset before a later spawn also takes this branch,
    // with the old views still connected to the handlers.
    if (_local_weaponNetworkState) {
        WeaponTriggerNetworkState& trigger = _local_weaponNetworkState->Trigger();
        trigger.SetIsPressed(false);
        trigger.SetWasPressedBeforeFire(false);
        trigger.SetTickPressedBeforeFire(0);
        trigger.SetTickReleased(0);
        trigger.SetComboCount(0);
        trigger.SetIsInWindupState(false);
        trigger.SetChargeCount(0);
        _local_weaponNetworkState->Dispersion().SetAngle(0.0f);
        // Not through the reset callbacks: those store the current tick.
        _network_lastBeginFireOnPressTick = 0;
        _network_lastBeginFireOnReleaseTick = 0;
        _network_lastFiredTick = 0;
        _network_lastBeginFireDurationOnReleaseTick = 0;
        _local_weaponNetworkState->Fire().SetIsOnFireDurationOnRelease(false);
        return;
    }
    // Before the first spawn there are no views and so no trigger events to raise; the fields are
    // written directly.
    _network_isTriggerPressed = false;
    _network_wasTriggerPressedBeforeFire = false;
    _network_tickTriggerPressedBeforeFire = 0;
    _network_tickTriggerReleased = 0;
    _network_comboCount = 0;
    _network_isInWindupState = false;
    _network_chargeCount = 0;
    _network_dispersionAngle = 0.0f;
    _network_lastBeginFireOnPressTick = 0;
    _network_lastBeginFireOnReleaseTick = 0;
    _network_lastFiredTick = 0;
    _network_lastBeginFireDurationOnReleaseTick = 0;
    _network_isOnFireDurationOnRelease = false;
}

}  // namespace Quillmoor::Weapons::Service
