#pragma once
// Draws the UI stage over the world: the root's children in their drawing
// order (sorting order, then index), each object at its place in stage
// coordinates (pixels of the UI root, y downward) times the content scale.
// Alpha multiplies down the tree and a greyed object greys what is below it.
// A turned object turns about its origin, clockwise on screen, with its
// children. Lists and loaders clip their content to their rectangle (a turned
// one to its bounding box). A picture-less
// image or loader texture, and a package component with nothing in it (a
// screen whose content is still to come), draws as a shape tinted after its
// name, with the name on it; shapes, text and the modal layer draw as they are.
// A holder showing a scene object draws the object's tree in its rectangle.

#include <functional>
#include <optional>
#include <string_view>

#include "platform/engine/Color.h"
#include "platform/window/Painter.h"
#include "platform/window/Pictures.h"

namespace loom {
class GameObject;
}
namespace loom::ui {
class UIInput;
class UIObject;
class UIRoot;
}  // namespace loom::ui

namespace loom::window {

class StageDrawer {
public:
    StageDrawer(Painter& painter, Pictures& pictures);

    // Draws `root` with `scale` window pixels per stage pixel.
    void Draw(const ui::UIRoot& root, float scale);
    // Objects drawn in the last Draw.
    int lastDrawnCount() const { return drawn_; }
    // The colour the modal layer darkens the screens under it with.
    Color modalColor = {0.0f, 0.0f, 0.0f, 0.45f};
    // Draws the scene object a holder shows into its rectangle (window
    // pixels) at that many pixels to a world unit; the client sets it to the
    // world drawer's. Without it, held objects are not drawn.
    std::function<void(GameObject& object, const SDL_FRect& rect, float pixelsPerUnit)> drawHeld;
    // A focused text field's caret, and the box behind its selection.
    Color caretColor = {0.169f, 0.133f, 0.2f, 1.0f};
    Color selectionColor = {0.353f, 0.663f, 0.902f, 0.45f};

private:
    struct State {
        float x = 0, y = 0;    // the object's origin in window pixels
        float sx = 1, sy = 1;  // window pixels per local unit
        float alpha = 1;
        bool gray = false;
    };
    void DrawObject(const ui::UIObject& object, const State& parent);
    void DrawCaret(const ui::UIInput& input, const Painter::TextRun& run, std::u32string_view text);
    void DrawPicture(SDL_Texture* picture, const SDL_FRect& rect, Color color, float fill, int fillMethod);
    // A nine-slice picture: `insets` (left, top, right, bottom) are in item
    // pixels of an item `itemWidth` x `itemHeight`, drawn `scale` times.
    void DrawNineSlice(SDL_Texture* picture, const SDL_FRect& rect, Color color, const float insets[4],
                       float itemWidth, float itemHeight, float scaleX, float scaleY);
    void DrawPlaceholder(std::string_view name, const SDL_FRect& rect, Color color);
    void PushClip(const SDL_FRect& rect);
    void PopClip(const std::optional<SDL_Rect>& saved);

    Painter& painter_;
    Pictures& pictures_;
    const ui::UIRoot* root_ = nullptr;
    int drawn_ = 0;
};

}  // namespace loom::window
