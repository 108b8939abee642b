#pragma once
// The one damage formula. Every peer computes the same value: each step is a
// single-precision operation in a fixed order, and the power is our own so
// that no platform maths library can change a bit of it.

#include <cstdint>

namespace Quillmoor::Common::Utilities {

class DamageFormula {
public:
    // round-half-even(max(1.025^(attack - defence) * mitigation * potency - negation, 1) * damageMultiplier).
    // Results beyond the 32-bit range saturate; a result that is not a number is 0.
    static int32_t Calculate(float finalPotency, float liveAttack, float liveDefence, float negation,
                             float mitigationMultiplier, float damageMultiplier);

    // 1.025 (the single-precision value nearest it) raised to `exponent`,
    // rounded to single precision.
    static float Power1025(float exponent);
    // base^exponent rounded to single precision, for a base given by its
    // natural logarithm split into a high and a low double (hi + lo), so that
    // no platform maths library is asked for the logarithm either.
    static float PowerFromLog(double lnBaseHi, double lnBaseLo, float exponent);
    // Round half to even, saturating at the 32-bit limits; NaN gives 0.
    static int32_t RoundHalfToEven(float v);
};

}  // namespace Quillmoor::Common::Utilities
