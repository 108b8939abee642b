#pragma once
// Encoded pictures (downloaded icons and the like) made into textures. Only
// the header is read here: the format and the size it declares; the texture
// keeps the bytes for a drawing backend to decode. PNG, JPEG, GIF and WebP are
// known.

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/render/Texture.h"

namespace loom::render {

struct ImageSize {
    int width = 0;
    int height = 0;
    bool operator==(const ImageSize&) const = default;
};

// The size a picture declares; none for bytes of no known format, a header
// cut short, or a size of zero.
std::optional<ImageSize> ReadImageSize(std::string_view bytes);

// A texture named `name` of the picture's size; null, with an error line,
// when the bytes are no picture.
std::shared_ptr<Texture2D> LoadImage(std::string name, std::string_view bytes);

}  // namespace loom::render
