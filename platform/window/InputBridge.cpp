/*
 * Turns SDL events into values queued on input devices and into touches, pointer moves and wheel
 * turns on the UI stage. Pump empties SDL's queue once a frame and hands each event to Handle,
 * which converts window coordinates to engine pixels counted from the bottom, then to stage
 * points. Key presses go to the focused text field if there is one, otherwise to the keyboard
 * device. Finger slots, open controllers, the mouse's stage position and the focused field are
 * remembered between events. Without an input system the devices stay null and Queue drops their
 * values, while the stage is still served.
 */
#include "platform/window/InputBridge.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/Application.h"
#include "platform/engine/Engine.h"
#include "platform/input/InputDevice.h"
#include "platform/input/InputSystem.h"
#include "platform/ui/TextLayout.h"
#include "platform/ui/UIRoot.h"
#include "platform/ui/UIText.h"
#include "platform/ui/UIWidgets.h"
#include "platform/window/Window.h"

namespace loom::window {
namespace {

// Slots run from 0 to 4 and name the controls "touch0" to "touch4"; a further finger is ignored
// until a slot is free.
constexpr int kTouchSlots = 5;

float Axis(Sint16 v) {
    // A Sint16 reaches -32768, which divided by 32767 falls just below -1, hence the clamp.
    return std::clamp(static_cast<float>(v) / 32767.0f, -1.0f, 1.0f);
}

// Buttons without a name here, such as the side buttons, give null and queue no button control.
const char* MouseButton(Uint8 button) {
    switch (button) {
        case SDL_BUTTON_LEFT:
            return "leftButton";
        case SDL_BUTTON_RIGHT:
            return "rightButton";
        case SDL_BUTTON_MIDDLE:
            return "middleButton";
        default:
            return nullptr;
    }
}

// The stage's button numbers: 0 left, 1 right, 2 middle.
int StageButton(Uint8 button) {
    // Buttons other than right and middle count as left on the stage, including those MouseButton
    // has no name for.
    return button == SDL_BUTTON_RIGHT ? 1 : button == SDL_BUTTON_MIDDLE ? 2 : 0;
}

}  // namespace

// The names are paths that Queue looks up on the pad's device with FindControl; a name the device
// lacks is dropped without a message, so a changed spelling here shows up only as a dead button.
const char* InputBridge::PadControl(Uint8 button) {
    switch (button) {
        case SDL_CONTROLLER_BUTTON_A:
            return "buttonSouth";
        case SDL_CONTROLLER_BUTTON_B:
            return "buttonEast";
        case SDL_CONTROLLER_BUTTON_X:
            return "buttonWest";
        case SDL_CONTROLLER_BUTTON_Y:
            return "buttonNorth";
        case SDL_CONTROLLER_BUTTON_LEFTSHOULDER:
            return "leftShoulder";
        case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER:
            return "rightShoulder";
        case SDL_CONTROLLER_BUTTON_START:
            return "start";
        case SDL_CONTROLLER_BUTTON_BACK:
            return "select";
        case SDL_CONTROLLER_BUTTON_LEFTSTICK:
            return "leftStickPress";
        case SDL_CONTROLLER_BUTTON_RIGHTSTICK:
            return "rightStickPress";
        case SDL_CONTROLLER_BUTTON_DPAD_UP:
            return "dpad/up";
        case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
            return "dpad/down";
        case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
            return "dpad/left";
        case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
            return "dpad/right";
        default:
            return nullptr;
    }
}

// Works on scancodes, which stand for the key's place and not its printed letter: on a French
// layout the key printed A sits where a US keyboard has Q and gives "q".
const char* InputBridge::KeyControl(SDL_Scancode key) {
    static const char* const letters[] = {"a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k", "l", "m",
                                          "n", "o", "p", "q", "r", "s", "t", "u", "v", "w", "x", "y", "z"};
    static const char* const digits[] = {"1", "2", "3", "4", "5", "6", "7", "8", "9", "0"};
    if (key >= SDL_SCANCODE_A && key <= SDL_SCANCODE_Z) return letters[key - SDL_SCANCODE_A];
    // SDL numbers the digit row 1 to 9 and then 0, so "0" is the last entry of the table and
    // SDL_SCANCODE_0 is the upper bound.
    if (key >= SDL_SCANCODE_1 && key <= SDL_SCANCODE_0) return digits[key - SDL_SCANCODE_1];
    switch (key) {
        case SDL_SCANCODE_SPACE:
            return "space";
        case SDL_SCANCODE_RETURN:
        case SDL_SCANCODE_KP_ENTER:
            return "enter";
        case SDL_SCANCODE_ESCAPE:
            return "escape";
        case SDL_SCANCODE_TAB:
            return "tab";
        case SDL_SCANCODE_BACKSPACE:
            return "backspace";
        case SDL_SCANCODE_LSHIFT:
            return "leftShift";
        case SDL_SCANCODE_RSHIFT:
            return "rightShift";
        case SDL_SCANCODE_LCTRL:
            return "leftCtrl";
        case SDL_SCANCODE_RCTRL:
            return "rightCtrl";
        case SDL_SCANCODE_LALT:
            return "leftAlt";
        case SDL_SCANCODE_RALT:
            return "rightAlt";
        case SDL_SCANCODE_UP:
            return "upArrow";
        case SDL_SCANCODE_DOWN:
            return "downArrow";
        case SDL_SCANCODE_LEFT:
            return "leftArrow";
        case SDL_SCANCODE_RIGHT:
            return "rightArrow";
        default:
            return nullptr;
    }
}

// Adds the three fixed devices up front; game pads are added later, when SDL reports a controller.
// The window and the system are only referred to, so both must outlive the bridge.
InputBridge::InputBridge(Window& window, input::InputSystem* system) : window_(window), system_(system) {
    if (system_) {
        keyboard_ = system_->AddDevice("Keyboard");
        mouse_ = system_->AddDevice("Mouse");
        touchscreen_ = system_->AddDevice("Touchscreen");
    }
}

// Takes back every device the bridge added, so the input system is not left with devices nobody
// feeds. Controllers are closed with or without an input system, as they are opened in both cases.
InputBridge::~InputBridge() {
    for (auto& [id, pad] : pads_) {
        if (system_ && pad.device) system_->RemoveDevice(pad.device);
        if (pad.controller) SDL_GameControllerClose(pad.controller);
    }
    if (system_) {
        for (auto* d : {keyboard_, mouse_, touchscreen_})
            if (d) system_->RemoveDevice(d);
    }
}

// Scales points to pixels first and then flips y, because SDL counts from the top. At 2 pixels per
// point in a window 1440 pixels high, the point (100, 50) becomes (200, 1340).
Vector2 InputBridge::ToScreen(float x, float y) const {
    float px = x * window_.pixelsPerPointX(), py = y * window_.pixelsPerPointY();
    return {px, static_cast<float>(window_.pixelHeight()) - py};
}

Vector2 InputBridge::ToStage(float x, float y) const {
    return ui::UIRoot::inst()->ScreenToStage(ToScreen(x, y));
}

// The value is only queued; the input system applies it later in the frame. A null device or an
// unknown control is skipped, which lets Handle call this without checks of its own.
void InputBridge::Queue(input::InputDevice* device, const std::string& control, Vector2 value) {
    if (!system_ || !device) return;
    if (auto* c = device->FindControl(control)) system_->QueueValue(c, value);
}

// Gives a finger the lowest free slot when it goes down and the same slot until it lifts. With
// fingers in slots 0 and 1, lifting the first frees 0 for the next finger while the other stays in
// 1. Returns -1 for a finger that was never given a slot, so its later motion and release are
// ignored too.
int InputBridge::TouchSlot(SDL_FingerID finger, bool begin) {
    if (auto it = fingers_.find(finger); it != fingers_.end()) return it->second;
    if (!begin) return -1;
    for (int slot = 0; slot < kTouchSlots; ++slot) {
        bool used =
            std::any_of(fingers_.begin(), fingers_.end(), [slot](const auto& f) { return f.second == slot; });
        if (!used) return fingers_[finger] = slot;
    }
    return -1;  // more fingers than the screen tracks
}

ui::UIInput* InputBridge::focusedInput() const {
    // The cast holds because FocusAt stores nothing but UIInput objects in focus_. The lock lasts
    // for this line only: the returned pointer does not keep the field alive, so use it at once
    // and do not store it.
    auto* input = static_cast<ui::UIInput*>(focus_.lock().get());
    // A field hidden, taken off the stage or focused away by the game has
    // lost the focus.
    return input && input->focused() && input->displayed() && input->onStage() ? input : nullptr;
}

void InputBridge::FocusAt(Vector2 stagePoint) {
    ui::UIInput* next = nullptr;
    // Climbs from the object hit to its parents, so a press on a part inside a field focuses the
    // field. The nearest enclosing field wins; with none, next stays null and the focus is
    // dropped.
    for (ui::UIObject* o = ui::UIRoot::inst()->HitTest(stagePoint); o && !next; o = o->parent())
        next = dynamic_cast<ui::UIInput*>(o);
    ui::UIInput* current = static_cast<ui::UIInput*>(focus_.lock().get());
    if (next == current) return;
    // Emptied before LoseFocus, so a call to focusedInput() made while that runs returns null
    // instead of the field being left.
    focus_.reset();
    if (current) current->LoseFocus();
    if (next) {
        focus_ = next->shared_from_this();
        next->RequestFocus();
        SDL_StartTextInput();  // on phones, brings up the keyboard
    } else {
        SDL_StopTextInput();
    }
}

// Handles the editing keys only; the characters themselves arrive as SDL_TEXTINPUT events and are
// inserted by Handle.
void InputBridge::TypeKey(const SDL_KeyboardEvent& key) {
    ui::UIInput* input = focusedInput();
    if (!input) return;
    const bool shift = (key.keysym.mod & KMOD_SHIFT) != 0;
    // KMOD_GUI is the Command key on a Mac, so select all works with Ctrl+A and Command+A alike.
    const bool control = (key.keysym.mod & (KMOD_CTRL | KMOD_GUI)) != 0;
    switch (key.keysym.scancode) {
        case SDL_SCANCODE_BACKSPACE:
            input->DeleteBackward();
            break;
        case SDL_SCANCODE_DELETE:
            input->DeleteForward();
            break;
        case SDL_SCANCODE_LEFT:
            // Without shift, a selection collapses to its start.
            if (!shift && input->hasSelection())
                input->MoveCaret(input->selectionStart());
            else
                input->MoveCaret(input->caret() - 1, shift);
            break;
        // The mirror of the left key: with characters 2 to 5 selected, Right without shift puts
        // the caret at 5 and Left puts it at 2. With shift the caret moves one step from where it
        // is.
        case SDL_SCANCODE_RIGHT:
            if (!shift && input->hasSelection())
                input->MoveCaret(input->selectionEnd());
            else
                input->MoveCaret(input->caret() + 1, shift);
            break;
        case SDL_SCANCODE_HOME:
            input->MoveCaret(0, shift);
            break;
        case SDL_SCANCODE_END:
            // The caret counts decoded characters, not bytes: "né" takes three bytes in UTF-8, yet
            // its end is position 2.
            input->MoveCaret(static_cast<int>(ui::DecodeUtf8(input->text()).size()), shift);
            break;
        case SDL_SCANCODE_A:
            // A plain A does nothing here, as its letter comes in as text.
            if (control) input->SelectAll();
            break;
        case SDL_SCANCODE_RETURN:
        case SDL_SCANCODE_KP_ENTER:
            // A held Enter submits once, while the other keys above act again on every repeat.
            if (!key.repeat) input->Submit();
            break;
        default:
            break;
    }
}

void InputBridge::Pump() {
    // The motion sum starts anew each frame and Handle adds to it. A motion passed to Handle
    // outside Pump is therefore wiped here before its delta is queued; its position is queued all
    // the same.
    hadMouseMotion_ = false;
    mouseDelta_ = {};
    SDL_Event event;
    while (SDL_PollEvent(&event)) Handle(event);
    // The delta of the frame is the sum of the motions in it.
    if (hadMouseMotion_) Queue(mouse_, "delta", mouseDelta_);
}

// Sends one event to the devices and the stage. The values for the devices wait in the queue, but
// the stage calls take effect during this call, so UI handlers may run before the input system has
// applied the same press.
void InputBridge::Handle(const SDL_Event& e) {
    ui::UIRoot* stage = ui::UIRoot::inst();
    switch (e.type) {
        case SDL_QUIT:
            Application::Quit(0);
            break;
        case SDL_WINDOWEVENT:
            // SIZE_CHANGED also comes when the program itself resizes the window, which SDL's
            // RESIZED event does not cover.
            if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) window_.SizeChanged();
            if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) Application::SetFocused(true);
            if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) Application::SetFocused(false);
            break;
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            // Stands before the repeat check so that a held Backspace or arrow key goes on working
            // in the field. Only presses are taken: if W was down when a field got the focus, its
            // release still queues 0 and W does not stay held.
            if (e.type == SDL_KEYDOWN && focusedInput()) {
                TypeKey(e.key);
                break;
            }
            // The first press already queued 1, so repeats would tell the actions nothing new.
            if (e.key.repeat) break;
            if (const char* control = KeyControl(e.key.keysym.scancode))
                Queue(keyboard_, control, e.type == SDL_KEYDOWN ? 1.0f : 0.0f);
            break;
        case SDL_TEXTINPUT:
            if (ui::UIInput* input = focusedInput()) input->Insert(e.text.text);
            break;
        case SDL_MOUSEMOTION: {
            // SDL also reports touches as mouse events under this id. The finger events below
            // handle them, and without the check a tap would reach the stage twice.
            if (e.motion.which == SDL_TOUCH_MOUSEID) break;
            Vector2 screen = ToScreen(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y));
            Queue(mouse_, "position", screen);
            hadMouseMotion_ = true;
            // Takes the same scale and y flip as ToScreen: at 2 pixels per point, a motion of 3
            // right and 4 down adds (6, -8).
            mouseDelta_ += Vector2{static_cast<float>(e.motion.xrel) * window_.pixelsPerPointX(),
                                   -static_cast<float>(e.motion.yrel) * window_.pixelsPerPointY()};
            // Kept for the wheel, which acts at the last known place of the mouse.
            pointer_ = stage->ScreenToStage(screen);
            // With a button down the stage sees touch 0 being dragged; otherwise the mouse only
            // hovers.
            if (mouseDown_)
                stage->TouchMove(pointer_, 0);
            else
                stage->PointerMove(pointer_);
            break;
        }
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            if (e.button.which == SDL_TOUCH_MOUSEID) break;
            const bool down = e.type == SDL_MOUSEBUTTONDOWN;
            Vector2 screen = ToScreen(static_cast<float>(e.button.x), static_cast<float>(e.button.y));
            // Queued ahead of the button so that the press comes with its own position even if no
            // motion event preceded it.
            Queue(mouse_, "position", screen);
            if (const char* control = MouseButton(e.button.button))
                Queue(mouse_, control, down ? 1.0f : 0.0f);
            if (e.button.button == SDL_BUTTON_LEFT) Queue(mouse_, "press", down ? 1.0f : 0.0f);
            pointer_ = stage->ScreenToStage(screen);
            // One touch of the stage at a time from the mouse: the first
            // button pressed begins it, its release ends it.
            if (down && !mouseDown_) {
                mouseDown_ = true;
                // The focus moves before the stage gets the touch, so press handlers already meet
                // the new focus.
                FocusAt(pointer_);
                stage->TouchBegin(pointer_, 0, StageButton(e.button.button));
            } else if (!down && mouseDown_) {
                mouseDown_ = false;
                stage->TouchEnd(pointer_, 0);
            }
            break;
        }
        case SDL_MOUSEWHEEL: {
            if (e.wheel.which == SDL_TOUCH_MOUSEID) break;
            // SDL marks natural scrolling as flipped; undoing it gives a turn of the wheel the
            // same sign on every setup.
            float flip = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.0f : 1.0f;
            Vector2 steps{e.wheel.preciseX * flip, e.wheel.preciseY * flip};
            Queue(mouse_, "scroll", steps);
            // A purely sideways turn reaches the "scroll" control but not the stage.
            if (steps.y != 0.0f) {
                stage->MouseWheel(pointer_, steps.y);
                // The list under the pointer scrolls an item a notch, down
                // for a turn towards the player.
                ui::UIList* list = nullptr;
                for (ui::UIObject* o = stage->HitTest(pointer_); o && !list; o = o->parent())
                    list = dynamic_cast<ui::UIList*>(o);
                const int notches = static_cast<int>(std::lround(steps.y));
                // Fine wheels send fractions that may round to 0, and these still move one item in
                // the direction of the turn: 0.3 scrolls by -1, -0.2 by 1 and 2.6 by -3.
                if (list) list->ScrollBy(-(notches != 0 ? notches : steps.y > 0 ? 1 : -1));
            }
            break;
        }
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            // Only a finger going down may take a new slot; motion and release must find the one
            // already given.
            int slot = TouchSlot(e.tfinger.fingerId, e.type == SDL_FINGERDOWN);
            if (slot < 0) break;
            // Finger positions are fractions of the window.
            Vector2 screen{e.tfinger.x * static_cast<float>(window_.pixelWidth()),
                           (1.0f - e.tfinger.y) * static_cast<float>(window_.pixelHeight())};
            // The deltas are fractions too, and y is negated to match the flipped position: in a
            // window 800 pixels high, dy = 0.25 gives -200.
            Vector2 delta{e.tfinger.dx * static_cast<float>(window_.pixelWidth()),
                          -e.tfinger.dy * static_cast<float>(window_.pixelHeight())};
            std::string touch = "touch" + std::to_string(slot);
            Queue(touchscreen_, touch + "/position", screen);
            if (e.type == SDL_FINGERMOTION) Queue(touchscreen_, touch + "/delta", delta);
            if (e.type != SDL_FINGERMOTION)
                Queue(touchscreen_, touch + "/press", e.type == SDL_FINGERDOWN ? 1.0f : 0.0f);
            if (slot == 0) {
                // The primary touch also drives the screen's pointer controls.
                Queue(touchscreen_, "position", screen);
                if (e.type == SDL_FINGERMOTION) Queue(touchscreen_, "delta", delta);
                if (e.type != SDL_FINGERMOTION)
                    Queue(touchscreen_, "press", e.type == SDL_FINGERDOWN ? 1.0f : 0.0f);
            }
            Vector2 at = stage->ScreenToStage(screen);
            if (e.type == SDL_FINGERDOWN) {
                // Only the first slot moves the focus, so a second finger elsewhere does not take
                // it from the field being typed in.
                if (slot == 0) FocusAt(at);
                stage->TouchBegin(at, slot, 0);
            }
            if (e.type == SDL_FINGERMOTION) stage->TouchMove(at, slot);
            if (e.type == SDL_FINGERUP) {
                stage->TouchEnd(at, slot);
                // Frees the slot, after its last use above. Without this, five touches would use
                // up every slot and later fingers would be ignored.
                fingers_.erase(e.tfinger.fingerId);
            }
            break;
        }
        case SDL_CONTROLLERDEVICEADDED: {
            // In this event "which" is a device index, good only for opening. The other controller
            // events carry the instance id, so that is the key of pads_.
            SDL_GameController* controller = SDL_GameControllerOpen(e.cdevice.which);
            if (!controller) break;
            SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(controller));
            if (pads_.count(id)) {
                // SDL counts opens of the same controller, so this gives back only the reference
                // just taken and the pad already in the map stays open.
                SDL_GameControllerClose(controller);
                break;
            }
            Pad& pad = pads_[id];
            pad.controller = controller;
            const char* name = SDL_GameControllerName(controller);
            // The name can be null for a controller SDL cannot name. Without an input system the
            // device stays null and the pad's values are dropped in Queue.
            if (system_) pad.device = system_->AddDevice("Gamepad", name ? name : "Gamepad");
            break;
        }
        case SDL_CONTROLLERDEVICEREMOVED: {
            auto it = pads_.find(e.cdevice.which);
            if (it == pads_.end()) break;
            if (system_ && it->second.device) system_->RemoveDevice(it->second.device);
            if (it->second.controller) SDL_GameControllerClose(it->second.controller);
            pads_.erase(it);
            break;
        }
        case SDL_CONTROLLERAXISMOTION: {
            auto it = pads_.find(e.caxis.which);
            if (it == pads_.end()) break;
            Pad& pad = it->second;
            float v = Axis(e.caxis.value);
            // Sticks read up as positive y; SDL's axes grow downward.
            switch (e.caxis.axis) {
                case SDL_CONTROLLER_AXIS_LEFTX:
                    // SDL reports one axis at a time but the stick control takes both, so the pad
                    // remembers the other. After x = 0.5, a raw y of -32767 queues (0.5, 1).
                    pad.left.x = v;
                    Queue(pad.device, "leftStick", pad.left);
                    break;
                case SDL_CONTROLLER_AXIS_LEFTY:
                    pad.left.y = -v;
                    Queue(pad.device, "leftStick", pad.left);
                    break;
                case SDL_CONTROLLER_AXIS_RIGHTX:
                    pad.right.x = v;
                    Queue(pad.device, "rightStick", pad.right);
                    break;
                case SDL_CONTROLLER_AXIS_RIGHTY:
                    pad.right.y = -v;
                    Queue(pad.device, "rightStick", pad.right);
                    break;
                case SDL_CONTROLLER_AXIS_TRIGGERLEFT:
                    // SDL triggers rest at 0 and go up to 32767, so a value below 0 is cut off and
                    // never reads as a pull.
                    Queue(pad.device, "leftTrigger", std::max(v, 0.0f));
                    break;
                case SDL_CONTROLLER_AXIS_TRIGGERRIGHT:
                    Queue(pad.device, "rightTrigger", std::max(v, 0.0f));
                    break;
                default:
                    break;
            }
            break;
        }
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP: {
            auto it = pads_.find(e.cbutton.which);
            if (it == pads_.end()) break;
            // Buttons PadControl has no name for are ignored; the others queue 1 when pressed and
            // 0 when released.
            if (const char* control = PadControl(e.cbutton.button))
                Queue(it->second.device, control, e.type == SDL_CONTROLLERBUTTONDOWN ? 1.0f : 0.0f);
            break;
        }
        default:
            break;
    }
}

}  // namespace loom::window
