#pragma once
// A list of callbacks that a publisher raises in the order they were connected.
// Connecting or disconnecting while the signal is being raised is allowed: a
// callback connected during a raise runs from the next raise on, one
// disconnected during a raise no longer runs in it. A raise allocates nothing:
// it walks the list as long as it was when the raise began, and a disconnect
// during a raise only marks its slot, which the outermost raise removes when it
// ends. A callback that disconnects itself keeps running to its end; its
// captures are released once it returns.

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
        if (!state_) state_ = std::make_shared<State>();
        auto id = ++next_id_;
        state_->slots.push_back(std::make_unique<Slot>(id, std::move(callback)));
        return id;
    }
    // Returns whether the connection was there.
    bool Disconnect(SignalConnection id) {
        if (!state_) return false;
        auto& slots = state_->slots;
        for (auto it = slots.begin(); it != slots.end(); ++it) {
            Slot& slot = **it;
            if (slot.id != id || !slot.connected) continue;
            if (state_->raising == 0) {
                slots.erase(it);
            } else {
                state_->Cut(slot);
            }
            return true;
        }
        return false;
    }
    void DisconnectAll() {
        if (!state_) return;
        if (state_->raising == 0) {
            state_->slots.clear();
            state_->cut = 0;
            return;
        }
        for (auto& slot : state_->slots) {
            if (slot->connected) state_->Cut(*slot);
        }
    }
    size_t Count() const { return state_ ? state_->slots.size() - state_->cut : 0; }
    bool Empty() const { return Count() == 0; }

    void Raise(Args... args) const {
        if (!state_ || state_->slots.empty()) return;
        // Held for the raise, so that a callback may destroy the signal's owner.
        std::shared_ptr<State> state = state_;
        RaiseScope scope(*state);
        // Slots connected during the raise lie past the end taken here; slots
        // leave the list only after the outermost raise, so indices hold, and
        // each slot lives on the heap, so a callback survives the list growing.
        const size_t count = state->slots.size();
        for (size_t i = 0; i < count; ++i) {
            Slot& slot = *state->slots[i];
            if (!slot.connected || !slot.callback) continue;
            CallScope call(slot);
            slot.callback(args...);
        }
    }
    void operator()(Args... args) const { Raise(std::forward<Args>(args)...); }

private:
    struct Slot {
        Slot(SignalConnection i, Callback c) : id(i), callback(std::move(c)) {}
        SignalConnection id;
        Callback callback;
        bool connected = true;
        int running = 0;
    };
    struct State {
        std::vector<std::unique_ptr<Slot>> slots;
        int raising = 0;
        size_t cut = 0;  // slots disconnected during a raise, still in the list

        void Cut(Slot& slot) {
            slot.connected = false;
            ++cut;
            if (slot.running == 0) slot.callback = nullptr;
        }
    };
    struct RaiseScope {
        State& state;
        explicit RaiseScope(State& s) : state(s) { ++state.raising; }
        ~RaiseScope() {
            if (--state.raising > 0 || state.cut == 0) return;
            std::erase_if(state.slots, [](const std::unique_ptr<Slot>& s) { return !s->connected; });
            state.cut = 0;
        }
        RaiseScope(const RaiseScope&) = delete;
        RaiseScope& operator=(const RaiseScope&) = delete;
    };
    struct CallScope {
        Slot& slot;
        explicit CallScope(Slot& s) : slot(s) { ++slot.running; }
        ~CallScope() {
            if (--slot.running == 0 && !slot.connected) slot.callback = nullptr;
        }
        CallScope(const CallScope&) = delete;
        CallScope& operator=(const CallScope&) = delete;
    };

    // Created by the first connection: most signals are never connected, and
    // an object may carry many.
    std::shared_ptr<State> state_;
    SignalConnection next_id_ = 0;
};

}  // namespace loom
