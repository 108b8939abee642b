#pragma once
// The hit path's scratch: shots sweep, sort and deliver every tick, and a
// fresh list each time would cost the heap several times a shot.

#include <algorithm>
#include <iterator>
#include <utility>

#include "platform/engine/ScratchList.h"

namespace Quillmoor::Core::Projectiles {

// The borrowed list of the hit path.
using loom::ScratchList;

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
