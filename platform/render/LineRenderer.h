#pragma once

#include <vector>

#include "platform/engine/Color.h"
#include "platform/engine/Vector3.h"
#include "platform/render/Renderer.h"

namespace loom {
template <class T>
class Fields;
}

namespace loom::render {

class LineRenderer final : public Renderer {
public:
    LOOM_COMPONENT(LineRenderer)
    // Fields for templates and clones (see RegisterComponents).
    static void Reflect(loom::Fields<LineRenderer>& f);

    int positionCount() const { return static_cast<int>(positions_.size()); }
    // Grows with zero positions or drops the last ones.
    void SetPositionCount(int count);
    // Out-of-range indices are ignored with an error line (read as zero).
    Vector3 GetPosition(int index) const;
    void SetPosition(int index, Vector3 position);
    void SetPositions(std::vector<Vector3> positions) { positions_ = std::move(positions); }
    const std::vector<Vector3>& positions() const { return positions_; }

    Color startColor = Color::white();
    Color endColor = Color::white();
    float startWidth = 0.1f;
    float endWidth = 0.1f;
    bool useWorldSpace = true;
    bool loop = false;

private:
    std::vector<Vector3> positions_;
};

}  // namespace loom::render
