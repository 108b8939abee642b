#pragma once
// Awaiting a nested routine with its failure handed to the caller.
//
// An exception inside a routine ends the whole routine it belongs to, logged.
// A caller that handles a nested routine's failure itself awaits it through
// Catching: the nested routine runs as part of the caller, as a plain await
// does (it stops, and its frames go, with the caller's routine), but an
// exception inside it, or inside a routine it awaits, ends only it and is
// rethrown at the co_await.
//
//   Routine work = Build();
//   try {
//       co_await Catching(work);
//   } catch (const std::exception& e) {
//       ...
//   }
//
// (A task that awaits a routine gets its failure the same way, but a task
// belongs to no component: it runs on after whoever started it is gone.)

#include <coroutine>

#include "platform/engine/Routine.h"

namespace loom {

namespace detail {
// The frames awaited through Catching right now, on this thread.
void MarkCatchingFrame(void* frame);
void UnmarkCatchingFrame(void* frame);
}  // namespace detail

class CatchingAwaiter {
public:
    explicit CatchingAwaiter(Routine& routine) : inner_(routine.operator co_await()) {}
    CatchingAwaiter(const CatchingAwaiter&) = delete;
    CatchingAwaiter& operator=(const CatchingAwaiter&) = delete;
    // Also when the caller's frame is destroyed while it waits here.
    ~CatchingAwaiter() { Unmark(); }

    bool await_ready() const noexcept { return inner_.await_ready(); }
    template <class P>
    std::coroutine_handle<> await_suspend(std::coroutine_handle<P> parent) {
        detail::MarkCatchingFrame(inner_.child.address());
        marked_ = true;
        return inner_.await_suspend(parent);
    }
    void await_resume() {
        Unmark();
        inner_.await_resume();
    }

private:
    void Unmark() {
        if (!marked_) return;
        marked_ = false;
        detail::UnmarkCatchingFrame(inner_.child.address());
    }
    Routine::Awaiter inner_;
    bool marked_ = false;
};

inline CatchingAwaiter Catching(Routine& routine) {
    return CatchingAwaiter(routine);
}

}  // namespace loom
