#pragma once
// Single-precision elementary functions that give the same bits on every peer,
// compiler and optimisation level: our own range reduction and polynomials,
// made only of IEEE additions and multiplications in a fixed order (the
// project builds without fused multiply-add contraction). Map code uses
// these instead of the platform's functions, whose last bits differ between
// libraries. Sine, cosine and tangent are accurate to a few units in the last
// place for |x| up to 8192; the others over their whole range, except that
// Pow's error grows with |y × log x| (it is Exp(y × Log(x))).

namespace Quillmoor::Common::Utilities {

struct DeterministicMath {
    static float Sin(float x);
    static float Cos(float x);
    static float Tan(float x);
    static float Atan(float x);
    static float Exp(float x);
    // The natural logarithm; NaN below 0, −∞ at 0.
    static float Log(float x);
    // x to the power y; a negative x only with an integer y (else NaN).
    static float Pow(float x, float y);
};

}  // namespace Quillmoor::Common::Utilities
