#include "platform/engine/Routine.h"

#include "platform/engine/Log.h"

namespace loom {

void RoutineControl::Stop() {
    if (stopped) return;
    stopped = true;
    if (!running) DestroyFrame();
}

void RoutineControl::DestroyFrame() {
    stopped = true;
    if (root) {
        auto h = root;
        root = {};
        h.destroy();
    }
}

void Routine::promise_type::unhandled_exception() {
    if (!control) {
        error = std::current_exception();
        return;
    }
    // As the engine does for any callback: log it, and end the whole routine.
    Log::Exception(std::current_exception(), control->name);
    control->stopped = true;
}

}  // namespace loom
