/*
 * Carries a shot from its begin to the finished volley. A begin stores the pending context and,
 * without a delay, requests the shot at once; otherwise the per-tick methods request it when the
 * ticks since the begin equal the delay. Fire then builds the projectiles, stamps the tick and
 * raises the event. Begin ticks and the duration flag are reached through the network state view,
 * while the pending context is a plain member.
 */
#include "weapons/model/WeaponFire.h"

#include "platform/engine/Mathf.h"
#include "weapons/model/TickMath.h"

namespace Quillmoor::Core::Weapons {

// The runtime context and the properties are kept by reference, so both must outlive this object.
WeaponFire::WeaponFire(const WeaponRuntimeContext& context,
                       std::shared_ptr<const WeaponNetworkState> networkState,
                       const WeaponFireProperties& properties)
    : _runtimeContext(context), _networkState(std::move(networkState)), _properties(properties) {
    _properties.Validate();
}

int32_t WeaponFire::ConvertToTicks(float duration) const {
    return CeilToTicks(duration, _runtimeContext.TickRate());
}

int32_t WeaponFire::GetFireDurationOnReleaseTicks() const {
    return CeilToTicks(_properties.FireDurationOnRelease(), _runtimeContext.TickRate());
}

void WeaponFire::BeginFireOnPress(const WeaponFireContext& contextBeforeFire, float fireDelay) {
    // The context has to be stored before RequestFire, which passes this member to its listeners.
    _contextBeforeFire = contextBeforeFire;
    _networkState->Fire().ResetLastBeginFireOnPressTick();
    if (fireDelay == 0.0f) RequestFire();
}

void WeaponFire::BeginFireOnHold(const WeaponFireContext& contextBeforeFire) {
    _contextBeforeFire = contextBeforeFire;
    RequestFire();
}

void WeaponFire::BeginFireOnRelease(const WeaponFireContext& contextBeforeFire, float fireDelay) {
    _contextBeforeFire = contextBeforeFire;
    _networkState->Fire().ResetLastBeginFireOnReleaseTick();
    if (fireDelay == 0.0f) RequestFire();
}

void WeaponFire::TryFireAfterDelay(float fireDelay, int32_t beginTick) {
    // A delay of exactly 0 already fired at the begin.
    if (fireDelay == 0.0f) return;
    const int32_t sinceBegin = _networkState->CurrentTick() - beginTick;
    // With a begin at tick 100 and a delay of 3 ticks, only tick 103 matches. The lower bound of 1
    // keeps a delay that converts to 0 ticks from firing here on the begin tick.
    if (sinceBegin >= 1 && sinceBegin == ConvertToTicks(fireDelay)) RequestFire();
}

void WeaponFire::TryFireOnPressAfterDelayOnTick(float fireDelay) {
    TryFireAfterDelay(fireDelay, _networkState->Fire().LastBeginFireOnPressTick());
}

void WeaponFire::TryFireOnReleaseAfterDelayOnTick(float fireDelay) {
    TryFireAfterDelay(fireDelay, _networkState->Fire().LastBeginFireOnReleaseTick());
}

// True from the begin tick up to, but not including, the tick on which the delayed shot fires: for
// a begin at 100 and 3 ticks that is 100, 101 and 102.
bool WeaponFire::IsWithinFireDelayOnPress(float fireDelay) const {
    return IsWithinDelay(_networkState->CurrentTick() - _networkState->Fire().LastBeginFireOnPressTick(),
                         ConvertToTicks(fireDelay));
}

bool WeaponFire::IsWithinFireDelayOnRelease(float fireDelay) const {
    return IsWithinDelay(_networkState->CurrentTick() - _networkState->Fire().LastBeginFireOnReleaseTick(),
                         ConvertToTicks(fireDelay));
}

void WeaponFire::TryStartFireDurationOnRelease() {
    const auto& fire = _networkState->Fire();
    if (GetFireDurationOnReleaseTicks() == 0) {
        // Clears a flag that is still set, because TryEndFireDurationOnReleaseOnTick returns early
        // for a count of 0 and would leave it on.
        fire.SetIsOnFireDurationOnRelease(false);
        return;
    }
    // The flag check lets only the first call stamp the begin tick; without it, repeated calls
    // under a held trigger would keep pushing the end back.
    if (_networkState->Trigger().IsPressed() && !fire.IsOnFireDurationOnRelease()) {
        fire.SetIsOnFireDurationOnRelease(true);
        fire.ResetLastBeginFireDurationOnReleaseTick();
    }
}

void WeaponFire::TryEndFireDurationOnReleaseOnTick() {
    // A negative duration gives a negative count and never ends by itself.
    const int32_t ticks = GetFireDurationOnReleaseTicks();
    if (ticks == 0) return;
    const auto& fire = _networkState->Fire();
    const int32_t since = _networkState->CurrentTick() - fire.LastBeginFireDurationOnReleaseTick();
    // The match is exact, so a duration whose end tick is passed over stays on until
    // EndFireDurationOnRelease or a zero duration clears it.
    if (0 <= since && since == ticks) fire.SetIsOnFireDurationOnRelease(false);
}

void WeaponFire::Fire(const WeaponFireContext& context) {
    WeaponFireEvent fireEvent;
    fireEvent.Projectiles = GetProjectilesToFire(context);
    // Stamped before the event is raised, so that listeners reading the last fired tick see this
    // shot.
    _networkState->Fire().ResetLastFiredTick();
    OnFireEvent.Raise(fireEvent);
}

std::vector<ProjectileProperties> WeaponFire::GetPrimaryWeaponProjectilesToFire(
    const WeaponFireContext& context) const {
    // The offset can change the size of the volley. A sum of 0 or less gives no offsets and skips
    // the loop, and Fire still stamps the tick and raises an event with an empty volley.
    const int32_t count = _properties.BaseCount() + _networkState->Fire().ProjectileCountOffset();
    const std::vector<float> offsets = CalculateDisplace(count, _properties.Displace());
    std::vector<ProjectileProperties> volley;
    for (int32_t i = 0; i < count; ++i) {
        ProjectileProperties p;
        p.Index = context.ProjectileIndex;
        p.Properties = context.Projectile;
        p.OffsetDisplace = offsets[static_cast<size_t>(i)];
        p.OffsetAngle = context.DispersionAngle +
                        static_cast<float>(CalculateSpreadAngle(i, count, _properties.Spread()));
        volley.push_back(std::move(p));
    }
    return volley;
}

int32_t WeaponFire::CalculateSpreadAngle(int32_t i, int32_t count, int32_t spread) {
    // Subtracting half the total width centres the fan: 3 projectiles at spread 10 get -10, 0 and
    // 10. With 4 at spread 5, the exact angles -7.5, -2.5, 2.5 and 7.5 become -8, -2, 2 and 8.
    const float angle = static_cast<float>(i * spread) + static_cast<float>((count - 1) * spread) * -0.5f;
    return loom::Mathf::RoundToInt(angle);
}

std::vector<float> WeaponFire::CalculateDisplace(int32_t count, float displace) {
    if (count == 1) return {0.0f};
    std::vector<float> offsets;
    for (int32_t i = 0; i < count; ++i) {
        // Centred in the same way as the angles but not rounded: 2 projectiles at 0.5 sit at -0.25
        // and 0.25.
        offsets.push_back(static_cast<float>(i) * displace -
                          (static_cast<float>(count - 1) * displace) * 0.5f);
    }
    return offsets;
}

loom::Vector2 WeaponFire::GetDisplacePosition(loom::Vector2 aimDirection, float displacement) {
    const loom::Vector2 n = aimDirection.normalized();
    // An aim along +x gives an offset along +y; a negative displacement lands on the other side.
    return loom::Vector2{-n.y, n.x} * displacement;
}

}  // namespace Quillmoor::Core::Weapons
