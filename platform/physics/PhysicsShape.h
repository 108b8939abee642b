#pragma once
// One convex piece of a collider, in the collider's own space (before its
// offset, scale and the pose of its scene object). A collider is made of one
// or more pieces; queries and contacts still report the collider once.

#include <array>
#include <vector>

#include "platform/engine/Vector2.h"

namespace loom::physics {

struct PhysicsShape {
    enum class Kind { Circle, Polygon, Edge };
    // The most points of one convex polygon piece.
    static constexpr int kMaxPolygonPoints = 8;

    Kind kind = Kind::Circle;
    Vector2 center;  // circles
    float radius = 0.0f;
    // Polygons: 3 to kMaxPolygonPoints convex points in either winding;
    // edges: the two end points.
    std::array<Vector2, kMaxPolygonPoints> points{};
    int pointCount = 0;

    static PhysicsShape Circle(Vector2 center, float radius);
    // A box of `size` centred on `center`, turned by `angleDeg`.
    static PhysicsShape Box(Vector2 center, Vector2 size, float angleDeg = 0.0f);
    // False when the points are not 3 to kMaxPolygonPoints.
    static bool Polygon(const Vector2* points, int count, PhysicsShape& out);
    static PhysicsShape Edge(Vector2 a, Vector2 b);
};

// Splits a simple polygon (convex or not, either winding) into triangles by ear
// clipping. Fewer than 3 points, or a degenerate outline, give no triangles.
std::vector<std::array<Vector2, 3>> Triangulate(const std::vector<Vector2>& outline);

}  // namespace loom::physics
