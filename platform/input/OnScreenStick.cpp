/*
 * Turns pointer positions into a two-axis value and queues it on the input system under the
 * stick's control path. PointerDown fixes the origin that later moves are measured from; PointerUp
 * puts it back at rest and queues zero.
 */
#include "platform/input/OnScreenStick.h"

#include <algorithm>

#include "platform/engine/Log.h"

namespace loom::input {

OnScreenStick::OnScreenStick(InputSystem& system, std::string controlPath, Vector2 restPosition, float range)
    : movementRange(range),
      system_(system),
      path_(std::move(controlPath)),
      rest_(restPosition),
      origin_(restPosition) {
    ControlType type{};
    if (!InputSystem::IsValidControlPath(path_, &type) || type != ControlType::Vector2)
        Log::Error("OnScreenStick: \"" + path_ + "\" names no two-axis control; the stick drives nothing");
}

void OnScreenStick::PointerDown(Vector2 position) {
    Vector2 offset = position - rest_;
    // With rest (0,0), range 100 and a touch at (300,0) the origin becomes (100,0). A touch inside
    // the range is its own origin, so it sends zero.
    origin_ = rest_ + Vector2::ClampMagnitude(offset, std::max(0.0f, dynamicOriginRange));
    held_ = true;
    PointerMove(position);
}

void OnScreenStick::PointerMove(Vector2 position) {
    if (!held_) return;
    // Negated so that a NaN range ends here too.
    if (!(movementRange > 0.0f)) return Send({});
    Vector2 offset = position - origin_;
    Send(Vector2::ClampMagnitude({offset.x / movementRange, offset.y / movementRange}, 1.0f));
}

void OnScreenStick::PointerUp() {
    held_ = false;
    origin_ = rest_;
    Send({});
}

void OnScreenStick::Send(Vector2 value) {
    value_ = value;
    system_.QueueValue(path_, value);
}

}  // namespace loom::input
