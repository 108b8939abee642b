// Memory for the tasks of one built tree and their parents' child lists:
// bump allocation from blocks, each freed when the last thing in it is
// deleted. Every task carries a header
// naming its block (null for a heap task), so deletion needs no context.

#include <algorithm>
#include <atomic>
#include <cstdint>

#include "platform/bt/Task.h"

namespace loom::bt {

struct Block {
    std::atomic<int> live{0};  // tasks not yet deleted
    bool open = true;          // a scope still allocates from it
    size_t used = 0;
    size_t capacity = 0;
};

namespace {

constexpr size_t kAlign = alignof(std::max_align_t);
constexpr size_t kHeader = (sizeof(Block*) + kAlign - 1) / kAlign * kAlign;
constexpr size_t kBlockBytes = 4096;
constexpr size_t kLine = 64;

thread_local TaskArenaScope* t_scope = nullptr;

size_t RoundUp(size_t n) {
    return (n + kAlign - 1) / kAlign * kAlign;
}

Block* NewBlock(size_t atLeast) {
    const size_t capacity = std::max(kBlockBytes, atLeast);
    void* raw = ::operator new(RoundUp(sizeof(Block)) + capacity);
    auto* b = new (raw) Block;
    b->capacity = capacity;
    return b;
}

void FreeBlock(Block* b) {
    b->~Block();
    ::operator delete(static_cast<void*>(b));
}

}  // namespace

TaskArenaScope::TaskArenaScope() : outer_(t_scope) {
    t_scope = this;
}

TaskArenaScope::~TaskArenaScope() {
    t_scope = outer_;
    if (!block_) return;
    block_->open = false;
    if (block_->live.load() == 0) FreeBlock(block_);
}

namespace detail {

void* ArenaAllocate(size_t size, bool lineAligned) {
    const size_t bytes = kHeader + RoundUp(size);
    TaskArenaScope* scope = t_scope;
    if (!scope) {
        auto* raw = static_cast<std::byte*>(::operator new(bytes));
        *reinterpret_cast<Block**>(raw) = nullptr;
        return raw + kHeader;
    }
    // A line-aligned object may start up to a line further on.
    const size_t worst = bytes + (lineAligned ? kLine : 0);
    Block* b = scope->block_;
    if (!b || b->capacity - b->used < worst) {
        if (b) {
            b->open = false;
            if (b->live.load() == 0) FreeBlock(b);
        }
        b = scope->block_ = NewBlock(worst);
    }
    // Block data starts kAlign-aligned: the header is rounded to kAlign.
    std::byte* data = reinterpret_cast<std::byte*>(b) + RoundUp(sizeof(Block));
    size_t at = b->used;
    if (lineAligned) {
        const auto object = reinterpret_cast<uintptr_t>(data + at + kHeader);
        at += (kLine - object % kLine) % kLine;
    }
    std::byte* raw = data + at;
    b->used = at + bytes;
    b->live.fetch_add(1, std::memory_order_relaxed);
    *reinterpret_cast<Block**>(raw) = b;
    return raw + kHeader;
}

void ArenaFree(void* pointer) noexcept {
    if (!pointer) return;
    std::byte* raw = static_cast<std::byte*>(pointer) - kHeader;
    Block* b = *reinterpret_cast<Block**>(raw);
    if (!b) {
        ::operator delete(static_cast<void*>(raw));
        return;
    }
    if (b->live.fetch_sub(1, std::memory_order_acq_rel) == 1 && !b->open) FreeBlock(b);
}

}  // namespace detail

// A task starts on a cache line of its own, so that what a tick reads of it
// (the base's fields) takes one line.
void* Task::operator new(size_t size) {
    return detail::ArenaAllocate(size, true);
}

void Task::operator delete(void* pointer) noexcept {
    detail::ArenaFree(pointer);
}

}  // namespace loom::bt
