#pragma once
// The keyboard, mouse and game pad a script drives. Each press, release and
// move becomes the SDL event a person's device makes (the pad is a virtual
// SDL controller), so it reaches the input system's devices and the UI stage
// through the window's bridge exactly as real input does: a click on a widget
// is a pointer move to its centre, a press and a release there, hit tested
// like a mouse, with whatever covers the widget taking it.

#include <SDL.h>

#include <string>
#include <string_view>

#include "platform/engine/Vector2.h"

namespace loom::window {

class Window;

class ScriptedInput {
public:
    explicit ScriptedInput(Window& window);
    ~ScriptedInput();
    ScriptedInput(const ScriptedInput&) = delete;
    ScriptedInput& operator=(const ScriptedInput&) = delete;

    // Whether a keyboard control has an SDL key ("w", "space", "enter").
    static bool HasKey(std::string_view control);
    // Whether a game pad control has an SDL controller button.
    static bool HasPadButton(std::string_view control);

    // False when the control has no key (nothing is sent).
    bool Key(std::string_view control, bool down);
    // Text typed, as the text events of a keyboard in text mode.
    void Type(std::string_view text);
    // The mouse moves to a stage point (design pixels from the top left).
    void PointerTo(Vector2 stagePoint);
    // "left", "right" or "middle", at the pointer.
    void MouseButton(std::string_view button, bool down);
    // The virtual pad is plugged in at its first use; false for a control it has no button for.
    bool PadButton(std::string_view control, bool down);
    // The left or right stick, each axis from -1 to 1 with up positive.
    bool Stick(bool left, Vector2 value);

    Vector2 pointer() const { return pointer_; }

private:
    bool Pad();
    SDL_Point WindowPoint(Vector2 stagePoint) const;

    Window& window_;
    Vector2 pointer_;
    int padIndex_ = -1;
    SDL_GameController* pad_ = nullptr;
};

}  // namespace loom::window
