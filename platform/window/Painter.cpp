/*
 * Turns quads, fans, lines and text into pixels by one of two routes: rectangles and convex shapes
 * handled at once, or triangles gathered in a vertex and an index list. Quad and Fan try the
 * direct route first and fall back to the lists. Use flushes the lists when texture or blend
 * changes, and the direct routines flush before they draw. When SoftwareCanvas yields a surface,
 * BlendFill, BlitRuns and FillConvexDirect write its memory themselves, so they need SDL's own
 * queue emptied first and must apply clip_ by hand. Text draws its glyphs as quads from
 * GlyphAtlas, which calls back into Flush before it reuses its space.
 */
#include "platform/window/Painter.h"

#include <algorithm>
#include <cmath>
#include <limits>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace loom::window {
namespace {

// Clamping comes before scaling, so an overbright 1.2 gives 255 rather than wrapping round in the
// byte. Halves round away from zero: 0.5 becomes 127.5 and then 128.
Uint8 Channel(float v) {
    return static_cast<Uint8>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
}

SDL_BlendMode ToSdl(Blend blend) {
    // Alpha leaves the switch and shares the final return, so a value outside the enum also blends
    // normally.
    switch (blend) {
        case Blend::Additive:
            return SDL_BLENDMODE_ADD;
        case Blend::Multiply:
            return SDL_BLENDMODE_MOD;
        case Blend::Replace:
            return SDL_BLENDMODE_NONE;
        case Blend::Alpha:
            break;
    }
    return SDL_BLENDMODE_BLEND;
}

// x / 255 rounded down, for x up to 255 × 255, in each 16-bit half at once.
uint32_t DivideBy255(uint32_t x) {
    // Each half computes (x + 1 + (x >> 8)) >> 8. For 65025 that is (65025 + 1 + 254) >> 8 = 255,
    // and for 254 it is 255 >> 8 = 0. The largest sum, 65280, still fits in 16 bits, so the lower
    // half never carries into the upper; the masks drop the bits shifted across.
    return ((x + 0x00010001u + ((x >> 8) & 0x00FF00FFu)) >> 8) & 0x00FF00FFu;
}

// A translucent colour over a rectangle of 32-bit pixels without alpha, with
// the same rounding as SDL's own blended fill. SDL blends one channel of one
// pixel at a time; full screens of translucent panels are common, and doing
// four pixels per step (or two channels per multiply without SSE2) is several
// times faster.
void BlendFill(SDL_Surface* surface, const SDL_Rect& r, SDL_Color c) {
    // The result is colour × a / 255 plus pixel × inverse / 255, each rounded down. With a = 128,
    // a channel of 200 over 100 gives 100 + 49 = 149. The two weights add up to 255, so the sum
    // cannot overflow a byte.
    const uint32_t a = c.a, inverse = 255u - a;
    const SDL_PixelFormat* f = surface->format;
    // The colour is weighted once and placed in the surface's own channel order, so the loops
    // below work on bytes without knowing which is red.
    const uint32_t colour =
        SDL_MapRGB(f, static_cast<Uint8>(c.r * a / 255u), static_cast<Uint8>(c.g * a / 255u),
                   static_cast<Uint8>(c.b * a / 255u));
    // The byte outside the colour channels stays 0, as SDL leaves it.
    const uint32_t keep = f->Rmask | f->Gmask | f->Bmask;
    // Bytes 0 and 2 are handled together, and bytes 1 and 3 after a shift by 8. This leaves each
    // channel 16 bits of room for its product.
    const uint32_t low = 0x00FF00FFu;
    const uint32_t addLow = colour & low, addHigh = (colour >> 8) & low;
    auto blend = [&](uint32_t d) {
        return (DivideBy255((d & low) * inverse) + addLow +
                ((DivideBy255(((d >> 8) & low) * inverse) + addHigh) << 8)) &
               keep;
    };
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128(), one = _mm_set1_epi16(1);
    const __m128i add = _mm_unpacklo_epi8(_mm_set1_epi32(static_cast<int>(colour)), zero);
    // The byte outside the colour masks gets a multiplier of 0, which drops the old pixel's byte
    // there as `keep` does in the scalar version.
    uint32_t inverseBytes = 0;
    for (int k = 0; k < 4; ++k)
        if ((keep >> (8 * k)) & 0xFFu) inverseBytes |= inverse << (8 * k);
    const __m128i times = _mm_unpacklo_epi8(_mm_set1_epi32(static_cast<int>(inverseBytes)), zero);
    // The same arithmetic as DivideBy255 on eight channels. A product of at most 65025 fits an
    // unsigned 16-bit lane, so the low half of the multiplication is enough; the shifts must be
    // logical ones, as larger products have the top bit set.
    auto half = [&](__m128i v) {
        __m128i t = _mm_mullo_epi16(v, times);
        t = _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(t, one), _mm_srli_epi16(t, 8)), 8);
        return _mm_add_epi16(t, add);
    };
#endif
    // Nothing is clipped here: the rectangle must already lie inside the surface. The pitch counts
    // bytes, so the row is found before the cast to pixels.
    for (int y = r.y; y < r.y + r.h; ++y) {
        auto* row =
            reinterpret_cast<uint32_t*>(static_cast<Uint8*>(surface->pixels) + y * surface->pitch) + r.x;
        int x = 0;
#if defined(__SSE2__)
        // Whole groups of four go through SSE2 and the scalar loop finishes the last zero to
        // three. A rectangle may start at any pixel, hence the unaligned loads and stores.
        for (; x + 4 <= r.w; x += 4) {
            __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + x));
            p = _mm_packus_epi16(half(_mm_unpacklo_epi8(p, zero)), half(_mm_unpackhi_epi8(p, zero)));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(row + x), p);
        }
