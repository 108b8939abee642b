#pragma once
// The pixels of textures: pictures decoded with SDL2_image from the bytes a
// texture carries (or a package item's picture file), render-texture targets,
// and grey copies for the greyed look. Entries follow their texture's life:
// one whose texture is gone is freed by Collect().
//
// A texture that carries no bytes (the shipped game's sprites are named
// placeholders) is drawn from the built art set when it has a picture of its
// name, <content root>/art/sprites/<name>.png; all textures of one name share
// that picture. A name with no picture keeps the placeholder drawing, and is
// logged once. Pictures are read at twice their size (<name>@2x.png) when the
// window draws the stage at 1.5 window pixels per stage pixel or more.

#include <SDL.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/render/Texture.h"
#include "platform/ui/UIPackage.h"
#include "platform/ui/UIWidgets.h"
#include "platform/window/Painter.h"

namespace loom::window {

class Pictures {
public:
    explicit Pictures(SDL_Renderer* renderer);
    ~Pictures();
    Pictures(const Pictures&) = delete;
    Pictures& operator=(const Pictures&) = delete;

    // The texture showing `texture`; null when it has no picture (or its
    // picture cannot be decoded, which is logged once).
    SDL_Texture* Of(const std::shared_ptr<render::Texture>& texture, bool gray = false);
    SDL_Texture* Of(const std::shared_ptr<ui::Texture>& texture, bool gray = false);
    // The picture of a package image item, from `itemPictures`.
    SDL_Texture* Of(const ui::PackageItem& item, bool gray = false);
    // The drawing target of a render texture, made (again) at its size.
    SDL_Texture* TargetOf(const std::shared_ptr<render::RenderTexture>& texture);

    // The encoded picture of a package item. The default reads
    // <UI content root>/ui/<package>/<item>.png (or .jpg, or the item's
    // "file"), refusing names that would leave the package's folder.
    std::function<std::optional<std::string>(const ui::PackageItem&)> itemPictures;
    static std::optional<std::string> ReadItemPicture(const ui::PackageItem& item);
    // The encoded picture of a sprite texture's name; the default reads the
    // art set's <content root>/art/sprites/<name>.png (names with a path
    // separator or ".." have none).
    std::function<std::optional<std::string>(const std::string& name)> namedPictures;
    static std::optional<std::string> ReadNamedPicture(const std::string& name);
    // The encoded picture a content path names (a UI texture named
    // "Sprites/Skills/Dash.png"): <UI content root>/<path>, or its @2x.
    static std::optional<std::string> ReadPathPicture(const std::string& path);

    // 2 reads the art set's double-size pictures where there are any; the
    // client sets it from the stage's content scale. Pictures already read
    // stay as they are.
    void SetPictureScale(int scale) { scale_ = scale >= 2 ? 2 : 1; }
    int pictureScale() const { return scale_; }
    // Names drawn as placeholders since the start, each logged once.
    const std::vector<std::string>& missingNames() const { return missing_; }

    // A copy of the decoded picture `picture`'s `source` rectangle at
    // `width` x `height` pixels, turned by `flip` (SDL_RendererFlip bits),
    // made on first use and kept while it is drawn: the software renderer
    // blends it unstretched, several times faster than stretching and
    // blending the picture at every frame. Null for a texture that is no
    // decoded picture (render targets change every frame) or a copy larger
    // than kLargestCopy pixels.
    const SizedPicture* Resized(SDL_Texture* picture, const SDL_Rect& source, int width, int height,
                                int flip);
    static constexpr int kLargestCopy = 512 * 512;
    // Pixels held by resized copies; past kCopiesBudget they are all let go
    // (a zooming camera asks for new sizes at every frame).
    int64_t copiedPixels() const { return copiedPixels_; }
    static constexpr int64_t kCopiesBudget = 8 * 1024 * 1024;

    // Frees the entries of textures that no longer exist, and the resized
    // copies not drawn since the last collection.
    void Collect();

private:
    struct Entry {
        std::weak_ptr<const void> owner;
        std::string key;  // package items: package and item name
        SDL_Texture* color = nullptr;
        SDL_Texture* gray = nullptr;
        std::shared_ptr<const std::string> bytes;
        bool failed = false;
        int width = 0, height = 0;
    };
    SDL_Texture* Decode(Entry& entry, const std::string& name, bool gray);
    SDL_Texture* Named(const std::string& name, bool gray);
    SDL_Texture* PathPicture(const std::string& path, bool gray);
    void Free(Entry& entry);
    void FreeCopiesOf(SDL_Texture* picture);
    void FreeCopies();

    SDL_Renderer* renderer_;
    std::unordered_map<const void*, Entry> entries_;
    // Sprite pictures by name; an entry without bytes is a known miss.
    std::unordered_map<std::string, Entry> named_;
    // Pictures of content paths; an entry without bytes is a known miss.
    std::unordered_map<std::string, Entry> paths_;
    std::vector<std::string> missing_;
    int scale_ = 1;
    // Decoded pictures (the textures Resized copies).
    std::unordered_set<SDL_Texture*> decoded_;
    struct CopyKey {
        SDL_Texture* picture;
        int x, y, w, h, width, height, flip;
        bool operator==(const CopyKey&) const = default;
    };
    struct CopyHash {
        size_t operator()(const CopyKey& k) const;
    };
    struct Copy {
        std::unique_ptr<SizedPicture> picture;
        bool used = true;  // drawn since the last collection
    };
    std::unordered_map<CopyKey, Copy, CopyHash> copies_;
    int64_t copiedPixels_ = 0;
};

}  // namespace loom::window
