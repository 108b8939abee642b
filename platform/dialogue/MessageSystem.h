#pragma once
// Messages of quests and conversations: a message text, a parameter text and
// optional values, sent by a text or an object. Listeners register for a
// (message, parameter) pair or for a message with any parameter and are called
// in the order they registered. Main thread only.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dialogue/Value.h"
#include "platform/engine/Handle.h"
#include "platform/engine/Object.h"

namespace loom::dialogue {

// Either a text (a zone trigger sends "Player") or a scene object or component.
struct MessageSender {
    MessageSender() = default;
    MessageSender(std::string text) : text(std::move(text)) {}
    MessageSender(const char* text) : text(text) {}
    MessageSender(Object* object) : object(object) {}

    bool IsText() const { return !object && !text.empty(); }
    std::string text;
    Handle<Object> object;
};

struct MessageArgs {
    MessageSender sender;
    std::string message;
    std::string parameter;
    std::vector<Value> values;

    // The first value read as an integer; 0 when absent or not an integer.
    int64_t FirstValueAsInt() const { return values.empty() ? 0 : AsInt(values.front()); }
};

class IMessageHandler {
public:
    virtual ~IMessageHandler() = default;
    virtual void OnMessage(const MessageArgs& args) = 0;
};

class MessageSystem {
public:
    // An empty parameter registers for any parameter. A listener is kept once
    // per (message, parameter); registering again changes nothing.
    void AddListener(IMessageHandler* listener, std::string message, std::string parameter = {});
    void RemoveListener(IMessageHandler* listener, std::string_view message, std::string_view parameter = {});
    // Every registration of `listener`; call it before the listener goes away.
    void RemoveListener(IMessageHandler* listener);

    // Delivers synchronously. A listener removed during a delivery is not
    // called for the rest of it; one added during it is called from the next.
    // Content can make listeners send in a loop, so nesting is bounded and a
    // message past the bound is dropped with an error.
    void Send(MessageSender sender, std::string message, std::string parameter,
              std::vector<Value> values = {});

    size_t ListenerCount() const;

    static constexpr int kMaxNesting = 32;

private:
    void Compact();

    struct Registration {
        IMessageHandler* listener;
        std::string message;
        std::string parameter;
        bool removed = false;
    };
    std::vector<Registration> registrations_;
    int sending_ = 0;
    bool dirty_ = false;
};

}  // namespace loom::dialogue
