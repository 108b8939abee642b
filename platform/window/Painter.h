#pragma once
// Drawing primitives over one SDL renderer, in pixels of its output with y
// growing downward. Upright quads become SDL rectangle fills and blits, which
// the software renderer does far faster than triangles. Other triangles that
// share a texture, a blend mode and a clip are gathered and sent to SDL as one
// batch; everything else flushes the batch first, so what is drawn later
// always lands on top.

#include <SDL.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "platform/engine/Color.h"
#include "platform/engine/Rect.h"
#include "platform/engine/Vector2.h"
#include "platform/ui/TextLayout.h"

namespace loom::window {

enum class Blend { Alpha, Additive, Multiply, Replace };

SDL_Color ToSdl(Color c);
// A light, well-told-apart colour for a name: the tint of a placeholder.
Color PlaceholderTint(std::string_view name);

// Glyphs of the text layer's fonts, rasterised on first use into one atlas
// texture (white, with the coverage as alpha) and kept until it fills up.
class GlyphAtlas {
public:
    struct Glyph {
        SDL_Rect source{};  // in the atlas; empty for a blank glyph
        int left = 0;       // from the pen to the bitmap's left edge
        int top = 0;        // from the baseline up to the bitmap's top
    };
    explicit GlyphAtlas(SDL_Renderer* renderer);
    ~GlyphAtlas();
    GlyphAtlas(const GlyphAtlas&) = delete;
    GlyphAtlas& operator=(const GlyphAtlas&) = delete;

    // Null glyph when the atlas cannot hold it.
    const Glyph* Get(ui::Font& font, char32_t c, int pixelSize);
    SDL_Texture* texture() const { return texture_; }
    // Raised (through the callback) before the atlas is wiped to make room,
    // so pending triangles that sample it are sent first.
    std::function<void()> beforeReset;

private:
    struct Key {
        const ui::Font* font;
        int size;
        char32_t c;
        bool operator<(const Key& o) const { return std::tie(font, size, c) < std::tie(o.font, o.size, o.c); }
    };
    bool Place(int w, int h, SDL_Rect& out);
    void Reset();

    SDL_Renderer* renderer_;
    SDL_Texture* texture_ = nullptr;
    std::map<Key, Glyph> glyphs_;
    int shelfX_ = 0, shelfY_ = 0, shelfHeight_ = 0;
    static constexpr int kSide = 1024;
};

// A 2D affine map of points: x' = a x + c y + tx, y' = b x + d y + ty.
struct Affine {
    float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
    bool identity() const { return a == 1 && b == 0 && c == 0 && d == 1 && tx == 0 && ty == 0; }
    SDL_FPoint operator()(SDL_FPoint p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
    // This map after `inner`.
    Affine operator*(const Affine& inner) const {
        return {a * inner.a + c * inner.b,        b * inner.a + d * inner.b,
                a * inner.c + c * inner.d,        b * inner.c + d * inner.d,
                a * inner.tx + c * inner.ty + tx, b * inner.tx + d * inner.ty + ty};
    }
    // A turn by `degrees` (clockwise with y growing downward) about `centre`.
    static Affine Rotation(float degrees, SDL_FPoint centre);
};

// A picture at one drawn size, for the software renderer: its texture, and
// its pixels (ARGB, row by row) cut into runs per row, so a blit copies the
// opaque runs whole, blends the translucent ones and skips the transparent
// ones instead of weighing every pixel.
struct SizedPicture {
    struct Run {
        uint16_t x = 0, length = 0;
        bool opaque = false;
    };
    SDL_Texture* texture = nullptr;
    int width = 0, height = 0;
    std::vector<uint32_t> pixels;
    std::vector<Run> runs;
    std::vector<uint32_t> rowRuns;  // each row's first run; one more at the end
    // Cuts `pixels` into runs.
    void MakeRuns();
};

class Painter {
public:
    // The user data of an SDL texture whose picture has no transparency.
    static inline void* const kOpaque = reinterpret_cast<void*>(uintptr_t{1});

    explicit Painter(SDL_Renderer* renderer);
    ~Painter();
    Painter(const Painter&) = delete;
    Painter& operator=(const Painter&) = delete;

    SDL_Renderer* renderer() const { return renderer_; }
    GlyphAtlas& glyphs() { return glyphs_; }

