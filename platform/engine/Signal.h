#pragma once
// A list of callbacks that a publisher raises in the order they were connected.
// Connecting or disconnecting while the signal is being raised is allowed: a
// callback connected during a raise runs from the next raise on, one
// disconnected during a raise no longer runs in it.

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace loom {

using SignalConnection = uint64_t;

template <class... Args>
class Signal {
public:
    using Callback = std::function<void(Args...)>;

    SignalConnection Connect(Callback callback) {
        auto id = ++next_id_;
        slots_->push_back({id, std::make_shared<Callback>(std::move(callback))});
        return id;
    }
    // Returns whether the connection was there.
    bool Disconnect(SignalConnection id) {
        for (auto it = slots_->begin(); it != slots_->end(); ++it) {
            if (it->id == id) {
                *it->callback = nullptr;
                slots_->erase(it);
                return true;
            }
        }
        return false;
    }
    void DisconnectAll() {
        for (auto& s : *slots_) *s.callback = nullptr;
        slots_->clear();
    }
    size_t Count() const { return slots_->size(); }
    bool Empty() const { return slots_->empty(); }

    void Raise(Args... args) const {
        // Copy the list so that the slots may change while it runs; the shared
        // callbacks let a disconnect during the raise take effect at once.
        auto slots = slots_;
        std::vector<std::shared_ptr<Callback>> snapshot;
        snapshot.reserve(slots->size());
        for (auto& s : *slots) snapshot.push_back(s.callback);
        for (auto& cb : snapshot) {
            if (*cb) (*cb)(args...);
        }
    }
    void operator()(Args... args) const { Raise(std::forward<Args>(args)...); }

private:
    struct Slot {
        SignalConnection id;
        std::shared_ptr<Callback> callback;
    };
    std::shared_ptr<std::vector<Slot>> slots_ = std::make_shared<std::vector<Slot>>();
    SignalConnection next_id_ = 0;
};

}  // namespace loom
