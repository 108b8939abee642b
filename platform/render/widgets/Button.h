#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Signal.h"

namespace loom {
template <class T>
class Fields;
}

namespace loom::render {

class Button final : public Component {
public:
    LOOM_COMPONENT(Button)
    // Fields for templates and clones (see RegisterComponents).
    static void Reflect(loom::Fields<Button>& f);

    bool interactable = true;
    Signal<> onClick;
    // A press: raises onClick when the button is interactable and active and
    // enabled. Returns whether it did.
    bool Click();
};

}  // namespace loom::render
