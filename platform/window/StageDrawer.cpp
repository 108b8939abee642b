/*
 * Paints the UI stage by walking its tree from the root's children down. DrawObject works out each
 * object's place, scale, alpha and grayness from its parent's State, draws it by its type through
 * the painter, and calls itself for children and loader content. Rotation is not in the State: it
 * sits in the painter's transform, which is put back when the object is done. Clips work the same
 * way, with the caller saving the painter's clip before PushClip and handing it to PopClip. Where
 * a texture has no picture, a tinted and named placeholder is drawn.
 */
#include "platform/window/StageDrawer.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/Mathf.h"
#include "platform/ui/TextLayout.h"
#include "platform/ui/UIPackage.h"
#include "platform/ui/UIRoot.h"
#include "platform/ui/UIText.h"
#include "platform/ui/UIWidgets.h"

namespace loom::window {
namespace {

using ui::FillMethod;

// The weights are the usual luma ones and add up to 1, so white stays white, while pure green
// becomes a gray of 0.587. Alpha is kept.
Color Gray(Color c) {
    float l = 0.299f * c.r + 0.587f * c.g + 0.114f * c.b;
    return {l, l, l, c.a};
}

Color Shade(Color c, const float alpha, bool gray) {
    if (gray) c = Gray(c);
    c.a *= alpha;
    return c;
}

// The x and y scales of a loader's fill mode, from the stretch that would fill
// the loader exactly on each axis.
void FitScales(ui::LoaderFill fill, float& kx, float& ky) {
    // For content of 100 by 100 in a loader of 200 by 100 the stretches are 2 and 1. Scale makes
    // both 1 and leaves room at the sides, ScaleNoBorder makes both 2 and overflows in height, and
    // the default keeps 2 and 1 and so distorts.
    switch (fill) {
        case ui::LoaderFill::Scale:
            kx = ky = std::min(kx, ky);
            break;
        case ui::LoaderFill::ScaleMatchHeight:
            kx = ky;
            break;
        case ui::LoaderFill::ScaleMatchWidth:
            ky = kx;
            break;
        case ui::LoaderFill::ScaleNoBorder:
            kx = ky = std::max(kx, ky);
            break;
        default:
            break;
    }
}

}  // namespace

StageDrawer::StageDrawer(Painter& painter, Pictures& pictures) : painter_(painter), pictures_(pictures) {}

// The scale turns design units into window pixels. The root's own position and alpha play no part,
// as the walk starts with its children. root_ is set only during the walk, where DrawObject needs
// it to recognise the modal layer.
void StageDrawer::Draw(const ui::UIRoot& root, float scale) {
    drawn_ = 0;
    root_ = &root;
    State state;
    state.sx = state.sy = scale;
    for (ui::UIObject* child : root.DrawingOrder()) DrawObject(*child, state);
    painter_.Flush();
    root_ = nullptr;
}

// Replaces the painter's clip without saving the old one, so the caller must copy painter_.clip()
// first and restore it with PopClip.
void StageDrawer::PushClip(const SDL_FRect& given) {
    // Clips are upright: a turned one clips to its bounding box.
    SDL_FRect r = given;
    if (const Affine& t = painter_.transform(); !t.identity()) {
        SDL_FPoint c[4] = {t({given.x, given.y}), t({given.x + given.w, given.y}),
                           t({given.x + given.w, given.y + given.h}), t({given.x, given.y + given.h})};
        float x0 = c[0].x, x1 = c[0].x, y0 = c[0].y, y1 = c[0].y;
        for (const SDL_FPoint& p : c) {
            x0 = std::min(x0, p.x), x1 = std::max(x1, p.x);
            y0 = std::min(y0, p.y), y1 = std::max(y1, p.y);
        }
        r = {x0, y0, x1 - x0, y1 - y0};
    }
    // Rounds outwards, so pixels that are partly covered stay visible: x 10.4 with width 5 becomes
    // 10 to 16.
    SDL_Rect rect{static_cast<int>(std::floor(r.x)), static_cast<int>(std::floor(r.y)),
                  static_cast<int>(std::ceil(r.x + r.w) - std::floor(r.x)),
                  static_cast<int>(std::ceil(r.y + r.h) - std::floor(r.y))};
    // A nested clip can only shrink the outer one. When the two do not meet, an empty rectangle is
    // set, since passing no clip would let everything through.
    if (const auto& outer = painter_.clip()) {
        SDL_Rect both;
        if (!SDL_IntersectRect(&rect, &*outer, &both)) both = {rect.x, rect.y, 0, 0};
        rect = both;
    }
    painter_.SetClip(&rect);
}

void StageDrawer::PopClip(const std::optional<SDL_Rect>& saved) {
    painter_.SetClip(saved ? &*saved : nullptr);
}

// The tint comes from the name, so the same name gets the same base colour wherever it is drawn.
// Small boxes lose their outline and then their label, which would not be readable there. The
// label's size is 30 percent of the height, held between 9 and 28: a height of 50 gives 15.
void StageDrawer::DrawPlaceholder(std::string_view name, const SDL_FRect& r, Color color) {
    Color fill = PlaceholderTint(name) * color;
    painter_.FillRect(r, fill);
    Color edge{fill.r * 0.55f, fill.g * 0.55f, fill.b * 0.55f, fill.a};
    if (r.w >= 4 && r.h >= 4) painter_.OutlineRect(r, edge);
    if (r.w >= 28 && r.h >= 14 && !name.empty())
        painter_.Label(name, {r.x + r.w * 0.5f, r.y + r.h * 0.5f},
                       static_cast<int>(std::clamp(r.h * 0.3f, 9.0f, 28.0f)), {0.1f, 0.1f, 0.1f, fill.a},
                       r.w - 4);
}

void StageDrawer::DrawPicture(SDL_Texture* picture, const SDL_FRect& r, Color color, float fill, int method) {
    fill = std::clamp(fill, 0.0f, 1.0f);
    auto m = static_cast<FillMethod>(method);
    // FillMethod::None ignores the amount, so this test has to come before the one that drops a
    // fill of zero.
    if (m == FillMethod::None || fill >= 1.0f) {
        SDL_FPoint corners[4] = {{r.x, r.y}, {r.x + r.w, r.y}, {r.x + r.w, r.y + r.h}, {r.x, r.y + r.h}};
        painter_.Quad(corners, color, picture);
        return;
    }
    if (fill <= 0.0f) return;
    if (m == FillMethod::Horizontal || m == FillMethod::Vertical) {
        bool h = m == FillMethod::Horizontal;
        // Horizontal fills grow from the left, vertical ones from the bottom.
        float w = h ? r.w * fill : r.w, hh = h ? r.h : r.h * fill;
        float y = h ? r.y : r.y + r.h - hh;
        SDL_FPoint corners[4] = {{r.x, y}, {r.x + w, y}, {r.x + w, y + hh}, {r.x, y + hh}};
        // The texture is cut by the same share as the rectangle, so the picture is uncovered and
        // not squashed. A vertical fill of 0.25 on a height of 100 draws the lowest 25 pixels with
        // v from 0.75 to 1.
        float u1 = h ? fill : 1.0f, v0 = h ? 0.0f : 1.0f - fill;
        SDL_FPoint uv[4] = {{0, v0}, {u1, v0}, {u1, 1}, {0, 1}};
        painter_.Quad(corners, color, picture, uv);
        return;
    }
    // Radial fills: a fan clockwise from the top, its points on the border.
    float turn = m == FillMethod::Radial90 ? 0.25f : m == FillMethod::Radial180 ? 0.5f : 1.0f;
    // A full turn gets 48 steps and a smaller one its share, but at least 2: Radial180 at a fill
    // of 0.5 covers a quarter turn in 12 steps.
    int steps = std::max(2, static_cast<int>(48 * fill * turn));
    std::vector<SDL_Vertex> fan;
    SDL_Color c = ToSdl(color);
    auto at = [&](float u, float v) { return SDL_Vertex{{r.x + u * r.w, r.y + v * r.h}, c, {u, v}}; };
    SDL_Vertex centre = at(0.5f, 0.5f);
    SDL_Vertex last{};
    for (int k = 0; k <= steps; ++k) {
        // With y pointing down, minus a quarter turn is straight up and growing angles run
        // clockwise.
        float a = -Mathf::PI * 0.5f +
                  2.0f * Mathf::PI * turn * fill * static_cast<float>(k) / static_cast<float>(steps);
        float dx = std::cos(a), dy = std::sin(a);
        // Stretches the direction until its longer side is 0.5, which puts the point on the border
        // of the unit square. Halfway between up and right, dx and -dy are both 0.707, so t is
        // 0.707 and the point is the corner (1, 0).
        float t = 0.5f / std::max(std::fabs(dx), std::fabs(dy));
        SDL_Vertex p = at(0.5f + dx * t, 0.5f + dy * t);
        if (k > 0) {
            SDL_Vertex tri[3] = {centre, last, p};
            painter_.Triangles(tri, picture);
        }
        last = p;
    }
}

// Cuts the picture into a grid of three by three, so that the corners keep their size while the
// edges and the middle stretch. Insets run left, top, right, bottom in the item's pixels. The
// item's width and height are divisors and must be above zero, which the caller checks.
void StageDrawer::DrawNineSlice(SDL_Texture* picture, const SDL_FRect& r, Color color, const float insets[4],
                                float itemWidth, float itemHeight, float scaleX, float scaleY) {
    // Corners as large as the item's on the stage, shrunk together when the
    // rectangle is smaller than two of them.
    float left = insets[0] * scaleX, top = insets[1] * scaleY, right = insets[2] * scaleX,
          bottom = insets[3] * scaleY;
    if (left + right > r.w && left + right > 0) {
        // Insets of 20 and 30 in a width of 25 give a factor of 0.5, so the corners are 10 and 15
        // wide and the middle column has no width and is skipped below. The texture coordinates
        // are not shrunk, so whole corners still show.
        const float k = r.w / (left + right);
        left *= k, right *= k;
    }
    if (top + bottom > r.h && top + bottom > 0) {
        const float k = r.h / (top + bottom);
        top *= k, bottom *= k;
    }
    const float xs[4] = {r.x, r.x + left, r.x + r.w - right, r.x + r.w};
    const float ys[4] = {r.y, r.y + top, r.y + r.h - bottom, r.y + r.h};
    const float us[4] = {0.0f, insets[0] / itemWidth, 1.0f - insets[2] / itemWidth, 1.0f};
    const float vs[4] = {0.0f, insets[1] / itemHeight, 1.0f - insets[3] / itemHeight, 1.0f};
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 3; ++i) {
            if (xs[i + 1] <= xs[i] || ys[j + 1] <= ys[j]) continue;
            SDL_FPoint corners[4] = {
                {xs[i], ys[j]}, {xs[i + 1], ys[j]}, {xs[i + 1], ys[j + 1]}, {xs[i], ys[j + 1]}};
            SDL_FPoint uv[4] = {
                {us[i], vs[j]}, {us[i + 1], vs[j]}, {us[i + 1], vs[j + 1]}, {us[i], vs[j + 1]}};
            painter_.Quad(corners, color, picture, uv);
        }
}