#endif
        for (; x < r.w; ++x) row[x] = blend(row[x]);
    }
}

// A sized picture's runs over 32-bit pixels without alpha, its top left at
// (x0, y0), inside `bounds`: opaque runs copied, translucent pixels blended
// with their alpha as SDL's unstretched blit rounds (each product shifted
// down by 8), the byte outside the colour channels left 0.
void BlitRuns(SDL_Surface* surface, const SizedPicture& picture, int x0, int y0, const SDL_Rect& bounds) {
    // The visible part of the picture as half-open ranges. When it misses the bounds a range is
    // empty or reversed, and no pixel is written.
    const int ya = std::max(y0, bounds.y), yb = std::min(y0 + picture.height, bounds.y + bounds.h);
    const int xa = std::max(x0, bounds.x), xb = std::min(x0 + picture.width, bounds.x + bounds.w);
    const uint32_t low = 0x00FF00FFu;
    for (int y = ya; y < yb; ++y) {
        const int row = y - y0;
        auto* out = reinterpret_cast<uint32_t*>(static_cast<Uint8*>(surface->pixels) + y * surface->pitch);
#if defined(__SSE2__)
        // The canvas is larger than the caches and the runs of one row are
        // short: asking for the next row's pixels now overlaps their wait
        // with this row's blending.
        if (y + 1 < yb) {
            const auto* next = reinterpret_cast<const char*>(out) + surface->pitch;
            // Sixteen pixels are 64 bytes, a usual cache line. The row need not start on a line
            // boundary, so the last pixel is asked for separately in case it lies one line further
            // on.
            for (int x = xa; x < xb; x += 16) _mm_prefetch(next + x * 4, _MM_HINT_T0);
            _mm_prefetch(next + (xb - 1) * 4, _MM_HINT_T0);
        }
#endif
        // The picture's rows are packed without padding, unlike the surface's, which are a pitch
        // apart.
        const uint32_t* in =
            picture.pixels.data() + static_cast<size_t>(row) * static_cast<size_t>(picture.width);
        // A row's runs end where the next row's begin; the extra entry at the end of rowRuns makes
        // this hold for the last row too.
        for (uint32_t k = picture.rowRuns[static_cast<size_t>(row)];
             k < picture.rowRuns[static_cast<size_t>(row) + 1]; ++k) {
            const SizedPicture::Run& run = picture.runs[k];
            // The run is cut to the visible columns. With x0 = -5, a run at 2 of length 10 covers
            // -3 to 7 and is drawn from 0 to 7. If nothing is left, a >= b and the loops do not
            // run.
            const int a = std::max(x0 + run.x, xa), b = std::min(x0 + run.x + run.length, xb);
            if (run.opaque) {
                int x = a;
#if defined(__SSE2__)
                const __m128i colour = _mm_set1_epi32(0x00FFFFFF);
                for (; x + 4 <= b; x += 4) {
                    const __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + (x - x0)));
                    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x), _mm_and_si128(p, colour));
                }
#endif
                for (; x < b; ++x) out[x] = in[x - x0] & 0x00FFFFFFu;
                continue;
            }
            for (int x = a; x < b; ++x) {
                const uint32_t s = in[x - x0], d = out[x], alpha = s >> 24, inverse = 255u - alpha;
                // Red and blue share one multiplication. Dividing by 256 instead of 255 loses a
                // little: white over white at alpha 128 gives 127 + 126 = 253. The sum stays below
                // 256, so blue never carries into green. Source and surface must hold their
                // channels in the same places, which the caller checks.
                const uint32_t rb = ((((s & low) * alpha) >> 8) & low) + ((((d & low) * inverse) >> 8) & low);
                const uint32_t g =
                    ((((s >> 8) & 0xFFu) * alpha) >> 8) + ((((d >> 8) & 0xFFu) * inverse) >> 8);
                out[x] = rb | (g << 8);
            }
        }
    }
}

// The weights add up to 1, so white stays white and grays keep their brightness.
Color Gray(Color c) {
    float l = 0.299f * c.r + 0.587f * c.g + 0.114f * c.b;
    return {l, l, l, c.a};
}

}  // namespace

// Needs `pixels` filled with width × height values. Transparent stretches produce no run: alphas
// 0, 0, 255, 255, 128 give an opaque run at 2 of length 2 and a translucent one at 4 of length 1.
// A fully transparent row has the same start as the row after it. Positions are stored in 16 bits,
// which limits the width to 65535.
void SizedPicture::MakeRuns() {
    runs.clear();
    rowRuns.assign(static_cast<size_t>(height) + 1, 0);
    for (int y = 0; y < height; ++y) {
        rowRuns[static_cast<size_t>(y)] = static_cast<uint32_t>(runs.size());
        const uint32_t* row = pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(width);
        for (int x = 0; x < width;) {
            const uint32_t alpha = row[x] >> 24;
            int end = x + 1;
            if (alpha == 0) {
                while (end < width && (row[end] >> 24) == 0) ++end;
            } else {
                // A run goes on while pixels stay on the same side of fully opaque and are not
                // transparent, so translucent pixels of different alpha share one run.
                const bool opaque = alpha == 255;
                while (end < width && ((row[end] >> 24) == 255) == opaque && (row[end] >> 24) != 0) ++end;
                runs.push_back({static_cast<uint16_t>(x), static_cast<uint16_t>(end - x), opaque});
            }
            x = end;
        }
    }
    rowRuns[static_cast<size_t>(height)] = static_cast<uint32_t>(runs.size());
}

