#pragma once

#include <string>

#include "platform/render/widgets/Graphic.h"

namespace loom::render {

class Text final : public Graphic {
public:
    LOOM_COMPONENT(Text)
    std::string text;
    int fontSize = 14;
    bool richText = true;
};

}  // namespace loom::render
