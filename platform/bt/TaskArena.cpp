// Memory for the tasks of one built tree: bump allocation from blocks, each
// freed when the last task in it is deleted. Every task carries a header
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

void* Task::operator new(size_t size) {
    const size_t bytes = kHeader + RoundUp(size);
    TaskArenaScope* scope = t_scope;
    if (!scope) {
        auto* raw = static_cast<std::byte*>(::operator new(bytes));
        *reinterpret_cast<Block**>(raw) = nullptr;
        return raw + kHeader;
    }
    Block* b = scope->block_;
    if (!b || b->capacity - b->used < bytes) {
        if (b) {
            b->open = false;
            if (b->live.load() == 0) FreeBlock(b);
        }
        b = scope->block_ = NewBlock(bytes);
    }
    // Block data starts kAlign-aligned: the header is rounded to kAlign.
    std::byte* raw = reinterpret_cast<std::byte*>(b) + RoundUp(sizeof(Block)) + b->used;
    b->used += bytes;
    b->live.fetch_add(1, std::memory_order_relaxed);
    *reinterpret_cast<Block**>(raw) = b;
    return raw + kHeader;
}

void Task::operator delete(void* pointer) noexcept {
    if (!pointer) return;
    std::byte* raw = static_cast<std::byte*>(pointer) - kHeader;
    Block* b = *reinterpret_cast<Block**>(raw);
    if (!b) {
        ::operator delete(static_cast<void*>(raw));
        return;
    }
    if (b->live.fetch_sub(1, std::memory_order_acq_rel) == 1 && !b->open) FreeBlock(b);
}

}  // namespace loom::bt
