/*
 * Drives the bar's fill with a single tween handle that each phase takes over from the last. Timed
 * fills go through Run, while the instant windup sets its state directly. All of them write
 * through SetFill, which keeps the stored value and the fill object's scale in step.
 */
#include "weapons/display/CooldownBar.h"

#include <algorithm>

namespace Quillmoor {

void CooldownBar::UpdateAttackDuration(float attackDuration, float cancelWindowDuration) {
    Run(cooldownColor, attackDuration - cancelWindowDuration, loom::tween::Ease::InSine);
    if (!(cancelWindowDuration > 0.0f)) return;
    auto cancelWindow = [this, cancelWindowDuration] {
        _color = cancelWindowColor;
        _tween = loom::tween::To([this] { return _fill; }, [this](float v) { SetFill(v); }, 0.0f,
                                 cancelWindowDuration)
                     .SetTarget(loom::tween::Target::Of(gameObject()))
                     .OnComplete([this] {
                         _color = cooldownColor;
                         SetFill(1.0f);
                     });
    };
    // A first phase of zero or negative length leaves no tween to complete, so the window starts
    // at once. With 1.0 and 0.3 the bar fills for 0.7 s, then empties for 0.3 s.
    if (_tween.IsActive())
        _tween.OnComplete(cancelWindow);
    else
        cancelWindow();
}

void CooldownBar::UpdateWindupDuration() {
    _tween.Kill();
    _duration = 0.0f;
    _color = windupColor;
    SetFill(1.0f);
}

void CooldownBar::UpdateWindupDuration(float duration) {
    Run(windupColor, duration, loom::tween::Ease::Linear);
}

void CooldownBar::Run(const loom::Color& color, float duration, loom::tween::Ease ease) {
    // The old tween must stop first, or it would keep writing the fill against the new one.
    _tween.Kill();
    _color = color;
    _duration = duration > 0.0f ? duration : 0.0f;
    SetFill(0.0f);
    // Nothing to wait for: the bar is full at once.
    if (!(duration > 0.0f)) {
        SetFill(1.0f);
        return;
    }
    _tween = loom::tween::To([this] { return _fill; }, [this](float v) { SetFill(v); }, 1.0f, duration)
                 .SetEase(ease)
                 .SetTarget(loom::tween::Target::Of(gameObject()));
}

void CooldownBar::SetFill(float value) {
    _fill = std::clamp(value, 0.0f, 1.0f);
    if (loom::Transform* bar = fill.Get()) {
        loom::Vector3 scale = bar->localScale();
        scale.x = _fill;
        bar->SetLocalScale(scale);
    }
}

}  // namespace Quillmoor
