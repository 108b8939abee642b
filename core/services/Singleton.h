#pragma once
// Generic bases for single-instance components.
//
//   Singleton<T>            created lazily at the first read of Instance() as
//                           "<T> (singleton)", surviving scene changes.
//   PersistentSingleton<T>  Instance() finds an existing T in the loaded scenes
//                           or creates one; the first T created keeps the slot
//                           and survives scene changes, later copies destroy
//                           their own scene object.
//
// The slots are the device's (see DeviceLocal): each device of a test has its
// own instances. Main thread only, like every scene object.

#include "core/util/TypeName.h"
#include "platform/engine/Component.h"
#include "platform/engine/Engine.h"
#include "platform/engine/EngineLocal.h"
#include "platform/engine/GameObject.h"

namespace Quillmoor {

template <class T>
class Singleton : public loom::Component {
public:
    static T* Instance() {
        if (!instance_) {
            loom::GameObject* object = loom::GameObject::Create(TypeNameOf<T>() + " (singleton)");
            instance_ = object->AddComponent<T>();
            loom::GameObject::DontDestroyOnLoad(object);
        }
        return instance_.Get().Get();
    }

private:
    static inline loom::DeviceValue<loom::Handle<T>> instance_;
};

namespace mirel::Manager {

template <class T>
class PersistentSingleton : public loom::Component {
public:
    static T* Instance() {
        if (!_instance) {
            if (auto* engine = loom::Engine::CurrentOrNull()) {
                if (T* found = engine->scenes().template FindFirstObjectOfType<T>()) return found;
            }
            loom::GameObject::Create("")->template AddComponent<T>();
        }
        return _instance.Get().Get();
    }

protected:
    // Derived classes that override Awake call this first.
    void Awake() override {
        if (!_instance) {
            _instance = static_cast<T*>(this);
            loom::GameObject::DontDestroyOnLoad(gameObject());
            _enabled = true;
        } else if (_instance.Get().Get() != this) {
            loom::Object::Destroy(gameObject());
        }
    }

    static inline loom::DeviceValue<loom::Handle<T>> _instance;
    bool _enabled = false;
};

}  // namespace mirel::Manager
}  // namespace Quillmoor
