/*
 * Builds the control tables of the supported device layouts and looks controls up by name.
 * Create() fills a device through Add() and AddVectorParts(), linking vector parts to their parent
 * and combined modifier keys to their sources. The static lookups answer from a private set of
 * devices made by the same Create(), so a control added there becomes known to path checks as
 * well. Layout and control names are compared without regard to case throughout.
 */
#include "platform/input/InputDevice.h"

#include <algorithm>
#include <cctype>
#include <map>

namespace loom::input {
namespace {

bool SameName(std::string_view a, std::string_view b) {
    // The size test has to come first, because std::equal reads as many characters of b as a has.
    // The casts keep negative char values away from std::tolower, where they would be undefined.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

const char* const kLayouts[] = {"Keyboard", "Mouse", "Gamepad", "Touchscreen"};

}  // namespace

InputControl* InputDevice::Add(std::string name, ControlType type, std::string display, std::string shortName,
                               bool resets) {
    auto c = std::make_unique<InputControl>();
    c->device_ = this;
    c->name_ = std::move(name);
    c->type_ = type;
    c->displayName_ = std::move(display);
    c->shortDisplayName_ = std::move(shortName);
    c->resetsEachUpdate_ = resets;
    controls_.push_back(std::move(c));
    // The control is owned through a unique_ptr, so this raw pointer stays valid when controls_
    // grows; parent, child and source links rely on that.
    return controls_.back().get();
}

void InputDevice::AddVectorParts(InputControl* vector, bool directions) {
    struct PartInfo {
        const char* name;
        const char* display;
        InputControl::Part part;
        ControlType type;
    };
    const PartInfo axes[] = {{"x", "X", InputControl::Part::X, ControlType::Axis},
                             {"y", "Y", InputControl::Part::Y, ControlType::Axis}};
    const PartInfo pad[] = {{"up", "Up", InputControl::Part::Up, ControlType::Button},
                            {"down", "Down", InputControl::Part::Down, ControlType::Button},
                            {"left", "Left", InputControl::Part::Left, ControlType::Button},
                            {"right", "Right", InputControl::Part::Right, ControlType::Button}};
    auto add = [&](const PartInfo& p) {
        // Parts are ordinary entries in controls_ under a joined name, so "leftStick" yields
        // "leftStick/x", which FindControl() matches as one whole string. They take over the
        // vector's reset flag.
        InputControl* c = Add(vector->name_ + "/" + p.name, p.type, vector->displayName_ + " " + p.display,
                              {}, vector->resetsEachUpdate_);
        c->parent_ = vector;
        c->part_ = p.part;
        vector->children_.push_back(c);
    };
    for (const auto& p : axes) add(p);
    // Without directions a vector gets just x and y; with them it also gets four button parts that
    // read the same parent value.
    if (directions)
        for (const auto& p : pad) add(p);
}

std::unique_ptr<InputDevice> InputDevice::Create(std::string_view layout, std::string name) {
    std::unique_ptr<InputDevice> d(new InputDevice());
    // An empty name falls back to the layout as the caller spelled it, while layout_ gets the
    // canonical spelling: Create("keyboard") gives the name "keyboard" and the layout "Keyboard".
    d->name_ = name.empty() ? std::string(layout) : std::move(name);
    auto vector = [&](const char* n, const char* display, bool directions, bool resets = false) {
        d->AddVectorParts(d->Add(n, ControlType::Vector2, display, {}, resets), directions);
    };
    auto button = [&](std::string n, std::string display, std::string shortName = {}) {
        return d->Add(std::move(n), ControlType::Button, std::move(display), std::move(shortName));
    };
    if (SameName(layout, "Keyboard")) {
        d->layout_ = "Keyboard";
        for (char c = 'a'; c <= 'z'; ++c)
            button(std::string(1, c), std::string(1, static_cast<char>(c - 'a' + 'A')));
        for (char c = '0'; c <= '9'; ++c) button(std::string(1, c), std::string(1, c));
        const std::pair<const char*, const char*> keys[] = {{"space", "Space"},
                                                            {"enter", "Enter"},
                                                            {"escape", "Escape"},
                                                            {"tab", "Tab"},
                                                            {"backspace", "Backspace"},
                                                            {"leftShift", "Left Shift"},
                                                            {"rightShift", "Right Shift"},
                                                            {"leftCtrl", "Left Control"},
                                                            {"rightCtrl", "Right Control"},
                                                            {"leftAlt", "Left Alt"},
                                                            {"rightAlt", "Right Alt"},
                                                            {"upArrow", "Up Arrow"},
                                                            {"downArrow", "Down Arrow"},
                                                            {"leftArrow", "Left Arrow"},
                                                            {"rightArrow", "Right Arrow"}};
        for (auto& [n, display] : keys) button(n, display);
        // Either of a pair of modifier keys.
        const std::tuple<const char*, const char*, const char*, const char*> either[] = {
            {"shift", "Shift", "leftShift", "rightShift"},
            {"ctrl", "Control", "leftCtrl", "rightCtrl"},
            {"alt", "Alt", "leftAlt", "rightAlt"}};
        // This must run after the single keys are added, since the result of FindControl() is used
        // without a null check. The links go both ways: the combined key reads its sources, and
        // each source lists the combined key as a dependent. With leftShift at 1 and rightShift at
        // 0, "shift" reads 1.
        for (auto& [n, display, left, right] : either) {
            InputControl* c = button(n, display);
            for (const char* s : {left, right}) {
                InputControl* source = d->FindControl(s);
                c->sources_.push_back(source);
                source->dependents_.push_back(c);
            }
        }
    } else if (SameName(layout, "Mouse")) {
        d->layout_ = "Mouse";
        // The base layout makes IsLayout("Pointer") true here and for Touchscreen, so a path such
        // as "<Pointer>/position" can match either device.
        d->baseLayouts_ = {"Pointer"};
        vector("position", "Position", false);
        // The last argument marks motion that falls back to zero at each update; position is left
        // unmarked because it persists.
        vector("delta", "Delta", false, true);
        vector("scroll", "Scroll", true, true);
        button("leftButton", "Left Button", "LMB");
        button("rightButton", "Right Button", "RMB");
        button("middleButton", "Middle Button", "MMB");
        button("press", "Press");
    } else if (SameName(layout, "Gamepad")) {
        d->layout_ = "Gamepad";
        vector("leftStick", "Left Stick", true);
        vector("rightStick", "Right Stick", true);
        vector("dpad", "D-Pad", true);
        const std::tuple<const char*, const char*, const char*> buttons[] = {
            {"buttonSouth", "Button South", "A"},
            {"buttonEast", "Button East", "B"},
            {"buttonWest", "Button West", "X"},
            {"buttonNorth", "Button North", "Y"},
            {"leftShoulder", "Left Shoulder", "LB"},
            {"rightShoulder", "Right Shoulder", "RB"},
            {"start", "Start", ""},
            {"select", "Select", ""},
            {"leftStickPress", "Left Stick Press", "LS"},
            {"rightStickPress", "Right Stick Press", "RS"}};
        for (auto& [n, display, shortName] : buttons) button(n, display, shortName);
        d->Add("leftTrigger", ControlType::Axis, "Left Trigger", "LT");
        d->Add("rightTrigger", ControlType::Axis, "Right Trigger", "RT");
    } else if (SameName(layout, "Touchscreen")) {
        d->layout_ = "Touchscreen";
        d->baseLayouts_ = {"Pointer"};
        vector("position", "Position", false);
        vector("delta", "Delta", false, true);
        button("press", "Press");
        // Adds touch0 to touch4, each with its own position, delta and press, beside the
        // device-wide controls of the same kinds. The slash is part of the control name, as in
        // "touch0/delta", whose parts become "touch0/delta/x" and "touch0/delta/y".
        for (int i = 0; i < 5; ++i) {
            std::string t = "touch" + std::to_string(i);
            std::string display = "Touch #" + std::to_string(i);
            d->AddVectorParts(d->Add(t + "/position", ControlType::Vector2, display + " Position"), false);
            d->AddVectorParts(d->Add(t + "/delta", ControlType::Vector2, display + " Delta", {}, true),
                              false);
            button(t + "/press", display + " Press");
        }
    } else {
        // "Pointer" ends up here too: it exists only as a base layout and cannot be created as a
        // device.
        return nullptr;
    }
    return d;
}

// Accepts the base layout "Pointer" besides the layouts that Create() can build, so a true result
// doesn't mean that Create() will succeed.
bool InputDevice::IsKnownLayout(std::string_view layout) {
    return SameName(layout, "Pointer") || std::any_of(std::begin(kLayouts), std::end(kLayouts),
                                                      [&](const char* l) { return SameName(l, layout); });
}

bool InputDevice::LayoutHasControl(std::string_view layout, std::string_view control, ControlType* type) {
    const InputControl* c = FindLayoutControl(layout, control);
    // The type is written only when the control is found; otherwise the caller's variable keeps
    // its old value. A null type asks for the existence check alone.
    if (c && type) *type = c->type();
    return c != nullptr;
}

const InputControl* InputDevice::FindLayoutControl(std::string_view layout, std::string_view control) {
    // One template device per layout, built on first use.
    static const std::map<std::string, std::unique_ptr<InputDevice>> templates = [] {
        std::map<std::string, std::unique_ptr<InputDevice>> m;
        for (const char* l : kLayouts) m[l] = Create(l);
        return m;
    }();
    // The search goes on past a matching layout that lacks the control. The map is ordered by
    // name, so "Pointer" tries Mouse before Touchscreen: "delta" comes from Mouse, while
    // "touch0/press" is missing there and is found on Touchscreen.
    for (const auto& [name, device] : templates)
        if (device->IsLayout(layout))
            if (const InputControl* c = device->FindControl(control)) return c;
    return nullptr;
}

bool InputDevice::IsLayout(std::string_view layout) const {
    if (SameName(layout, layout_)) return true;
    return std::any_of(baseLayouts_.begin(), baseLayouts_.end(),
                       [&](const std::string& b) { return SameName(b, layout); });
}

InputControl* InputDevice::FindControl(std::string_view name) const {
    // A linear scan that returns the first match, so names should stay unique within a device even
    // when case is ignored.
    for (const auto& c : controls_)
        if (SameName(c->name(), name)) return c.get();
    return nullptr;
}

}  // namespace loom::input
