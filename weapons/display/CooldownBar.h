#pragma once
// The world-space bar beside an agent that fills while its weapon cools down
// (the cooldown colour), empties again over the attack's cancel window (the
// cancel-window colour) and ends full, or winds up a charge (the windup
// colour). The fill runs on scaled time and is mirrored on the optional fill
// object's x scale.

#include "platform/engine/Color.h"
#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"
#include "platform/engine/Reflection.h"
#include "platform/engine/Transform.h"
#include "platform/tween/Ease.h"
#include "platform/tween/Tween.h"

namespace Quillmoor {

class CooldownBar final : public loom::Component {
public:
    LOOM_COMPONENT(CooldownBar)

    loom::Color cooldownColor{1.0f, 1.0f, 1.0f, 1.0f};
    loom::Color windupColor{1.0f, 0.75f, 0.2f, 1.0f};
    loom::Color cancelWindowColor{0.4f, 0.8f, 1.0f, 1.0f};
    loom::Handle<loom::Transform> fill;

    static void Reflect(loom::Fields<CooldownBar>& f) {
        f.Add("cooldownColor", &CooldownBar::cooldownColor)
            .Add("windupColor", &CooldownBar::windupColor)
            .Add("cancelWindowColor", &CooldownBar::cancelWindowColor)
            .Add("fill", &CooldownBar::fill);
    }

    // From empty to full over attackDuration − cancelWindowDuration seconds
    // (ease in-sine), in the cooldown colour; then, with a cancel window,
    // back to empty over it in the cancel-window colour, ending full in the
    // cooldown colour.
    void UpdateAttackDuration(float attackDuration, float cancelWindowDuration);
    // Full at once, in the windup colour.
    void UpdateWindupDuration();
    // From empty to full over `duration` seconds, in the windup colour.
    void UpdateWindupDuration(float duration);

    float Fill() const { return _fill; }
    const loom::Color& FillColor() const { return _color; }
    bool IsFilling() const { return _tween.IsActive(); }
    // The seconds of the last fill; 0 when the bar was made full at once.
    float FillDuration() const { return _duration; }

protected:
    void OnDestroy() override { _tween.Kill(); }

private:
    void Run(const loom::Color& color, float duration, loom::tween::Ease ease);
    void SetFill(float value);

    float _fill = 1.0f;
    float _duration = 0.0f;
    loom::Color _color = cooldownColor;
    loom::tween::Tween _tween;
};

}  // namespace Quillmoor
