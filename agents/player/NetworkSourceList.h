#pragma once
// A list of source ids as networked words: a count and N places. The plain
// components keep their lists as vectors and go through this to and from
// their owner's words; a count out of range reads as the nearest bound.

#include <cstdint>
#include <vector>

namespace Quillmoor::Agents {

template <int N>
struct NetworkSourceList {
    int32_t count = 0;
    int32_t sources[N] = {};

    template <class T>
    static NetworkSourceList From(const std::vector<T>& list) {
        NetworkSourceList out;
        for (const T& source : list) {
            if (out.count == N) break;
            out.sources[out.count++] = static_cast<int32_t>(source);
        }
        return out;
    }
    template <class T>
    void To(std::vector<T>& list) const {
        list.clear();
        const int32_t n = count < 0 ? 0 : (count > N ? N : count);
        for (int32_t i = 0; i < n; ++i) list.push_back(static_cast<T>(sources[i]));
    }
};

}  // namespace Quillmoor::Agents