void StageDrawer::DrawCaret(const ui::UIInput& input, const Painter::TextRun& run, std::u32string_view text) {
    // Where a character index falls on its line, in window pixels.
    std::u32string measured(text);
    // A password is measured by the characters shown and not by those typed, or the caret would
    // drift away from the stars.
    if (run.substitute) measured.assign(measured.size(), run.substitute);
    // Gives an empty text one blank line, so that lines.front() exists and the caret follows the
    // alignment: with centred text it stands in the middle of the box.
    const std::vector<ui::LaidOutLine> none{ui::LaidOutLine{}};
    std::span<const ui::LaidOutLine> lines =
        text.empty() ? std::span<const ui::LaidOutLine>(none) : run.lines;
    auto lineStart = [&](const ui::LaidOutLine& line) {
        return run.align == 1   ? (run.boxWidth - line.width) * 0.5f
               : run.align == 2 ? run.boxWidth - line.width
                                : 0.0f;
    };
    auto xAt = [&](const ui::LaidOutLine& line, int index) {
        // An index outside the line is held to its ends, so the result is always a place on this
        // line. The characters before it are laid out on their own in the same style, and their
        // width is the offset.
        const int count = std::clamp(index - line.charIndex, 0, line.charCount);
        const float before =
            count == 0 ? 0.0f
                       : ui::LayoutText(std::u32string_view(measured).substr(
                                            static_cast<size_t>(line.charIndex), static_cast<size_t>(count)),
                                        run.style, 0.0f)
                             .width;
        return run.origin.x + (lineStart(line) + before) * run.scale;
    };
    const float lineHeight = static_cast<float>(run.style.size) * 1.2f;
    Color color = caretColor;
    color.a *= run.alpha;
    if (input.hasSelection()) {
        Color fill = selectionColor;
        fill.a *= run.alpha;
        for (const ui::LaidOutLine& line : lines) {
            // Cuts the selection to this line. For a selection from 3 to 12 and lines starting at
            // 0 and 10, the first line fills 3 to 10 and the second 10 to 12.
            const int a = std::max(input.selectionStart(), line.charIndex);
            const int b = std::min(input.selectionEnd(), line.charIndex + line.charCount);
            if (a >= b) continue;
            const float x0 = xAt(line, a), x1 = xAt(line, b);
            const float h = (line.height > 0 ? line.height : lineHeight) * run.scale;
            painter_.FillRect({x0, run.origin.y + line.y * run.scale, x1 - x0, h}, fill);
        }
    }
    // The caret sits on the line that holds it; at a line's end, on that line.
    const ui::LaidOutLine* on = &lines.front();
    for (const ui::LaidOutLine& line : lines)
        if (input.caret() >= line.charIndex) on = &line;
    const float h = (on->height > 0 ? on->height : lineHeight) * run.scale;
    // The caret is 2 units wide but at least one pixel, so it does not vanish on a small stage.
    painter_.FillRect(
        {xAt(*on, input.caret()), run.origin.y + on->y * run.scale, std::max(1.0f, 2.0f * run.scale), h},
        color);
}

