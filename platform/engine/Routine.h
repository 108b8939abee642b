#pragma once
// Routines: code that runs over several frames on the main thread, owned by a
// component. A routine is a C++ coroutine returning Routine; it waits with
// co_await on the wait objects of Wait.h or on a nested routine, which starts
// at once and resumes its caller in the same frame when it ends.
//
//   Routine Blink() {
//       while (true) { Toggle(); co_await WaitForSeconds(0.5f); }
//   }
//   StartCoroutine(Blink());
//
// A routine stops when StopCoroutine or StopAllCoroutines is called on its
// component, when the component's scene object is deactivated, and when the
// component is destroyed; its frame (and the frames of the routines it
// awaits) is then destroyed without running further.

#include <coroutine>
#include <exception>
#include <memory>
#include <string>

namespace loom {

class Component;

// Shared by every frame of one started routine and by the waits it is parked
// on, so a stopped routine is never resumed.
struct RoutineControl {
    std::coroutine_handle<> root;
    Component* owner = nullptr;
    bool running = false;
    bool stopped = false;
    bool stopOnDeactivate = true;
    std::string name;  // for log lines

    // Destroys the root frame once nothing of it is executing.
    void Stop();
    void DestroyFrame();
};

// The part of every promise that waits read: which routine, if any, is parked.
struct PromiseBase {
    std::shared_ptr<RoutineControl> control;
};

class Routine {
public:
    struct promise_type : PromiseBase {
        std::coroutine_handle<> continuation;
        // A routine awaited by a task (no owning component) hands its
        // exception to the awaiting task instead of logging it.
        std::exception_ptr error;

        Routine get_return_object() {
            return Routine(std::coroutine_handle<promise_type>::from_promise(*this));
        }
        std::suspend_always initial_suspend() noexcept { return {}; }
        struct FinalAwaiter {
            bool await_ready() noexcept { return false; }
            std::coroutine_handle<> await_suspend(std::coroutine_handle<promise_type> h) noexcept {
                auto& p = h.promise();
                if (p.continuation && !(p.control && p.control->stopped)) return p.continuation;
                return std::noop_coroutine();
            }
            void await_resume() noexcept {}
        };
        FinalAwaiter final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception();
    };

    Routine() = default;
    Routine(Routine&& o) noexcept : handle_(o.handle_) { o.handle_ = {}; }
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            Reset();
            handle_ = o.handle_;
            o.handle_ = {};
        }
        return *this;
    }
    ~Routine() { Reset(); }

    bool Valid() const { return static_cast<bool>(handle_); }

    // Awaiting a routine from another routine runs it as part of the caller.
    struct Awaiter {
        std::coroutine_handle<promise_type> child;
        bool await_ready() const noexcept { return !child || child.done(); }
        template <class P>
        std::coroutine_handle<> await_suspend(std::coroutine_handle<P> parent) noexcept {
            child.promise().continuation = parent;
            child.promise().control = parent.promise().control;
            return child;
        }
        void await_resume() const {
            if (child && child.promise().error) std::rethrow_exception(child.promise().error);
        }
    };
    Awaiter operator co_await() & { return Awaiter{handle_}; }
    Awaiter operator co_await() && { return Awaiter{handle_}; }

    // Hands the frame to a RoutineControl (StartCoroutine).
    std::coroutine_handle<promise_type> Release() {
        auto h = handle_;
        handle_ = {};
        return h;
    }

private:
    explicit Routine(std::coroutine_handle<promise_type> h) : handle_(h) {}
    void Reset() {
        if (handle_) handle_.destroy();
        handle_ = {};
    }
    std::coroutine_handle<promise_type> handle_;
};

// What StartCoroutine returns: stops the routine through StopCoroutine, and
// tells whether it is still running.
class RoutineHandle {
public:
    RoutineHandle() = default;
    explicit RoutineHandle(std::shared_ptr<RoutineControl> c) : control_(std::move(c)) {}
    bool IsRunning() const {
        return control_ && !control_->stopped && control_->root && !control_->root.done();
    }
    explicit operator bool() const { return static_cast<bool>(control_); }
    const std::shared_ptr<RoutineControl>& control() const { return control_; }

private:
    std::shared_ptr<RoutineControl> control_;
};

}  // namespace loom
