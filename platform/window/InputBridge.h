#pragma once
// SDL's input events into the devices of the input system (keyboard, mouse,
// touch screen, one game pad per controller plugged in), so actions,
// composites and rebinding work from real devices, and into the UI stage
// (touch begin, move and end, so clicks, double and right clicks, drags and
// captures; roll over; the wheel, which also scrolls the list under the
// pointer), in stage coordinates through the window's
// pixel density and the UI's content scale. Window events go to the window
// (resize), the application (focus) and the engine (quit).
//
// A press on an input field gives it the focus (a press elsewhere takes it
// away); while it has it, typed text goes into it, backspace takes back the
// last character, enter submits it, and key presses reach no input action
// (their releases still do, so no key stays held).

#include <SDL.h>

#include <map>
#include <memory>
#include <string>

#include "platform/engine/Vector2.h"

namespace loom::input {
class InputDevice;
class InputSystem;
}  // namespace loom::input

namespace loom::ui {
class UIInput;
class UIObject;
}  // namespace loom::ui

namespace loom::window {

class Window;

class InputBridge {
public:
    // `system` may be null: then only the UI stage gets input.
    InputBridge(Window& window, input::InputSystem* system);
    ~InputBridge();
    InputBridge(const InputBridge&) = delete;
    InputBridge& operator=(const InputBridge&) = delete;

    // Takes every pending SDL event (the frame loop's Input phase, before the
    // input system applies what was queued).
    void Pump();
    void Handle(const SDL_Event& event);

    input::InputDevice* keyboard() const { return keyboard_; }
    input::InputDevice* mouse() const { return mouse_; }
    input::InputDevice* touchscreen() const { return touchscreen_; }
    // The keyboard control an SDL key feeds ("a", "space", "leftShift"); null
    // for keys the keyboard layout has no control for.
    static const char* KeyControl(SDL_Scancode key);
    // The game pad control an SDL controller button feeds ("buttonSouth",
    // "dpad/up"); null for buttons the layout has no control for.
    static const char* PadControl(Uint8 button);
    // Window points → engine screen pixels (from the bottom left) → stage.
    Vector2 ToScreen(float x, float y) const;
    Vector2 ToStage(float x, float y) const;
    // The input field with the focus, or null.
    ui::UIInput* focusedInput() const;

private:
    void Queue(input::InputDevice* device, const std::string& control, Vector2 value);
    void Queue(input::InputDevice* device, const std::string& control, float value) {
        Queue(device, control, Vector2{value, 0.0f});
    }
    int TouchSlot(SDL_FingerID finger, bool begin);
    // Gives the focus to the input field at a stage point, or to none.
    void FocusAt(Vector2 stagePoint);
    void TypeKey(const SDL_KeyboardEvent& key);

    Window& window_;
    input::InputSystem* system_;
    input::InputDevice* keyboard_ = nullptr;
    input::InputDevice* mouse_ = nullptr;
    input::InputDevice* touchscreen_ = nullptr;
    struct Pad {
        SDL_GameController* controller = nullptr;
        input::InputDevice* device = nullptr;
        Vector2 left, right;
    };
    std::map<SDL_JoystickID, Pad> pads_;
    std::map<SDL_FingerID, int> fingers_;  // touch slot of each finger down
    bool mouseDown_ = false;
    Vector2 pointer_;  // stage position of the mouse
    Vector2 mouseDelta_;
    bool hadMouseMotion_ = false;
    std::weak_ptr<ui::UIObject> focus_;
};

}  // namespace loom::window
