#pragma once
// The standard easing curves. Data assets store an ease by its name
// ("InOutSine"), so every value has a stable name.

#include <optional>
#include <string_view>

namespace loom::tween {

enum class Ease {
    Unset,  // the default ease of new tweens (OutQuad)
    Linear,
    InSine,
    OutSine,
    InOutSine,
    InQuad,
    OutQuad,
    InOutQuad,
    InCubic,
    OutCubic,
    InOutCubic,
    InQuart,
    OutQuart,
    InOutQuart,
    InQuint,
    OutQuint,
    InOutQuint,
    InExpo,
    OutExpo,
    InOutExpo,
    InCirc,
    OutCirc,
    InOutCirc,
    InElastic,
    OutElastic,
    InOutElastic,
    InBack,
    OutBack,
    InOutBack,
    InBounce,
    OutBounce,
    InOutBounce,
    Flash,
    InFlash,
    OutFlash,
    InOutFlash,
};

inline constexpr Ease kDefaultEase = Ease::OutQuad;

// The eased progress for a linear progress `t` in [0, 1]; 0 maps to 0 and 1 to
// 1 for every curve. The flash curves blink between 0 and 1; how often is
// `overshootOrAmplitude`, as tweens pass it.
float Evaluate(Ease ease, float t, float overshootOrAmplitude = 1.70158f, float period = 0.0f);

const char* ToString(Ease ease);
// Case-sensitive, as the names are written; nothing for an unknown name.
std::optional<Ease> EaseFromName(std::string_view name);

}  // namespace loom::tween