void StageDrawer::DrawObject(const ui::UIObject& o, const State& parent) {
    if (!o.displayed()) return;
    State s;
    // The position counts in the parent's units and the object's own scale applies only inside it:
    // under a parent at 100 with scale 2, a child at x 10 lands at 120.
    s.x = parent.x + o.x() * parent.sx;
    s.y = parent.y + o.y() * parent.sy;
    s.sx = parent.sx * o.scale().x;
    s.sy = parent.sy * o.scale().y;
    s.alpha = parent.alpha * o.alpha();
    s.gray = parent.gray || o.grayed();
    // Alpha multiplies down the tree, so nothing below an object at zero could show, and the whole
    // branch is skipped.
    if (s.alpha <= 0.0f) return;
    const SDL_FRect rect{s.x, s.y, o.width() * s.sx, o.height() * s.sy};
    // A turned object turns about its origin, with everything in it.
    struct Turn {
        // The destructor restores the transform at whichever return ends this call, so a turn
        // cannot leak to the next sibling.
        Painter& painter;
        Affine saved;
        ~Turn() { painter.SetTransform(saved); }
    } turn{painter_, painter_.transform()};
    // Joined to the parent's transform, so nested turns add up. Positions in the State stay
    // unturned; the painter's transform turns them.
    if (o.rotation() != 0.0f) painter_.SetTransform(turn.saved * Affine::Rotation(o.rotation(), {s.x, s.y}));

    // The modal layer is known by its address. It is filled with one colour that is not grayed,
    // and its children are not visited.
    if (root_ && &o == root_->modalLayer()) {
        painter_.FillRect(rect, Shade(modalColor, s.alpha, false));
        ++drawn_;
        return;
    }
    if (auto* text = dynamic_cast<const ui::UITextField*>(&o)) {
        ++drawn_;
        Painter::TextRun run;
        run.style = text->textStyle();
        const auto& format = text->textFormat();
        run.align = format.align == ui::AlignType::Center ? 1 : format.align == ui::AlignType::Right ? 2 : 0;
        run.boxWidth = o.width() - 2 * ui::UITextField::kGutter;
        run.origin = {s.x + ui::UITextField::kGutter * s.sx, s.y + ui::UITextField::kGutter * s.sy};
        if (format.verticalAlign != ui::VertAlignType::Top) {
            // The lines' block moved down into the box's spare height.
            const float spare = o.height() - 2 * ui::UITextField::kGutter - text->textHeight();
            // With 20 units to spare, middle alignment moves the text down by 10 and the others by
            // 20. Text taller than its box stays at the top.
            if (spare > 0)
                run.origin.y +=
                    spare * (format.verticalAlign == ui::VertAlignType::Middle ? 0.5f : 1.0f) * s.sy;
        }
        run.scale = s.sy;
        run.alpha = s.alpha;
        run.gray = s.gray;
        auto* input = dynamic_cast<const ui::UIInput*>(&o);
        // Declared outside the branch so that whatever run refers to in them still lives when Text
        // is called below.
        ui::TextLayoutResult prompt;
        std::u32string promptText;
        if (input && text->text().empty() && !input->promptText().empty()) {
            // An empty input shows its prompt, faded.
            promptText = ui::DecodeUtf8(input->promptText());
            prompt = ui::LayoutText(promptText, run.style, o.width() - 2 * ui::UITextField::kGutter);
            run.text = promptText;
            run.lines = prompt.lines;
            Color faded = format.color;
            faded.a *= 0.5f;
            run.colorAt = [faded](int) { return faded; };
        } else {
            run.text = text->parsedText32();
            run.lines = text->lines();
            if (text->colorSpans().empty()) {
                Color color = format.color;
                run.colorAt = [color](int) { return color; };
            } else {
                run.colorAt = [text](int i) { return text->ColorAt(i); };
            }
            if (input && input->displayAsPassword) run.substitute = U'*';
        }
        // Drawn before the text, so the selection lies behind the letters. While a prompt shows,
        // the caret gets an empty text and stands at the start instead of being placed within the
        // prompt.
        if (input && input->focused())
            DrawCaret(*input, run, promptText.empty() ? run.text : std::u32string_view());
        painter_.Text(run);
        return;
    }
    if (auto* image = dynamic_cast<const ui::UIImage*>(&o)) {
        ++drawn_;
        Color color = Shade(image->color, s.alpha, s.gray);
        SDL_Texture* picture = pictures_.Of(image->texture, s.gray);
        const ui::PackageItem* item = image->packageItem();
        if (!picture && item) picture = pictures_.Of(*item, s.gray);
        // Nine slices are used only for a whole image; one that is partly filled is drawn as a
        // plain stretched picture, since DrawNineSlice knows no fill amount.
        if (picture && item && item->hasScale9() && item->width > 0 && item->height > 0 &&
            (image->fillMethod == FillMethod::None || image->fillAmount >= 1.0f))
            DrawNineSlice(picture, rect, color, item->scale9, item->width, item->height, s.sx, s.sy);
        else if (picture)
            DrawPicture(picture, rect, color, image->fillAmount, static_cast<int>(image->fillMethod));
        else if (image->texture)
            DrawPlaceholder(image->texture->name, rect, color);
        else
            painter_.FillRect(rect, color);
        return;
    }
    if (auto* graph = dynamic_cast<const ui::UIGraph*>(&o)) {
        ++drawn_;
        Color fill = Shade(graph->fillColor, s.alpha, s.gray);
        Color line = Shade(graph->lineColor, s.alpha, s.gray);
        switch (graph->shape) {
            case ui::ShapeType::Rect:
                painter_.FillRect(rect, fill);
                if (graph->lineSize > 0 && graph->lineColor.a > 0)
                    painter_.OutlineRect(rect, line, graph->lineSize * s.sy);
                break;
            case ui::ShapeType::Ellipse: {
                std::vector<SDL_FPoint> points;
                for (int k = 0; k < 40; ++k) {
                    float a = 2.0f * Mathf::PI * static_cast<float>(k) / 40.0f;
                    points.push_back({rect.x + rect.w * (0.5f + 0.5f * std::cos(a)),
                                      rect.y + rect.h * (0.5f + 0.5f * std::sin(a))});
                }
                SDL_Color c = ToSdl(fill);
                painter_.Fan(points, {&c, 1});
                break;
            }
            case ui::ShapeType::Polygon: {
                if (graph->points.size() < 3) break;
                // A fan from the centre, so star-shaped outlines fill right.
                std::vector<SDL_FPoint> points;
                // The average of the outline's points is the hub of the fan and comes first in the
                // list.
                Vector2 centre;
                for (Vector2 p : graph->points) centre += p;
                centre = centre / static_cast<float>(graph->points.size());
                points.push_back({s.x + centre.x * s.sx, s.y + centre.y * s.sy});
                for (Vector2 p : graph->points) points.push_back({s.x + p.x * s.sx, s.y + p.y * s.sy});
                // Repeats the first outline point to close the shape. A triangle gives five
                // entries, and the line loop below skips the hub and draws the edges 1 to 2, 2 to
                // 3 and 3 to 4.
                points.push_back(points[1]);
                SDL_Color c = ToSdl(fill);
                painter_.Fan(points, {&c, 1});
                if (graph->lineSize > 0)
                    for (size_t k = 1; k + 1 < points.size(); ++k)
                        painter_.Line({points[k].x, points[k].y}, {points[k + 1].x, points[k + 1].y},
                                      graph->lineSize * s.sy, graph->lineSize * s.sy, line, line);
                break;
            }
            case ui::ShapeType::Empty:
                if (graph->renderTexture) {
                    const Color color = Shade(Color::white(), s.alpha, s.gray);
                    if (SDL_Texture* picture = pictures_.Of(graph->renderTexture, s.gray))
                        DrawPicture(picture, rect, color, 1.0f, static_cast<int>(FillMethod::None));
                    else
                        DrawPlaceholder(graph->renderTexture->name, rect, color);
                }
                break;
        }
        // A held object is drawn over the graph whatever its shape, clipped to its rectangle. The
        // last argument is half the shorter side: 30 for 100 by 60.
        if (GameObject* held = graph->nativeObject(); held && drawHeld && rect.w > 0 && rect.h > 0) {
            auto saved = painter_.clip();
            PushClip(rect);
            drawHeld(*held, rect, 0.5f * std::min(rect.w, rect.h));
            PopClip(saved);
        }
        return;
    }
    if (auto* loader = dynamic_cast<const ui::UILoader*>(&o)) {
        auto saved = painter_.clip();
        // ScaleNoBorder and the match modes can make the content larger than the loader, and this
        // clip cuts off what sticks out.
        PushClip(rect);
        if (auto* content = loader->component()) {
            State inner = s;
            if (loader->fill != ui::LoaderFill::None && content->width() > 0 && content->height() > 0) {
                // The content scaled into the loader by its fill mode.
                float kx = o.width() / content->width(), ky = o.height() / content->height();
                FitScales(loader->fill, kx, ky);
                inner.sx *= kx;
                inner.sy *= ky;
            }
            // DrawObject adds the content's own position again, so it is taken off here and the
            // content starts at the loader's corner: x 30 at scale 2 is minus 60, then plus 60.
            inner.x -= content->x() * inner.sx;
            inner.y -= content->y() * inner.sy;
            DrawObject(*content, inner);
        } else if (const auto& texture = loader->texture()) {
            ++drawn_;
            Color color = Shade(loader->color, s.alpha, s.gray);
            SDL_Texture* picture = pictures_.Of(texture, s.gray);
            if (!picture && !loader->url().empty())
                if (auto* item = ui::UIPackage::GetItemByURL(loader->url()))
                    picture = pictures_.Of(*item, s.gray);
            SDL_FRect place = rect;
            if (loader->fill != ui::LoaderFill::None && texture->width > 0 && texture->height > 0) {
                // A texture of 100 by 50 in a square of 200 has stretches 2 and 4. Scale takes 2,
                // so the picture is 200 by 100 and is centred 50 pixels down.
                float kx = rect.w / static_cast<float>(texture->width),
                      ky = rect.h / static_cast<float>(texture->height);
                FitScales(loader->fill, kx, ky);
                place.w = static_cast<float>(texture->width) * kx;
                place.h = static_cast<float>(texture->height) * ky;
                place.x = rect.x + (rect.w - place.w) * 0.5f;
                place.y = rect.y + (rect.h - place.h) * 0.5f;
            }
            if (picture)
                DrawPicture(picture, place, color, loader->fillAmount,
                            static_cast<int>(FillMethod::Horizontal));
            else
                DrawPlaceholder(texture->name, place, color);
        }
        PopClip(saved);
        return;
    }
    if (auto* component = dynamic_cast<const ui::UIComponent*>(&o)) {
        // A screen or widget whose item has nothing to show yet.
        if (component->numChildren() == 0 && o.packageItem() && rect.w > 0 && rect.h > 0) {
            ++drawn_;
            DrawPlaceholder(o.packageItem()->name, rect, Shade(Color::white(), s.alpha, s.gray));
            return;
        }
        // Only a list cuts its children to its rectangle; in other components they may reach
        // beyond it.
        const bool clips = dynamic_cast<const ui::UIList*>(&o) != nullptr;
        std::optional<SDL_Rect> saved;
        if (clips) {
            saved = painter_.clip();
            PushClip(rect);
        }
        for (ui::UIObject* child : component->DrawingOrder()) DrawObject(*child, s);
        if (clips) PopClip(saved);
    }
}

}  // namespace loom::window
