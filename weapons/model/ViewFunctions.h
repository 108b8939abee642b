#pragma once
// The getter and setter functions that the weapon model's views hold in place
// of values. A view whose storage is not bound yet reads 0 or false and
// ignores writes.

#include <functional>

namespace Quillmoor::Core::Weapons {

template <class T>
using Getter = std::function<T()>;
template <class T>
using Setter = std::function<void(T)>;

template <class T>
Getter<T> UnboundGetter() {
    return [] { return T{}; };
}
template <class T>
Setter<T> UnboundSetter() {
    return [](T) {};
}

}  // namespace Quillmoor::Core::Weapons