// The translation is chosen so that `centre` maps to itself. A quarter turn about (10, 10) takes
// (20, 10) to (10, 20), which is clockwise on screen.
Affine Affine::Rotation(float degrees, SDL_FPoint centre) {
    const float r = degrees * 3.14159265358979f / 180.0f, cs = std::cos(r), sn = std::sin(r);
    return {
        cs, sn, -sn, cs, centre.x - cs * centre.x + sn * centre.y, centre.y - sn * centre.x - cs * centre.y};
}

SDL_Color ToSdl(Color c) {
    return {Channel(c.r), Channel(c.g), Channel(c.b), Channel(c.a)};
}

Color PlaceholderTint(std::string_view name) {
    // FNV-1a of the name picks a hue; pastel saturation and value keep the
    // name written over it readable.
    uint32_t h = 2166136261u;
    for (char ch : name) h = (h ^ static_cast<uint8_t>(ch)) * 16777619u;
    // The hue runs from 0 up to, but not including, 6: its whole part picks one of six sectors and
    // the rest the place within it.
    float hue = static_cast<float>(h % 360u) / 60.0f;
    float s = 0.45f, v = 0.9f;
    // Here c is 0.405 and m is 0.495, so each channel ends between 0.495 and 0.9. A hue of 90
    // degrees is 1.5, which makes x 0.2025 and the colour (0.6975, 0.9, 0.495).
    float c = v * s, x = c * (1.0f - std::fabs(std::fmod(hue, 2.0f) - 1.0f)), m = v - c;
    float r = 0, g = 0, b = 0;
    switch (static_cast<int>(hue)) {
        case 0:
            r = c, g = x;
            break;
        case 1:
            r = x, g = c;
            break;
        case 2:
            g = c, b = x;
            break;
        case 3:
            g = x, b = c;
            break;
        case 4:
            r = x, b = c;
            break;
        default:
            r = c, b = x;
            break;
    }
    return {r + m, g + m, b + m, 1.0f};
}

// If the texture cannot be created it stays null; Get then returns null for each glyph and text
// leaves out its characters.
GlyphAtlas::GlyphAtlas(SDL_Renderer* renderer) : renderer_(renderer) {
    texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, kSide, kSide);
    if (texture_) SDL_SetTextureBlendMode(texture_, SDL_BLENDMODE_BLEND);
}

// Destroying an SDL renderer also frees its textures, so the atlas has to go before the renderer
// does.
GlyphAtlas::~GlyphAtlas() {
    if (texture_) SDL_DestroyTexture(texture_);
}

void GlyphAtlas::Reset() {
    // Gathered triangles refer to glyphs by atlas coordinates. They must be drawn before other
    // glyphs are written over those places.
    if (beforeReset) beforeReset();
    // Every pointer handed out by Get dies here.
    glyphs_.clear();
    shelfX_ = shelfY_ = shelfHeight_ = 0;
}

bool GlyphAtlas::Place(int w, int h, SDL_Rect& out) {
    // Shelves of rows; one pixel between glyphs so filtering never bleeds.
    if (w + 1 > kSide || h + 1 > kSide) return false;
    // A glyph that does not fit beside the others opens a new shelf below the tallest of them. At
    // shelfX_ 1000 a glyph 30 wide would need 1031 of 1024 pixels, so it moves down.
    if (shelfX_ + w + 1 > kSide) {
        shelfY_ += shelfHeight_;
        shelfX_ = 0;
        shelfHeight_ = 0;
    }
    // The shelf may already have moved on when this fails; Get answers a failure with Reset, which
    // starts again from the top.
    if (shelfY_ + h + 1 > kSide) return false;
    out = {shelfX_, shelfY_, w, h};
    shelfX_ += w + 1;
    shelfHeight_ = std::max(shelfHeight_, h + 1);
    return true;
}

const GlyphAtlas::Glyph* GlyphAtlas::Get(ui::Font& font, char32_t c, int pixelSize) {
    if (!texture_) return nullptr;
    // The font counts by its address, so it must outlive its entries here.
    Key key{&font, pixelSize, c};
    if (auto it = glyphs_.find(key); it != glyphs_.end()) return &it->second;
    ui::GlyphBitmap bitmap;
    font.RenderGlyph(c, pixelSize, bitmap);
    Glyph glyph;
    glyph.left = bitmap.left;
    glyph.top = bitmap.top;
    // A glyph without pixels takes no room in the texture but is still remembered, with an empty
    // source, so it is not rasterised again.
    if (bitmap.width > 0 && bitmap.height > 0) {
        // A full atlas is wiped whole and the glyph tried once more. A second failure means that
        // it is too large even for an empty atlas.
        if (!Place(bitmap.width, bitmap.height, glyph.source)) {
            Reset();
            if (!Place(bitmap.width, bitmap.height, glyph.source)) return nullptr;
        }
        // The colour is white throughout so that the vertex or texture colour alone tints the
        // glyph. The upload expects one coverage value per pixel, rows packed without padding.
        std::vector<uint32_t> pixels(bitmap.alpha.size());
        for (size_t i = 0; i < pixels.size(); ++i)
            pixels[i] = (uint32_t{bitmap.alpha[i]} << 24) | 0x00FFFFFFu;
        SDL_UpdateTexture(texture_, &glyph.source, pixels.data(), bitmap.width * 4);
    }
    // Map entries stay where they are when others are added, so the pointer holds until the next
    // Reset.
    return &glyphs_.emplace(key, glyph).first->second;
}

