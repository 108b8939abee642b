#pragma once
// Text layout from real glyph metrics of a shipped font (FreeType over the
// DejaVu faces), so line breaks are the same on every machine and can be
// tested headless. A character a face lacks (the ideographs, kana and hangul
// of the Chinese, Japanese and Korean tables) is measured and drawn from the
// fallback face, WenQuanYi Micro Hei, when that has it; a character neither
// has is the main face's missing-glyph box. Lines break at spaces, before and after East Asian
// characters, at explicit newlines, and inside a word only when the word is
// wider than the line.

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace loom::ui {

std::u32string DecodeUtf8(std::string_view text);
std::string EncodeUtf8(std::u32string_view text);
// Ideographs, kana, hangul and full-width forms: a line may break around them.
bool IsEastAsian(char32_t c);

// One glyph as coverage bitmap: `width` × `height` bytes of alpha, row by
// row, placed `left` pixels right of the pen and `top` pixels above the
// baseline.
struct GlyphBitmap {
    int width = 0;
    int height = 0;
    int left = 0;
    int top = 0;
    std::vector<unsigned char> alpha;
};

class Font {
public:
    ~Font();
    const std::string& name() const { return name_; }
    // Advance of one character in pixels at a pixel size; 0 for a newline.
    float Advance(char32_t c, int size);
    // Distance between two baselines, without extra spacing.
    float LineHeight(int size);
    // Distance from the top of a line to its baseline at a pixel size.
    float Ascender(int size);
    // The glyph of one character at a pixel size, unhinted like the advances
    // the layout measures; false (an empty bitmap) without a face.
    bool RenderGlyph(char32_t c, int size, GlyphBitmap& out);
    bool loaded() const { return face_ != nullptr; }
    // Whether this face itself has a glyph for the character.
    bool HasGlyph(char32_t c) const;
    // The face the character is measured and drawn from: this one, or the
    // fallback face when only that has it.
    Font& FaceFor(char32_t c);

private:
    friend class FontManager;
    Font(std::string name, const std::string& path);
    void Select(int size);

    std::string name_;
    void* face_ = nullptr;  // FT_Face
    int selected_ = 0;
    std::map<std::pair<int, char32_t>, float> advances_;
    std::map<int, float> lineHeights_;
};

// Fonts by name; the default font serves any name not registered, and the
// text layer's own face serves when the default is not registered either. The
// fallback font serves the characters a font lacks; "" turns it off.
class FontManager {
public:
    static bool RegisterFont(const std::string& name, const std::string& path);
    static void SetDefaultFont(const std::string& name);
    static const std::string& defaultFont();
    static void SetFallbackFont(const std::string& name);
    static const std::string& fallbackFont();
    static Font& Get(std::string_view name);
};

struct LaidOutLine {
    int charIndex = 0;  // first character (code point) of the line
    int charCount = 0;  // characters on the line, a closing newline not counted
    float width = 0.0f;
    float height = 0.0f;
    float y = 0.0f;
};

struct TextStyle {
    std::string font;
    int size = 24;
    float letterSpacing = 0.0f;
    float lineSpacing = 3.0f;
};

struct TextLayoutResult {
    std::vector<LaidOutLine> lines;
    float width = 0.0f;
    float height = 0.0f;
};

// `maxWidth` <= 0 lays every paragraph on one line.
TextLayoutResult LayoutText(std::u32string_view text, const TextStyle& style, float maxWidth);

}  // namespace loom::ui
