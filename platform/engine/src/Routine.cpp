#include "platform/engine/Routine.h"

#include <unordered_set>

#include "platform/engine/Catching.h"
#include "platform/engine/Log.h"

namespace loom {

namespace {

// Routines run on their engine's main thread, so each thread keeps its own.
std::unordered_set<void*>& CatchingFrames() {
    thread_local std::unordered_set<void*> frames;
    return frames;
}

// Whether the routine of `promise`, or one of the routines awaiting it, is
// awaited through Catching. Only for a routine with a control: every frame
// above it is then a routine's (a task gives the routines it awaits none),
// up to the root that StartCoroutine began.
bool InsideCatching(Routine::promise_type& promise) {
    const auto& frames = CatchingFrames();
    if (frames.empty()) return false;
    auto frame = std::coroutine_handle<Routine::promise_type>::from_promise(promise);
    while (frame) {
        if (frames.contains(frame.address())) return true;
        std::coroutine_handle<> above = frame.promise().continuation;
        frame = above ? std::coroutine_handle<Routine::promise_type>::from_address(above.address())
                      : std::coroutine_handle<Routine::promise_type>();
    }
    return false;
}

}  // namespace

namespace detail {
void MarkCatchingFrame(void* frame) {
    CatchingFrames().insert(frame);
}
void UnmarkCatchingFrame(void* frame) {
    CatchingFrames().erase(frame);
}
}  // namespace detail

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
    // Awaited by a task, or through Catching: the caller takes the failure
    // (the routine's end resumes it, which rethrows).
    if (!control || InsideCatching(*this)) {
        error = std::current_exception();
        return;
    }
    // As the engine does for any callback: log it, and end the whole routine.
    Log::Exception(std::current_exception(), control->name);
    control->stopped = true;
}

}  // namespace loom