Painter::Painter(SDL_Renderer* renderer) : renderer_(renderer), glyphs_(renderer) {
    SDL_RendererInfo info{};
    // If SDL cannot describe the renderer, it is taken as not being the software one.
    software_ =
        SDL_GetRendererInfo(renderer_, &info) == 0 && info.name && std::string_view(info.name) == "software";
    // The callback holds this object's address, which is one reason a Painter cannot be copied.
    glyphs_.beforeReset = [this] { Flush(); };
    // Room for 1024 quads, at four vertices and six indices each; the lists grow if more are
    // gathered.
    vertices_.reserve(4096);
    indices_.reserve(6144);
}

Painter::~Painter() = default;

void Painter::SetTarget(SDL_Texture* target) {
    // What is gathered belongs to the old target and has to reach it before the switch.
    Flush();
    SDL_SetRenderTarget(renderer_, target);
    target_ = target;
    // The clip is dropped both here and in SDL, so the two never disagree; callers set it again
    // for the new target. The transform is kept.
    clip_.reset();
    SDL_RenderSetClipRect(renderer_, nullptr);
}

void Painter::Clear(Color color) {
    Flush();
    SDL_Color c = ToSdl(color);
    SDL_SetRenderDrawColor(renderer_, c.r, c.g, c.b, c.a);
    SDL_RenderClear(renderer_);
}

// Must come before a caller reads the size of vertices_ as its base index, since a flush here
// empties the list.
void Painter::Use(SDL_Texture* texture, Blend blend) {
    if (texture != texture_ || blend != blend_) Flush();
    texture_ = texture;
    blend_ = blend;
}

void Painter::Flush() {
    if (indices_.empty()) return;
    if (canvas_) {
        // Triangles are SDL's to draw, into the render target only.
        ++missed_;
        vertices_.clear();
        indices_.clear();
        return;
    }
    // The vertices already carry their colours. DrawRectDirect leaves its own tint and alpha on a
    // texture, and these would be multiplied in a second time if not reset.
    if (texture_) {
        SDL_SetTextureBlendMode(texture_, ToSdl(blend_));
        SDL_SetTextureColorMod(texture_, 255, 255, 255);
        SDL_SetTextureAlphaMod(texture_, 255);
    } else
        SDL_SetRenderDrawBlendMode(renderer_, ToSdl(blend_));
    SDL_RenderGeometry(renderer_, texture_, vertices_.data(), static_cast<int>(vertices_.size()),
                       indices_.data(), static_cast<int>(indices_.size()));
    vertices_.clear();
    indices_.clear();
    ++batches_;
}

void Painter::SetCanvas(SDL_Surface* canvas) {
    Flush();
    // A canvas that does not qualify counts as null, and drawing goes to the render target.
    // Surfaces that need locking are refused because the pixel loops write without a lock.
    canvas_ = canvas && canvas->format->BytesPerPixel == 4 && !SDL_MUSTLOCK(canvas) ? canvas : nullptr;
}

SDL_Surface* Painter::SoftwareCanvas() {
    if (canvas_) return canvas_;
    // With a render target set, drawing goes into a texture, and the window's surface would be the
    // wrong place to write.
    if (!software_ || !softwarePath_.ownBlending || target_) return nullptr;
    // The surface is asked for on each call and not kept, because SDL replaces it when the window
    // is resized.
    SDL_Window* window = SDL_RenderGetWindow(renderer_);
    // The software renderer draws a window into the window's own surface.
    SDL_Surface* surface = window ? SDL_GetWindowSurface(window) : nullptr;
    // The masks must fill exactly the low 24 bits, one byte per channel, since the blending works
    // on bytes. Which byte is red is left open here; BlitRuns' caller checks that itself.
    if (!surface || surface->format->BytesPerPixel != 4 || surface->format->Amask != 0 ||
        SDL_MUSTLOCK(surface) ||
        (surface->format->Rmask | surface->format->Gmask | surface->format->Bmask) != 0x00FFFFFFu)
        return nullptr;
    return surface;
}

int Painter::TakeBatchCount() {
    int n = batches_;
    batches_ = 0;
    return n;
}

void Painter::FillRect(const SDL_FRect& rect, Color color, Blend blend) {
    SDL_FPoint corners[4] = {{rect.x, rect.y},
                             {rect.x + rect.w, rect.y},
                             {rect.x + rect.w, rect.y + rect.h},
                             {rect.x, rect.y + rect.h}};
    Quad(corners, color, nullptr, nullptr, blend);
}

// The vertical sides leave out the corners, so a translucent colour is not laid on twice there. A
// rectangle 10 high with a line of 1 gets sides 8 high.
void Painter::OutlineRect(const SDL_FRect& r, Color color, float width) {
    FillRect({r.x, r.y, r.w, width}, color);
    FillRect({r.x, r.y + r.h - width, r.w, width}, color);
    FillRect({r.x, r.y + width, width, r.h - 2 * width}, color);
    FillRect({r.x + r.w - width, r.y + width, width, r.h - 2 * width}, color);
}

