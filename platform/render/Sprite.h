#pragma once
// A sprite: a named rectangle of a texture with a pivot. Sprites are shared
// assets (std::shared_ptr); two cells or renderers show the same graphic
// exactly when they hold the same sprite.

#include <memory>
#include <string>

#include "platform/engine/Bounds.h"
#include "platform/engine/Rect.h"
#include "platform/engine/Vector2.h"
#include "platform/render/Texture.h"

namespace loom::render {

class Sprite {
public:
    // `rect` in texture pixels; `pivot` relative to the rect (0..1, (0, 0)
    // the lower left corner); `pixelsPerUnit` pixels per world unit.
    static std::shared_ptr<Sprite> Create(std::shared_ptr<Texture> texture, Rect rect, Vector2 pivot,
                                          float pixelsPerUnit = 100.0f, std::string name = {});

    const std::string& name() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }
    const std::shared_ptr<Texture>& texture() const { return texture_; }
    Rect rect() const { return rect_; }
    // In pixels from the lower left corner of the rect.
    Vector2 pivot() const { return {rect_.width * pivot_.x, rect_.height * pivot_.y}; }
    Vector2 normalizedPivot() const { return pivot_; }
    float pixelsPerUnit() const { return pixelsPerUnit_; }
    // The sprite's box in its own world units, around the pivot.
    Bounds bounds() const;

private:
    std::string name_;
    std::shared_ptr<Texture> texture_;
    Rect rect_;
    Vector2 pivot_;
    float pixelsPerUnit_ = 100.0f;
};

}  // namespace loom::render
