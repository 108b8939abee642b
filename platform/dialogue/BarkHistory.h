#pragma once
// Which line of a bark conversation a speaker says next.

#include <cstddef>
#include <random>
#include <vector>

namespace loom::dialogue {

enum class BarkOrder {
    Random,        // any line each time
    Sequential,    // in order, then again from the first
    CustomRandom,  // every line once in a shuffled order, then a new shuffle
};

class BarkHistory {
public:
    explicit BarkHistory(BarkOrder order = BarkOrder::Random) : order_(order) {}
    BarkOrder order() const { return order_; }
    // An index below `count` (which must be positive).
    size_t Next(size_t count, std::mt19937& random);
    void Reset() {
        next_ = 0;
        bag_.clear();
    }

private:
    BarkOrder order_;
    size_t next_ = 0;
    size_t last_ = static_cast<size_t>(-1);
    std::vector<size_t> bag_;
};

}  // namespace loom::dialogue
