#include "platform/engine/Task.h"

#include <unordered_set>

#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"

namespace loom {

namespace {
thread_local std::unordered_set<void*>* t_frames = nullptr;
std::unordered_set<void*>& Frames() {
    if (!t_frames) t_frames = new std::unordered_set<void*>();
    return *t_frames;
}
}  // namespace

TaskStateBase::~TaskStateBase() {
    if (error && !observed) {
        Log::Error("Task: an exception nobody awaited was dropped");
        Log::Exception(error);
    }
}

void TaskStateBase::Complete() {
    done = true;
    auto conts = std::move(continuations);
    continuations.clear();
    auto cbs = std::move(callbacks);
    callbacks.clear();
    for (auto& cb : cbs) cb();
    for (auto h : conts) h.resume();
}

void TaskStateBase::OnComplete(std::function<void()> callback) {
    if (done) {
        callback();
        return;
    }
    callbacks.push_back(std::move(callback));
}

namespace detail {
void RegisterTaskFrame(std::coroutine_handle<> h) { Frames().insert(h.address()); }
void UnregisterTaskFrame(std::coroutine_handle<> h) { Frames().erase(h.address()); }

bool IsOffMainThread() {
    Engine* engine = Engine::CurrentOrNull();
    return engine && !engine->IsMainThread();
}

void PostToMainThread(std::function<void()> action) { Engine::Current().Post(std::move(action)); }
}  // namespace detail

void DestroyPendingTaskFrames() {
    auto& frames = Frames();
    while (!frames.empty()) {
        void* address = *frames.begin();
        frames.erase(frames.begin());
        std::coroutine_handle<>::from_address(address).destroy();
    }
}

size_t PendingTaskFrameCount() { return Frames().size(); }

Task<void> Task<void>::CompletedTask() {
    TaskCompletionSource<void> tcs;
    tcs.TrySetResult();
    return tcs.GetTask();
}

Task<void> WhenAll(std::vector<Task<void>> tasks) {
    std::exception_ptr first;
    for (auto& t : tasks) {
        try {
            co_await t;
        } catch (...) {
            if (!first) first = std::current_exception();
        }
    }
    if (first) std::rethrow_exception(first);
}

Task<int> WhenAnyIndex(std::vector<std::shared_ptr<TaskStateBase>> states) {
    TaskCompletionSource<int> tcs;
    for (size_t i = 0; i < states.size(); ++i) {
        int index = static_cast<int>(i);
        states[i]->OnComplete([tcs, index]() mutable { tcs.TrySetResult(index); });
    }
    return tcs.GetTask();
}

Task<void> Delay(float seconds, CancellationToken token) { co_await WaitForSeconds(seconds, token); }
Task<void> DelayRealtime(float seconds, CancellationToken token) {
    co_await WaitForSecondsRealtime(seconds, token);
}
Task<void> DelayFrames(int frames, CancellationToken token) { co_await WaitForFrames(frames, token); }

}  // namespace loom
