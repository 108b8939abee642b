#pragma once

#include <vector>

#include "platform/engine/Vector3.h"
#include "platform/render/Renderer.h"

namespace loom {
template <class T>
class Fields;
}

namespace loom::render {

// A trail behind a moving object: while emitting, the positions it passed in
// the last `time` seconds.
class TrailRenderer final : public Renderer {
public:
    LOOM_COMPONENT(TrailRenderer)
    // Fields for templates and clones (see RegisterComponents).
    static void Reflect(loom::Fields<TrailRenderer>& f);

    float time() const { return time_; }
    void SetTime(float seconds) { time_ = seconds; }
    bool emitting() const { return emitting_; }
    void SetEmitting(bool emitting) { emitting_ = emitting; }
    int positionCount() const { return static_cast<int>(points_.size()); }
    // The positions passed, oldest first.
    std::vector<Vector3> positions() const;
    void Clear() { points_.clear(); }

protected:
    void LateUpdate() override;

private:
    struct Point {
        Vector3 position;
        double time;
    };
    float time_ = 5.0f;
    bool emitting_ = true;
    std::vector<Point> points_;
};

}  // namespace loom::render
