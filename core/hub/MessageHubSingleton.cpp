/*
 * Keeps one hub owner per device: Awake claims the slot that Instance reads, and both OnDestroy
 * and the destructor give it back.
 */
#include "core/hub/MessageHubSingleton.h"

#include "core/hub/MessageHub.h"

#include "platform/engine/EngineLocal.h"
#include "platform/engine/GameObject.h"

namespace Quillmoor {

MessageHubSingleton*& MessageHubSingleton::Slot() {
    static loom::DeviceLocal<MessageHubSingleton*> slots;
    return slots.Get();
}

MessageHubSingleton::MessageHubSingleton() : messageHub(std::make_unique<MessageHub>()) {}

MessageHubSingleton::~MessageHubSingleton() {
    if (Slot() == this) Slot() = nullptr;
}

void MessageHubSingleton::Awake() {
    auto& slot = Slot();
    if (slot && slot != this) {
        loom::Object::Destroy(gameObject());
        return;
    }
    slot = this;
    loom::GameObject::DontDestroyOnLoad(gameObject()->root());
}

void MessageHubSingleton::OnDestroy() {
    // A duplicate destroyed by Awake never held the slot, so this check keeps its end from
    // clearing the kept instance.
    if (Slot() == this) Slot() = nullptr;
}

}  // namespace Quillmoor
