/*
 * Backs the weapon model's state with plain fields, so a test can set or read a value directly
 * while the model reaches it through bound getters and setters. The weapon views and the energy
 * view read one shared tick counter, which the rig advances at the end of a step, after the
 * model's update. The rig builds its views over its own storage, hands them to the weapon, and
 * listens to the fire event to record each volley with its tick. A test plays input through Step
 * or Run, then inspects the storage and the recorded volleys.
 */
#pragma once
// Plain in-memory storage behind the weapon model's views, and a driver that
// plays the button of each tick in the order the agent feeds it: press on the
// tick it goes down, hold on every tick it is down, release on the tick it
// goes up, then the per-tick update.

#include <cstdint>
#include <memory>
#include <vector>

#include "weapons/model/EnergyPack.h"
#include "weapons/model/Weapon.h"

namespace Quillmoor::Core::Weapons::Testing {

struct WeaponStorage {
    int32_t tick = 0;
    bool isPressed = false;
    bool wasPressedBeforeFire = false;
    int32_t tickPressedBeforeFire = 0;
    int32_t tickReleased = 0;
    int32_t comboCount = 0;
    int32_t chargeCount = 0;
    bool isInWindupState = false;
    // The four tick fields with a reset callback stay 0 until that callback stamps them. With
    // ticks starting above 0, a stored 0 therefore means the moment has not happened yet.
    int32_t lastBeginFireOnPressTick = 0;
    int32_t lastBeginFireOnReleaseTick = 0;
    int32_t lastFiredTick = 0;
    int32_t lastBeginFireDurationOnReleaseTick = 0;
    bool isOnFireDurationOnRelease = false;
    // This count offset, the runtime multiplier and the zero dispersion flag are bound with a
    // getter only, so a test sets them here and the model can just read them.
    int32_t projectileCountOffset = 0;
    float runtimeMultiplier = 1.0f;
    float dispersionAngle = 0.0f;
    bool isZeroDispersion = false;

    // The views onto this storage; the storage must outlive them.
    std::shared_ptr<WeaponNetworkState> Views() {
        auto trigger = std::make_shared<WeaponTriggerNetworkState>();
        // Each lambda captures the address of this storage, so a value set directly on a field is
        // seen by the next read. Copying or moving the storage does not carry the views along;
        // they stay bound to the original object.
        trigger->WithIsTriggerPressed([this] { return isPressed; }, [this](bool v) { isPressed = v; })
            .WithWasTriggerPressedBeforeFire([this] { return wasPressedBeforeFire; },
                                             [this](bool v) { wasPressedBeforeFire = v; })
            .WithTickTriggerWasPressedBeforeFire([this] { return tickPressedBeforeFire; },
                                                 [this](int32_t v) { tickPressedBeforeFire = v; })
            .WithTickTriggerWasReleased([this] { return tickReleased; },
                                        [this](int32_t v) { tickReleased = v; })
            .WithComboCount([this] { return comboCount; }, [this](int32_t v) { comboCount = v; })
            .WithChargeCount([this] { return chargeCount; }, [this](int32_t v) { chargeCount = v; })
            .WithIsInWindupState([this] { return isInWindupState; }, [this](bool v) { isInWindupState = v; });
        auto fire = std::make_shared<WeaponFireNetworkState>();
        fire->WithLastBeginFireOnPressTick([this] { return lastBeginFireOnPressTick; })
            .WithResetLastBeginFireOnPressTickCallback([this] { lastBeginFireOnPressTick = tick; })
            .WithLastBeginFireOnReleaseTick([this] { return lastBeginFireOnReleaseTick; })
            .WithResetLastBeginFireOnReleaseTickCallback([this] { lastBeginFireOnReleaseTick = tick; })
            .WithLastFiredTick([this] { return lastFiredTick; })
            .WithResetLastFiredTickCallback([this] { lastFiredTick = tick; })
            .WithLastBeginFireDurationOnReleaseTick([this] { return lastBeginFireDurationOnReleaseTick; })
            .WithResetLastBeginFireDurationOnReleaseTickCallback(
                [this] { lastBeginFireDurationOnReleaseTick = tick; })
            .WithIsOnFireDurationOnRelease([this] { return isOnFireDurationOnRelease; },
                                           [this](bool v) { isOnFireDurationOnRelease = v; })
            .WithProjectileCountOffset([this] { return projectileCountOffset; });
        auto cooldown = std::make_shared<WeaponCooldownNetworkState>();
        cooldown->WithRuntimeMultiplier([this] { return runtimeMultiplier; });
        auto dispersion = std::make_shared<WeaponDispersionNetworkState>();
        dispersion
            ->WithDispersionAngle([this] { return dispersionAngle; },
                                  [this](float v) { dispersionAngle = v; })
            .WithIsZeroDispersion([this] { return isZeroDispersion; });
        auto root = std::make_shared<WeaponNetworkState>();
        root->WithCurrentTick([this] { return tick; })
            .WithTriggerNetworkState(trigger)
            .WithFireNetworkState(fire)
            .WithCooldownNetworkState(cooldown)
            .WithDispersionNetworkState(dispersion);
        return root;
    }
};

struct EnergyStorage {
    int32_t startRegenerationDelayTick = 0;
    int32_t currentEnergy = 100;
    int32_t maxEnergy = 100;
    bool isEnergyInDepletedState = false;
    bool isRegeneratingFromZero = false;