// True means that the quad is dealt with, even when nothing of it was visible or it was only
// counted as missed. False, for a quad that is not upright, sends the caller to triangles.
bool Painter::DrawRectDirect(const SDL_FPoint p[4], SDL_Color c, SDL_Texture* texture, const SDL_FPoint* uv,
                             Blend blend) {
    // SDL's software renderer fills and blits rectangles far faster than it
    // rasterises triangles, so upright quads go that way.
    if (p[0].y != p[1].y || p[1].x != p[2].x || p[2].y != p[3].y || p[3].x != p[0].x) return false;
    if (uv && (uv[0].y != uv[1].y || uv[1].x != uv[2].x || uv[2].y != uv[3].y || uv[3].x != uv[0].x))
        return false;
    // The signs are kept, as a negative width or height means a mirrored quad and decides the flip
    // below.
    const float w = p[1].x - p[0].x, h = p[3].y - p[0].y;
    if (w == 0.0f || h == 0.0f) return true;
    Flush();
    SDL_FRect dst{std::min(p[0].x, p[1].x), std::min(p[0].y, p[3].y), std::fabs(w), std::fabs(h)};
    if (canvas_ || (software_ && softwarePath_.wholePixels)) {
        // The software renderer cuts a rectangle's corner and size to whole
        // pixels separately, so a 24-pixel picture at x = 10.5 would become
        // 23 wide and go through its slow stretching blit. Rounding both
        // edges keeps neighbours seamless and same-size copies unstretched.
        const float left = std::round(dst.x), top = std::round(dst.y);
        // At x = 10.5 and width 24 the edges 10.5 and 34.5 round to 11 and 35, so the width stays
        // 24 and a neighbour starting at 34.5 begins at 35.
        dst = {left, top, std::round(dst.x + dst.w) - left, std::round(dst.y + dst.h) - top};
        // A sliver whose two edges round to the same pixel boundary vanishes, such as one from
        // 10.6 to 10.9.
        if (dst.w <= 0.0f || dst.h <= 0.0f) return true;
    }
    // This is about the tint only; the texture may still have transparent pixels of its own.
    const bool opaque = c.a == 255 && blend == Blend::Alpha;
    if (!texture && blend == Blend::Alpha && !opaque) {
        if (SDL_Surface* canvas = SoftwareCanvas()) {
            // SDL truncates a rectangle's corner and size to whole pixels.
            SDL_Rect r{static_cast<int>(dst.x), static_cast<int>(dst.y), std::max(static_cast<int>(dst.w), 1),
                       std::max(static_cast<int>(dst.h), 1)};
            SDL_Rect bounds{0, 0, canvas->w, canvas->h}, visible{};
            // Writing pixels directly bypasses SDL's clip, so it is applied here. An empty
            // intersection means nothing to draw, which counts as done.
            if (clip_ && !SDL_IntersectRect(&bounds, &*clip_, &bounds)) return true;
            if (!SDL_IntersectRect(&r, &bounds, &visible)) return true;
            // What SDL has queued lands first.
            SDL_RenderFlush(renderer_);
            BlendFill(canvas, visible, c);
            ++batches_;
            return true;
        }
    }
    if (!texture && canvas_) {
        // Translucent alpha fills were handled above, as SoftwareCanvas returns the canvas
        // whenever one is set. What remains is opaque or Replace, which a plain fill covers, or
        // Additive and Multiply, which are left out.
        if (!opaque && blend != Blend::Replace) {
            ++missed_;
            return true;
        }
        SDL_Rect r{static_cast<int>(dst.x), static_cast<int>(dst.y), std::max(static_cast<int>(dst.w), 1),
                   std::max(static_cast<int>(dst.h), 1)};
        // SDL_FillRect cuts to the surface itself, so only the clip has to be applied.
        if (clip_ && !SDL_IntersectRect(&r, &*clip_, &r)) return true;
        SDL_FillRect(canvas_, &r, SDL_MapRGB(canvas_->format, c.r, c.g, c.b));
        return true;
    }
    if (!texture) {
        SDL_SetRenderDrawBlendMode(renderer_, opaque ? SDL_BLENDMODE_NONE : ToSdl(blend));
        SDL_SetRenderDrawColor(renderer_, c.r, c.g, c.b, c.a);
        SDL_RenderFillRectF(renderer_, &dst);
        ++batches_;
        return true;
    }
    int tw = 0, th = 0;
    SDL_QueryTexture(texture, nullptr, nullptr, &tw, &th);
    static constexpr SDL_FPoint kWhole[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    if (!uv) uv = kWhole;
    const float u0 = std::min(uv[0].x, uv[1].x), u1 = std::max(uv[0].x, uv[1].x);
    const float v0 = std::min(uv[0].y, uv[3].y), v1 = std::max(uv[0].y, uv[3].y);
    // Coordinates times size rarely come out whole in floating point; rounding gives back the
    // texel that was meant, where truncation could lose one.
    SDL_Rect src{static_cast<int>(std::lround(u0 * static_cast<float>(tw))),
                 static_cast<int>(std::lround(v0 * static_cast<float>(th))),
                 static_cast<int>(std::lround((u1 - u0) * static_cast<float>(tw))),
                 static_cast<int>(std::lround((v1 - v0) * static_cast<float>(th)))};
    int flip = SDL_FLIP_NONE;
    // The picture is mirrored when just one of the corners and the coordinates runs backwards; if
    // both do, they cancel out.
    if ((w < 0) != (uv[1].x < uv[0].x)) flip |= SDL_FLIP_HORIZONTAL;
    if ((h < 0) != (uv[3].y < uv[0].y)) flip |= SDL_FLIP_VERTICAL;
    // Pictures without transparency are copied, not blended.
    const bool solid = opaque && SDL_GetTextureUserData(texture) == kOpaque;
    // SDL's software renderer blends a stretched picture through its slowest
    // blitter; a copy at the drawn size, made once, blends unstretched.
    // The same holds for a picture at its own size: its runs blend faster
    // than SDL weighs each pixel.
    if ((canvas_ ||
         (software_ && softwarePath_.wholePixels && softwarePath_.resizedCopies && !solid && !target_)) &&
        resizedCopy) {
        // The copy is already cut to `src` and turned by `flip`, so neither is applied again
        // below. Without a copy the ordinary path continues.
        if (const SizedPicture* copy =
                resizedCopy(texture, src, static_cast<int>(dst.w), static_cast<int>(dst.h), flip)) {
            SDL_Surface* canvas = opaque ? SoftwareCanvas() : nullptr;
            // BlitRuns neither tints nor reorders channels, so it needs a white colour, a surface
            // with red in the third byte and runs made by MakeRuns.
            if (canvas && canvas->format->Rmask == 0x00FF0000u && c.r == 255 && c.g == 255 && c.b == 255 &&
                !copy->rowRuns.empty()) {
                SDL_Rect bounds{0, 0, canvas->w, canvas->h};
                if (clip_ && !SDL_IntersectRect(&bounds, &*clip_, &bounds)) return true;
                // What SDL has queued lands first.
                SDL_RenderFlush(renderer_);
                BlitRuns(canvas, *copy, static_cast<int>(dst.x), static_cast<int>(dst.y), bounds);
            } else if (canvas_) {
                ++missed_;
            } else {
                SDL_SetTextureBlendMode(copy->texture, ToSdl(blend));
                SDL_SetTextureColorMod(copy->texture, c.r, c.g, c.b);
                SDL_SetTextureAlphaMod(copy->texture, c.a);
                SDL_RenderCopyF(renderer_, copy->texture, nullptr, &dst);
            }
            ++batches_;
            return true;
        }
    }
    if (canvas_) {
        ++missed_;
        return true;
    }
    // Blend mode, tint and alpha stay on a texture between draws, so they are set anew each time.
    SDL_SetTextureBlendMode(texture, solid ? SDL_BLENDMODE_NONE : ToSdl(blend));
    SDL_SetTextureColorMod(texture, c.r, c.g, c.b);
    SDL_SetTextureAlphaMod(texture, c.a);
    if (flip == SDL_FLIP_NONE)
        SDL_RenderCopyF(renderer_, texture, &src, &dst);
    else
        SDL_RenderCopyExF(renderer_, texture, &src, &dst, 0.0, nullptr, static_cast<SDL_RendererFlip>(flip));
    ++batches_;
    return true;
}

void Painter::Quad(const SDL_FPoint given[4], Color color, SDL_Texture* texture, const SDL_FPoint* uv,
                   Blend blend) {
    SDL_FPoint mapped[4];
    const SDL_FPoint* corners = given;
    if (!transform_.identity()) {
        for (int i = 0; i < 4; ++i) mapped[i] = transform_(given[i]);
        corners = mapped;
    }
    SDL_Color c = ToSdl(color);
    // The corners are already mapped, so both this path and the triangles below see output pixels.
    if (DrawRectDirect(corners, c, texture, uv, blend)) return;
    Use(texture, blend);
    static constexpr SDL_FPoint kWhole[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    if (!uv) uv = kWhole;
    int base = static_cast<int>(vertices_.size());
    for (int i = 0; i < 4; ++i) vertices_.push_back({corners[i], c, uv[i]});
    for (int i : {0, 1, 2, 0, 2, 3}) indices_.push_back(base + i);
}

bool Painter::FillConvexDirect(std::span<const SDL_FPoint> given, SDL_Color c) {
    // The mapped points are kept in a fixed array of 64; longer outlines are left to the
    // triangles.
    if (!software_ || !softwarePath_.convexFills || given.size() > 64) return false;
    SDL_Surface* canvas = SoftwareCanvas();
    if (!canvas) return false;
    SDL_FPoint p[64];
    const size_t n = given.size();
    for (size_t i = 0; i < n; ++i) p[i] = transform_(given[i]);
    // Convex: every corner turns the same way and the outline goes down and
    // up only once, so it does not wind around twice.
    int turn = 0, flips = 0;
    // A closed convex outline changes vertical direction at most twice as seen from its first
    // point. A diamond begun at its top reverses once, begun at its right corner twice. A
    // five-pointed star turns the same way at every corner but reverses more often, and is
    // refused.
    float lastDy = 0.0f;
    for (size_t i = 0; i < n; ++i) {
        const SDL_FPoint a = p[i], b = p[(i + 1) % n], d = p[(i + 2) % n];
        const float cross = (b.x - a.x) * (d.y - b.y) - (b.y - a.y) * (d.x - b.x);
        // Points in line or repeated give 0 and do not count against the shape.
        const int sign = cross > 0.0f ? 1 : cross < 0.0f ? -1 : 0;
        if (sign != 0) {
            if (turn != 0 && sign != turn) return false;
            turn = sign;
        }
        const float dy = b.y - a.y;
        if (dy != 0.0f) {
            if (lastDy != 0.0f && (dy > 0.0f) != (lastDy > 0.0f)) ++flips;
            lastDy = dy;
        }
    }
    if (flips > 2) return false;
    // Only an accepted shape flushes; a refused one can still join the batch being gathered.
    Flush();
    if (c.a == 0) return true;
    SDL_Rect bounds{0, 0, canvas->w, canvas->h};
    if (clip_ && !SDL_IntersectRect(&bounds, &*clip_, &bounds)) return true;
    float minY = p[0].y, maxY = p[0].y;
    for (size_t i = 1; i < n; ++i) minY = std::min(minY, p[i].y), maxY = std::max(maxY, p[i].y);
    // Pixels whose centres lie inside, as SDL's rasteriser takes them.
    const int y0 = std::max(bounds.y, static_cast<int>(std::ceil(minY - 0.5f)));
    // The range is half open: a polygon from y = 2.2 to 5.5 fills rows 2 to 4. Row 5 has its
    // centre exactly on the lower edge and is left to a shape that starts there, so neighbours do
    // not blend twice.
    const int y1 = std::min(bounds.y + bounds.h, static_cast<int>(std::ceil(maxY - 0.5f)));
    if (y0 >= y1) return true;
    // What SDL has queued lands first.
    SDL_RenderFlush(renderer_);
    const uint32_t colour = SDL_MapRGB(canvas->format, c.r, c.g, c.b);
    for (int y = y0; y < y1; ++y) {
        const float at = static_cast<float>(y) + 0.5f;
        float left = std::numeric_limits<float>::max(), right = std::numeric_limits<float>::lowest();
        for (size_t i = 0; i < n; ++i) {
            const SDL_FPoint a = p[i], b = p[(i + 1) % n];
            // Only edges that pass the row's centre line count. Horizontal ones are skipped, which
            // also keeps the division below from having a zero divisor.
            if ((a.y <= at) == (b.y <= at)) continue;
            const float x = a.x + (at - a.y) * (b.x - a.x) / (b.y - a.y);
            left = std::min(left, x), right = std::max(right, x);
        }
        if (left > right) continue;
        const int x0 = std::max(bounds.x, static_cast<int>(std::ceil(left - 0.5f)));
        const int x1 = std::min(bounds.x + bounds.w, static_cast<int>(std::ceil(right - 0.5f)));
        if (x0 >= x1) continue;
        // Each row is visited once, so a translucent shape is blended once per pixel, without the
        // seams that overlapping parts would show.
        if (c.a == 255) {
            auto* row = reinterpret_cast<uint32_t*>(static_cast<Uint8*>(canvas->pixels) + y * canvas->pitch);
            std::fill(row + x0, row + x1, colour);
        } else {
            BlendFill(canvas, {x0, y, x1 - x0, 1}, c);
        }
    }
    ++batches_;
    return true;
}

void Painter::Fan(std::span<const SDL_FPoint> points, std::span<const SDL_Color> colors, Blend blend) {
    if (points.size() < 3) return;
    if (colors.size() == 1 && blend == Blend::Alpha && FillConvexDirect(points, colors[0])) return;
    Use(nullptr, blend);
    int base = static_cast<int>(vertices_.size());
    // A colour list shorter than the points repeats its last colour, so one entry colours the
    // whole fan. The list must not be empty.
    for (size_t i = 0; i < points.size(); ++i)
        vertices_.push_back({transform_(points[i]), colors[std::min(i, colors.size() - 1)], {0, 0}});
    // Five points give the triangles 0-1-2, 0-2-3 and 0-3-4.
    for (int i = 1; i + 1 < static_cast<int>(points.size()); ++i) {
        indices_.push_back(base);
        indices_.push_back(base + i);
        indices_.push_back(base + i + 1);
    }
}

void Painter::Triangles(std::span<const SDL_Vertex> vertices, SDL_Texture* texture, Blend blend) {
    Use(texture, blend);
    int base = static_cast<int>(vertices_.size());
    // Every three vertices form a triangle of their own, with none shared, so their number should
    // be a multiple of three.
    for (size_t i = 0; i < vertices.size(); ++i) {
        vertices_.push_back(vertices[i]);
        vertices_.back().position = transform_(vertices[i].position);
        indices_.push_back(base + static_cast<int>(i));
    }
}

void Painter::Line(Vector2 a, Vector2 b, float widthA, float widthB, Color ca, Color cb) {
    // Only the ends are mapped; the widths stay in output pixels whatever the transform scales.
    if (!transform_.identity()) {
        SDL_FPoint ma = transform_({a.x, a.y}), mb = transform_({b.x, b.y});
        a = {ma.x, ma.y}, b = {mb.x, mb.y};
    }
    Vector2 d = b - a;
    float length = d.magnitude();
    // A line without length has no direction, and dividing by it would spoil the normal.
    if (length <= 0.0f) return;
    // The normal carries half the width to each side: from (0, 0) to (10, 0) with width 2 the
    // corners lie at y = 1 and y = -1.
    Vector2 n = Vector2(-d.y, d.x) / length;
    Vector2 na = n * (widthA * 0.5f), nb = n * (widthB * 0.5f);
    SDL_FPoint corners[4] = {{a.x + na.x, a.y + na.y},
                             {b.x + nb.x, b.y + nb.y},
                             {b.x - nb.x, b.y - nb.y},
                             {a.x - na.x, a.y - na.y}};
    Use(nullptr, Blend::Alpha);
    SDL_Color sa = ToSdl(ca), sb = ToSdl(cb);
    int base = static_cast<int>(vertices_.size());
    // Corners 0 and 3 sit at `a`, 1 and 2 at `b`, so SDL's interpolation makes the colour run
    // along the line.
    vertices_.push_back({corners[0], sa, {0, 0}});
    vertices_.push_back({corners[1], sb, {0, 0}});
    vertices_.push_back({corners[2], sb, {0, 0}});
    vertices_.push_back({corners[3], sa, {0, 0}});
    for (int i : {0, 1, 2, 0, 2, 3}) indices_.push_back(base + i);
}

void Painter::Text(const TextRun& run) {
    ui::Font& font = ui::FontManager::Get(run.style.font);
    // Only the glyph bitmaps use this rounded size. Advances come from the layout size and are
    // scaled afterwards, so the text keeps the widths it was laid out with.
    const int pixelSize =
        std::max(1, static_cast<int>(std::lround(static_cast<float>(run.style.size) * run.scale)));
    const float ascender = font.Ascender(run.style.size);
    for (const ui::LaidOutLine& line : run.lines) {
        float offset = 0.0f;
        // Alignment is worked out in layout units and scaled afterwards: a line of 120 centred in
        // a box of 200 starts at 40, or 80 pixels at scale 2.
        if (run.align == 1) offset = (run.boxWidth - line.width) * 0.5f;
        if (run.align == 2) offset = run.boxWidth - line.width;
        float pen = run.origin.x + offset * run.scale;
        const float baseline = run.origin.y + (line.y + ascender) * run.scale;
        for (int i = line.charIndex;
             i < line.charIndex + line.charCount && i < static_cast<int>(run.text.size()); ++i) {
            char32_t c = run.text[static_cast<size_t>(i)];
            // The advance is that of the character in the text, even when a substitute is drawn in
            // its place.
            float advance = (font.Advance(c, run.style.size) + run.style.letterSpacing) * run.scale;
            Color color = run.colorAt ? run.colorAt(i) : Color::black();
            if (run.gray) color = Gray(color);
            color.a *= run.alpha;
            if (c == U'\uFFFC') {
                // An inline picture: a box of the line's height.
                float side = line.height * run.scale * 0.8f;
                FillRect({pen, baseline - side, std::max(advance, side), side},
                         PlaceholderTint("inline") * color);
            } else if (c != U' ' && c != U'\n' && c != U'\r') {
                const GlyphAtlas::Glyph* g =
                    glyphs_.Get(font, run.substitute ? run.substitute : c, pixelSize);
                if (g && g->source.w > 0) {
                    // The glyph lands on whole pixels, so that its texels match them one to one.
                    // The pen itself stays fractional, which keeps rounding errors from adding up
                    // along the line.
                    float x = std::round(pen) + static_cast<float>(g->left);
                    float y = std::round(baseline) - static_cast<float>(g->top);
                    float w = static_cast<float>(g->source.w), h = static_cast<float>(g->source.h);
                    SDL_FPoint corners[4] = {{x, y}, {x + w, y}, {x + w, y + h}, {x, y + h}};
                    // This is the atlas's side, kSide, and has to change with it.
                    const float s = 1.0f / static_cast<float>(1024);
                    float u0 = static_cast<float>(g->source.x) * s, v0 = static_cast<float>(g->source.y) * s;
                    float u1 = u0 + w * s, v1 = v0 + h * s;
                    SDL_FPoint uv[4] = {{u0, v0}, {u1, v0}, {u1, v1}, {u0, v1}};
                    Quad(corners, color, glyphs_.texture(), uv);
                }
            }
            pen += advance;
        }
    }
}

void Painter::Label(std::string_view text, Vector2 centre, int pixelSize, Color color, float maxWidth) {
    if (pixelSize < 6 || text.empty()) return;
    std::u32string t = ui::DecodeUtf8(text);
    ui::TextStyle style{"", pixelSize, 0.0f, 0.0f};
    auto layout = ui::LayoutText(t, style, 0.0f);
    if (layout.lines.empty() || layout.width > maxWidth) {
        // Too long for its shape: as many characters as fit, then an ellipsis.
        ui::Font& font = ui::FontManager::Get("");
        // The ellipsis is counted first. With 50 pixels, an ellipsis of 10 and characters of 12,
        // three characters fit, since 10 + 36 = 46 and a fourth would make 58.
        float width = font.Advance(U'…', pixelSize);
        size_t n = 0;
        while (n < t.size() && width + font.Advance(t[n], pixelSize) <= maxWidth)
            width += font.Advance(t[n++], pixelSize);
        // If not even one character fits beside the ellipsis, nothing is drawn.
        if (n == 0) return;
        t = t.substr(0, n) + U"…";
        layout = ui::LayoutText(t, style, 0.0f);
    }
    TextRun run;
    // The run only views the text and the lines, so `t` and `layout` must live until Text returns.
    run.text = t;
    run.lines = layout.lines;
    run.style = style;
    run.origin = {centre.x - layout.width * 0.5f, centre.y - layout.height * 0.5f};
    run.colorAt = [color](int) { return color; };
    Text(run);
}

void Painter::SetClip(const SDL_Rect* clip) {
    // Triangles gathered so far were meant for the old clip, and SDL would apply the new one to
    // them.
    Flush();
    if (clip)
        clip_ = *clip;
    else
        clip_.reset();
    SDL_RenderSetClipRect(renderer_, clip);
}

}  // namespace loom::window
