#pragma once

#include <memory>
#include <string>

#include "platform/engine/Color.h"
#include "platform/render/Renderer.h"
#include "platform/render/Sprite.h"

namespace loom {
template <class T>
class Fields;
}

namespace loom::render {

enum class SpriteDrawMode { Simple = 0, Sliced = 1, Tiled = 2 };

class SpriteRenderer final : public Renderer {
public:
    LOOM_COMPONENT(SpriteRenderer)
    // Fields for templates and clones (see RegisterComponents).
    static void Reflect(loom::Fields<SpriteRenderer>& f);

    // The sprite; a renderer that has none but names a drawing of the art
    // set ("art" in documents) draws that drawing (see ArtSprite.h).
    const std::shared_ptr<Sprite>& sprite() const {
        if (!sprite_ && !art_.empty()) ResolveArt();
        return sprite_;
    }
    // A sprite set by code replaces the named drawing.
    void SetSprite(std::shared_ptr<Sprite> sprite) {
        sprite_ = std::move(sprite);
        art_.clear();
    }
    const std::string& art() const { return art_; }
    void SetArt(std::string name) {
        art_ = std::move(name);
        sprite_.reset();
    }
    Color color() const { return color_; }
    void SetColor(Color color) { color_ = color; }
    bool flipX() const { return flipX_; }
    void SetFlipX(bool flip) { flipX_ = flip; }
    bool flipY() const { return flipY_; }
    void SetFlipY(bool flip) { flipY_ = flip; }
    SpriteDrawMode drawMode() const { return drawMode_; }
    void SetDrawMode(SpriteDrawMode mode) { drawMode_ = mode; }
    // The drawn size in world units for sliced and tiled modes; the sprite's
    // own size in simple mode.
    Vector2 size() const;
    void SetSize(Vector2 size) { size_ = size; }

    Bounds bounds() const override;

private:
    void ResolveArt() const;

    mutable std::shared_ptr<Sprite> sprite_;
    std::string art_;
    Color color_ = Color::white();
    bool flipX_ = false;
    bool flipY_ = false;
    SpriteDrawMode drawMode_ = SpriteDrawMode::Simple;
    Vector2 size_ = Vector2::one();
};

}  // namespace loom::render
