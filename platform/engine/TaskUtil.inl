#pragma once
// Template parts of Task.h that need the waits and the worker pool.

#include "platform/engine/Wait.h"
#include "platform/engine/WorkerPool.h"

namespace loom {

// Completes after `seconds` of scaled time (DelayRealtime: real time).
Task<void> Delay(float seconds, CancellationToken token = {});
Task<void> DelayRealtime(float seconds, CancellationToken token = {});
Task<void> DelayFrames(int frames, CancellationToken token = {});

template <class T>
Task<T> WithTimeout(Task<T> task, float seconds) {
    Task<void> timer = DelayRealtime(seconds);
    int first = co_await WhenAny(task, timer);
    if (first != 0) throw TimeoutError();
    if constexpr (std::is_void_v<T>) {
        co_await task;
    } else {
        co_return co_await task;
    }
}

template <class F>
auto RunOnWorker(F work) -> Task<std::invoke_result_t<F>> {
    using R = std::invoke_result_t<F>;
    auto tcs = std::make_shared<TaskCompletionSource<R>>();
    std::weak_ptr<MainThreadQueue> queue = detail::CurrentMainQueue();
    detail::CurrentWorkers().Submit([tcs, work = std::move(work), queue]() mutable {
        std::function<void()> done;
        try {
            if constexpr (std::is_void_v<R>) {
                work();
                done = [tcs] { tcs->TrySetResult(); };
            } else {
                auto result = std::make_shared<R>(work());
                done = [tcs, result] { tcs->TrySetResult(std::move(*result)); };
            }
        } catch (...) {
            auto e = std::current_exception();
            done = [tcs, e] { tcs->TrySetException(e); };
        }
        if (auto q = queue.lock()) q->Post(std::move(done));
    });
    return tcs->GetTask();
}

}  // namespace loom
