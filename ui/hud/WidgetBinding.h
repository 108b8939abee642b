#pragma once
// The hand-written half of a HUD widget kept on its layout part, made the
// first time the part is asked for.

#include <any>
#include <memory>

#include "platform/ui/UIComponent.h"

namespace Quillmoor {

// The binding of `part`; null when the part is not a `View`.
template <class T, class View>
std::shared_ptr<T> BindingOf(loom::ui::UIObject* part) {
    auto* view = dynamic_cast<View*>(part);
    if (!view) return nullptr;
    if (auto* bound = std::any_cast<std::shared_ptr<T>>(&view->data)) return *bound;
    auto made = std::make_shared<T>(view);
    view->data = made;
    return made;
}

}  // namespace Quillmoor
