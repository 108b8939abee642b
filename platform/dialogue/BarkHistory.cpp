/*
 * Picks the index of the next line by one of three orders, keeping its place between calls in a
 * counter or in a bag of shuffled indices drawn from the back.
 */
#include "platform/dialogue/BarkHistory.h"

#include <algorithm>
#include <numeric>

namespace loom::dialogue {

size_t BarkHistory::Next(size_t count, std::mt19937& random) {
    switch (order_) {
        case BarkOrder::Sequential: {
            // The count may differ between calls: a stored 4 with a count of 3 gives 1.
            size_t index = next_ % count;
            next_ = index + 1;
            return index;
        }
        case BarkOrder::CustomRandom: {
            // An index left over from a larger count forces a new shuffle.
            if (bag_.empty() || bag_.size() > count ||
                std::any_of(bag_.begin(), bag_.end(), [&](size_t i) { return i >= count; })) {
                bag_.resize(count);
                std::iota(bag_.begin(), bag_.end(), size_t{0});
                std::shuffle(bag_.begin(), bag_.end(), random);
                // No line twice in a row across two shuffles.
                if (count > 1 && bag_.back() == last_) std::swap(bag_.front(), bag_.back());
            }
            last_ = bag_.back();
            bag_.pop_back();
            return last_;
        }
        case BarkOrder::Random:
        default:
            return std::uniform_int_distribution<size_t>(0, count - 1)(random);
    }
}

}  // namespace loom::dialogue
