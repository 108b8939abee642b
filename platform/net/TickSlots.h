#pragma once
// Values by tick, in tick order, in one flat list. A slot taken out keeps its
// value's storage and is the next one put in, so a server that takes in each
// peer's inputs every tick and drops the old ones allocates nothing once the
// list has been as long as it gets. Put returns the slot as it was: the
// caller assigns the whole value.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace loom::net {

template <class T>
class TickSlots {
public:
    size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    int32_t FirstTick() const { return slots_[0].tick; }
    int32_t LastTick() const { return slots_[size_ - 1].tick; }

    T* Find(int32_t tick) {
        const size_t k = Lower(tick);
        return k < size_ && slots_[k].tick == tick ? &slots_[k].value : nullptr;
    }
    const T* Find(int32_t tick) const { return const_cast<TickSlots*>(this)->Find(tick); }
    bool Contains(int32_t tick) const { return Find(tick) != nullptr; }

    // The slot of `tick`, placed in order when it is not there.
    T& Put(int32_t tick) {
        const size_t k = Lower(tick);
        if (k < size_ && slots_[k].tick == tick) return slots_[k].value;
        if (size_ == slots_.size()) slots_.emplace_back();
        // The spare slot at the end moves to its place (ticks mostly come in
        // order: then it is already there).
        std::rotate(slots_.begin() + static_cast<std::ptrdiff_t>(k),
                    slots_.begin() + static_cast<std::ptrdiff_t>(size_),
                    slots_.begin() + static_cast<std::ptrdiff_t>(size_ + 1));
        ++size_;
        slots_[k].tick = tick;
        return slots_[k].value;
    }

    // Takes out every tick up to and including `tick`.
    void EraseThrough(int32_t tick) {
        size_t k = Lower(tick);
        if (k < size_ && slots_[k].tick == tick) ++k;
        EraseFirst(k);
    }
    // Takes out the `n` oldest.
    void EraseFirst(size_t n) {
        n = std::min(n, size_);
        if (n == 0) return;
        std::rotate(slots_.begin(), slots_.begin() + static_cast<std::ptrdiff_t>(n),
                    slots_.begin() + static_cast<std::ptrdiff_t>(size_));
        size_ -= n;
    }

private:
    struct Slot {
        int32_t tick = 0;
        T value{};
    };
    size_t Lower(int32_t tick) const {
        const auto end = slots_.begin() + static_cast<std::ptrdiff_t>(size_);
        return static_cast<size_t>(
            std::lower_bound(slots_.begin(), end, tick, [](const Slot& s, int32_t t) { return s.tick < t; }) -
            slots_.begin());
    }
    std::vector<Slot> slots_;  // [0, size_) in use, the rest spare
    size_t size_ = 0;
};

}  // namespace loom::net
