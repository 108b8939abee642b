#pragma once
// Two-dimensional Perlin (gradient) noise, as the map build samples it. Every
// peer must compute the same bits from the same inputs, so this is our own
// code: single precision, only additions, multiplications and floor (built
// without contraction into fused multiply-adds), and a permutation fixed here.

namespace loom::noise {

class Perlin {
public:
    // Smooth noise of period 256 along both axes, about 0 to 1 (0.5 at every
    // integer point). Values may stray slightly outside [0, 1].
    static float Noise(float x, float y);
    // The raw gradient noise, about −1 to 1 (0 at integer points).
    static float Signed(float x, float y);
};

}  // namespace loom::noise
