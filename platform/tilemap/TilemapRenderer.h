#pragma once

#include <string>

#include "platform/engine/Component.h"

namespace loom {
template <class T>
class Fields;
}

namespace loom::tilemap {

// How a tilemap is drawn: sorting only, since nothing is drawn yet. Disabling
// it hides the tilemap and leaves its tiles and collider as they are.
class TilemapRenderer final : public Component {
public:
    LOOM_COMPONENT(TilemapRenderer)
    // Fields for templates and clones (see RegisterComponents).
    static void Reflect(loom::Fields<TilemapRenderer>& f);
    std::string sortingLayerName = "Default";
    int sortingOrder = 0;
};

}  // namespace loom::tilemap
