/*
 * Plays scripted keyboard, text, mouse and gamepad input by feeding it to SDL. Keys, text and
 * mouse actions are pushed as events for the given window, while pad actions set the state of a
 * virtual controller that is attached on first use. Control names are resolved through
 * InputBridge's own naming, so a script uses the names the bridge reports. The pointer's stage
 * position is remembered between calls: PointerTo moves it, and MouseButton acts where it was
 * left.
 */
#include "platform/window/ScriptedInput.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/ui/UIRoot.h"
#include "platform/window/InputBridge.h"
#include "platform/window/Window.h"

namespace loom::window {
namespace {

// Searches the bridge's code-to-name function backwards, so there is no second table to keep in
// step. Codes without a name are skipped, and the lowest code wins if two share one.
SDL_Scancode ScancodeOf(std::string_view control) {
    for (int code = 0; code < SDL_NUM_SCANCODES; ++code) {
        const char* name = InputBridge::KeyControl(static_cast<SDL_Scancode>(code));
        if (name && control == name) return static_cast<SDL_Scancode>(code);
    }
    return SDL_SCANCODE_UNKNOWN;
}

int PadButtonOf(std::string_view control) {
    for (int button = 0; button < SDL_CONTROLLER_BUTTON_MAX; ++button) {
        const char* name = InputBridge::PadControl(static_cast<Uint8>(button));
        if (name && control == name) return button;
    }
    return -1;
}

// Clamping first keeps the result within Sint16: 1 gives 32767, -1 gives -32767, and 3 counts as
// 1.
Sint16 AxisValue(float v) {
    return static_cast<Sint16>(std::lround(std::clamp(v, -1.0f, 1.0f) * 32767.0f));
}

}  // namespace

ScriptedInput::ScriptedInput(Window& window) : window_(window) {}

ScriptedInput::~ScriptedInput() {
    // The controller is closed before its virtual device is detached. The index is checked
    // separately, since attaching can succeed where opening fails.
    if (pad_) SDL_GameControllerClose(pad_);
    if (padIndex_ >= 0) SDL_JoystickDetachVirtual(padIndex_);
}

bool ScriptedInput::HasKey(std::string_view control) {
    return ScancodeOf(control) != SDL_SCANCODE_UNKNOWN;
}

bool ScriptedInput::HasPadButton(std::string_view control) {
    return PadButtonOf(control) >= 0;
}

// An unknown name returns false and pushes nothing. The event only enters the queue;
// SDL_GetKeyboardState does not change with it.
bool ScriptedInput::Key(std::string_view control, bool down) {
    const SDL_Scancode code = ScancodeOf(control);
    if (code == SDL_SCANCODE_UNKNOWN) return false;
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.windowID = SDL_GetWindowID(window_.sdlWindow());
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.scancode = code;
    e.key.keysym.sym = SDL_GetKeyFromScancode(code);
    SDL_PushEvent(&e);
    return true;
}

void ScriptedInput::Type(std::string_view text) {
    // A text event holds a few bytes; longer text comes in pieces cut between
    // characters, as an input method sends it.
    while (!text.empty()) {
        SDL_Event e{};
        e.type = SDL_TEXTINPUT;
        e.text.windowID = SDL_GetWindowID(window_.sdlWindow());
        // One byte is left for the terminating zero, which the cleared event already holds. The
        // loop then backs off while the cut falls on a UTF-8 continuation byte: with 31 usable
        // bytes, twenty two-byte characters are cut at 30, sending fifteen and then five.
        size_t n = std::min(text.size(), sizeof e.text.text - 1);
        while (n < text.size() && n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) --n;
        std::memcpy(e.text.text, text.data(), n);
        SDL_PushEvent(&e);
        text.remove_prefix(n);
    }
}

SDL_Point ScriptedInput::WindowPoint(Vector2 stagePoint) const {
    const Vector2 screen = ui::UIRoot::inst()->StageToScreen(stagePoint);
    const float x = screen.x / window_.pixelsPerPointX();
    // Screen y is measured from the bottom and SDL's from the top, so it is flipped in pixels
    // before scaling to window points. With a height of 1200, a screen y of 200 and 2 pixels per
    // point, the result is 500.
    const float y = (static_cast<float>(window_.pixelHeight()) - screen.y) / window_.pixelsPerPointY();
    return {static_cast<int>(std::lround(x)), static_cast<int>(std::lround(y))};
}

void ScriptedInput::PointerTo(Vector2 stagePoint) {
    // The old point must be taken before pointer_ changes. Subtracting rounded points makes the
    // relative motion agree exactly with the absolute positions.
    const SDL_Point from = WindowPoint(pointer_);
    const SDL_Point to = WindowPoint(stagePoint);
    pointer_ = stagePoint;
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.windowID = SDL_GetWindowID(window_.sdlWindow());
    e.motion.x = to.x;
    e.motion.y = to.y;
    e.motion.xrel = to.x - from.x;
    e.motion.yrel = to.y - from.y;
    SDL_PushEvent(&e);
}

void ScriptedInput::MouseButton(std::string_view button, bool down) {
    const SDL_Point at = WindowPoint(pointer_);
    SDL_Event e{};
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.windowID = SDL_GetWindowID(window_.sdlWindow());
    // Names other than "right" and "middle" press the left button.
    e.button.button = button == "right"    ? SDL_BUTTON_RIGHT
                      : button == "middle" ? SDL_BUTTON_MIDDLE
                                           : SDL_BUTTON_LEFT;
    e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.button.clicks = 1;
    e.button.x = at.x;
    e.button.y = at.y;
    SDL_PushEvent(&e);
}

bool ScriptedInput::Pad() {
    if (pad_) return true;
    // A display-less window never has the focus, which SDL asks of pad input.
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    // Axis and button counts cover SDL's whole controller enums, so their values serve directly as
    // indices on the virtual joystick; the last 0 means no hats.
    padIndex_ = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
                                          SDL_CONTROLLER_BUTTON_MAX, 0);
    if (padIndex_ < 0) return false;
    // Opened as a controller here, so its first values already come as the
    // controller events the bridge reads once it has opened the pad too.
    pad_ = SDL_GameControllerOpen(padIndex_);
    return pad_ != nullptr;
}

bool ScriptedInput::PadButton(std::string_view control, bool down) {
    const int button = PadButtonOf(control);
    // The name is checked first, so an unknown one does not attach a pad.
    if (button < 0 || !Pad()) return false;
    SDL_JoystickSetVirtualButton(SDL_GameControllerGetJoystick(pad_), button,
                                 down ? SDL_PRESSED : SDL_RELEASED);
    return true;
}

bool ScriptedInput::Stick(bool left, Vector2 value) {
    if (!Pad()) return false;
    // SDL's axes grow downward.
    SDL_JoystickSetVirtualAxis(SDL_GameControllerGetJoystick(pad_),
                               left ? SDL_CONTROLLER_AXIS_LEFTX : SDL_CONTROLLER_AXIS_RIGHTX,
                               AxisValue(value.x));
    // The y axis is negated: a stick pushed fully up, y = 1, is sent as -32767.
    SDL_JoystickSetVirtualAxis(SDL_GameControllerGetJoystick(pad_),
                               left ? SDL_CONTROLLER_AXIS_LEFTY : SDL_CONTROLLER_AXIS_RIGHTY,
                               AxisValue(-value.y));
    // Virtual values are picked up at a joystick update, so both axes are set before this one and
    // arrive together.
    SDL_JoystickUpdate();
    return true;
}

}  // namespace loom::window
