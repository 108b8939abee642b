#pragma once

#include <string>

#include "platform/engine/Component.h"

namespace loom {
template <class T>
class Fields;
}

namespace loom::render {

// Sorts the renderers below it as one: by the group's layer and order.
class SortingGroup final : public Component {
public:
    LOOM_COMPONENT(SortingGroup)
    // Fields for templates and clones (see RegisterComponents).
    static void Reflect(loom::Fields<SortingGroup>& f);
    std::string sortingLayerName = "Default";
    int sortingOrder = 0;
};

}  // namespace loom::render
