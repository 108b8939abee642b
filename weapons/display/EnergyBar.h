#pragma once
// The local player's world-space energy bar: a slider of energy over its
// maximum, shown while the pack is not full, and a depleted look (a looping
// pulse of colour and size) while the pack recovers from empty. The fill
// object's x scale mirrors the slider, the bar object's scale the pulse.

#include "platform/engine/Color.h"
#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"
#include "platform/engine/Reflection.h"
#include "platform/engine/Transform.h"
#include "platform/tween/Tween.h"
#include "weapons/services/EnergyPackService.h"

namespace Quillmoor {

class EnergyBar final : public loom::Component, public Weapons::Service::IEnergyBar {
public:
    LOOM_COMPONENT(EnergyBar)

    loom::Color normalColor{0.3f, 0.8f, 1.0f, 1.0f};
    loom::Color depletedColor{1.0f, 0.3f, 0.3f, 1.0f};
    // The pulse's largest scale and the seconds of one way.
    float depletedPulseScale = 1.15f;
    float depletedPulseDuration = 0.25f;
    loom::Handle<loom::Transform> fill;

    static void Reflect(loom::Fields<EnergyBar>& f) {
        f.Add("normalColor", &EnergyBar::normalColor)
            .Add("depletedColor", &EnergyBar::depletedColor)
            .Add("depletedPulseScale", &EnergyBar::depletedPulseScale)
            .Add("depletedPulseDuration", &EnergyBar::depletedPulseDuration)
            .Add("fill", &EnergyBar::fill);
    }

    void Init() override;
    void SetDepletedState(bool isDepleted) override;
    void SetEnergyBar(float energy, float maxEnergy) override;

    float Value() const { return _value; }
    const loom::Color& FillColor() const { return _color; }
    bool IsShown() const { return _shown; }
    bool IsDepleted() const { return _depleted; }
    float PulseScale() const { return _pulse; }

protected:
    void OnDestroy() override { StopPulse(); }

private:
    void StopPulse();
    void SetPulse(float scale);

    float _value = 1.0f;
    loom::Color _color = normalColor;
    bool _shown = false;
    bool _depleted = false;
    float _pulse = 1.0f;
    loom::tween::Tween _pulseTween;
};

}  // namespace Quillmoor
