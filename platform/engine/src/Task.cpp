#include "platform/engine/Task.h"

#include <unordered_map>

#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"

#include <algorithm>

namespace loom {

namespace {
// Each suspended frame with the engine it was started in, which frees it.
thread_local std::unordered_map<void*, const Engine*>* t_frames = nullptr;
std::unordered_map<void*, const Engine*>& Frames() {
    if (!t_frames) t_frames = new std::unordered_map<void*, const Engine*>();
    return *t_frames;
}
}  // namespace

TaskStateBase::~TaskStateBase() {
    if (error && !observed) {
        Log::Error("Task: an exception nobody awaited was dropped");
        Log::Exception(error);
    }
}

namespace {
// A frame goes on in the engine it was started in, whichever engine's frame
// completed what it awaits: the devices of one process share lower layers,
// and what two devices wait for completes in the frame of the one that
// finishes it.
void ResumeAtHome(std::coroutine_handle<> h) {
    auto& frames = Frames();
    auto it = frames.find(h.address());
    const Engine* home = it == frames.end() ? nullptr : it->second;
    if (!home || home == Engine::CurrentOrNull()) {
        h.resume();
        return;
    }
    // A frame whose engine is gone was destroyed with it: `home` lives.
    Engine::Scope scope(const_cast<Engine&>(*home));
    h.resume();
}
}  // namespace

void TaskStateBase::Complete() {
    done = true;
    auto conts = std::move(continuations);
    continuations.clear();
    auto cbs = std::move(callbacks);
    callbacks.clear();
    for (auto& cb : cbs) cb();
    for (auto h : conts) ResumeAtHome(h);
}

void TaskStateBase::OnComplete(std::function<void()> callback) {
    if (done) {
        callback();
        return;
    }
    callbacks.push_back(std::move(callback));
}

namespace detail {
void RegisterTaskFrame(std::coroutine_handle<> h) {
    Frames().emplace(h.address(), Engine::CurrentOrNull());
}
void UnregisterTaskFrame(std::coroutine_handle<> h) {
    Frames().erase(h.address());
}

bool IsOffMainThread() {
    Engine* engine = Engine::CurrentOrNull();
    return engine && !engine->IsMainThread();
}

void PostToMainThread(const std::weak_ptr<MainThreadQueue>& home, std::function<void()> action) {
    if (auto queue = home.lock()) {
        queue->Post(std::move(action));
    } else {
        Engine::Current().Post(std::move(action));
    }
}

std::weak_ptr<MainThreadQueue> HomeQueue() {
    Engine* engine = Engine::CurrentOrNull();
    if (!engine || !engine->IsMainThread()) return {};
    return engine->mainThreadQueue();
}
}  // namespace detail

void DestroyPendingTaskFrames() {
    auto& frames = Frames();
    while (!frames.empty()) {
        void* address = frames.begin()->first;
        frames.erase(frames.begin());
        std::coroutine_handle<>::from_address(address).destroy();
    }
}

void DestroyPendingTaskFrames(const Engine* engine) {
    auto& frames = Frames();
    // Frames started outside any engine go with the last engine.
    const bool orphans = Engine::LiveCount() <= 1;
    for (;;) {
        auto it = std::find_if(frames.begin(), frames.end(), [&](const auto& frame) {
            return frame.second == engine || (orphans && !frame.second);
        });
        if (it == frames.end()) return;
        void* address = it->first;
        frames.erase(it);
        std::coroutine_handle<>::from_address(address).destroy();
    }
}

size_t PendingTaskFrameCount() {
    return Frames().size();
}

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

Task<void> Delay(float seconds, CancellationToken token) {
    co_await WaitForSeconds(seconds, token);
}
Task<void> DelayRealtime(float seconds, CancellationToken token) {
    co_await WaitForSecondsRealtime(seconds, token);
}
Task<void> DelayFrames(int frames, CancellationToken token) {
    co_await WaitForFrames(frames, token);
}

}  // namespace loom
