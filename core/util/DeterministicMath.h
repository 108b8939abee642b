#pragma once
// Single-precision sine and cosine that give the same bits on every peer,
// compiler and optimisation level: our own range reduction and polynomials,
// made only of IEEE additions and multiplications in a fixed order (the
// project builds without fused multiply-add contraction). Map code uses
// these instead of the platform's functions, whose last bits differ between
// libraries. Accurate to a few units in the last place for |x| up to 8192.

namespace Quillmoor::Common::Utilities {

struct DeterministicMath {
    static float Sin(float x);
    static float Cos(float x);
};

}  // namespace Quillmoor::Common::Utilities
