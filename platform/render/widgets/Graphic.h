#pragma once

#include "platform/engine/Color.h"
#include "platform/engine/Component.h"

namespace loom {
template <class T>
class Fields;
}

namespace loom::render {

class Canvas;

// The base of the widgets that show something: a colour, and whether pointer
// input hits it.
class Graphic : public Component {
public:
    // Fields for templates and clones (see RegisterComponents).
    static void Reflect(loom::Fields<Graphic>& f);
    Color color() const { return color_; }
    void SetColor(Color color) { color_ = color; }
    bool raycastTarget = true;
    // The canvas above it, or null.
    Canvas* canvas() const;

private:
    Color color_ = Color::white();
};

}  // namespace loom::render
