#pragma once
// Awaitable tasks: C++ coroutines that return Task<T>, start at once when
// called, run on the main thread, and resume on it after every co_await (the
// waits of Wait.h, another task, WhenAll, WhenAny, a TaskCompletionSource).
// A task may be dropped without being awaited; it runs on. An exception
// nobody observes is logged when the task's state goes away.
//
//   Task<int> LoadCount() {
//       co_await WaitForSeconds(1);
//       int n = co_await RunOnWorker([] { return CountFiles(); });
//       co_return n;
//   }

#include <coroutine>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/engine/Routine.h"
#include "platform/engine/Scheduler.h"

namespace loom {

class MainThreadQueue;

struct TaskStateBase {
    bool done = false;
    bool observed = false;
    std::exception_ptr error;
    std::vector<std::coroutine_handle<>> continuations;
    std::vector<std::function<void()>> callbacks;

    virtual ~TaskStateBase();
    // Marks the task done and resumes whoever awaits it, in the order they
    // started awaiting.
    void Complete();
    void OnComplete(std::function<void()> callback);
    void Rethrow() {
        observed = true;
        if (error) std::rethrow_exception(error);
    }
};

template <class T>
struct TaskState : TaskStateBase {
    std::optional<T> value;
};
template <>
struct TaskState<void> : TaskStateBase {};

namespace detail {
// Every suspended task frame is known, so an engine that shuts down with tasks
// still waiting destroys their frames instead of leaking them.
void RegisterTaskFrame(std::coroutine_handle<> h);
void UnregisterTaskFrame(std::coroutine_handle<> h);
}  // namespace detail

namespace detail {
// A routine that awaits a task is resumed through the scheduler, so that a
// routine stopped in the meantime is not resumed.
template <class P>
void AddContinuation(TaskStateBase& state, std::coroutine_handle<P> h) {
    std::shared_ptr<RoutineControl> control;
    if constexpr (std::is_base_of_v<PromiseBase, P>) control = h.promise().control;
    if (!control) {
        state.continuations.push_back(h);
        return;
    }
    std::weak_ptr<RoutineControl> weak = control;
    state.callbacks.push_back([weak, h] {
        if (auto c = weak.lock()) Scheduler::Resume(h, c);
    });
}
}  // namespace detail

namespace detail {
// Lives in the awaiting frame while it is suspended on a task. When that frame
// is destroyed without being resumed (engine shutdown), the guard takes its
// continuation back, so a later completion never resumes a destroyed frame.
class ContinuationGuard {
public:
    ContinuationGuard() = default;
    ContinuationGuard(ContinuationGuard&&) noexcept {}
    ContinuationGuard& operator=(ContinuationGuard&&) noexcept { return *this; }
    ~ContinuationGuard() {
        if (state_ && !state_->done) std::erase(state_->continuations, handle_);
    }
    void Arm(TaskStateBase* state, std::coroutine_handle<> h) {
        state_ = state;
        handle_ = h;
    }
    void Disarm() { state_ = nullptr; }

private:
    TaskStateBase* state_ = nullptr;
    std::coroutine_handle<> handle_;
};

// True on a thread other than the current engine's main thread.
bool IsOffMainThread();
// Runs `action` in the next frame of the engine whose queue `home` is (the
// current engine's when that one is gone or was never known).
void PostToMainThread(const std::weak_ptr<MainThreadQueue>& home, std::function<void()> action);
// The current engine's queue, on the main thread; empty elsewhere.
std::weak_ptr<MainThreadQueue> HomeQueue();
}  // namespace detail

// Destroys every task frame that is still suspended.
void DestroyPendingTaskFrames();
class Engine;
// Destroys the suspended task frames started in `engine` (its shutdown).
void DestroyPendingTaskFrames(const Engine* engine);
size_t PendingTaskFrameCount();

template <class T>
class Task;

namespace detail {
template <class T>
struct TaskPromiseBase : PromiseBase {
    std::shared_ptr<TaskState<T>> state = std::make_shared<TaskState<T>>();
    std::coroutine_handle<> self;

    std::suspend_never initial_suspend() noexcept { return {}; }
    struct FinalAwaiter {
        bool await_ready() noexcept { return false; }
        template <class P>
        void await_suspend(std::coroutine_handle<P> h) noexcept {
            auto state = h.promise().state;
            h.destroy();
            state->Complete();
        }
        void await_resume() noexcept {}
    };
    FinalAwaiter final_suspend() noexcept { return {}; }
    void unhandled_exception() { state->error = std::current_exception(); }
    ~TaskPromiseBase() {
        if (self) UnregisterTaskFrame(self);
    }
};

// What awaiting a task does before its result is taken: resume at once when
// it is done, else queue the frame and guard it against its own destruction.
template <class T>
struct TaskAwaiterBase {
    std::shared_ptr<TaskState<T>> state;
    ContinuationGuard guard;
    bool await_ready() const noexcept { return state->done; }
    template <class P>
    void await_suspend(std::coroutine_handle<P> h) {
        AddContinuation(*state, h);
        guard.Arm(state.get(), h);
    }
    // Rethrows the task's exception.
    void Resumed() {
        guard.Disarm();
        state->Rethrow();
    }
};
}  // namespace detail

template <class T = void>
class Task {
public:
    struct promise_type : detail::TaskPromiseBase<T> {
        Task get_return_object() {
            auto h = std::coroutine_handle<promise_type>::from_promise(*this);
            this->self = h;
            detail::RegisterTaskFrame(h);
            return Task(this->state);
        }
        template <class U>
        void return_value(U&& v) {
            this->state->value.emplace(std::forward<U>(v));
        }
    };

