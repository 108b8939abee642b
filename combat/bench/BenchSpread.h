#pragma once
// Mean and 99th percentile of per-tick samples, as the combat benchmarks report them.

#include <algorithm>
#include <vector>

namespace Quillmoor::Core::Projectiles::Bench {

struct Spread {
    double mean = 0, p99 = 0;
};

inline Spread SpreadOf(std::vector<double> v) {
    if (v.empty()) return {};
    std::sort(v.begin(), v.end());
    double sum = 0;
    for (double x : v) sum += x;
    return {sum / static_cast<double>(v.size()), v[static_cast<size_t>(0.99 * static_cast<double>(v.size() - 1))]};
}

}  // namespace Quillmoor::Core::Projectiles::Bench
