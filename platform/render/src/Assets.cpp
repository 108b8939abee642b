/*
 * Builds textures and sprites and settles their defaults. A render texture sends its size through
 * one check, and a sprite turns its pixel rectangle into bounds in world units on demand.
 */
#include "platform/engine/Log.h"
#include "platform/render/Sprite.h"
#include "platform/render/Texture.h"

namespace loom::render {

Texture::Texture(std::string name, int width, int height)
    : name_(std::move(name)), width_(width), height_(height) {}

std::shared_ptr<Texture2D> Texture2D::Create(std::string name, int width, int height) {
    return std::make_shared<Texture2D>(std::move(name), width, height);
}

// The base starts at 0 x 0 so that SetSize alone judges the size; a refused one ends as 1 x 1.
RenderTexture::RenderTexture(int width, int height, std::string name) : Texture(std::move(name), 0, 0) {
    if (!SetSize(width, height)) SetSize(1, 1);
}

bool RenderTexture::SetSize(int width, int height) {
    if (width <= 0 || height <= 0) {
        Log::Error("RenderTexture.SetSize: the size must be positive, got " + std::to_string(width) + " x " +
                   std::to_string(height));
        return false;
    }
    // Setting the same size again leaves created_ as it was.
    if (width != width_ || height != height_) created_ = false;
    width_ = width;
    height_ = height;
    return true;
}

std::shared_ptr<Sprite> Sprite::Create(std::shared_ptr<Texture> texture, Rect rect, Vector2 pivot,
                                       float pixelsPerUnit, std::string name) {
    auto s = std::make_shared<Sprite>();
    s->texture_ = std::move(texture);
    s->rect_ = rect;
    s->pivot_ = pivot;
    // NaN also fails this comparison and gets 100, so bounds() never divides by zero.
    s->pixelsPerUnit_ = pixelsPerUnit > 0.0f ? pixelsPerUnit : 100.0f;
    // The parameter was moved from above, so the name must come from s->texture_.
    s->name_ = name.empty() && s->texture_ ? s->texture_->name() : std::move(name);
    return s;
}

Bounds Sprite::bounds() const {
    Vector2 size = rect_.size() / pixelsPerUnit_;
    // Bounds are relative to the pivot: a 200 x 100 rectangle with pivot() at (0, 0) and 100
    // pixels per unit is centered on (1, 0.5).
    Vector2 center = (Vector2(rect_.width * 0.5f, rect_.height * 0.5f) - pivot()) / pixelsPerUnit_;
    return Bounds(Vector3(center), Vector3(size));
}

}  // namespace loom::render
