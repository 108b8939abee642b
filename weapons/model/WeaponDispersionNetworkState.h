#pragma once
// A view of the dispersion angle (degrees, stored at 0.001 resolution) and
// of the zero-dispersion switch.

#include "weapons/model/ViewFunctions.h"

namespace Quillmoor::Core::Weapons {

class WeaponDispersionNetworkState {
public:
    // 0 while zero dispersion is on, the stored angle otherwise.
    float GetAngle() const { return IsZeroDispersion() ? 0.0f : _getDispersionAngle(); }
    void SetAngle(float value) const { _setDispersionAngle(value); }
    bool IsZeroDispersion() const { return _getIsZeroDispersion(); }

    WeaponDispersionNetworkState& WithDispersionAngle(Getter<float> getter, Setter<float> setter) {
        _getDispersionAngle = std::move(getter);
        _setDispersionAngle = std::move(setter);
        return *this;
    }
    WeaponDispersionNetworkState& WithIsZeroDispersion(Getter<bool> getter) {
        _getIsZeroDispersion = std::move(getter);
        return *this;
    }

private:
    Getter<float> _getDispersionAngle = UnboundGetter<float>();
    Setter<float> _setDispersionAngle = UnboundSetter<float>();
    Getter<bool> _getIsZeroDispersion = UnboundGetter<bool>();
};

}  // namespace Quillmoor::Core::Weapons
