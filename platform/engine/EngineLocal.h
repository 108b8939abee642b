#pragma once
// State that a later layer keeps once per running engine (tween lists, the UI
// stage, the audio recorder). It is created on first use, owned by the
// current engine, and dies with it, so each test that builds its own engine
// starts from a clean state and no layer needs a global reset. Several engines
// that live at once (devices of one test) each have their own.
//
// DeviceLocal<T> is state of one device (the game's hub slot, random source,
// signed-in player): one per engine made with `separateDevice`, and one for
// the process that every other engine and code running outside any engine
// share. DeviceSlot<T> (a pointer) and DeviceValue<T> (a value) read like the
// plain static they replace. Main thread only.

#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/engine/Engine.h"

namespace loom {

namespace detail {
// One `T` per engine, owned by that engine: a hook that does nothing holds
// it, so it lives exactly as long as the engine's hooks do, after the
// engine's objects are destroyed.
template <class T>
class PerEngine {
public:
    template <class Make>
    T& Get(Engine& engine, Make&& make) {
        if (T* t = Find(&engine)) return *t;
        std::shared_ptr<T> state = make();
        engine.AddHook(
            FramePhase::EndOfFrame, [state] {}, 1 << 30);
        std::erase_if(states_, [](const auto& s) { return s.second.expired(); });
        states_.emplace_back(&engine, state);
        return *state;
    }
    T* Find(const Engine* engine) const {
        if (!engine) return nullptr;
        for (const auto& [owner, weak] : states_) {
            if (owner != engine) continue;
            // An expired entry is a dead engine whose address came back.
            if (auto state = weak.lock()) return state.get();
        }
        return nullptr;
    }

private:
    std::vector<std::pair<const Engine*, std::weak_ptr<T>>> states_;
};
}  // namespace detail

template <class T>
class EngineLocal {
public:
    // The state of the current engine, created on first use; `T` is built
    // with the engine, so its constructor may add hooks to it.
    T& Get() {
        Engine& engine = Engine::Current();
        return states_.Get(engine, [&engine] { return std::make_shared<T>(engine); });
    }
    // The state of the current engine, null when none was made yet or no
    // engine runs.
    T* Find() const { return states_.Find(Engine::CurrentOrNull()); }

private:
    detail::PerEngine<T> states_;
};

template <class T>
class DeviceLocal {
public:
    // The current device's state, default-built on first use.
    T& Get() {
        Engine* engine = Engine::CurrentOrNull();
        if (!engine || !engine->separateDevice()) {
            if (!process_) process_ = std::make_unique<T>();
            return *process_;
        }
        return states_.Get(*engine, [] { return std::make_shared<T>(); });
    }
    T& operator*() { return Get(); }
    T* operator->() { return &Get(); }

private:
    std::unique_ptr<T> process_;
    detail::PerEngine<T> states_;
};

// A device's pointer to its single instance of T (null until set).
template <class T>
class DeviceSlot {
public:
    DeviceSlot() = default;
    DeviceSlot(const DeviceSlot&) = delete;
    DeviceSlot& operator=(const DeviceSlot& other) { return *this = other.get(); }
    DeviceSlot& operator=(T* instance) {
        slots_.Get() = instance;
        return *this;
    }
    operator T*() const { return slots_.Get(); }
    T* operator->() const { return slots_.Get(); }
    T* get() const { return slots_.Get(); }

private:
    mutable DeviceLocal<T*> slots_;
};

// A device's value of T; the members below forward to it where T has them.
// `Get()` names the value itself.
template <class T>
class DeviceValue {
public:
    template <class U>
    DeviceValue& operator=(U&& value) {
        Get() = std::forward<U>(value);
        return *this;
    }
    T& Get() const { return values_.Get(); }
    operator T&() const { return Get(); }
    // Like the plain value: through a pointer-like T (optional, smart
    // pointer, handle) to what it holds, else to T itself.
    decltype(auto) operator->() const {
        if constexpr (requires(T & t) { t.operator->(); }) {
            return Get().operator->();
        } else {
            return &Get();
        }
    }
    decltype(auto) operator*() const {
        if constexpr (requires(T & t) { *t; }) {
            return *Get();
        } else {
            return Get();
        }
    }
    template <class U>
    friend bool operator==(const DeviceValue& a, const U& b) {
        return a.Get() == b;
    }

#define LOOM_DEVICE_VALUE_FORWARD(name)                                                   \
    template <class... A, class V = T>                                                    \
    auto name(A&&... a) const->decltype(std::declval<V&>().name(std::forward<A>(a)...)) { \
        return Get().name(std::forward<A>(a)...);                                         \
    }
    LOOM_DEVICE_VALUE_FORWARD(reset)
    LOOM_DEVICE_VALUE_FORWARD(emplace)
    LOOM_DEVICE_VALUE_FORWARD(has_value)
    LOOM_DEVICE_VALUE_FORWARD(value)
    LOOM_DEVICE_VALUE_FORWARD(value_or)
    LOOM_DEVICE_VALUE_FORWARD(size)
    LOOM_DEVICE_VALUE_FORWARD(empty)
    LOOM_DEVICE_VALUE_FORWARD(clear)
    LOOM_DEVICE_VALUE_FORWARD(back)
    LOOM_DEVICE_VALUE_FORWARD(front)
    LOOM_DEVICE_VALUE_FORWARD(begin)
    LOOM_DEVICE_VALUE_FORWARD(end)
    LOOM_DEVICE_VALUE_FORWARD(count)
    LOOM_DEVICE_VALUE_FORWARD(find)
    LOOM_DEVICE_VALUE_FORWARD(erase)
    LOOM_DEVICE_VALUE_FORWARD(push_back)
    LOOM_DEVICE_VALUE_FORWARD(emplace_back)
    LOOM_DEVICE_VALUE_FORWARD(insert)
#undef LOOM_DEVICE_VALUE_FORWARD
    template <class K, class V = T>
    auto operator[](K&& key) const -> decltype(std::declval<V&>()[std::forward<K>(key)]) {
        return Get()[std::forward<K>(key)];
    }
    explicit operator bool() const requires(!std::is_same_v<T, bool>) {
        return static_cast<bool>(Get());
    }

private:
    mutable DeviceLocal<T> values_;
};

}  // namespace loom
