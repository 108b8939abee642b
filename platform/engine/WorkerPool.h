#pragma once
// The few jobs that run off the main thread go to a small pool of worker
// threads; their results come back through the main-thread queue, which the
// engine drains once a frame before resuming routines and tasks.

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace loom {

class MainThreadQueue {
public:
    // Safe from any thread.
    void Post(std::function<void()> action);
    // Main thread: runs what was posted, in order. Actions posted while it
    // runs wait for the next drain.
    size_t Drain();
    size_t Pending() const;

private:
    mutable std::mutex mutex_;
    std::deque<std::function<void()>> actions_;
};

class WorkerPool {
public:
    explicit WorkerPool(int threads = 2);
    ~WorkerPool();
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    void Submit(std::function<void()> job);
    int ThreadCount() const { return static_cast<int>(threads_.size()); }

private:
    void Run();
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::function<void()>> jobs_;
    std::vector<std::thread> threads_;
    bool stopping_ = false;
};

namespace detail {
std::shared_ptr<MainThreadQueue> CurrentMainQueue();
WorkerPool& CurrentWorkers();
}  // namespace detail

}  // namespace loom
