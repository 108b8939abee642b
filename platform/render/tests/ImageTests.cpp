// Picture headers: the size each known format declares, and what is no picture.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "platform/engine/Log.h"
#include "platform/render/Image.h"

using namespace loom;
using namespace loom::render;

namespace {

// Takes ints so that bytes such as 0x89 can be listed without casts. Zeros are kept, which a
// string built from a C literal would lose.
std::string Bytes(std::initializer_list<int> values) {
    std::string out;
    for (int v : values) out.push_back(static_cast<char>(v));
    return out;
}

// Only the signature and the IHDR chunk without its checksum, 29 bytes in all. Sizes are
// big-endian in four bytes each: 300 becomes 0, 0, 1, 44.
std::string Png(int w, int h) {
    return Bytes({0x89,
                  'P',
                  'N',
                  'G',
                  '\r',
                  '\n',
                  0x1a,
                  '\n',
                  0,
                  0,
                  0,
                  13,
                  'I',
                  'H',
                  'D',
                  'R',
                  w >> 24,
                  (w >> 16) & 255,
                  (w >> 8) & 255,
                  w & 255,
                  h >> 24,
                  (h >> 16) & 255,
                  (h >> 8) & 255,
                  h & 255,
                  8,
                  6,
                  0,
                  0,
                  0});
}

// A start marker, an application segment to walk past, fill bytes, then the frame header.
std::string Jpeg(int w, int h, int frameMarker = 0xC0) {
    // A segment length counts its own two bytes, so 6 covers the four letters. The frame header
    // holds the height before the width, which a square picture would not reveal.
    return Bytes({0xFF,        0xD8, 0xFF, 0xE0, 0,      6,       'J',    'F',     'I', 'F', 0xFF, 0xFF,
                  frameMarker, 0,    11,   8,    h >> 8, h & 255, w >> 8, w & 255, 1,   1,   0x11, 0});
}

// Both length fields stay zero, so the size can come only from the payload, which starts at byte
// 20.
std::string WebP(const std::string& chunk, std::string payload) {
    std::string out = "RIFF" + Bytes({0, 0, 0, 0}) + "WEBP" + chunk + Bytes({0, 0, 0, 0}) + payload;
    // Pads short payloads: the five bytes of the VP8L case end at 25 and grow to 32.
    out.resize(std::max<size_t>(out.size(), 32), '\0');
    return out;
}

}  // namespace

TEST(Image, EveryKnownFormatGivesItsDeclaredSize) {
    // VP8L packs width-1 and height-1 into 14 bits each: 255 and 127 here.
    const unsigned vp8l = 255u | 127u << 14;
    // The byte order and bias differ by format. GIF and lossy WebP are little-endian, so 0x00,
    // 0x01 is 256; VP8X stores the size less one, so 0xFF is 256 and 0x3F is 64.
    const struct {
        const char* format;
        std::string bytes;
        ImageSize size;
    } cases[] = {
        {"png", Png(256, 300), {256, 300}},
        {"jpeg baseline", Jpeg(640, 480), {640, 480}},
        {"jpeg progressive", Jpeg(256, 256, 0xC2), {256, 256}},
        {"gif", "GIF89a" + Bytes({0x00, 0x01, 0x80, 0x00, 0, 0}), {256, 128}},
        {"webp lossy", WebP("VP8 ", Bytes({0, 0, 0, 0x9D, 0x01, 0x2A, 0x00, 0x01, 0x40, 0x01})), {256, 320}},
        {"webp lossless",
         WebP("VP8L",
              Bytes({0x2F, int(vp8l & 255), int(vp8l >> 8 & 255), int(vp8l >> 16 & 255), int(vp8l >> 24)})),
         {256, 128}},
        {"webp extended", WebP("VP8X", Bytes({0, 0, 0, 0, 0xFF, 0, 0, 0x3F, 0, 0})), {256, 64}},
    };
    for (const auto& c : cases) {
        auto size = ReadImageSize(c.bytes);
        // Asserted, not just expected, because the next line dereferences the optional.
        ASSERT_TRUE(size.has_value()) << c.format;
        EXPECT_EQ(*size, c.size) << c.format;
    }
}

// The cuts fall inside the size fields: 20 bytes of PNG end after the width, and 16 bytes of JPEG
// end before the height. The segment length of 1 is impossible, as it must cover its own two
// bytes. The unknown WebP chunk is padded to 32 bytes, so it isn't refused for being short.
TEST(Image, BytesThatAreNoPictureGiveNoTexture) {
    const struct {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"empty", ""},
        {"text", "<html>not found</html>"},
        {"png cut short", Png(256, 256).substr(0, 20)},
        {"png of zero width", Png(0, 256)},
        {"jpeg whose data starts before a frame header", Bytes({0xFF, 0xD8, 0xFF, 0xDA, 0, 2, 0, 0})},
        {"jpeg with a broken segment length", Bytes({0xFF, 0xD8, 0xFF, 0xE0, 0, 1, 0, 0, 0, 0})},
        {"jpeg cut inside its frame header", Jpeg(64, 64).substr(0, 16)},
        {"webp of an unknown chunk", WebP("ABCD", "")},
    };
    for (const auto& c : cases) EXPECT_FALSE(ReadImageSize(c.bytes).has_value()) << c.what;

    ScopedLogCapture log;
    EXPECT_EQ(LoadImage("icon", "<html>"), nullptr);
    EXPECT_TRUE(log->Contains(LogLevel::Error, "'icon' is no PNG, JPEG, GIF or WebP picture"));
    // These bytes hold a header and no pixel data, so a texture of the right size must come from
    // the header alone.
    auto texture = LoadImage("icon", Png(256, 200));
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->name(), "icon");
    EXPECT_EQ(texture->width(), 256);
    EXPECT_EQ(texture->height(), 200);
}
