#pragma once
// A view of the fire state. Tick properties have a getter and a reset
// callback; a reset stores the current simulation tick into the property.

#include <cstdint>

#include "weapons/model/ViewFunctions.h"

namespace Quillmoor::Core::Weapons {

class WeaponFireNetworkState {
public:
    using ResetCallback = std::function<void()>;

    // The tick at which a fire on press last began.
    int32_t LastBeginFireOnPressTick() const { return _getLastBeginFireOnPressTick(); }
    void ResetLastBeginFireOnPressTick() const { Call(_resetLastBeginFireOnPressTickCallback); }
    // The tick at which a fire on release last began.
    int32_t LastBeginFireOnReleaseTick() const { return _getLastBeginFireOnReleaseTick(); }
    void ResetLastBeginFireOnReleaseTick() const { Call(_resetLastBeginFireOnReleaseTickCallback); }
    // The tick of the last volley; the cooldown counts from it.
    int32_t LastFiredTick() const { return _getLastFiredTick(); }
    void ResetLastFiredTick() const { Call(_resetLastFiredTickCallback); }
    // The tick at which the fire duration on release began.
    int32_t LastBeginFireDurationOnReleaseTick() const { return _getLastBeginFireDurationOnReleaseTick(); }
    void ResetLastBeginFireDurationOnReleaseTick() const {
        Call(_resetLastBeginFireDurationOnReleaseTickCallback);
    }
    bool IsOnFireDurationOnRelease() const { return _getIsOnFireDurationOnRelease(); }
    void SetIsOnFireDurationOnRelease(bool value) const { _setIsOnFireDurationOnRelease(value); }
    // Extra projectiles per volley granted to the agent.
    int32_t ProjectileCountOffset() const { return _getProjectileCountOffset(); }

    WeaponFireNetworkState& WithLastBeginFireOnPressTick(Getter<int32_t> getter) {
        _getLastBeginFireOnPressTick = std::move(getter);
        return *this;
    }
    WeaponFireNetworkState& WithResetLastBeginFireOnPressTickCallback(ResetCallback callback) {
        _resetLastBeginFireOnPressTickCallback = std::move(callback);
        return *this;
    }
    WeaponFireNetworkState& WithLastBeginFireOnReleaseTick(Getter<int32_t> getter) {
        _getLastBeginFireOnReleaseTick = std::move(getter);
        return *this;
    }
    WeaponFireNetworkState& WithResetLastBeginFireOnReleaseTickCallback(ResetCallback callback) {
        _resetLastBeginFireOnReleaseTickCallback = std::move(callback);
        return *this;
    }
    WeaponFireNetworkState& WithLastFiredTick(Getter<int32_t> getter) {
        _getLastFiredTick = std::move(getter);
        return *this;
    }
    WeaponFireNetworkState& WithResetLastFiredTickCallback(ResetCallback callback) {
        _resetLastFiredTickCallback = std::move(callback);
        return *this;
    }
    WeaponFireNetworkState& WithLastBeginFireDurationOnReleaseTick(Getter<int32_t> getter) {
        _getLastBeginFireDurationOnReleaseTick = std::move(getter);
        return *this;
    }
    WeaponFireNetworkState& WithResetLastBeginFireDurationOnReleaseTickCallback(ResetCallback callback) {
        _resetLastBeginFireDurationOnReleaseTickCallback = std::move(callback);
        return *this;
    }
    WeaponFireNetworkState& WithIsOnFireDurationOnRelease(Getter<bool> getter, Setter<bool> setter) {
        _getIsOnFireDurationOnRelease = std::move(getter);
        _setIsOnFireDurationOnRelease = std::move(setter);
        return *this;
    }
    WeaponFireNetworkState& WithProjectileCountOffset(Getter<int32_t> getter) {
        _getProjectileCountOffset = std::move(getter);
        return *this;
    }

private:
    // A reset whose callback was never set does nothing.
    static void Call(const ResetCallback& callback) {
        if (callback) callback();
    }

    Getter<int32_t> _getLastBeginFireOnPressTick = UnboundGetter<int32_t>();
    ResetCallback _resetLastBeginFireOnPressTickCallback;
    Getter<int32_t> _getLastBeginFireOnReleaseTick = UnboundGetter<int32_t>();
    ResetCallback _resetLastBeginFireOnReleaseTickCallback;
    Getter<int32_t> _getLastFiredTick = UnboundGetter<int32_t>();
    ResetCallback _resetLastFiredTickCallback;
    Getter<int32_t> _getLastBeginFireDurationOnReleaseTick = UnboundGetter<int32_t>();
    ResetCallback _resetLastBeginFireDurationOnReleaseTickCallback;
    Getter<bool> _getIsOnFireDurationOnRelease = UnboundGetter<bool>();
    Setter<bool> _setIsOnFireDurationOnRelease = UnboundSetter<bool>();
    Getter<int32_t> _getProjectileCountOffset = UnboundGetter<int32_t>();
};

}  // namespace Quillmoor::Core::Weapons
