#pragma once
// A source of input: keyboard, mouse, game pad or touch screen, with the
// controls of its layout. Devices hold state only; the input system changes
// it from queued values during its update.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/input/InputControl.h"

namespace loom::input {

class InputDevice {
public:
    // "Keyboard", "Mouse", "Gamepad" or "Touchscreen"; null for another name.
    static std::unique_ptr<InputDevice> Create(std::string_view layout, std::string name = {});
    static bool IsKnownLayout(std::string_view layout);
    // Whether `layout` (or a layout it derives from: "Pointer") has a control
    // named `control`, and its type.
    static bool LayoutHasControl(std::string_view layout, std::string_view control,
                                 ControlType* type = nullptr);
    // The control of that name on a device of the layout that nobody feeds:
    // for names and types of controls no device has at the moment.
    static const InputControl* FindLayoutControl(std::string_view layout, std::string_view control);

    const std::string& layout() const { return layout_; }
    const std::string& name() const { return name_; }
    // Its layout or one it derives from: a mouse is also a "Pointer".
    bool IsLayout(std::string_view layout) const;
    // Names compare without regard to case.
    InputControl* FindControl(std::string_view name) const;
    const std::vector<std::unique_ptr<InputControl>>& controls() const { return controls_; }

private:
    InputDevice() = default;
    InputControl* Add(std::string name, ControlType type, std::string display, std::string shortName = {},
                      bool resets = false);
    void AddVectorParts(InputControl* vector, bool directions);

    std::string layout_;
    std::string name_;
    std::vector<std::string> baseLayouts_;
    std::vector<std::unique_ptr<InputControl>> controls_;
};

}  // namespace loom::input
