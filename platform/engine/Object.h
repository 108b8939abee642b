#pragma once
// The base of everything that lives in a scene: scene objects and their
// components. An Object has one owner (its scene, or its scene object for a
// component); everybody else refers to it through Handle<T>, which reads as
// null once the object is destroyed, so a stale reference is detected instead
// of dangling.

#include <cstdint>
#include <memory>
#include <string>

namespace loom {

class Object;

// Shared between an object and the handles to it; the object clears it when
// it is destroyed.
struct ObjectAnchor {
    Object* object = nullptr;
};

class Object {
public:
    Object();
    virtual ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    // Unique among the objects of the process, never reused.
    int64_t GetInstanceID() const { return instance_id_; }
    const std::shared_ptr<ObjectAnchor>& anchor() const { return anchor_; }
    // True from Destroy() on, before the object is actually removed at the end
    // of the frame.
    bool IsDestroying() const { return destroying_; }

    // Removes a scene object (with its children) or a component at the end of
    // the current frame, or after `delaySeconds` of scaled time. Null and
    // repeated calls are ignored.
    static void Destroy(Object* object, float delaySeconds = 0.0f);

protected:
    friend class Engine;
    friend class GameObject;
    bool destroying_ = false;

private:
    int64_t instance_id_;
    std::shared_ptr<ObjectAnchor> anchor_;
};

}  // namespace loom
