#pragma once
// A follow camera rig. A VirtualCamera follows a target (keeping the camera's
// own z), optionally looks at a second one (the view centres between them),
// sets the orthographic size, and adds the shake of camera impulses. The live
// camera is the one it drives: its `camera` or else the main camera. It acts in
// LateUpdate, after the game has moved its objects.
//
// Impulses are shared by every rig of the process: a CameraImpulse adds a
// decaying shake, the same on every peer for the same calls and times.

#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"
#include "platform/engine/Transform.h"
#include "platform/engine/Vector2.h"
#include "platform/render/Camera.h"

namespace loom {
template <class T>
class Fields;
}

namespace loom::render {

class CameraImpulse {
public:
    // A shake of `velocity` (its length the amplitude, its direction the
    // axis), fading out over `duration` seconds of game time.
    static void Generate(Vector3 velocity, float duration = 0.5f);
    // The shake offset at game time `time`.
    static Vector2 OffsetAt(double time);
    static void Clear();
};

class VirtualCamera final : public Component {
public:
    LOOM_COMPONENT(VirtualCamera)
    // Fields for templates and clones (see RegisterComponents).
    static void Reflect(loom::Fields<VirtualCamera>& f);
    int ExecutionOrder() const override { return 20000; }

    struct Lens {
        float orthographicSize = 5.0f;
        static void Reflect(loom::Fields<Lens>& f);
    };

    Handle<Transform> follow;
    Handle<Transform> lookAt;
    Lens lens;
    // Added to the followed position.
    Vector2 followOffset;
    // 0 snaps to the target; otherwise the seconds to close most of the gap.
    float damping = 0.0f;
    int priority = 10;
    Handle<Camera> camera;

    // The live camera this rig drives, or null.
    Camera* liveCamera() const;
    // Moves the camera now.
    void Apply(float deltaTime);

protected:
    void LateUpdate() override;

private:
    bool placed_ = false;
    Vector2 center_;
};

}  // namespace loom::render
