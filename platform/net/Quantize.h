#pragma once
// Float <-> integer rules of networked state and remote-call arguments. Each
// property or argument names its rule; peers must compute them bit for bit
// alike, so both work in single precision exactly as written.
//
//   RoundedFloat<F>       stores round(value * F), halves away from zero;
//                         reads the integer / F (F = 10 or 1000)
//   ThousandthsFloat      stores trunc(value * 999.99994f +- 0.5f) in single
//                         precision; reads the integer * 0.001f. This is also
//                         the rule of a float declared without an accuracy.
//
// A value whose integer does not fit 32 bits (+-infinity, NaN, huge values)
// stores the minimum integer, as the truncating conversion of the target
// hardware does; the stored word is therefore the same on every peer.

#include <cmath>
#include <cstdint>
#include <limits>

namespace loom::net {

namespace detail {
inline int32_t ToInt32OrMin(float v) {
    // 2^31 is exactly representable; anything at or beyond is out of range.
    if (!(v >= -2147483648.0f && v < 2147483648.0f)) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(v);
}
}  // namespace detail

template <int Factor>
struct RoundedFloat {
    static int32_t Encode(float value) {
        float scaled = value * static_cast<float>(Factor);
        // std::round rounds halves away from zero.
        return detail::ToInt32OrMin(std::round(scaled));
    }
    static float Decode(int32_t stored) { return static_cast<float>(stored) / static_cast<float>(Factor); }
};

struct ThousandthsFloat {
    static int32_t Encode(float value) {
        float s = value * 999.99994f;
        return detail::ToInt32OrMin(s < 0.0f ? s - 0.5f : s + 0.5f);
    }
    static float Decode(int32_t stored) { return static_cast<float>(stored) * 0.001f; }
};

}  // namespace loom::net
