#pragma once
// A list borrowed for one call on the hit path and handed back emptied when
// the call ends, its room kept: shots sweep, sort and deliver every tick, and
// a fresh list each time would cost the heap several times a shot. A call
// made from inside another (a hit whose receiver fires again) borrows a list
// of its own, so no caller sees its list change under it.

#include <algorithm>
#include <iterator>
#include <memory>
#include <utility>
#include <vector>

namespace Quillmoor::Core::Projectiles {

template <class T>
class ScratchList {
public:
    ScratchList() {
        auto& free = Free();
        if (free.empty()) {
            list_ = std::make_unique<std::vector<T>>();
        } else {
            list_ = std::move(free.back());
            free.pop_back();
        }
    }
    ~ScratchList() {
        list_->clear();
        Free().push_back(std::move(list_));
    }
    ScratchList(const ScratchList&) = delete;
    ScratchList& operator=(const ScratchList&) = delete;

    std::vector<T>& operator*() { return *list_; }
    std::vector<T>* operator->() { return list_.get(); }

private:
    static std::vector<std::unique_ptr<std::vector<T>>>& Free() {
        thread_local std::vector<std::unique_ptr<std::vector<T>>> free;
        return free;
    }
    std::unique_ptr<std::vector<T>> list_;
};

// std::stable_sort's order without its buffer from the heap for the few
// hits a shot meets (it takes one even for a single element): equal ones
// keep their order, as there.
template <class It, class Less>
void StableSortFew(It first, It last, Less less) {
    if (last - first > 32) {
        std::stable_sort(first, last, less);
        return;
    }
    for (It i = first; i != last; ++i) {
        auto moving = std::move(*i);
        It j = i;
        for (; j != first && less(moving, *std::prev(j)); --j) *j = std::move(*std::prev(j));
        *j = std::move(moving);
    }
}

}  // namespace Quillmoor::Core::Projectiles
