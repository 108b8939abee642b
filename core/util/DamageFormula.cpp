#include "core/util/DamageFormula.h"

#include <cmath>
#include <limits>

#include "core/util/StrictFloat.h"

QUILLMOOR_STRICT_FLOAT_FILE

namespace Quillmoor::Common::Utilities {

namespace {
// ln(1.02499997615814208984375) split in a high and a low double.
constexpr double kLnBaseHi = 0x1.949039e8106ffp-6;
constexpr double kLnBaseLo = 0x1.3bb483a2280c4p-60;
constexpr double kLn2Hi = 6.93147180369123816490e-01;  // trailing zero bits: k * kLn2Hi is exact
constexpr double kLn2Lo = 1.90821492927058770002e-10;
constexpr double kInvLn2 = 1.44269504088896338700e+00;

// e^t from additions, products and an exact scaling only, so every IEEE
// platform gives the same bits.
double DeterministicExp(double t) {
    if (std::isnan(t)) return t;
    if (t > 709.0) return std::numeric_limits<double>::infinity();
    if (t < -745.0) return 0.0;
    const double k = std::floor(Rounded(t * kInvLn2) + 0.5);
    const double r = (t - Rounded(k * kLn2Hi)) - Rounded(k * kLn2Lo);  // |r| <= 0.35
    // Taylor series to degree 16; its remainder is far below a double's rounding.
    double sum = 1.0;
    for (int n = 16; n >= 1; --n) sum = 1.0 + r * sum / static_cast<double>(n);
    return std::ldexp(sum, static_cast<int>(k));
}
}  // namespace

float DamageFormula::Power1025(float exponent) {
    return PowerFromLog(kLnBaseHi, kLnBaseLo, exponent);
}

float DamageFormula::PowerFromLog(double lnBaseHi, double lnBaseLo, float exponent) {
    if (exponent == 0.0f) return 1.0f;
    const double y = static_cast<double>(exponent);
    const double hi = Rounded(y * lnBaseHi);
    const double lo = Rounded(y * lnBaseLo);
    return static_cast<float>(DeterministicExp(hi + lo));
}

int32_t DamageFormula::RoundHalfToEven(float v) {
    if (std::isnan(v)) return 0;
    if (v >= 2147483647.0f) return std::numeric_limits<int32_t>::max();
    if (v <= -2147483648.0f) return std::numeric_limits<int32_t>::min();
    const float f = std::floor(v);
    const float diff = v - f;  // exact for single precision
    int64_t r = static_cast<int64_t>(f);
    if (diff > 0.5f || (diff == 0.5f && (r % 2 != 0))) ++r;
    if (r > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
    return static_cast<int32_t>(r);
}

int32_t DamageFormula::Calculate(float finalPotency, float liveAttack, float liveDefence, float negation,
                                 float mitigationMultiplier, float damageMultiplier) {
    const float p = Power1025(liveAttack - liveDefence);
    float v = p * mitigationMultiplier;
    v = Rounded(v * finalPotency);
    v = v - negation;
    if (!(v >= 1.0f)) v = 1.0f;  // also turns a value that is not a number into 1
    v = Rounded(v * damageMultiplier);
    return RoundHalfToEven(v);
}

}  // namespace Quillmoor::Common::Utilities
