/*
 * Turns a drawing's name into a shared sprite sized from its picture file. DrawingSize maps the
 * name to a file under the streaming assets and reads the first bytes for ReadImageSize;
 * HasArtDrawing reports whether that worked, while ArtSprite falls back to a default size and
 * caches the result.
 */
#include "platform/render/ArtSprite.h"

#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <utility>

#include "platform/engine/Application.h"
#include "platform/render/Image.h"

namespace loom::render {
namespace {

// A picture of the content named by its path ("Sprites/Telegraphs/Area.png").
bool IsPicturePath(const std::string& name) {
    // A bare "Area.png" also counts as a path, so it is looked up directly under the assets root,
    // not in art/sprites. Names refused here are refused by DrawingSize's second branch too.
    return (name.ends_with(".png") || name.ends_with(".jpg")) && name.find("..") == std::string::npos &&
           name.find("://") == std::string::npos && !name.starts_with("/") &&
           name.find('\\') == std::string::npos;
}

// The size the drawing's picture declares; a PNG's header is its first 24 bytes.
std::optional<ImageSize> DrawingSize(const std::string& name) {
    const std::filesystem::path assets = Application::streamingAssetsPath();
    std::filesystem::path file;
    if (IsPicturePath(name)) {
        file = assets / name;
    } else if (name.empty() || name.find('/') != std::string::npos || name.find('\\') != std::string::npos ||
               name.find("..") != std::string::npos) {
        return std::nullopt;
    } else {
        file = assets / "art" / "sprites" / (name + ".png");
    }
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;
    std::string header(32, '\0');
    in.read(header.data(), static_cast<std::streamsize>(header.size()));
    // A shorter file is cut to the bytes read, so zero padding is not parsed as header.
    header.resize(static_cast<size_t>(in.gcount()));
    return ReadImageSize(header);
}

}  // namespace

bool HasArtDrawing(const std::string& name) {
    return DrawingSize(name).has_value();
}

std::shared_ptr<Sprite> ArtSprite(const std::string& name, Vector2 pivot) {
    static std::mutex lock;
    static std::map<std::pair<std::string, std::pair<float, float>>, std::shared_ptr<Sprite>> made;
    std::lock_guard guard(lock);
    // The pivot is part of the key: one name with two pivots gives two sprites. Entries stay for
    // the process's life, fallback sizes included.
    auto& sprite = made[{name, {pivot.x, pivot.y}}];
    if (!sprite) {
        const ImageSize size = DrawingSize(name).value_or(
            ImageSize{static_cast<int>(kArtPixelsPerUnit), static_cast<int>(kArtPixelsPerUnit)});
        sprite = Sprite::Create(Texture2D::Create(name, size.width, size.height),
                                Rect(0, 0, static_cast<float>(size.width), static_cast<float>(size.height)),
                                pivot, kArtPixelsPerUnit, name);
    }
    return sprite;
}

}  // namespace loom::render
