#include "weapons/display/EnergyBar.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/GameObject.h"

namespace Quillmoor {

void EnergyBar::Init() {
    StopPulse();
    _depleted = false;
    _color = normalColor;
}

void EnergyBar::SetDepletedState(bool isDepleted) {
    _depleted = isDepleted;
    StopPulse();
    if (!isDepleted) {
        _color = normalColor;
        return;
    }
    _color = depletedColor;
    if (!(depletedPulseDuration > 0.0f)) return;
    _pulseTween = loom::tween::To([this] { return _pulse; }, [this](float v) { SetPulse(v); },
                                  depletedPulseScale, depletedPulseDuration)
                      .SetLoops(-1, loom::tween::LoopType::Yoyo)
                      .SetTarget(loom::tween::Target::Of(gameObject()));
}

void EnergyBar::SetEnergyBar(float energy, float maxEnergy) {
    // A pack without a maximum (or a broken reading) shows nothing rather than a wrong fill.
    if (!(maxEnergy > 0.0f) || !std::isfinite(energy)) {
        _value = 0.0f;
        _shown = false;
    } else {
        _value = std::clamp(energy / maxEnergy, 0.0f, 1.0f);
        // A full pack hides its bar; any use of it shows the bar again.
        _shown = _value < 1.0f;
    }
    if (loom::Transform* bar = fill.Get()) {
        loom::Vector3 scale = bar->localScale();
        scale.x = _value;
        bar->SetLocalScale(scale);
    }
    if (gameObject()->activeSelf() != _shown) gameObject()->SetActive(_shown);
}

void EnergyBar::StopPulse() {
    _pulseTween.Kill();
    SetPulse(1.0f);
}

void EnergyBar::SetPulse(float scale) {
    _pulse = scale;
    if (gameObject()) gameObject()->transform()->SetLocalScale({scale, scale, 1.0f});
}

}  // namespace Quillmoor
