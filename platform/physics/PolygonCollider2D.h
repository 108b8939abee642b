#pragma once

#include "platform/physics/Collider2D.h"

namespace loom {
template <class T>
class Fields;
}

namespace loom::physics {

// One or more closed outlines (paths) in collider space; concave outlines are
// split into triangles. An outline of fewer than three points adds nothing.
class PolygonCollider2D final : public Collider2D {
public:
    LOOM_COMPONENT(PolygonCollider2D)
    // Fields for templates and clones (see RegisterComponents).
    static void Reflect(loom::Fields<PolygonCollider2D>& f);

    int pathCount() const { return static_cast<int>(paths_.size()); }
    void SetPathCount(int count);
    // Empty for a path index out of range.
    std::vector<Vector2> GetPath(int index) const;
    void SetPath(int index, std::vector<Vector2> points);
    // The points of path 0.
    std::vector<Vector2> points() const { return GetPath(0); }
    void SetPoints(std::vector<Vector2> points) { SetPath(0, std::move(points)); }

protected:
    void CollectShapes(std::vector<PhysicsShape>& out) const override;

private:
    std::vector<std::vector<Vector2>> paths_{{{-0.5f, -0.5f}, {0.5f, -0.5f}, {0.5f, 0.5f}, {-0.5f, 0.5f}}};
};

}  // namespace loom::physics
