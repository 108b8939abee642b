#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"
#include "platform/render/Camera.h"

namespace loom {
template <class T>
class Fields;
}

namespace loom::render {

enum class RenderMode { ScreenSpaceOverlay = 0, ScreenSpaceCamera = 1, WorldSpace = 2 };

// The root of a set of widgets drawn in the world by a camera (health, energy
// and cooldown bars above characters).
class Canvas final : public Component {
public:
    LOOM_COMPONENT(Canvas)
    // Fields for templates and clones (see RegisterComponents).
    static void Reflect(loom::Fields<Canvas>& f);

    RenderMode renderMode = RenderMode::WorldSpace;
    Handle<Camera> worldCamera;
    int sortingOrder = 0;
    std::string sortingLayerName = "Default";

    // The camera that draws it: its world camera, or else the main camera.
    Camera* drawingCamera() const;
};

}  // namespace loom::render
