/*
 * Finds the pixel size of a PNG, GIF, JPEG or WebP picture from its header bytes, without decoding
 * any pixels. ReadImageSize picks a parser by signature, and each parser checks lengths before it
 * reads and passes its numbers through Sized. LoadImage turns the result into a texture that
 * carries the still encoded bytes.
 */
#include "platform/render/Image.h"

#include <cstdint>

#include "platform/engine/Log.h"

namespace loom::render {

namespace {

// Goes through unsigned char because a signed char of 0xFF would widen to 0xFFFFFFFF and spoil the
// shifts. The index is not checked here, so callers test the length first.
uint32_t Byte(std::string_view b, size_t i) {
    return static_cast<unsigned char>(b[i]);
}
uint32_t BigEndian16(std::string_view b, size_t i) {
    return Byte(b, i) << 8 | Byte(b, i + 1);
}
uint32_t BigEndian32(std::string_view b, size_t i) {
    return BigEndian16(b, i) << 16 | BigEndian16(b, i + 2);
}
uint32_t LittleEndian16(std::string_view b, size_t i) {
    return Byte(b, i) | Byte(b, i + 1) << 8;
}
uint32_t LittleEndian24(std::string_view b, size_t i) {
    return LittleEndian16(b, i) | Byte(b, i + 2) << 16;
}

std::optional<ImageSize> Sized(uint32_t width, uint32_t height) {
    // Sizes beyond what an int holds are no picture this game can show.
    if (width == 0 || height == 0 || width > 0x7fffffff || height > 0x7fffffff) return std::nullopt;
    return ImageSize{static_cast<int>(width), static_cast<int>(height)};
}

std::optional<ImageSize> Png(std::string_view b) {
    // Signature, then the first chunk, which must be the header.
    if (b.size() < 24 || b.substr(12, 4) != "IHDR") return std::nullopt;
    // Eight signature bytes, four of chunk length and four of chunk type put the width at 16 and
    // the height at 20.
    return Sized(BigEndian32(b, 16), BigEndian32(b, 20));
}

std::optional<ImageSize> Gif(std::string_view b) {
    if (b.size() < 10) return std::nullopt;
    return Sized(LittleEndian16(b, 6), LittleEndian16(b, 8));
}

// The frame header (SOFn) carries the size; walk the segments up to it.
std::optional<ImageSize> Jpeg(std::string_view b) {
    // Skips the two-byte start marker; from here on, i stands on the 0xFF of a marker at each
    // turn.
    size_t i = 2;
    while (i + 4 <= b.size()) {
        if (Byte(b, i) != 0xFF) return std::nullopt;
        const uint32_t marker = Byte(b, i + 1);
        if (marker == 0xFF) {  // fill byte
            // Steps one byte only, since this second 0xFF may be the one that introduces the real
            // marker.
            ++i;
            continue;
        }
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {  // no length
            i += 2;
            continue;
        }
        if (marker == 0xD9 || marker == 0xDA) return std::nullopt;  // image data before any frame header
        const uint32_t length = BigEndian16(b, i + 2);
        if (length < 2) return std::nullopt;
        // C4, C8 and CC lie inside the SOF range but are no frame headers, so they are skipped
        // like other segments.
        const bool frame =
            marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (frame) {
            if (length < 7 || i + 9 > b.size()) return std::nullopt;
            // Height is stored before width in a frame header, hence the offsets 7 and then 5.
            return Sized(BigEndian16(b, i + 7), BigEndian16(b, i + 5));
        }
        // The length counts its own two bytes but not the marker: a length of 16 moves i by 18.
        i += 2 + length;
    }
    return std::nullopt;
}

std::optional<ImageSize> WebP(std::string_view b) {
    // The furthest read below is byte 29, the last of the VP8X height.
    if (b.size() < 30) return std::nullopt;
    const std::string_view chunk = b.substr(12, 4);
    if (chunk == "VP8 ") {
        if (Byte(b, 23) != 0x9D || Byte(b, 24) != 0x01 || Byte(b, 25) != 0x2A) return std::nullopt;
        // The low 14 bits hold the size; the two above them are a scaling hint.
        return Sized(LittleEndian16(b, 26) & 0x3FFF, LittleEndian16(b, 28) & 0x3FFF);
    }
    if (chunk == "VP8L") {
        if (Byte(b, 20) != 0x2F) return std::nullopt;
        // Width and height are packed as 14 bits each, both less one: a 100 x 50 picture stores 99
        // and 49.
        const uint32_t bits = Byte(b, 21) | Byte(b, 22) << 8 | Byte(b, 23) << 16 | Byte(b, 24) << 24;
        return Sized((bits & 0x3FFF) + 1, ((bits >> 14) & 0x3FFF) + 1);
    }
    if (chunk == "VP8X") return Sized(LittleEndian24(b, 24) + 1, LittleEndian24(b, 27) + 1);
    return std::nullopt;
}

}  // namespace

std::optional<ImageSize> ReadImageSize(std::string_view bytes) {
    // substr shortens its result at the end of the input, so empty or tiny input just fails to
    // match.
    if (bytes.substr(0, 8) == std::string_view("\x89PNG\r\n\x1a\n", 8)) return Png(bytes);
    if (bytes.substr(0, 6) == "GIF87a" || bytes.substr(0, 6) == "GIF89a") return Gif(bytes);
    if (bytes.size() >= 3 && Byte(bytes, 0) == 0xFF && Byte(bytes, 1) == 0xD8 && Byte(bytes, 2) == 0xFF)
        return Jpeg(bytes);
    if (bytes.size() >= 12 && bytes.substr(0, 4) == "RIFF" && bytes.substr(8, 4) == "WEBP")
        return WebP(bytes);
    return std::nullopt;
}

std::shared_ptr<Texture2D> LoadImage(std::string name, std::string_view bytes) {
    auto size = ReadImageSize(bytes);
    if (!size) {
        Log::Error("LoadImage: '" + name + "' is no PNG, JPEG, GIF or WebP picture (" +
                   std::to_string(bytes.size()) + " bytes)");
        return nullptr;
    }
    auto texture = Texture2D::Create(std::move(name), size->width, size->height);
    // Copies the bytes, so the texture does not depend on the caller's buffer.
    texture->SetEncoded(std::make_shared<const std::string>(bytes));
    return texture;
}

}  // namespace loom::render
