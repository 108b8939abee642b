/*
 * Maps linear progress to eased progress with one closed formula per curve, and converts eases to
 * and from their stored names. Evaluate settles both ends of the range first, then picks the
 * formula, handing the bounce, elastic and flash families to helpers that the in, out and in-out
 * variants share. The in-out variants squeeze two half-size curves together so that they meet at
 * 0.5. Nothing here keeps state, so a result depends on the arguments alone.
 */
#include "platform/tween/Ease.h"

#include <cmath>

#include "platform/engine/Mathf.h"

namespace loom::tween {
namespace {

constexpr float kPi = Mathf::PI;
constexpr float kHalfPi = Mathf::PI * 0.5f;

float OutBounce(float t) {
    if (t < 1.0f / 2.75f) return 7.5625f * t * t;
    if (t < 2.0f / 2.75f) {
        t -= 1.5f / 2.75f;
        return 7.5625f * t * t + 0.75f;
    }
    if (t < 2.5f / 2.75f) {
        t -= 2.25f / 2.75f;
        return 7.5625f * t * t + 0.9375f;
    }
    t -= 2.625f / 2.75f;
    return 7.5625f * t * t + 0.984375f;
}

float Elastic(float t, float amplitude, float period, bool out) {
    if (t <= 0.0f) return 0.0f;
    if (t >= 1.0f) return 1.0f;
    if (period == 0.0f) period = 0.3f;
    float s;
    // The phase shift s makes the sine term cancel the offset at the curve's resting end. An
    // amplitude below 1 has no arcsine of its inverse, so it is raised to 1, where the shift is a
    // quarter period: 0.075 for the default period of 0.3.
    if (amplitude < 1.0f) {
        amplitude = 1.0f;
        s = period / 4.0f;
    } else {
        s = period / (2.0f * kPi) * std::asin(1.0f / amplitude);
    }
    if (out) return amplitude * std::pow(2.0f, -10.0f * t) * std::sin((t - s) * (2.0f * kPi) / period) + 1.0f;
    t -= 1.0f;
    return -(amplitude * std::pow(2.0f, 10.0f * t) * std::sin((t - s) * (2.0f * kPi) / period));
}

// Blinks `count` times between 0 and the curve, ending on 1.
float Flash(float t, float count, int kind) {
    int steps = static_cast<int>(std::ceil(count));
    if (steps < 1) steps = 1;
    float stepDuration = 1.0f / static_cast<float>(steps);
    // Steps count from 1, odd ones rising and even ones falling, and a boundary belongs to the
    // step it ends. With count 4 and t = 0.375 a step lasts 0.25, so this is step 2, half done: v
    // is 0.5 and kind 0 returns 0.375 * 0.5 = 0.1875.
    int step = static_cast<int>(std::ceil(t / stepDuration));
    if (step < 1) step = 1;
    float local = (t - stepDuration * static_cast<float>(step - 1)) / stepDuration;
    bool rising = (step % 2) == 1;
    float v = rising ? local : 1.0f - local;
    float base = t;
    if (kind == 1) base = t * t;
    if (kind == 2) base = 1.0f - (1.0f - t) * (1.0f - t);
    if (kind == 3) base = t < 0.5f ? 2.0f * t * t : 1.0f - 2.0f * (1.0f - t) * (1.0f - t);
    if (t >= 1.0f) return 1.0f;
    return base * v + (1.0f - v) * 0.0f;
}

}  // namespace

// The overshoot argument changes meaning with the family: how far the back curves overshoot, the
// amplitude of the elastic ones, the blink count of the flash ones. The other curves ignore it.
float Evaluate(Ease ease, float t, float overshoot, float period) {
    // The ends are fixed here because some formulas miss them: InExpo would give 2^-10, about
    // 0.001, at t = 0. The clamp also keeps the square roots of the circular curves away from
    // negative input. Between the ends, back and elastic results may leave the range 0 to 1.
    if (t <= 0.0f) return 0.0f;
    if (t >= 1.0f) return 1.0f;
    switch (ease) {
        case Ease::Unset:
            return Evaluate(kDefaultEase, t, overshoot, period);
        case Ease::Linear:
            return t;
        case Ease::InSine:
            return 1.0f - std::cos(t * kHalfPi);
        case Ease::OutSine:
            return std::sin(t * kHalfPi);
        case Ease::InOutSine:
            return -0.5f * (std::cos(kPi * t) - 1.0f);
        case Ease::InQuad:
            return t * t;
        case Ease::OutQuad:
            return -t * (t - 2.0f);
        case Ease::InOutQuad:
            return t < 0.5f ? 2.0f * t * t : -1.0f + (4.0f - 2.0f * t) * t;
        case Ease::InCubic:
            return t * t * t;
        case Ease::OutCubic: {
            float u = t - 1.0f;
            return u * u * u + 1.0f;
        }
        case Ease::InOutCubic: {
            if (t < 0.5f) return 4.0f * t * t * t;
            float u = 2.0f * t - 2.0f;
            return 0.5f * u * u * u + 1.0f;
        }
        case Ease::InQuart:
            return t * t * t * t;
        case Ease::OutQuart: {
            float u = t - 1.0f;
            return 1.0f - u * u * u * u;
        }
        case Ease::InOutQuart: {
            if (t < 0.5f) return 8.0f * t * t * t * t;
            float u = t - 1.0f;
            return 1.0f - 8.0f * u * u * u * u;
        }
        case Ease::InQuint:
            return t * t * t * t * t;
        case Ease::OutQuint: {
            float u = t - 1.0f;
            return u * u * u * u * u + 1.0f;
        }
        case Ease::InOutQuint: {
            if (t < 0.5f) return 16.0f * t * t * t * t * t;
            float u = 2.0f * t - 2.0f;
            return 0.5f * u * u * u * u * u + 1.0f;
        }
        case Ease::InExpo:
            return std::pow(2.0f, 10.0f * (t - 1.0f));
        case Ease::OutExpo:
            return 1.0f - std::pow(2.0f, -10.0f * t);
        case Ease::InOutExpo:
            if (t < 0.5f) return 0.5f * std::pow(2.0f, 20.0f * t - 10.0f);
            return 1.0f - 0.5f * std::pow(2.0f, -20.0f * t + 10.0f);
        case Ease::InCirc:
            return 1.0f - std::sqrt(1.0f - t * t);
        case Ease::OutCirc: {
            float u = t - 1.0f;
            return std::sqrt(1.0f - u * u);
        }
        case Ease::InOutCirc:
            if (t < 0.5f) return 0.5f * (1.0f - std::sqrt(1.0f - 4.0f * t * t));
            return 0.5f * (std::sqrt(1.0f - (2.0f * t - 2.0f) * (2.0f * t - 2.0f)) + 1.0f);
        case Ease::InElastic:
            return Elastic(t, overshoot, period, false);
        case Ease::OutElastic:
            return Elastic(t, overshoot, period, true);
        case Ease::InOutElastic:
            // The in-out default period of 0.45 has to be filled in before the call, because
            // Elastic would turn a 0 into 0.3.
            if (t < 0.5f) return 0.5f * Elastic(2.0f * t, overshoot, period == 0.0f ? 0.45f : period, false);
            return 0.5f + 0.5f * Elastic(2.0f * t - 1.0f, overshoot, period == 0.0f ? 0.45f : period, true);
        case Ease::InBack:
            // Goes below 0 first: with the default overshoot the lowest value is about -0.1, near
            // t = 0.42.
            return t * t * ((overshoot + 1.0f) * t - overshoot);
        case Ease::OutBack: {
            float u = t - 1.0f;
            return u * u * ((overshoot + 1.0f) * u + overshoot) + 1.0f;
        }
        case Ease::InOutBack: {
            // Each half is drawn at half height, which would also halve the dip. The factor 1.525
            // makes up for it and keeps the dip near 0.1 for the default overshoot.
            float s = overshoot * 1.525f;
            if (t < 0.5f) {
                float u = 2.0f * t;
                return 0.5f * (u * u * ((s + 1.0f) * u - s));
            }
            float u = 2.0f * t - 2.0f;
            return 0.5f * (u * u * ((s + 1.0f) * u + s) + 2.0f);
        }
        case Ease::InBounce:
            // The in variant is the out curve turned by half a circle, so both share the same
            // pieces.
            return 1.0f - OutBounce(1.0f - t);
        case Ease::OutBounce:
            return OutBounce(t);
        case Ease::InOutBounce:
            if (t < 0.5f) return 0.5f * (1.0f - OutBounce(1.0f - 2.0f * t));
            return 0.5f * OutBounce(2.0f * t - 1.0f) + 0.5f;
        case Ease::Flash:
            return Flash(t, overshoot, 0);
        case Ease::InFlash:
            return Flash(t, overshoot, 1);
        case Ease::OutFlash:
            return Flash(t, overshoot, 2);
        case Ease::InOutFlash:
            return Flash(t, overshoot, 3);
    }
    return t;
}

namespace {
struct Named {
    Ease ease;
    const char* name;
};
// Both lookups below read this table, so a new ease needs a row here: without one ToString answers
// "Unset" and EaseFromName finds nothing. Renaming a row breaks assets that store the old name.
constexpr Named kNames[] = {
    {Ease::Unset, "Unset"},           {Ease::Linear, "Linear"},
    {Ease::InSine, "InSine"},         {Ease::OutSine, "OutSine"},
    {Ease::InOutSine, "InOutSine"},   {Ease::InQuad, "InQuad"},
    {Ease::OutQuad, "OutQuad"},       {Ease::InOutQuad, "InOutQuad"},
    {Ease::InCubic, "InCubic"},       {Ease::OutCubic, "OutCubic"},
    {Ease::InOutCubic, "InOutCubic"}, {Ease::InQuart, "InQuart"},
    {Ease::OutQuart, "OutQuart"},     {Ease::InOutQuart, "InOutQuart"},
    {Ease::InQuint, "InQuint"},       {Ease::OutQuint, "OutQuint"},
    {Ease::InOutQuint, "InOutQuint"}, {Ease::InExpo, "InExpo"},
    {Ease::OutExpo, "OutExpo"},       {Ease::InOutExpo, "InOutExpo"},
    {Ease::InCirc, "InCirc"},         {Ease::OutCirc, "OutCirc"},
    {Ease::InOutCirc, "InOutCirc"},   {Ease::InElastic, "InElastic"},
    {Ease::OutElastic, "OutElastic"}, {Ease::InOutElastic, "InOutElastic"},
    {Ease::InBack, "InBack"},         {Ease::OutBack, "OutBack"},
    {Ease::InOutBack, "InOutBack"},   {Ease::InBounce, "InBounce"},
    {Ease::OutBounce, "OutBounce"},   {Ease::InOutBounce, "InOutBounce"},
    {Ease::Flash, "Flash"},           {Ease::InFlash, "InFlash"},
    {Ease::OutFlash, "OutFlash"},     {Ease::InOutFlash, "InOutFlash"},
};
}  // namespace

const char* ToString(Ease ease) {
    for (auto& n : kNames) {
        if (n.ease == ease) return n.name;
    }
    return "Unset";
}

// "Unset" is a known name and yields Ease::Unset, which differs from the empty result for an
// unknown one.
std::optional<Ease> EaseFromName(std::string_view name) {
    for (auto& n : kNames) {
        if (name == n.name) return n.ease;
    }
    return std::nullopt;
}

}  // namespace loom::tween
