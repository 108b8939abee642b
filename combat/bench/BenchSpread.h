#pragma once
// The mean and 99th percentile of a benchmark's samples.

#include <algorithm>
#include <vector>

namespace Quillmoor::Bench {

struct Spread {
    double mean = 0, p99 = 0;
};

inline Spread SpreadOf(std::vector<double> v) {
    if (v.empty()) return {};
    std::sort(v.begin(), v.end());
    double sum = 0;
    for (double x : v) sum += x;
    return {sum / static_cast<double>(v.size()),
            v[static_cast<size_t>(0.99 * static_cast<double>(v.size() - 1))]};
}

}  // namespace Quillmoor::Bench
