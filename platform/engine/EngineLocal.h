#pragma once
// State that a later layer keeps once per running engine (tween lists, the UI
// stage, the audio recorder). It is created on first use, owned by the
// current engine, and dies with it, so each test that builds its own engine
// starts from a clean state and no layer needs a global reset.

#include <memory>

#include "platform/engine/Engine.h"

namespace loom {

template <class T>
class EngineLocal {
public:
    // The state of the current engine, created on first use; `T` is built
    // with the engine, so its constructor may add hooks to it.
    T& Get() {
        if (auto* t = Find()) return *t;
        Engine& engine = Engine::Current();
        auto state = std::make_shared<T>(engine);
        // A hook that does nothing owns the state, so it lives exactly as long
        // as the engine's hooks do.
        engine.AddHook(FramePhase::EndOfFrame, [state] {}, 1 << 30);
        weak_ = state;
        return *state;
    }
    // The state of the current engine, null when none was made yet or no
    // engine runs.
    T* Find() const {
        auto state = weak_.lock();
        if (!state || !Engine::CurrentOrNull() || &state->engine() != Engine::CurrentOrNull()) return nullptr;
        return state.get();
    }

private:
    std::weak_ptr<T> weak_;
};

}  // namespace loom