    // The render target (null: the window); flushes first.
    void SetTarget(SDL_Texture* target);
    // Clears the whole target.
    void Clear(Color color);
    void FillRect(const SDL_FRect& rect, Color color, Blend blend = Blend::Alpha);
    void OutlineRect(const SDL_FRect& rect, Color color, float width = 1.0f);
    // A quad from four corners (top left, top right, bottom right, bottom
    // left) with texture coordinates of the same corners.
    void Quad(const SDL_FPoint corners[4], Color color, SDL_Texture* texture = nullptr,
              const SDL_FPoint* uv = nullptr, Blend blend = Blend::Alpha);
    // A polygon as a fan around its first point (convex or star-shaped from
    // it), each point with its own colour.
    void Fan(std::span<const SDL_FPoint> points, std::span<const SDL_Color> colors,
             Blend blend = Blend::Alpha);
    void Triangles(std::span<const SDL_Vertex> vertices, SDL_Texture* texture, Blend blend = Blend::Alpha);
    // A segment of a given width, its colour running from `ca` to `cb`.
    void Line(Vector2 a, Vector2 b, float widthA, float widthB, Color ca, Color cb);

    // Draws text of the layout's lines; `origin` is the top left of the first
    // line in pixels, `scale` the pixels per layout unit. `colorAt` gives the
    // colour of each character; `substitute`, when not 0, replaces every
    // character drawn (a password field).
    struct TextRun {
        std::u32string_view text;
        std::span<const ui::LaidOutLine> lines;
        ui::TextStyle style;
        int align = 0;          // 0 left, 1 centre, 2 right, in `boxWidth`
        float boxWidth = 0.0f;  // layout units
        Vector2 origin;
        float scale = 1.0f;
        float alpha = 1.0f;
        bool gray = false;
        char32_t substitute = 0;
        std::function<Color(int)> colorAt;
    };
    void Text(const TextRun& run);
    // One line of text laid out here (placeholder names), centred on `centre`.
    void Label(std::string_view text, Vector2 centre, int pixelSize, Color color, float maxWidth);

    // Maps every point drawn from now on (shapes, pictures and text; clips
    // are the caller's): turned UI objects.
    void SetTransform(const Affine& transform) { transform_ = transform; }
    const Affine& transform() const { return transform_; }

    // Clips everything drawn until the next call; null removes the clip.
    void SetClip(const SDL_Rect* clip);
    const std::optional<SDL_Rect>& clip() const { return clip_; }

    // What the software renderer does faster than SDL alone (all on by
    // default; off leaves it to SDL, to compare the two).
    struct SoftwarePath {
        bool ownBlending = true;  // translucent fills blended by our own code
        bool wholePixels = true;  // rectangles snapped to whole pixels
        // A picture drawn at another size than its own is blended from a
        // copy at the drawn size (`resizedCopy`), not stretched and blended
        // pixel by pixel at every frame.
        bool resizedCopies = true;
        // A convex polygon of one colour (an ellipse, a placeholder's
        // diamond) is filled row by row; SDL rasterises each triangle of
        // its fan over the triangle's whole bounding box.
        bool convexFills = true;
    };
    SoftwarePath& softwarePath() { return softwarePath_; }

    // The copy of a picture's `source` rectangle at `width` x `height`,
    // turned by `flip`, or null when there is none (Pictures::Resized).
    std::function<const SizedPicture*(SDL_Texture* picture, const SDL_Rect& source, int width, int height,
                                      int flip)>
        resizedCopy;

    // The pixels the software renderer draws the window into, when it is
    // the target and they are plain 32-bit colour (or the canvas set below);
    // else null.
    SDL_Surface* SoftwareCanvas();
    // Draws onto `canvas` (32-bit colour without alpha, like the window's)
    // instead of the render target, until it is set back to null: pictures
    // through their sized copies, fills and convex shapes. What only SDL
    // could draw is left out and counted in missedDraws().
    void SetCanvas(SDL_Surface* canvas);
    int missedDraws() const { return missed_; }

    // Sends what is gathered to SDL.
    void Flush();
    // Batches sent to SDL since the last call (for the benchmark).
    int TakeBatchCount();

private:
    void Use(SDL_Texture* texture, Blend blend);
    bool DrawRectDirect(const SDL_FPoint corners[4], SDL_Color color, SDL_Texture* texture,
                        const SDL_FPoint* uv, Blend blend);
    // Fills the polygon of mapped `points` on the software canvas when it
    // is convex; false leaves it to SDL.
    bool FillConvexDirect(std::span<const SDL_FPoint> points, SDL_Color color);

    SDL_Renderer* renderer_;
    GlyphAtlas glyphs_;
    std::vector<SDL_Vertex> vertices_;
    std::vector<int> indices_;
    SDL_Texture* texture_ = nullptr;
    Blend blend_ = Blend::Alpha;
    std::optional<SDL_Rect> clip_;
    SDL_Texture* target_ = nullptr;
    bool software_ = false;
    SoftwarePath softwarePath_;
    Affine transform_;
    int batches_ = 0;
    SDL_Surface* canvas_ = nullptr;
    int missed_ = 0;
};

}  // namespace loom::window
