#include "core/hub/MessageHubSingleton.h"

#include "platform/engine/GameObject.h"

namespace Quillmoor {

MessageHubSingleton* MessageHubSingleton::_instance = nullptr;

MessageHubSingleton::MessageHubSingleton() : messageHub(std::make_unique<MessageHub>()) {}

MessageHubSingleton::~MessageHubSingleton() {
    if (_instance == this) _instance = nullptr;
}

void MessageHubSingleton::Awake() {
    if (_instance && _instance != this) {
        loom::Object::Destroy(gameObject());
        return;
    }
    _instance = this;
    loom::GameObject::DontDestroyOnLoad(gameObject()->root());
}

void MessageHubSingleton::OnDestroy() {
    if (_instance == this) _instance = nullptr;
}

}  // namespace Quillmoor
