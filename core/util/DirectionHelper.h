#pragma once
// Facings and angles of the isometric view. Characters face one of four
// diagonals; circles on the ground are drawn as ellipses half as high as wide.
// Angles are in degrees; 2-D directions are (x, y) with y up the screen.

#include <cstdint>

#include "platform/engine/Component.h"
#include "platform/engine/Vector2.h"
#include "platform/engine/Vector3.h"

namespace loom {
template <class T>
class Fields;
}

namespace Quillmoor {

class DirectionHelper {
public:
    // Front faces down the screen, towards the viewer.
    static constexpr int32_t BackLeft = 0;
    static constexpr int32_t FrontLeft = 1;
    static constexpr int32_t FrontRight = 2;
    static constexpr int32_t BackRight = 3;

    // Straight up and the zero direction give BackRight.
    static int32_t DirectionToIndex(loom::Vector2 dir);
    // The slice among `sliceCount` equal slices; with the half step the
    // slices centre on their directions.
    static int32_t DirectionToIndex(loom::Vector2 dir, int32_t sliceCount, bool shouldAddHalfStep);
    static loom::Vector2 GetFixedDirection_Normalized(loom::Vector2 direction);
    static bool IsFrontFacing(loom::Vector2 lookDirection);
    static bool IsFrontFacing(int32_t fourDirectionIndex);
    static bool IsLeftFacing(loom::Vector2 lookDirection);
    static bool IsLeftFacing(int32_t fourDirectionIndex);

    // The angle from up to `dir`, counter-clockwise positive, in [-180, 180].
    static float SignedAngleFromUp(loom::Vector2 dir);
};

class IsometricSpaceUtilities {
public:
    // Maps each 45-degree piece of [0, 360] onto a piece of 60 or 30 degrees,
    // moving the diagonals towards the horizontal; boundaries and angles
    // outside [0, 360] are returned unchanged.
    static float ToIsometricSpace(float angle);
    static loom::Vector3 ToIsometricSpace(loom::Vector3 velocity);
};

// Places an object according to a value between 0 and 1.
class IParametricBehaviour {
public:
    virtual ~IParametricBehaviour() = default;
    virtual void SetParameter(float parameterValue) = 0;
};

class IsometricCircularMotion : public loom::Component, public IParametricBehaviour {
public:
    LOOM_COMPONENT(IsometricCircularMotion)
    static void Reflect(loom::Fields<IsometricCircularMotion>& f);

    float _radius = 0.0f;

    void SetParameter(float parameterValue) override;
    static loom::Vector3 CalculateIsometricCirclePosition(loom::Vector3 center, float radius,
                                                          float normalizedParameterValue);
    static loom::Vector2 CalculateIsometricCircleDirection(float normalizedParameterValue);
};

class YRotationHelper : public loom::Component, public IParametricBehaviour {
public:
    LOOM_COMPONENT(YRotationHelper)
    static void Reflect(loom::Fields<YRotationHelper>& f);

    bool _reverseDirection = false;

    void SetParameter(float parameterValue) override;
};

// A marker for objects driven by parametric animations.
class ParametricHelper : public loom::Component {
public:
    LOOM_COMPONENT(ParametricHelper)
};

}  // namespace Quillmoor
