#pragma once
// The process's allocator, counting: a benchmark program includes this in
// exactly one of its source files and reads `AllocationCount()` around what
// it measures. Every form of operator new goes through the one counter.

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <new>

namespace loom::net::testing {

inline std::atomic<int64_t> gAllocationCount{0};

// Called on every counted allocation while set (a benchmark's debug option
// records where they come from); it must not allocate itself.
inline std::atomic<void (*)(std::size_t)> gAllocationObserver{nullptr};

inline int64_t AllocationCount() {
    return gAllocationCount.load(std::memory_order_relaxed);
}

inline void* CountedAllocation(std::size_t n) {
    gAllocationCount.fetch_add(1, std::memory_order_relaxed);
    if (auto* observe = gAllocationObserver.load(std::memory_order_relaxed)) observe(n);
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}

}  // namespace loom::net::testing

void* operator new(std::size_t n) {
    return loom::net::testing::CountedAllocation(n);
}
void* operator new[](std::size_t n) {
    return loom::net::testing::CountedAllocation(n);
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}
