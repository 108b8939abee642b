/*
 * Passes work between threads: MainThreadQueue collects actions that run on whichever thread calls
 * Drain, and WorkerPool runs jobs on its own threads. Both guard their queue with a mutex and run
 * the work outside it, logging what it throws.
 */
#include "platform/engine/WorkerPool.h"

#include "platform/engine/Assert.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"

namespace loom {

void MainThreadQueue::Post(std::function<void()> action) {
    std::lock_guard lock(mutex_);
    actions_.push_back(std::move(action));
}

size_t MainThreadQueue::Drain() {
    // Drained every frame and mostly empty: an empty queue builds no batch
    // (a deque allocates as it is made).
    std::unique_lock lock(mutex_);
    if (actions_.empty()) return 0;
    std::deque<std::function<void()>> batch;
    batch.swap(actions_);
    // Unlocked before running, so an action may Post without deadlock; what it posts waits for the
    // next Drain.
    lock.unlock();
    for (auto& a : batch) {
        try {
            a();
        } catch (...) {
            Log::Exception(std::current_exception());
        }
    }
    return batch.size();
}

size_t MainThreadQueue::Pending() const {
    std::lock_guard lock(mutex_);
    return actions_.size();
}

WorkerPool::WorkerPool(int threads) {
    if (threads < 1) threads = 1;
    for (int i = 0; i < threads; ++i) threads_.emplace_back([this] { Run(); });
}

WorkerPool::~WorkerPool() {
    {
        std::lock_guard lock(mutex_);
        // Set under the lock, or a worker that has just tested the condition but not yet gone to
        // sleep could miss the wake-up and join would hang.
        stopping_ = true;
    }
    wake_.notify_all();
    for (auto& t : threads_) t.join();
}

void WorkerPool::Submit(std::function<void()> job) {
    {
        std::lock_guard lock(mutex_);
        jobs_.push_back(std::move(job));
    }
    wake_.notify_one();
}

void WorkerPool::Run() {
    for (;;) {
        std::function<void()> job;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
            // Stopping alone does not end a worker, so the destructor blocks until the queue is
            // empty.
            if (jobs_.empty()) return;  // stopping, and every queued job has run
            job = std::move(jobs_.front());
            jobs_.pop_front();
        }
        try {
            job();
        } catch (...) {
            Log::Exception(std::current_exception());
        }
    }
}

namespace detail {
std::shared_ptr<MainThreadQueue> CurrentMainQueue() {
    return Engine::Current().mainThreadQueue();
}
WorkerPool& CurrentWorkers() {
    return Engine::Current().workers();
}
}  // namespace detail

}  // namespace loom