    // Tick and trigger state come from the weapon's storage and the rest from this one, so both
    // objects must outlive the view and stay in place. Starting energy is full, 100 of 100.
    EnergyPackNetworkState View(const WeaponStorage& weapon) {
        EnergyPackNetworkState view;
        view.WithCurrentTick([&weapon] { return weapon.tick; })
            .WithIsTriggerPressed([&weapon] { return weapon.isPressed; })
            .WithStartRegenerationDelayTick([this] { return startRegenerationDelayTick; },
                                            [this](int32_t v) { startRegenerationDelayTick = v; })
            .WithCurrentEnergy([this] { return currentEnergy; }, [this](int32_t v) { currentEnergy = v; })
            .WithMaxEnergy([this] { return maxEnergy; }, [this](int32_t v) { maxEnergy = v; })
            .WithIsEnergyInDepletedState([this] { return isEnergyInDepletedState; },
                                         [this](bool v) { isEnergyInDepletedState = v; })
            .WithIsRegeneratingFromZero([this] { return isRegeneratingFromZero; },
                                        [this](bool v) { isRegeneratingFromZero = v; });
        return view;
    }
};

// One weapon model over its own storage at 20 ticks a second, with the
// volleys it fired and their ticks.
struct WeaponRig {
    // Durations in seconds become ticks at this rate: 0.5 s is 10 ticks.
    static constexpr int32_t kTickRate = 20;

    // Starting at tick 10 keeps real ticks apart from the 0 that unused tick fields hold. The tick
    // is set before the weapon is built, so whatever reads it during construction already sees the
    // first tick.
    explicit WeaponRig(std::shared_ptr<const WeaponProperties> properties, int32_t firstTick = 10) {
        storage.tick = firstTick;
        weapon =
            std::make_unique<Weapon>(WeaponRuntimeContext(kTickRate), storage.Views(), std::move(properties));
        // The handler captures this rig, as the views capture its storage, so a rig must stay
        // where it was constructed. The event arrives before Step advances the tick, so a volley
        // is recorded under the tick whose input or update fired it.
        weapon->OnFireEvent.Connect([this](const WeaponFireEvent& e) {
            firedTicks.push_back(storage.tick);
            volleys.push_back(e.Projectiles);
        });
    }

    // Plays one tick with the button down or up, then moves to the next tick.
    void Step(bool down) {
        // Edges come from the button as played, not from the model's pressed state. A press the
        // weapon refuses is therefore not sent again while the button stays down; it takes a step
        // with the button up first.
        if (down && !wasDown) weapon->PressTrigger();
        if (down) weapon->HoldTrigger();
        if (!down && wasDown) weapon->ReleaseTrigger();
        weapon->OnFixedUpdate();
        wasDown = down;
        ++storage.tick;
    }
    // Run(true, 3) from tick 10 plays ticks 10, 11 and 12 and leaves the storage at 13. A count of
    // 0 plays nothing.
    void Run(bool down, int32_t ticks) {
        for (int32_t i = 0; i < ticks; ++i) Step(down);
    }
    // Ticks relative to a start tick.
    std::vector<int32_t> FiredSince(int32_t start) const {
        std::vector<int32_t> out;
        for (int32_t t : firedTicks) out.push_back(t - start);
        return out;
    }

    // Declared before the weapon so that it is destroyed after it, because the weapon's views
    // point into it.
    WeaponStorage storage;
    std::unique_ptr<Weapon> weapon;
    bool wasDown = false;
    std::vector<int32_t> firedTicks;
    std::vector<std::vector<ProjectileProperties>> volleys;
};

// Each call makes a new object, so a test can tell by identity which definition a volley used.
inline ProjectileDefinition NewProjectile() {
    return std::make_shared<WeaponProjectileProperties>();
}

}  // namespace Quillmoor::Core::Weapons::Testing
