/*
 * Pairs a typed pointer with the anchor shared by its object, and checks that anchor before
 * handing the pointer out. Dereferencing, conversion and comparison all go through Get, and
 * holding a handle does not keep the object alive.
 */
#pragma once

#include <memory>

#include "platform/engine/Object.h"

namespace loom {

// A non-owning reference to a scene object or component that reads as null
// once the object has been destroyed.
template <class T>
class Handle {
public:
    Handle() = default;
    Handle(std::nullptr_t) {}
    Handle(T* object) {
        if (object) {
            anchor_ = object->anchor();
            ptr_ = object;
        }
    }
    // The source is read through Get, so a handle whose object is gone converts to an empty one.
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Handle(const Handle<U>& other) : Handle(other.Get()) {}

    T* Get() const { return anchor_ && anchor_->object ? ptr_ : nullptr; }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
    explicit operator bool() const { return Get() != nullptr; }
    operator T*() const { return Get(); }
    void Reset() {
        anchor_.reset();
        ptr_ = nullptr;
    }

    bool operator==(std::nullptr_t) const { return Get() == nullptr; }
    // Two handles whose objects are both destroyed compare equal, since both read as null.
    bool operator==(const Handle& o) const { return Get() == o.Get(); }
    bool operator==(const T* o) const { return Get() == o; }

private:
    std::shared_ptr<ObjectAnchor> anchor_;
    T* ptr_ = nullptr;
};

template <class T>
Handle<T> MakeHandle(T* object) {
    return Handle<T>(object);
}

}  // namespace loom
