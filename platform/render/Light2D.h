#pragma once

#include "platform/engine/Color.h"
#include "platform/engine/Component.h"

namespace loom {
template <class T>
class Fields;
}

namespace loom {
class Scene;
}

namespace loom::render {

enum class Light2DType { Global = 0, Point = 1, Sprite = 2, Freeform = 3 };

// A 2D light: the scene's global light sets the overall brightness, the others
// light around an object.
class Light2D final : public Component {
public:
    LOOM_COMPONENT(Light2D)
    // Fields for templates and clones (see RegisterComponents).
    static void Reflect(loom::Fields<Light2D>& f);

    Light2DType lightType = Light2DType::Point;
    float intensity = 1.0f;
    Color color = Color::white();
    float pointLightOuterRadius = 1.0f;
    float pointLightInnerRadius = 0.0f;

    // The first enabled global light of `scene` (the active scene when null).
    static Light2D* FindGlobalLight(const loom::Scene* scene = nullptr);
};

}  // namespace loom::render
