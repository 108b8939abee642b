/*
 * Works out a control's value on demand from one of three places: the strongest of its sources,
 * one component of its parent's stored vector, or its own stored value. The first two return their
 * result in x with y at zero, and magnitude() builds on the same read.
 */
#include "platform/input/InputControl.h"

#include <algorithm>
#include <cmath>

#include "platform/input/InputDevice.h"

namespace loom::input {

const char* ToString(ControlType type) {
    switch (type) {
        case ControlType::Button:
            return "Button";
        case ControlType::Axis:
            return "Axis";
        case ControlType::Vector2:
            return "Vector2";
    }
    return "?";
}

std::string InputControl::path() const {
    return "<" + device_->layout() + ">/" + name_;
}

Vector2 InputControl::ReadVector2() const {
    if (!sources_.empty()) {
        float strongest = 0.0f;
        for (const InputControl* s : sources_) strongest = std::max(strongest, s->magnitude());
        return {strongest, 0.0f};
    }
    if (!parent_) return value_;
    Vector2 v = parent_->value_;
    switch (part_) {
        case Part::X:
            return {v.x, 0.0f};
        case Part::Y:
            return {v.y, 0.0f};
        case Part::Up:
            return {std::max(v.y, 0.0f), 0.0f};
        // Each direction keeps its own half of the axis: with the parent at (0.3, -0.8), Down
        // reads 0.8 and Up reads 0.
        case Part::Down:
            return {std::max(-v.y, 0.0f), 0.0f};
        case Part::Left:
            return {std::max(-v.x, 0.0f), 0.0f};
        case Part::Right:
            return {std::max(v.x, 0.0f), 0.0f};
        case Part::None:
            break;
    }
    return v;
}

float InputControl::magnitude() const {
    Vector2 v = ReadVector2();
    return type_ == ControlType::Vector2 ? v.magnitude() : std::fabs(v.x);
}

}  // namespace loom::input
