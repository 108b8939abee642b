/*
 * Keeps the handlers of one event and runs them. Call walks a copy of the shared callbacks, so
 * handlers may change the list meanwhile; Remove and Clear empty the shared callback itself, which
 * makes the copy skip it.
 */
#include "platform/ui/UIEvents.h"

#include <memory>

namespace loom::ui {

ListenerId EventListener::Add(Callback cb) {
    // Ids start at 1, so 0 never names a handler.
    auto id = ++nextId_;
    handlers_.push_back({id, std::make_shared<Callback>(std::move(cb))});
    return id;
}

bool EventListener::Remove(ListenerId id) {
    for (auto it = handlers_.begin(); it != handlers_.end(); ++it) {
        if (it->id == id) {
            *it->cb = nullptr;
            handlers_.erase(it);
            return true;
        }
    }
    return false;
}

void EventListener::Clear() {
    for (auto& h : handlers_) *h.cb = nullptr;
    handlers_.clear();
}

void EventListener::Call(EventContext& context) const {
    std::vector<std::shared_ptr<Callback>> snapshot;
    snapshot.reserve(handlers_.size());
    for (auto& h : handlers_) snapshot.push_back(h.cb);
    for (auto& cb : snapshot) {
        if (*cb) (*cb)(context);
    }
}

}  // namespace loom::ui
