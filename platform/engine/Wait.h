#pragma once
// Wait objects for routines and tasks. Each is a small value that can be kept
// and awaited again (a reusable wait).
//
//   co_await NextFrame();                 // the next frame
//   co_await WaitForFrames(3);
//   co_await WaitForSeconds(1.5f);        // scaled time: stands still at time scale 0
//   co_await WaitForSecondsRealtime(3);   // real time, unaffected by the time scale
//   co_await WaitUntil([&] { return ready; });
//   co_await WaitWhile([&] { return busy; });
//   co_await WaitForFixedUpdate();        // after the next fixed (physics) step
//   co_await WaitForEndOfFrame();
//
// Any of them takes a cancellation token; a cancelled wait throws
// OperationCanceled from the co_await.

#include <coroutine>
#include <functional>

#include "platform/engine/Cancellation.h"
#include "platform/engine/Scheduler.h"

namespace loom {

namespace detail {
Scheduler& CurrentScheduler();
int64_t CurrentFrame();
double CurrentScaledTime();
double CurrentRealTime();

struct WaitAwaiterBase {
    WaitEntry entry;
    bool canceled = false;

    bool await_ready() const noexcept { return entry.token.IsCancellationRequested(); }
    template <class P>
    void await_suspend(std::coroutine_handle<P> h) {
        entry.handle = h;
        if constexpr (std::is_base_of_v<PromiseBase, P>) entry.control = h.promise().control;
        entry.canceled = &canceled;
        CurrentScheduler().Park(entry);
    }
    void await_resume() const {
        if (canceled || entry.token.IsCancellationRequested()) throw OperationCanceled();
    }
};
}  // namespace detail

struct WaitForFrames {
    int frames = 1;
    CancellationToken token;
    explicit WaitForFrames(int n, CancellationToken t = {}) : frames(n < 1 ? 1 : n), token(std::move(t)) {}
    detail::WaitAwaiterBase operator co_await() const {
        detail::WaitAwaiterBase a;
        a.entry.kind = WaitKind::Frames;
        a.entry.frame = detail::CurrentFrame() + frames;
        a.entry.token = token;
        return a;
    }
};

inline WaitForFrames NextFrame(CancellationToken token = {}) {
    return WaitForFrames(1, std::move(token));
}

struct WaitForSeconds {
    float seconds = 0.0f;
    CancellationToken token;
    explicit WaitForSeconds(float s, CancellationToken t = {}) : seconds(s), token(std::move(t)) {}
    detail::WaitAwaiterBase operator co_await() const {
        detail::WaitAwaiterBase a;
        a.entry.kind = WaitKind::ScaledTime;
        a.entry.time = detail::CurrentScaledTime() + seconds;
        a.entry.token = token;
        return a;
    }
};

struct WaitForSecondsRealtime {
    float seconds = 0.0f;
    CancellationToken token;
    explicit WaitForSecondsRealtime(float s, CancellationToken t = {}) : seconds(s), token(std::move(t)) {}
    detail::WaitAwaiterBase operator co_await() const {
        detail::WaitAwaiterBase a;
        a.entry.kind = WaitKind::RealTime;
        a.entry.time = detail::CurrentRealTime() + seconds;
        a.entry.token = token;
        return a;
    }
};

struct WaitUntil {
    std::function<bool()> condition;
    CancellationToken token;
    explicit WaitUntil(std::function<bool()> c, CancellationToken t = {})
        : condition(std::move(c)), token(std::move(t)) {}
    detail::WaitAwaiterBase operator co_await() const {
        detail::WaitAwaiterBase a;
        a.entry.kind = WaitKind::Condition;
        a.entry.condition = condition;
        a.entry.token = token;
        return a;
    }
};

struct WaitWhile {
    std::function<bool()> condition;
    CancellationToken token;
    explicit WaitWhile(std::function<bool()> c, CancellationToken t = {})
        : condition(std::move(c)), token(std::move(t)) {}
    detail::WaitAwaiterBase operator co_await() const {
        detail::WaitAwaiterBase a;
        a.entry.kind = WaitKind::Condition;
        auto c = condition;
        a.entry.condition = [c] { return !c(); };
        a.entry.token = token;
        return a;
    }
};

struct WaitForFixedUpdate {
    CancellationToken token;
    detail::WaitAwaiterBase operator co_await() const {
        detail::WaitAwaiterBase a;
        a.entry.kind = WaitKind::FixedStep;
        a.entry.token = token;
        return a;
    }
};

struct WaitForEndOfFrame {
    CancellationToken token;
    detail::WaitAwaiterBase operator co_await() const {
        detail::WaitAwaiterBase a;
        a.entry.kind = WaitKind::EndOfFrame;
        a.entry.token = token;
        return a;
    }
};

}  // namespace loom
