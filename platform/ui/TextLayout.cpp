/*
 * Turns UTF-8 text into code points, measures and renders glyphs through FreeType, and breaks text
 * into lines. LayoutText asks FontManager for a font and sums its advances; a character the font
 * lacks is taken from the fallback font, for measuring and rendering alike. The registry of paths
 * and opened fonts is shared by the whole process. Faces are opened on first use, and a font whose
 * file cannot be opened still gives fixed metrics, so layout works without it.
 */
#include "platform/ui/TextLayout.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>

#include "platform/engine/Log.h"

namespace loom::ui {

// Each lead byte gives the length and the top bits, and each following byte adds six more: E4 BD
// A0 becomes 4, 3D and 20 (hex), joined to U+4F60. Malformed input never fails; it yields U+FFFD.
std::u32string DecodeUtf8(std::string_view s) {
    std::u32string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size();) {
        auto b = static_cast<unsigned char>(s[i]);
        char32_t c;
        size_t n;
        if (b < 0x80) {
            c = b;
            n = 1;
        } else if ((b >> 5) == 0x6) {
            c = b & 0x1F;
            n = 2;
        } else if ((b >> 4) == 0xE) {
            c = b & 0x0F;
            n = 3;
        } else if ((b >> 3) == 0x1E) {
            c = b & 0x07;
            n = 4;
        } else {
            out.push_back(U'\uFFFD');
            ++i;
            continue;
        }
        // The lead byte promises more bytes than are left: one replacement character ends the
        // result.
        if (i + n > s.size()) {
            out.push_back(U'\uFFFD');
            break;
        }
        bool bad = false;
        for (size_t k = 1; k < n; ++k) {
            auto cb = static_cast<unsigned char>(s[i + k]);
            if ((cb >> 6) != 0x2) {
                bad = true;
                break;
            }
            c = (c << 6) | (cb & 0x3F);
        }
        // Skips only the lead byte, so what follows is read afresh: E4 41 42 gives U+FFFD, then
        // "AB".
        if (bad) {
            out.push_back(U'\uFFFD');
            ++i;
            continue;
        }
        out.push_back(c);
        i += n;
    }
    return out;
}

// The inverse of DecodeUtf8, with the shortest form for each range: U+00E9 becomes C3 A9.
std::string EncodeUtf8(std::u32string_view s) {
    std::string out;
    out.reserve(s.size());
    for (char32_t c : s) {
        if (c < 0x80) {
            out.push_back(static_cast<char>(c));
        } else if (c < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (c >> 6)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else if (c < 0x10000) {
            out.push_back(static_cast<char>(0xE0 | (c >> 12)));
            out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xF0 | (c >> 18)));
            out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        }
    }
    return out;
}

// LayoutText allows a line break on either side of these characters, as such text is written
// without spaces.
bool IsEastAsian(char32_t c) {
    return (c >= 0x2E80 && c <= 0x9FFF) || (c >= 0xAC00 && c <= 0xD7AF) || (c >= 0xF900 && c <= 0xFAFF) ||
           (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF00 && c <= 0xFFEF) || (c >= 0x20000 && c <= 0x2FA1F);
}

namespace {

// Initialised once, on first use. If that fails it stays null, and every font falls back to fixed
// metrics.
FT_Library Library() {
    static FT_Library library = [] {
        FT_Library l = nullptr;
        if (FT_Init_FreeType(&l) != 0) l = nullptr;
        return l;
    }();
    return library;
}

constexpr const char* kBuiltInFont = "DejaVuSans";

struct Registry {
    std::map<std::string, std::string, std::less<>> paths;
    // Held by pointer, so a Font& from Get stays valid as the map grows, until RegisterFont
    // replaces that name.
    std::map<std::string, std::unique_ptr<Font>, std::less<>> fonts;
    std::string defaultName = kBuiltInFont;
    // One face that covers the Chinese (both scripts), Japanese and Korean
    // tables, from fonts-wqy-microhei.
    std::string fallbackName = "WenQuanYiMicroHei";
    Registry() {
        paths["DejaVuSans"] = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
        paths["DejaVuSans-Bold"] = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
        paths["WenQuanYiMicroHei"] = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc";
    }
};

Registry& Fonts() {
    static Registry r;
    return r;
}

}  // namespace

Font::Font(std::string name, const std::string& path) : name_(std::move(name)) {
    FT_Face face = nullptr;
    // Index 0 opens the first face, which also serves for a collection file such as the .ttc.
    if (Library() && FT_New_Face(Library(), path.c_str(), 0, &face) == 0) {
        face_ = face;
    } else {
        Log::Warning("Font: cannot open " + path + " for " + name_ + "; using fixed metrics");
    }
}

Font::~Font() {
    if (face_) FT_Done_Face(static_cast<FT_Face>(face_));
}

