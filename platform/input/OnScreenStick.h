#pragma once
// An on-screen stick: a touch area that drives a two-axis control of a
// device ("<Gamepad>/leftStick"), so actions bound to that control read the
// finger as a stick. Where the finger lands becomes the stick's origin when
// it is within the dynamic-origin range of the rest position; farther away
// the origin moves that far towards the finger. The value is the finger's
// offset from the origin over the movement range, at most length 1, with y
// upward. Positions are screen pixels with y upward.

#include <string>

#include "platform/engine/Vector2.h"
#include "platform/input/InputControl.h"
#include "platform/input/InputSystem.h"

namespace loom::input {

// Must not outlive its input system.
class OnScreenStick {
public:
    OnScreenStick(InputSystem& system, std::string controlPath, Vector2 restPosition, float movementRange);

    // Writable: the game scales it to the screen.
    float dynamicOriginRange = 100.0f;
    float movementRange;

    // Where the stick rests on screen, once its holder is laid out.
    void SetRestPosition(Vector2 position) {
        rest_ = position;
        if (!held_) origin_ = position;
    }
    void PointerDown(Vector2 position);
    void PointerMove(Vector2 position);
    void PointerUp();

    bool held() const { return held_; }
    Vector2 origin() const { return origin_; }
    Vector2 value() const { return value_; }
    const std::string& controlPath() const { return path_; }

private:
    void Send(Vector2 value);

    InputSystem& system_;
    std::string path_;
    Vector2 rest_;
    Vector2 origin_;
    Vector2 value_;
    bool held_ = false;
};

}  // namespace loom::input
