/*
 * Computes elementary functions in single precision by one pattern: shrink the argument to a small
 * range, evaluate a polynomial there, then undo the shrinking with a sign, an offset or a power of
 * two. Sin, Cos and Tan share Reduce, and Pow is built on Log and Exp. Products that feed a sum
 * mostly pass through Rounded or MulAdd, so regrouping terms or merging steps can change the last
 * bits of a result. There is no shared state.
 */
#include "core/util/DeterministicMath.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

#include "core/util/StrictFloat.h"

QUILLMOOR_STRICT_FLOAT_FILE

namespace Quillmoor::Common::Utilities {

namespace {

// a × b + c with the product rounded first, never fused.
float MulAdd(float a, float b, float c) {
    return Rounded(a * b) + c;
}

// π/4 split into three parts whose products with small integers are exact.
constexpr float DP1 = 0.78515625f;
constexpr float DP2 = 2.4187564849853515625e-4f;
constexpr float DP3 = 3.77489497744594108e-8f;
constexpr float FourOverPi = 1.27323954473516f;

// Gives x + x·z·p(z) with z = x²; adding the small correction to x last keeps the rounding error
// low.
float SinPolynomial(float x, float z) {
    const float p = MulAdd(MulAdd(-1.9515295891e-4f, z, 8.3321608736e-3f), z, -1.6666654611e-1f);
    return MulAdd(Rounded(p * z), x, x);
}
float CosPolynomial(float z) {
    const float p =
        MulAdd(MulAdd(2.443315711809948e-5f, z, -1.388731625493765e-3f), z, 4.166664568298827e-2f);
    return Rounded(Rounded(p * z) * z) - Rounded(0.5f * z) + 1.0f;
}

// Reduces |x| to the octant j (0 to 7, even) and the rest r in [−π/4, π/4].
void Reduce(float ax, int32_t& j, float& r) {
    // An odd octant moves up to the next even one, which centres r on zero. For ax = 1, 1.27
    // truncates to 1 and becomes 2, so r = 1 − π/2 = −0.571.
    j = static_cast<int32_t>(ax * FourOverPi);
    float y = static_cast<float>(j);
    if (j & 1) {
        j += 1;
        y += 1.0f;
    }
    // Only the octant wraps, so 8 becomes 0; y keeps the full count because the subtraction below
    // needs it.
    j &= 7;
    r = ((ax - Rounded(y * DP1)) - Rounded(y * DP2)) - Rounded(y * DP3);
}

bool Finite(float x) {
    // Infinity minus itself is NaN, so the second test rejects infinities and the first NaN.
    return x == x && x - x == 0.0f;
}

constexpr float Infinity = std::numeric_limits<float>::infinity();
constexpr float NaN = std::numeric_limits<float>::quiet_NaN();

// value × 2^n by exact multiplications with powers of two built from bits.
float ScaleByPowerOfTwo(float value, int32_t n) {
    // The exponent field holds e + 127, which is a normal number only for e from −126 to 127; the
    // loops below bring n into that range. Exp(88.7) needs this: its n is 128, done as 2^127 and
    // then 2^1.
    auto power = [](int32_t e) { return std::bit_cast<float>(static_cast<uint32_t>(e + 127) << 23); };
    while (n > 127) {
        value *= power(127);
        n -= 127;
    }
    while (n < -126) {
        value *= power(-126);
        n += 126;
    }
    return value * power(n);
}

}  // namespace

float DeterministicMath::Sin(float x) {
    if (!Finite(x)) return NaN;
    float sign = 1.0f;
    float ax = x;
    if (ax < 0.0f) {
        ax = -ax;
        sign = -1.0f;
    }
    int32_t j = 0;
    float r = 0.0f;
    Reduce(ax, j, r);
    // Half a turn further on, the sine is the same with the opposite sign.
    if (j > 3) {
        sign = -sign;
        j -= 4;
    }
    const float z = r * r;
    // Reduce leaves only even octants, so j is 0 or 2 here. Sin(1) has j = 2 and takes the cosine
    // of −0.571, about 0.841.
    const float y = (j == 1 || j == 2) ? CosPolynomial(z) : SinPolynomial(r, z);
    return sign < 0.0f ? -y : y;
}

float DeterministicMath::Cos(float x) {
    if (!Finite(x)) return NaN;
    const float ax = x < 0.0f ? -x : x;
    int32_t j = 0;
    float r = 0.0f;
    Reduce(ax, j, r);
    float sign = 1.0f;
    if (j > 3) {
        j -= 4;
        sign = -sign;
    }
    // A quarter turn on, cos(π/2 + r) is −sin(r). For x = 2, j is 2 and r is 0.429, giving about
    // −0.416; in octant 6 the two sign changes cancel.
    if (j > 1) sign = -sign;
    const float z = r * r;
    const float y = (j == 1 || j == 2) ? SinPolynomial(r, z) : CosPolynomial(z);
    return sign < 0.0f ? -y : y;
}

float DeterministicMath::Tan(float x) {
    if (!Finite(x)) return NaN;
    const float ax = x < 0.0f ? -x : x;
    int32_t j = 0;
    float r = 0.0f;
    Reduce(ax, j, r);
    const float z = r * r;
    float y = r;
    // Below this the cubic term is too small to alter a single-precision r.
    if (ax > 1.0e-4f) {
        float p = MulAdd(9.38540185543e-3f, z, 3.11992232697e-3f);
        p = MulAdd(p, z, 2.44301354525e-2f);
        p = MulAdd(p, z, 5.34112807005e-2f);
        p = MulAdd(p, z, 1.33387994085e-1f);
        p = MulAdd(p, z, 3.33331568548e-1f);
        y = MulAdd(Rounded(p * z), r, r);
    }
    // Tangent repeats every half turn, so octant 4 needs nothing, while 2 and 6 use tan(π/2 + r) =
    // −1 / tan(r).
    if (j & 2) y = -1.0f / y;
    return x < 0.0f ? -y : y;
}

float DeterministicMath::Atan(float x) {
    if (x != x) return NaN;
    float ax = x < 0.0f ? -x : x;
    float base = 0.0f;
    // Large values use atan(x) = π/2 + atan(−1/x), middle ones π/4 + atan((x − 1)/(x + 1)).
    // Infinity thus becomes −0 and gives π/2, and 1 becomes 0 and gives π/4.
    if (ax > 2.414213562373095f) {  // tan 3π/8
        base = 1.5707963267948966f;
        ax = -1.0f / ax;
    } else if (ax > 0.4142135623730950f) {  // tan π/8
        base = 0.7853981633974483f;
        ax = (ax - 1.0f) / (ax + 1.0f);
    }
    const float z = ax * ax;
    float p = MulAdd(8.05374449538e-2f, z, -1.38776856032e-1f);
    p = MulAdd(p, z, 1.99777106478e-1f);
    p = MulAdd(p, z, -3.33329491539e-1f);
    const float y = base + MulAdd(Rounded(p * z), ax, ax);
    return x < 0.0f ? -y : y;
}

float DeterministicMath::Exp(float x) {
    if (x != x) return NaN;
    if (x > 88.72283905206835f) return Infinity;
    if (x < -103.278929903431851103f) return 0.0f;
    // n is the whole number nearest x / ln 2, so e^x = 2^n · e^r with |r| about 0.35 at most. For
    // x = 1, n is 1, r is 0.307 and the result 2 · 1.359 = 2.718.
    const float n = std::floor(MulAdd(1.44269504088896341f, x, 0.5f));  // floor is exact
    // ln 2 is split in two; the first part has so few bits that its product with n is exact.
    float r = x - Rounded(n * 0.693359375f);
    r = r - Rounded(n * -2.12194440e-4f);
    const float z = r * r;
    float p = MulAdd(1.9875691500e-4f, r, 1.3981999507e-3f);
    p = MulAdd(p, r, 8.3334519073e-3f);
    p = MulAdd(p, r, 4.1665795894e-2f);
    p = MulAdd(p, r, 1.6666665459e-1f);
    p = MulAdd(p, r, 5.0000001201e-1f);
    return ScaleByPowerOfTwo(MulAdd(p, z, r) + 1.0f, static_cast<int32_t>(n));
}

float DeterministicMath::Log(float x) {
    if (x != x || x < 0.0f) return NaN;
    if (x == 0.0f) return -Infinity;
    if (x == Infinity) return Infinity;
    // x = m × 2^e with m in [0.5, 1), read from the bits (subnormals scaled first).
    int32_t e = 0;
    // A subnormal has an exponent field of 0 that does not show its size; scaling makes it normal
    // and e takes the factor back.
    if (x < std::numeric_limits<float>::min()) {
        x *= 16777216.0f;  // 2^24
        e -= 24;
    }
    const uint32_t bits = std::bit_cast<uint32_t>(x);
    e += static_cast<int32_t>((bits >> 23) & 0xffu) - 126;
    float m = std::bit_cast<float>((bits & 0x007fffffu) | 0x3f000000u);
    // Doubling a small m keeps m − 1 between about −0.293 and 0.414, where the polynomial is used.
    // For x = 8, e = 4 and m = 0.5 become e = 3 and m = 0, so the result is 3 · ln 2.
    if (m < 0.707106781186547524f) {
        e -= 1;
        m = m + m - 1.0f;
    } else {
        m = m - 1.0f;
    }
    const float z = m * m;
    float p = MulAdd(7.0376836292e-2f, m, -1.1514610310e-1f);
    p = MulAdd(p, m, 1.1676998740e-1f);
    p = MulAdd(p, m, -1.2420140846e-1f);
    p = MulAdd(p, m, 1.4249322787e-1f);
    p = MulAdd(p, m, -1.6668057665e-1f);
    p = MulAdd(p, m, 2.0000714765e-1f);
    p = MulAdd(p, m, -2.4999993993e-1f);
    p = MulAdd(p, m, 3.3333331174e-1f);
    float y = Rounded(Rounded(p * m) * z);
    const float fe = static_cast<float>(e);
    y = MulAdd(-2.12194440e-4f, fe, y);
    y = MulAdd(-0.5f, z, y);
    return MulAdd(0.693359375f, fe, m + y);
}

float DeterministicMath::Pow(float x, float y) {
    // Tested before NaN, so even a NaN base gives 1 here.
    if (y == 0.0f) return 1.0f;
    if (x != x || y != y) return NaN;
    if (x == 0.0f) return y > 0.0f ? 0.0f : Infinity;
    if (x > 0.0f) return Exp(y * Log(x));
    if (std::floor(y) != y) return NaN;
    const float magnitude = Exp(y * Log(-x));
    // From 2^24 up, every single-precision number is an even integer; the limit also keeps the
    // cast in range. Pow(−2, 3) takes the magnitude 8 and returns about −8.
    const bool odd = std::fabs(y) < 16777216.0f && static_cast<int64_t>(y) % 2 != 0;
    return odd ? -magnitude : magnitude;
}

}  // namespace Quillmoor::Common::Utilities
