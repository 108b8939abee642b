/*
 * Turns 2-D directions into facing indices and fixed diagonals, and places objects on a flattened
 * circle or turns them about y. The direction lookups start from SignedAngleFromUp, and the
 * Vector2 overloads of the facing tests go through DirectionToIndex to the index overloads. The
 * circle methods share Theta, which maps a 0 to 1 parameter to radians, and halve the vertical
 * part. The two SetParameter methods write the object's local transform.
 */
#include "core/util/DirectionHelper.h"

#include <cmath>
#include <string>

#include "platform/engine/Log.h"
#include "platform/engine/Mathf.h"
#include "platform/engine/Reflection.h"
#include "platform/engine/Transform.h"

namespace Quillmoor {

namespace {
// 1 / sqrt(2): a vector with this size in both components has length 1.
constexpr float kDiagonal = 0.70710677f;

// Clamping pins values below 0 to the start of the circle and values above 1 to its end, which is
// the same point; 0.25 gives PI / 2.
float Theta(float t) {
    return loom::Mathf::Clamp01(t) * 2.0f * loom::Mathf::PI;
}
}  // namespace

float DirectionHelper::SignedAngleFromUp(loom::Vector2 dir) {
    return loom::Vector2::SignedAngle(loom::Vector2::up(), dir.normalized());
}

int32_t DirectionHelper::DirectionToIndex(loom::Vector2 dir) {
    float a = SignedAngleFromUp(dir);
    // Wraps the clockwise half into 180 to 360, so right, at -90, becomes 270. Exact left (90)
    // then counts as FrontLeft, exact down (180) and right (270) as FrontRight.
    if (a < 0.0f) a += 360.0f;
    if (a > 0.0f && a < 90.0f) return BackLeft;
    if (a >= 90.0f && a < 180.0f) return FrontLeft;
    if (a >= 180.0f && a <= 270.0f) return FrontRight;
    return BackRight;
}

int32_t DirectionHelper::DirectionToIndex(loom::Vector2 dir, int32_t sliceCount, bool shouldAddHalfStep) {
    const float step = 360.0f / static_cast<float>(sliceCount);
    float a = SignedAngleFromUp(dir);
    // The half step goes in before the wrap. With 4 slices, -10 becomes 35 and lands in slice 0;
    // wrapped first, it would reach 350 + 45 = 395 and give index 4.
    if (shouldAddHalfStep) a += step / 2.0f;
    if (a < 0.0f) a += 360.0f;
    return static_cast<int32_t>(std::floor(a / step));
}

loom::Vector2 DirectionHelper::GetFixedDirection_Normalized(loom::Vector2 direction) {
    switch (DirectionToIndex(direction)) {
        case BackLeft:
            return {-kDiagonal, kDiagonal};
        case FrontLeft:
            return {-kDiagonal, -kDiagonal};
        case FrontRight:
            return {kDiagonal, -kDiagonal};
        default:
            return {kDiagonal, kDiagonal};
    }
}

bool DirectionHelper::IsFrontFacing(loom::Vector2 lookDirection) {
    return IsFrontFacing(DirectionToIndex(lookDirection));
}

bool DirectionHelper::IsFrontFacing(int32_t index) {
    if (index < 0 || index > 3) {
        loom::Log::Error(
            "DirectionHelper.IsFrontFacing: Cannot determine if it is front facing! Index should be "
            "between 0-3 inclusive. Received index: " +
            std::to_string(index) + ". Returning True as fallback...");
        return true;
    }
    return index == FrontLeft || index == FrontRight;
}

bool DirectionHelper::IsLeftFacing(loom::Vector2 lookDirection) {
    return IsLeftFacing(DirectionToIndex(lookDirection));
}

bool DirectionHelper::IsLeftFacing(int32_t index) {
    if (index < 0 || index > 3) {
        loom::Log::Error(
            "DirectionHelper.IsLeftFacing: Cannot determine if it is left facing! Index should be "
            "between 0-3 inclusive. Received index: " +
            std::to_string(index) + ". Returning True as fallback...");
        return true;
    }
    return index == BackLeft || index == FrontLeft;
}

float IsometricSpaceUtilities::ToIsometricSpace(float angle) {
    // 45 degrees stretch to 60 beside the horizontal axis and shrink to 30 beside the vertical
    // one: 30 gives 40, and 60 gives 60 + 15 / 45 * 30 = 70.
    if (angle > 0.0f && angle < 45.0f) return angle / 45.0f * 60.0f;
    if (angle > 45.0f && angle < 90.0f) return 60.0f + (angle - 45.0f) / 45.0f * 30.0f;
    if (angle > 90.0f && angle < 135.0f) return 90.0f + (angle - 90.0f) / 45.0f * 30.0f;
    if (angle > 135.0f && angle < 180.0f) return 120.0f + (angle - 135.0f) / 45.0f * 60.0f;
    if (angle > 180.0f && angle < 225.0f) return 180.0f + (angle - 180.0f) / 45.0f * 60.0f;
    if (angle > 225.0f && angle < 270.0f) return 240.0f + (angle - 225.0f) / 45.0f * 30.0f;
    if (angle > 270.0f && angle < 315.0f) return 270.0f + (angle - 270.0f) / 45.0f * 30.0f;
    if (angle > 315.0f && angle < 360.0f) return 300.0f + (angle - 315.0f) / 45.0f * 60.0f;
    return angle;
}

loom::Vector3 IsometricSpaceUtilities::ToIsometricSpace(loom::Vector3 velocity) {
    const float m = velocity.magnitude();
    // Avoids dividing by a length near 0; the zero vector then gives angle 0.
    const loom::Vector3 unit = m > 0.00001f ? velocity / m : loom::Vector3::zero();
    float a = std::atan2(unit.y, unit.x) * loom::Mathf::Rad2Deg;
    // atan2 goes down to -180 while the mapping covers 0 to 360; an unwrapped negative angle would
    // come back unmapped.
    if (a < 0.0f) a += 360.0f;
    a = ToIsometricSpace(a) * loom::Mathf::Deg2Rad;
    return {m * std::cos(a), m * std::sin(a) * 0.5f, m * velocity.z};
}

loom::Vector3 IsometricCircularMotion::CalculateIsometricCirclePosition(loom::Vector3 center, float radius,
                                                                        float t) {
    const float theta = Theta(t);
    return {center.x + std::cos(theta) * radius, center.y + std::sin(theta) * radius * 0.5f, center.z};
}

loom::Vector2 IsometricCircularMotion::CalculateIsometricCircleDirection(float t) {
    const float theta = Theta(t);
    // Halving the height changes the length, so the vector is normalized afterwards: at t = 0.125,
    // (0.707, 0.354) becomes about (0.894, 0.447).
    return loom::Vector2(std::cos(theta), std::sin(theta) * 0.5f).normalized();
}

void IsometricCircularMotion::Reflect(loom::Fields<IsometricCircularMotion>& f) {
    f.Add("_radius", &IsometricCircularMotion::_radius);
}

void YRotationHelper::Reflect(loom::Fields<YRotationHelper>& f) {
    f.Add("_reverseDirection", &YRotationHelper::_reverseDirection);
}

void IsometricCircularMotion::SetParameter(float parameterValue) {
    const float theta = Theta(parameterValue);
    loom::Transform* t = transform();
    // The ellipse is centred on the local origin; z is read back so that the depth stays as it
    // was.
    t->SetLocalPosition({std::cos(theta) * _radius, std::sin(theta) * _radius * 0.5f, t->localPosition().z});
}

void YRotationHelper::SetParameter(float parameterValue) {
    loom::Transform* t = transform();
    loom::Vector3 euler = t->localEulerAngles();
    // The parameter is not clamped here: 0.25 gives 90 degrees and 1.5 gives 540.
    float y = parameterValue * 360.0f;
    if (_reverseDirection) y = -y;
    t->SetLocalEulerAngles({euler.x, y, euler.z});
}

}  // namespace Quillmoor
