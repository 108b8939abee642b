#pragma once

#include "platform/engine/Color.h"
#include "platform/engine/Component.h"

namespace loom::render {

class Canvas;

// The base of the widgets that show something: a colour, and whether pointer
// input hits it.
class Graphic : public Component {
public:
    Color color() const { return color_; }
    void SetColor(Color color) { color_ = color; }
    bool raycastTarget = true;
    // The canvas above it, or null.
    Canvas* canvas() const;

private:
    Color color_ = Color::white();
};

}  // namespace loom::render
