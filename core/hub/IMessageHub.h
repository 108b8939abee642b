#pragma once
// The process-wide publish/subscribe hub. Publish<T> delivers at once, in the
// publisher's thread and in subscription order, to every handler subscribed to
// T or to a base class or interface of T. The type that decides is the T the
// publisher names, not the run-time class of the event: a subscriber of a base
// receives events published as a derived class, never the other way round.
//
// Handlers may publish (nested delivery), subscribe and unsubscribe while they
// run: a handler subscribed during a delivery first runs for the next publish;
// one removed during a delivery is not called later in it. An exception thrown
// by a handler ends the delivery and reaches the publisher.

#include <functional>
#include <memory>
#include <stdexcept>
#include <type_traits>
#include <utility>

#include "core/hub/EventType.h"
#include "core/hub/SubscriptionToken.h"

namespace Quillmoor {

class IMessageHub {
public:
    using RawHandler = std::function<void(void*)>;

    virtual ~IMessageHub() = default;

    // The handler takes the event by (const) reference, or nothing at all.
    template <HubEvent T, class F>
    SubscriptionToken Subscribe(F&& handler) {
        if constexpr (std::is_pointer_v<std::decay_t<F>> || IsStdFunction<std::decay_t<F>>::value) {
            if (!handler) throw std::invalid_argument("MessageHub.Subscribe: the handler is null (obj)");
        }
        if constexpr (std::is_invocable_v<F&, T&>) {
            return SubscribeRaw(T::StaticEventType(),
                                [h = std::forward<F>(handler)](void* e) mutable { h(*static_cast<T*>(e)); });
        } else {
            static_assert(std::is_invocable_v<F&>, "a hub handler takes the event by reference, or nothing");
            return SubscribeRaw(T::StaticEventType(), [h = std::forward<F>(handler)](void*) mutable { h(); });
        }
    }

    // Delivers `message` as an event of type T; T may be named explicitly to
    // publish a derived object as one of its bases.
    template <class T>
    void Publish(T& message) {
        static_assert(HubEvent<std::remove_const_t<T>>, "declare the event class with QM_EVENT");
        static_assert(!std::is_const_v<T>, "receivers may fill answer fields: publish a mutable event");
        PublishRaw(T::StaticEventType(), &message);
    }
    template <class T>
    requires(!std::is_lvalue_reference_v<T>) void Publish(T&& message) {
        Publish<T>(static_cast<T&>(message));
    }
    // Publishes an event without an object of its own: the handlers receive a
    // default-constructed event, so a handler that ignores its argument runs as
    // usual and one that reads it reads the defaults.
    template <HubEvent T>
    void Publish() {
        T message{};
        PublishRaw(T::StaticEventType(), &message);
    }

    // Removes one subscription; a token that matches none is ignored.
    virtual void Unsubscribe(const SubscriptionToken& token) = 0;
    // Removes every subscription of the list, then empties it; null is ignored.
    void Unsubscribe(TokenList* tokens) {
        if (tokens) Unsubscribe(*tokens);
    }
    virtual void Unsubscribe(TokenList& tokens) = 0;

    virtual SubscriptionToken SubscribeRaw(const EventType& type, RawHandler handler) = 0;
    virtual void PublishRaw(const EventType& type, void* message) = 0;

private:
    template <class U>
    struct IsStdFunction : std::false_type {};
    template <class R, class... A>
    struct IsStdFunction<std::function<R(A...)>> : std::true_type {};
};

}  // namespace Quillmoor
