#pragma once
// A first-in first-out queue in one block that it keeps: a queue that fills
// and drains every tick (path requests, arrived packets) takes nothing from
// the heap once it has grown to its busiest, where a std::deque takes and
// gives back a block every few elements as its ends move through memory.
// The order is a deque's: pushed at the back, taken from the front, and an
// element erased from the middle keeps the others' order.

#include <cstddef>
#include <utility>
#include <vector>

namespace loom {

template <class T>
class RingQueue {
public:
    bool empty() const { return count_ == 0; }
    size_t size() const { return count_; }
    // Slots held, filled or not.
    size_t capacity() const { return slots_.size(); }

    T& operator[](size_t i) { return slots_[Slot(i)]; }
    const T& operator[](size_t i) const { return slots_[Slot(i)]; }
    T& front() { return slots_[head_]; }
    const T& front() const { return slots_[head_]; }

    void push_back(T value) {
        if (count_ == slots_.size()) Grow();
        slots_[Slot(count_)] = std::move(value);
        ++count_;
    }
    // The front element, moved out; its slot is left as a new T, so nothing
    // it held lives on in the queue.
    T take_front() {
        T out = std::move(slots_[head_]);
        slots_[head_] = T();
        head_ = count_ == 1 ? 0 : Slot(1);
        --count_;
        return out;
    }
    void pop_front() { (void)take_front(); }
    // Removes the i-th element; those behind it move up one, in order.
    void erase_at(size_t i) {
        for (size_t j = i; j + 1 < count_; ++j) (*this)[j] = std::move((*this)[j + 1]);
        (*this)[count_ - 1] = T();
        --count_;
        if (count_ == 0) head_ = 0;
    }
    // Removes every element `drop` holds for, the others keeping their order.
    template <class Pred>
    size_t erase_if(Pred drop) {
        size_t kept = 0;
        for (size_t j = 0; j < count_; ++j) {
            if (drop(static_cast<const T&>((*this)[j]))) continue;
            if (kept != j) (*this)[kept] = std::move((*this)[j]);
            ++kept;
        }
        const size_t removed = count_ - kept;
        for (size_t j = kept; j < count_; ++j) (*this)[j] = T();
        count_ = kept;
        if (count_ == 0) head_ = 0;
        return removed;
    }
    void clear() {
        erase_if([](const T&) { return true; });
    }

private:
    size_t Slot(size_t i) const {
        const size_t at = head_ + i;
        return at < slots_.size() ? at : at - slots_.size();
    }
    void Grow() {
        std::vector<T> grown(slots_.empty() ? 8 : slots_.size() * 2);
        for (size_t i = 0; i < count_; ++i) grown[i] = std::move((*this)[i]);
        slots_ = std::move(grown);
        head_ = 0;
    }

    std::vector<T> slots_;
    size_t head_ = 0;
    size_t count_ = 0;
};

}  // namespace loom
