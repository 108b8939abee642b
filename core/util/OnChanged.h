#pragma once

#include <utility>

namespace Quillmoor {

// The payload of a change notification.
template <class T>
struct OnChanged {
    OnChanged(T oldValue, T newValue) : OldValue(std::move(oldValue)), NewValue(std::move(newValue)) {}
    T OldValue;
    T NewValue;
};

}  // namespace Quillmoor