// The pixel size is state of the face, so this must run before any glyph or metric is read. The
// last size is remembered to skip repeated calls.
void Font::Select(int size) {
    if (!face_ || selected_ == size) return;
    FT_Set_Pixel_Sizes(static_cast<FT_Face>(face_), 0, static_cast<FT_UInt>(size));
    selected_ = size;
}

// FreeType returns glyph index 0 for a character the face does not map.
bool Font::HasGlyph(char32_t c) const {
    return face_ && FT_Get_Char_Index(static_cast<FT_Face>(face_), static_cast<FT_ULong>(c)) != 0;
}

Font& Font::FaceFor(char32_t c) {
    // A face that could not be opened keeps its fixed metrics.
    if (!face_ || HasGlyph(c) || FontManager::fallbackFont().empty() || name_ == FontManager::fallbackFont())
        return *this;
    Font& fallback = FontManager::Get(FontManager::fallbackFont());
    // Get may hand back the default font when the fallback's name is unknown, hence the name
    // check. As the fallback must have the glyph, its own FaceFor returns itself, and the calls
    // passed on by Advance and RenderGlyph stop after one step.
    return &fallback != this && fallback.name() == FontManager::fallbackFont() && fallback.HasGlyph(c)
               ? fallback
               : *this;
}

float Font::Advance(char32_t c, int size) {
    if (c == U'\n' || c == U'\r') return 0.0f;
    size = std::max(size, 1);
    // Cached per size and character, including widths taken from the fallback font.
    auto key = std::make_pair(size, c);
    auto it = advances_.find(key);
    if (it != advances_.end()) return it->second;
    // The fixed metric, half the size: 8 for a size of 16. It also remains if the glyph fails to
    // load.
    float advance = static_cast<float>(size) * 0.5f;
    if (Font& other = FaceFor(c); &other != this) {
        advance = other.Advance(c, size);
    } else if (face_) {
        Select(size);
        auto* face = static_cast<FT_Face>(face_);
        // A character the face lacks is measured by its missing-glyph box.
        FT_UInt glyph = FT_Get_Char_Index(face, static_cast<FT_ULong>(c));
        // FreeType gives advances in 1/64 pixel, so 640 means 10 pixels. RenderGlyph uses the same
        // load flags, which keeps measured and drawn glyphs alike.
        if (FT_Load_Glyph(face, glyph, FT_LOAD_DEFAULT | FT_LOAD_NO_HINTING) == 0)
            advance = static_cast<float>(face->glyph->advance.x) / 64.0f;
    }
    advances_[key] = advance;
    return advance;
}

float Font::LineHeight(int size) {
    size = std::max(size, 1);
    auto it = lineHeights_.find(size);
    if (it != lineHeights_.end()) return it->second;
    float h = static_cast<float>(size) * 1.2f;
    if (face_) {
        Select(size);
        auto* face = static_cast<FT_Face>(face_);
        // Rounded up to whole pixels. Without a face the height is 1.2 times the size, such as 24
        // for 20.
        h = std::ceil(static_cast<float>(face->size->metrics.height) / 64.0f);
    }
    lineHeights_[size] = h;
    return h;
}

float Font::Ascender(int size) {
    size = std::max(size, 1);
    if (!face_) return static_cast<float>(size);
    Select(size);
    return static_cast<float>(static_cast<FT_Face>(face_)->size->metrics.ascender) / 64.0f;
}

bool Font::RenderGlyph(char32_t c, int size, GlyphBitmap& out) {
    // Cleared first, so a failed call leaves an empty bitmap and not the previous glyph.
    out = GlyphBitmap{};
    if (Font& other = FaceFor(c); &other != this) return other.RenderGlyph(c, size, out);
    if (!face_) return false;
    Select(std::max(size, 1));
    auto* face = static_cast<FT_Face>(face_);
    FT_UInt glyph = FT_Get_Char_Index(face, static_cast<FT_ULong>(c));
    if (FT_Load_Glyph(face, glyph, FT_LOAD_DEFAULT | FT_LOAD_NO_HINTING) != 0) return false;
    if (FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL) != 0) return false;
    const FT_Bitmap& bitmap = face->glyph->bitmap;
    out.width = static_cast<int>(bitmap.width);
    out.height = static_cast<int>(bitmap.rows);
    out.left = face->glyph->bitmap_left;
    out.top = face->glyph->bitmap_top;
    out.alpha.resize(static_cast<size_t>(out.width) * static_cast<size_t>(out.height));
    for (int y = 0; y < out.height; ++y) {
        // Rows in FreeType's buffer are pitch bytes apart, which may be more than the width;
        // copying row by row packs them tightly.
        const unsigned char* row = bitmap.buffer + static_cast<ptrdiff_t>(y) * bitmap.pitch;
        std::copy(row, row + out.width, out.alpha.begin() + static_cast<ptrdiff_t>(y) * out.width);
    }
    return true;
}

