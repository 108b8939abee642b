#pragma once
// An orthographic camera. It looks along +z at the world around its position:
// the view is 2 × orthographicSize high and aspect times that wide. Screen
// points are in pixels from the lower left corner of the camera's viewport
// (its normalized rect of the Screen or of its target texture).

#include <memory>

#include "platform/engine/Color.h"
#include "platform/engine/Component.h"
#include "platform/engine/Rect.h"
#include "platform/engine/Vector3.h"
#include "platform/render/Texture.h"

namespace loom {
template <class T>
class Fields;
}

namespace loom {
class Scene;
}

namespace loom::render {

enum class TransparencySortMode { Default = 0, Perspective = 1, Orthographic = 2, CustomAxis = 3 };

class Camera final : public Component {
public:
    LOOM_COMPONENT(Camera)
    // Fields for templates and clones (see RegisterComponents).
    static void Reflect(loom::Fields<Camera>& f);

    Camera();
    ~Camera() override;
    Camera(const Camera&) = delete;
    Camera& operator=(const Camera&) = delete;

    // The first enabled camera tagged "MainCamera" in the loaded scenes.
    static Camera* main();

    float orthographicSize() const { return orthographicSize_; }
    void SetOrthographicSize(float size);
    // Width over height of the viewport in pixels.
    float aspect() const;
    Rect rect() const { return rect_; }
    void SetRect(Rect normalized) { rect_ = normalized; }
    Rect pixelRect() const;
    int pixelWidth() const;
    int pixelHeight() const;
    const std::shared_ptr<RenderTexture>& targetTexture() const { return target_; }
    void SetTargetTexture(std::shared_ptr<RenderTexture> texture) { target_ = std::move(texture); }

    Color backgroundColor = Color::black();
    float depth = 0.0f;
    uint32_t cullingMask = 0xFFFFFFFFu;
    TransparencySortMode transparencySortMode = TransparencySortMode::Default;
    Vector3 transparencySortAxis = {0.0f, 0.0f, 1.0f};

    // z of a screen point is the distance in front of the camera.
    Vector3 WorldToScreenPoint(Vector3 world) const;
    Vector3 ScreenToWorldPoint(Vector3 screen) const;
    Vector3 WorldToViewportPoint(Vector3 world) const;
    Vector3 ViewportToWorldPoint(Vector3 viewport) const;
    // The world box the camera sees, at any depth.
    Rect ViewRect() const;

private:
    float orthographicSize_ = 5.0f;
    Rect rect_ = {0.0f, 0.0f, 1.0f, 1.0f};
    std::shared_ptr<RenderTexture> target_;
};

}  // namespace loom::render