    Task() = default;
    explicit Task(std::shared_ptr<TaskState<T>> s) : state_(std::move(s)) {}

    bool IsValid() const { return static_cast<bool>(state_); }
    bool IsCompleted() const { return state_ && state_->done; }
    bool IsFaulted() const { return state_ && state_->done && state_->error; }
    // The result of a completed task; rethrows its exception.
    T Result() const {
        state_->Rethrow();
        return *state_->value;
    }
    const std::shared_ptr<TaskState<T>>& state() const { return state_; }

    struct Awaiter : detail::TaskAwaiterBase<T> {
        T await_resume() {
            this->Resumed();
            auto& state = this->state;
            if constexpr (std::is_copy_constructible_v<T>) {
                return *state->value;
            } else {
                return std::move(*state->value);
            }
        }
    };
    Awaiter operator co_await() const { return Awaiter{{state_, {}}}; }

private:
    std::shared_ptr<TaskState<T>> state_;
};

template <>
class Task<void> {
public:
    struct promise_type : detail::TaskPromiseBase<void> {
        Task get_return_object() {
            auto h = std::coroutine_handle<promise_type>::from_promise(*this);
            this->self = h;
            detail::RegisterTaskFrame(h);
            return Task(this->state);
        }
        void return_void() {}
    };

    Task() = default;
    explicit Task(std::shared_ptr<TaskState<void>> s) : state_(std::move(s)) {}

    bool IsValid() const { return static_cast<bool>(state_); }
    bool IsCompleted() const { return state_ && state_->done; }
    bool IsFaulted() const { return state_ && state_->done && state_->error; }
    void Result() const { state_->Rethrow(); }
    const std::shared_ptr<TaskState<void>>& state() const { return state_; }

    struct Awaiter : detail::TaskAwaiterBase<void> {
        void await_resume() { this->Resumed(); }
    };
    Awaiter operator co_await() const { return Awaiter{{state_, {}}}; }

    static Task CompletedTask();

private:
    std::shared_ptr<TaskState<void>> state_;
};

// A task completed by hand, from callbacks of lower layers. The TrySet calls
// may come from any thread: off the main thread they post the completion to
// the main thread and return true (whether it wins is decided there), so
// awaiting code always resumes on the main thread.
template <class T = void>
class TaskCompletionSource {
public:
    // Made on the main thread, it completes into the engine that was current:
    // a device's worker callback resumes that device's tasks.
    TaskCompletionSource() : state_(std::make_shared<TaskState<T>>()), home_(detail::HomeQueue()) {}
    Task<T> GetTask() const { return Task<T>(state_); }
    bool IsCompleted() const { return state_->done; }

    template <class U = T>
    requires(!std::is_void_v<U>) bool TrySetResult(U value) {
        if (detail::IsOffMainThread()) {
            auto boxed = std::make_shared<T>(std::move(value));
            detail::PostToMainThread(
                home_, [self = *this, boxed]() mutable { self.TrySetResult(std::move(*boxed)); });
            return true;
        }
        if (state_->done) return false;
        state_->value.emplace(std::move(value));
        state_->Complete();
        return true;
    }
    bool TrySetResult() requires std::is_void_v<T> {
        if (detail::IsOffMainThread()) {
            detail::PostToMainThread(home_, [self = *this]() mutable { self.TrySetResult(); });
            return true;
        }
        if (state_->done) return false;
        state_->Complete();
        return true;
    }
    bool TrySetException(std::exception_ptr e) {
        if (detail::IsOffMainThread()) {
            detail::PostToMainThread(home_, [self = *this, e]() mutable { self.TrySetException(e); });
            return true;
        }
        if (state_->done) return false;
        state_->error = e;
        state_->Complete();
        return true;
    }

private:
    std::shared_ptr<TaskState<T>> state_;
    std::weak_ptr<MainThreadQueue> home_;
};

template <class T>
Task<T> FromResult(T value) {
    TaskCompletionSource<T> tcs;
    tcs.TrySetResult(std::move(value));
    return tcs.GetTask();
}

// Completes when every task has completed; rethrows the first failure.
Task<void> WhenAll(std::vector<Task<void>> tasks);
namespace detail {
template <class T>
Task<void> Awaited(Task<T> task) {
    co_await task;
}
}  // namespace detail
template <class T>
Task<std::vector<T>> WhenAll(std::vector<Task<T>> tasks) {
    // Like the void form: wait for all of them, then rethrow the first failure.
    std::vector<Task<void>> waits;
    waits.reserve(tasks.size());
    for (auto& t : tasks) waits.push_back(detail::Awaited(t));
    co_await WhenAll(std::move(waits));
    std::vector<T> results;
    results.reserve(tasks.size());
    for (auto& t : tasks) results.push_back(t.Result());
    co_return results;
}

// Completes with the index of the first task to complete. The others run on.
Task<int> WhenAnyIndex(std::vector<std::shared_ptr<TaskStateBase>> states);
template <class... Ts>
Task<int> WhenAny(const Task<Ts>&... tasks) {
    return WhenAnyIndex({std::static_pointer_cast<TaskStateBase>(tasks.state())...});
}

// Awaits `task` for at most `seconds` of real time; throws TimeoutError past it.
template <class T>
Task<T> WithTimeout(Task<T> task, float seconds);

// Runs `work` on the worker pool and completes on the main thread with its
// result (or its exception).
template <class F>
auto RunOnWorker(F work) -> Task<std::invoke_result_t<F>>;

}  // namespace loom

#include "platform/engine/TaskUtil.inl"
