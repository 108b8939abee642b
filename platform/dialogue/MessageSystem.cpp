/*
 * Delivers messages synchronously from one flat list of registrations, walked in the order they
 * were added. Removing only marks an entry; Compact erases the marked ones once no delivery is
 * running, so positions stay valid while listeners add, remove or send from inside their
 * callbacks. The depth counter sending_ ties the two together: Send raises and lowers it, and
 * Compact waits for zero.
 */
#include "platform/dialogue/MessageSystem.h"

#include <algorithm>

#include "platform/engine/Assert.h"
#include "platform/engine/Log.h"

namespace loom::dialogue {

void MessageSystem::AddListener(IMessageHandler* listener, std::string message, std::string parameter) {
    LOOM_ASSERT(listener != nullptr, "a message listener must not be null");
    for (auto& r : registrations_) {
        // An entry marked removed does not count as a duplicate, so a listener removed and added
        // again during a delivery gets a fresh entry at the end.
        if (!r.removed && r.listener == listener && r.message == message && r.parameter == parameter) return;
    }
    registrations_.push_back({listener, std::move(message), std::move(parameter)});
}

void MessageSystem::RemoveListener(IMessageHandler* listener, std::string_view message,
                                   std::string_view parameter) {
    for (auto& r : registrations_) {
        // The match is exact: an empty parameter removes only the registration made with an empty
        // one.
        if (r.listener == listener && r.message == message && r.parameter == parameter) {
            r.removed = true;
            dirty_ = true;
        }
    }
    Compact();
}

void MessageSystem::RemoveListener(IMessageHandler* listener) {
    for (auto& r : registrations_) {
        if (r.listener == listener) {
            r.removed = true;
            dirty_ = true;
        }
    }
    Compact();
}

void MessageSystem::Send(MessageSender sender, std::string message, std::string parameter,
                         std::vector<Value> values) {
    // The outermost call sees 0 here, so 32 levels run and the 33rd is dropped.
    if (sending_ >= kMaxNesting) {
        Log::Error("Message \"" + message + "\"/\"" + parameter + "\" dropped: messages nested more than " +
                   std::to_string(kMaxNesting) + " deep");
        return;
    }
    MessageArgs args{std::move(sender), std::move(message), std::move(parameter), std::move(values)};
    ++sending_;
    // Index-based: registrations added during the delivery land past `count`.
    const size_t count = registrations_.size();
    for (size_t i = 0; i < count; ++i) {
        auto& r = registrations_[i];
        if (r.removed || r.message != args.message) continue;
        if (!r.parameter.empty() && r.parameter != args.parameter) continue;
        // A listener that registers another may make the vector reallocate, so r must not be used
        // after the call.
        IMessageHandler* listener = r.listener;
        listener->OnMessage(args);
    }
    --sending_;
    Compact();
}

void MessageSystem::Compact() {
    // Entries removed during a delivery go once no delivery runs.
    if (sending_ > 0 || !dirty_) return;
    std::erase_if(registrations_, [](const Registration& r) { return r.removed; });
    dirty_ = false;
}

size_t MessageSystem::ListenerCount() const {
    return static_cast<size_t>(std::count_if(registrations_.begin(), registrations_.end(),
                                             [](const Registration& r) { return !r.removed; }));
}

}  // namespace loom::dialogue
