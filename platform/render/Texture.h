#pragma once
// Textures as named assets: a name and a size, and for a texture made from a
// picture its encoded bytes, which a drawing backend decodes when it first
// shows it (a headless run never does). A render texture is also a target
// that cameras draw into and that can be resized.

#include <memory>
#include <string>

namespace loom::render {

class Texture {
public:
    Texture(std::string name, int width, int height);
    virtual ~Texture() = default;
    const std::string& name() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }
    int width() const { return width_; }
    int height() const { return height_; }
    // The encoded picture (PNG, JPEG, ...) the texture was made from; null for
    // a texture without one, which a drawing backend shows as a placeholder.
    const std::shared_ptr<const std::string>& encoded() const { return encoded_; }
    void SetEncoded(std::shared_ptr<const std::string> bytes) { encoded_ = std::move(bytes); }

protected:
    std::shared_ptr<const std::string> encoded_;
    std::string name_;
    int width_ = 0;
    int height_ = 0;
};

class Texture2D final : public Texture {
public:
    using Texture::Texture;
    static std::shared_ptr<Texture2D> Create(std::string name, int width, int height);
};

class RenderTexture final : public Texture {
public:
    RenderTexture(int width, int height, std::string name = "RenderTexture");
    // False, with an error line, for a size that is not positive; the texture
    // keeps its size then.
    bool SetSize(int width, int height);
    bool isCreated() const { return created_; }
    void Create() { created_ = true; }
    // Frees the contents; the size stays and the next draw creates it again.
    void Release() { created_ = false; }

private:
    bool created_ = false;
};

}  // namespace loom::render
