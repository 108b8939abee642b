#pragma once

#include <string>

#include "platform/render/widgets/Graphic.h"

namespace loom {
template <class T>
class Fields;
}

namespace loom::render {

class Text final : public Graphic {
public:
    LOOM_COMPONENT(Text)
    // Fields for templates and clones (see RegisterComponents).
    static void Reflect(loom::Fields<Text>& f);
    std::string text;
    int fontSize = 14;
    std::string font;  // a registered font's name; empty: the default font
    bool richText = true;
};

}  // namespace loom::render