bool FontManager::RegisterFont(const std::string& name, const std::string& path) {
    auto& r = Fonts();
    r.paths[name] = path;
    // Drops the font opened under this name, so that Get opens the new path. References to the old
    // Font are invalid from here on.
    r.fonts.erase(name);
    return Get(name).loaded();
}

void FontManager::SetDefaultFont(const std::string& name) {
    Fonts().defaultName = name;
}

const std::string& FontManager::defaultFont() {
    return Fonts().defaultName;
}

void FontManager::SetFallbackFont(const std::string& name) {
    auto& r = Fonts();
    r.fallbackName = name;
    // Advances measured from the former fallback are measured again.
    for (auto& [key, font] : r.fonts) font->advances_.clear();
}

const std::string& FontManager::fallbackFont() {
    return Fonts().fallbackName;
}

// An empty or unknown name becomes the default font, and an unknown default becomes the built-in
// one. A caller therefore gets a usable Font even for a misspelt name.
Font& FontManager::Get(std::string_view name) {
    auto& r = Fonts();
    std::string key(name.empty() ? std::string_view(r.defaultName) : name);
    if (!r.paths.count(key)) key = r.defaultName;
    // A default named for a face the build does not ship would draw every
    // text without glyphs; the text layer's own face serves instead.
    if (!r.paths.count(key)) key = kBuiltInFont;
    auto it = r.fonts.find(key);
    if (it != r.fonts.end()) return *it->second;
    auto path = r.paths.count(key) ? r.paths[key] : std::string();
    auto font = std::unique_ptr<Font>(new Font(key, path));
    auto* raw = font.get();
    // Stored even if the file could not be opened, so the attempt and its warning are not repeated
    // on every call.
    r.fonts[key] = std::move(font);
    return *raw;
}

// Greedy line breaking; a maxWidth of 0 or less turns wrapping off. With 10 per character and a
// limit of 50, "ab cdef" overflows at "e" and goes back to the break before "c": the lines are "ab
// " with width 30 and "cdef" with width 40.
TextLayoutResult LayoutText(std::u32string_view text, const TextStyle& style, float maxWidth) {
    Font& font = FontManager::Get(style.font);
    float lineHeight = font.LineHeight(style.size);
    TextLayoutResult result;
    auto advance = [&](char32_t c) {
        return font.Advance(c, style.size) + (c == U'\n' ? 0.0f : style.letterSpacing);
    };
    auto push = [&](int start, int count, float width) {
        LaidOutLine line;
        line.charIndex = start;
        line.charCount = count;
        line.width = width;
        line.height = lineHeight;
        // With a height of 20 and spacing of 4, lines start at 0, 24 and 48; the total is 48 + 20
        // = 68, with no spacing after the last.
        line.y = result.lines.empty() ? 0.0f : result.lines.back().y + lineHeight + style.lineSpacing;
        result.lines.push_back(line);
        result.width = std::max(result.width, width);
    };
    const int n = static_cast<int>(text.size());
    int start = 0;
    float width = 0.0f;
    int lastBreak = -1;  // a break may go before this index
    float widthAtBreak = 0.0f;
    for (int i = 0; i < n; ++i) {
        char32_t c = text[static_cast<size_t>(i)];
        if (c == U'\n') {
            // The newline belongs to neither line: "a\nb" gives one character at index 0 and one
            // at index 2.
            push(start, i - start, width);
            start = i + 1;
            width = 0.0f;
            lastBreak = -1;
            continue;
        }
        float a = advance(c);
        bool eastAsian = IsEastAsian(c);
        // Before an East Asian character, or after a space or an East Asian one.
        if (i > start && (eastAsian || text[static_cast<size_t>(i - 1)] == U' ' ||
                          IsEastAsian(text[static_cast<size_t>(i - 1)]))) {
            lastBreak = i;
            widthAtBreak = width;
        }
        // A space may hang over the limit instead of starting a line. Requiring i > start puts at
        // least one character on each line, even when it is wider than maxWidth.
        if (maxWidth > 0.0f && width + a > maxWidth && i > start && c != U' ') {
            // Without a break opportunity in this line, the word is cut right before the character
            // that does not fit.
            int at = lastBreak > start ? lastBreak : i;
            float w = lastBreak > start ? widthAtBreak : width;
            push(start, at - start, w);
            start = at;
            width = 0.0f;
            // The characters between the break and i move to the new line, so their width is
            // summed again.
            for (int k = start; k < i; ++k) width += advance(text[static_cast<size_t>(k)]);
            lastBreak = -1;
        }
        width += a;
    }
    // Runs for empty text and after a final newline too, so there is at least one line and back()
    // below is valid.
    push(start, n - start, width);
    const auto& last = result.lines.back();
    result.height = last.y + last.height;
    return result;
}

}  // namespace loom::ui
