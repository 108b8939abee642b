#include "core/util/DeterministicMath.h"

#include <cstdint>
#include <limits>

namespace Quillmoor::Common::Utilities {

namespace {

// π/4 split into three parts whose products with small integers are exact.
constexpr float DP1 = 0.78515625f;
constexpr float DP2 = 2.4187564849853515625e-4f;
constexpr float DP3 = 3.77489497744594108e-8f;
constexpr float FourOverPi = 1.27323954473516f;

float SinPolynomial(float x, float z) {
    return ((-1.9515295891e-4f * z + 8.3321608736e-3f) * z - 1.6666654611e-1f) * z * x + x;
}
float CosPolynomial(float z) {
    return ((2.443315711809948e-5f * z - 1.388731625493765e-3f) * z + 4.166664568298827e-2f) * z * z - 0.5f * z +
           1.0f;
}

// Reduces |x| to the octant j (0 to 7, even) and the rest r in [−π/4, π/4].
void Reduce(float ax, int32_t& j, float& r) {
    j = static_cast<int32_t>(ax * FourOverPi);
    float y = static_cast<float>(j);
    if (j & 1) {
        j += 1;
        y += 1.0f;
    }
    j &= 7;
    r = ((ax - y * DP1) - y * DP2) - y * DP3;
}

bool Finite(float x) { return x == x && x - x == 0.0f; }

}  // namespace

float DeterministicMath::Sin(float x) {
    if (!Finite(x)) return std::numeric_limits<float>::quiet_NaN();
    float sign = 1.0f;
    float ax = x;
    if (ax < 0.0f) {
        ax = -ax;
        sign = -1.0f;
    }
    int32_t j = 0;
    float r = 0.0f;
    Reduce(ax, j, r);
    if (j > 3) {
        sign = -sign;
        j -= 4;
    }
    const float z = r * r;
    const float y = (j == 1 || j == 2) ? CosPolynomial(z) : SinPolynomial(r, z);
    return sign < 0.0f ? -y : y;
}

float DeterministicMath::Cos(float x) {
    if (!Finite(x)) return std::numeric_limits<float>::quiet_NaN();
    const float ax = x < 0.0f ? -x : x;
    int32_t j = 0;
    float r = 0.0f;
    Reduce(ax, j, r);
    float sign = 1.0f;
    if (j > 3) {
        j -= 4;
        sign = -sign;
    }
    if (j > 1) sign = -sign;
    const float z = r * r;
    const float y = (j == 1 || j == 2) ? SinPolynomial(r, z) : CosPolynomial(z);
    return sign < 0.0f ? -y : y;
}

}  // namespace Quillmoor::Common::Utilities
