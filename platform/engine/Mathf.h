/*
 * Supplies stateless functions for clamping, interpolation, wrapping, comparison and rounding. The
 * larger ones build on the smaller: Clamp01 bounds Lerp and InverseLerp, and Repeat underlies
 * PingPong and DeltaAngle.
 */
#pragma once
// Scalar helpers. All simulation maths is single precision and built without
// fused multiply-add contraction, so every peer computes the same bits.

#include <cmath>
#include <cstdint>

namespace loom::Mathf {

inline constexpr float PI = 3.14159265358979f;
inline constexpr float Deg2Rad = PI / 180.0f;
inline constexpr float Rad2Deg = 57.29578f;
// The smallest positive float, a denormal; far too small to serve as a tolerance by itself.
inline constexpr float Epsilon = 1.401298e-45f;
inline constexpr float Infinity = INFINITY;

inline float Abs(float v) {
    return std::fabs(v);
}
inline float Min(float a, float b) {
    return a < b ? a : b;
}
inline float Max(float a, float b) {
    return a > b ? a : b;
}
inline int Min(int a, int b) {
    return a < b ? a : b;
}
inline int Max(int a, int b) {
    return a > b ? a : b;
}
inline float Clamp(float v, float lo, float hi) {
    return v < lo ? lo : (v > hi ? hi : v);
}
inline int Clamp(int v, int lo, int hi) {
    return v < lo ? lo : (v > hi ? hi : v);
}
inline float Clamp01(float v) {
    return Clamp(v, 0.0f, 1.0f);
}
inline float Lerp(float a, float b, float t) {
    return a + (b - a) * Clamp01(t);
}
inline float LerpUnclamped(float a, float b, float t) {
    return a + (b - a) * t;
}
inline float InverseLerp(float a, float b, float v) {
    // Equal ends would divide by zero, so an empty range gives 0.
    return a != b ? Clamp01((v - a) / (b - a)) : 0.0f;
}
inline float Sign(float v) {
    return v >= 0.0f ? 1.0f : -1.0f;
}
inline float Sqrt(float v) {
    return std::sqrt(v);
}
inline float Sin(float v) {
    return std::sin(v);
}
inline float Cos(float v) {
    return std::cos(v);
}
inline float Atan2(float y, float x) {
    return std::atan2(y, x);
}
inline float Floor(float v) {
    return std::floor(v);
}
inline float Ceil(float v) {
    return std::ceil(v);
}
inline int FloorToInt(float v) {
    return static_cast<int>(std::floor(v));
}
inline int CeilToInt(float v) {
    return static_cast<int>(std::ceil(v));
}
inline float Repeat(float t, float length) {
    // Floor wraps negatives upward: t = -30 with length 360 gives -30 + 360 = 330. The clamp
    // catches rounding, yet a tiny negative t can still return length itself.
    return Clamp(t - std::floor(t / length) * length, 0.0f, length);
}
inline float PingPong(float t, float length) {
    // With length 3, t = 5 stays 5 in the doubled range and folds back to 3 - 2 = 1.
    t = Repeat(t, length * 2.0f);
    return length - Abs(t - length);
}
inline bool Approximately(float a, float b) {
    // The tolerance is relative, about 0.001 for values near 1000; the Epsilon term lets two zeros
    // pass the strict comparison.
    return Abs(b - a) < Max(1e-6f * Max(Abs(a), Abs(b)), Epsilon * 8.0f);
}
// Shortest signed difference between two angles in degrees, in (-180, 180].
inline float DeltaAngle(float current, float target) {
    float d = Repeat(target - current, 360.0f);
    if (d > 180.0f) d -= 360.0f;
    return d;
}
inline float MoveTowards(float current, float target, float maxDelta) {
    // Returning target itself on the last step prevents overshooting it.
    if (Abs(target - current) <= maxDelta) return target;
    return current + Sign(target - current) * maxDelta;
}

// Rounds to the nearest integer; a value exactly halfway goes to the even one.
inline float Round(float v) {
    // nearbyint follows the current rounding mode; ties go to even under the default one.
    return std::nearbyint(v);
}
inline double Round(double v) {
    return std::nearbyint(v);
}
inline int RoundToInt(float v) {
    return static_cast<int>(std::nearbyint(v));
}
int RoundHalfToEvenInt(double v);

}  // namespace loom::Mathf
