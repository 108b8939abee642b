#pragma once
// The scene component that owns the device's hub. The first one created on a
// device keeps the device's single-instance slot and survives scene changes; a
// later copy destroys its own scene object when it is created.

#include <memory>

#include "core/hub/IMessageHub.h"
#include "platform/engine/Component.h"

namespace Quillmoor {

class MessageHubSingleton : public loom::Component {
public:
    LOOM_COMPONENT(MessageHubSingleton)

    MessageHubSingleton();
    ~MessageHubSingleton() override;

    // The kept instance; null before one is created.
    static MessageHubSingleton* Instance() { return Slot(); }
    IMessageHub& GetMessageHub() { return *messageHub; }

    template <HubEvent T, class F>
    SubscriptionToken Subscribe(F&& handler) {
        return messageHub->Subscribe<T>(std::forward<F>(handler));
    }
    template <class T>
    void Publish(T& message) {
        messageHub->Publish<T>(message);
    }
    template <class T>
    requires(!std::is_lvalue_reference_v<T>) void Publish(T&& message) {
        messageHub->Publish<T>(static_cast<T&>(message));
    }
    template <HubEvent T>
    void Publish() {
        messageHub->Publish<T>();
    }
    void Unsubscribe(const SubscriptionToken& token) { messageHub->Unsubscribe(token); }
    void Unsubscribe(TokenList& tokens) { messageHub->Unsubscribe(tokens); }
    void Unsubscribe(TokenList* tokens) { messageHub->Unsubscribe(tokens); }

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    static MessageHubSingleton*& Slot();
    // Held through its interface so that the many callers of this component
    // do not compile against the concrete hub.
    std::unique_ptr<IMessageHub> messageHub;
};

// The device's hub; null before its owner is created or after it is gone.
inline IMessageHub* Hub() {
    auto* owner = MessageHubSingleton::Instance();
    return owner ? &owner->GetMessageHub() : nullptr;
}

// Publishes on the device's hub; nothing happens before its owner exists.
template <class E>
void PublishOnDevice(E&& event) {
    if (auto* owner = MessageHubSingleton::Instance()) owner->Publish(std::forward<E>(event));
}

}  // namespace Quillmoor
