#pragma once
// The fire component of the weapon model: the begin of a fire, its tick-exact
// delay, the fire duration on release, and the volley.

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/engine/Signal.h"
#include "platform/engine/Vector2.h"
#include "weapons/model/WeaponAspectProperties.h"
#include "weapons/model/WeaponFireEvent.h"
#include "weapons/model/WeaponNetworkState.h"
#include "weapons/model/WeaponRuntimeContext.h"

namespace Quillmoor::Core::Weapons {

class WeaponFire {
public:
    // Asks the owner to fire now with the pending context (which it may fill in).
    loom::Signal<WeaponFireContext&> OnRequestFireEvent;
    // The volley has been built.
    loom::Signal<const WeaponFireEvent&> OnFireEvent;

    WeaponFire(const WeaponRuntimeContext& context, std::shared_ptr<const WeaponNetworkState> networkState,
               const WeaponFireProperties& properties);

    // The context becomes the pending one; the begin tick is recorded (not for
    // a hold) and a delay of exactly 0 (and a hold) fires at once.
    void BeginFireOnPress(const WeaponFireContext& contextBeforeFire, float fireDelay);
    void BeginFireOnHold(const WeaponFireContext& contextBeforeFire);
    void BeginFireOnRelease(const WeaponFireContext& contextBeforeFire, float fireDelay);
    // Fires the pending shot on exactly the tick its delay ends; a tick that
    // passes unmatched never fires later.
    void TryFireOnPressAfterDelayOnTick(float fireDelay);
    void TryFireOnReleaseAfterDelayOnTick(float fireDelay);

    void TryStartFireDurationOnRelease();
    void TryEndFireDurationOnReleaseOnTick();
    void EndFireDurationOnRelease() { _networkState->Fire().SetIsOnFireDurationOnRelease(false); }
    bool IsWithinFireDurationOnRelease() const { return _networkState->Fire().IsOnFireDurationOnRelease(); }
    bool HasNoFireDurationOnRelease() const { return GetFireDurationOnReleaseTicks() == 0; }

    bool IsWithinFireDelayOnPress(float fireDelay) const;
    bool IsWithinFireDelayOnRelease(float fireDelay) const;

    // Builds the volley, records the fired tick and raises OnFireEvent.
    void Fire(const WeaponFireContext& context);
    void RequestFire() { OnRequestFireEvent.Raise(_contextBeforeFire); }
    std::vector<ProjectileProperties> GetProjectilesToFire(const WeaponFireContext& context) const {
        return GetPrimaryWeaponProjectilesToFire(context);
    }
    std::vector<ProjectileProperties> GetPrimaryWeaponProjectilesToFire(
        const WeaponFireContext& context) const;

    int32_t ConvertToTicks(float duration) const;
    int32_t GetFireDurationOnReleaseTicks() const;

    // Angle of projectile i of a volley (degrees), symmetric around 0, halves to even.
    static int32_t CalculateSpreadAngle(int32_t i, int32_t count, int32_t spread);
    // Side offsets of a volley; empty for a count of 0 or less.
    static std::vector<float> CalculateDisplace(int32_t count, float displace);
    // The offset 90° counter-clockwise from the aim, scaled by the displacement.
    static loom::Vector2 GetDisplacePosition(loom::Vector2 aimDirection, float displacement);

private:
    static bool IsWithinDelay(int32_t sinceBegin, int32_t delayTicks) {
        return 0 <= sinceBegin && sinceBegin < delayTicks;
    }
    void TryFireAfterDelay(float fireDelay, int32_t beginTick);

    const WeaponRuntimeContext& _runtimeContext;
    std::shared_ptr<const WeaponNetworkState> _networkState;
    const WeaponFireProperties& _properties;
    // The shot waiting for its delay; not networked.
    WeaponFireContext _contextBeforeFire;
};

}  // namespace Quillmoor::Core::Weapons
