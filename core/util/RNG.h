#pragma once
// The shared seeded random source. The map build seeds it with the session's
// map seed text and every peer then makes the same draws in the same order, so
// all peers build the same map. Everything here is bit-exact on every
// compiler and optimisation level: integer arithmetic is done on fixed-width
// types with defined wrap-around, and the few floating-point steps are single
// IEEE operations in a fixed order.
//
// Main thread only: the state is the device's (one per separate-device engine,
// else the process's) and unsynchronised, and a draw made by other code of the
// same device between Set and the end of a build changes the sequence the
// build sees.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/engine/Guid.h"

namespace Quillmoor {

// The seed hash of a text: two interleaved multiply-by-33 hashes over its
// UTF-16 code units, stopping at the first unit 0. `text` is UTF-8.
int32_t SeedHash(std::string_view text);

// The subtractive generator of Knuth (the ran3 form), seeded from a 32-bit
// integer.
class SubtractiveRandom {
public:
    explicit SubtractiveRandom(int32_t seed);

    // In [0, 2147483646]. Inline with the two below: shuffles draw in loops.
    int32_t InternalSample() {
        if (++inext_ >= 56) inext_ = 1;
        if (++inextp_ >= 56) inextp_ = 1;
        // Wrapping subtraction and addition on unsigned values.
        int32_t r = static_cast<int32_t>(static_cast<uint32_t>(seedArray_[inext_]) -
                                         static_cast<uint32_t>(seedArray_[inextp_]));
        if (r == kMBig) --r;
        if (r < 0) r = static_cast<int32_t>(static_cast<uint32_t>(r) + static_cast<uint32_t>(kMBig));
        seedArray_[inext_] = r;
        return r;
    }
    // In [0, 1).
    double Sample() { return InternalSample() * (1.0 / kMBig); }
    // What NextInRange makes of one InternalSample: two products, no sum, so
    // nothing a compiler could fuse.
    static int32_t ScaleToRange(int32_t sample, int32_t minValue, int32_t maxValue) {
        return static_cast<int32_t>(sample * (1.0 / kMBig) *
                                    static_cast<double>(static_cast<int64_t>(maxValue) - minValue)) +
               minValue;
    }
    // Next for minValue ≤ maxValue less than 2147483648 apart.
    int32_t NextInRange(int32_t minValue, int32_t maxValue) {
        return ScaleToRange(InternalSample(), minValue, maxValue);
    }
    // `count` calls of InternalSample in order, their values in `out`. The
    // state is worked in runs that read no entry the run writes (at most 21
    // steps, neither index wrapping), which the compiler can vectorise.
    void InternalSamples(int32_t* out, size_t count) { Advance<true>(out, count); }
    // In [minValue, maxValue); throws std::out_of_range when minValue > maxValue.
    int32_t Next(int32_t minValue, int32_t maxValue);
    void NextBytes(uint8_t* out, size_t count);
    // Advances as `count` calls of Next over a range of at most 2147483647
    // would, without working out their values.
    void Skip(int32_t count);

private:
    template <bool Keep>
    void Advance(int32_t* out, size_t count);

    static constexpr int32_t kMBig = 2147483647;
    std::array<int32_t, 56> seedArray_{};
    int inext_ = 0;
    int inextp_ = 21;
};

namespace Common::Services {

class RNG {
public:
    static void Set(std::string_view seed);
    // A null text logs the line and then fails; the state stays as it was.
    static void Set(const char* seed);

    static int32_t Next(int32_t minInclusive, int32_t maxExlusive);
    // `out.size()` calls of Next(minInclusive, maxExclusive) in order, their
    // values in `out`: the same draws and count, the state looked up once
    // (for passes that draw once per tile).
    static void NextMany(int32_t minInclusive, int32_t maxExclusive, std::span<int32_t> out);
    static float Next(float minInclusive, float maxInclusive, int32_t decimalPlaces);
    static float NextDouble();
    static float value() { return NextDouble(); }
    // 16 drawn bytes in draw order as the identifier's little-endian fields,
    // so its text shows bytes 3, 2, 1, 0, then 5, 4, then 7, 6, then 8 to 15.
    static loom::Guid NextGuid();
    static loom::Guid SeedToGuid(std::string_view seed);
    // The identifier whose fields are `drawn` read as little-endian numbers.
    static loom::Guid GuidFromDrawnBytes(const std::array<uint8_t, 16>& drawn);

    template <class T>
    static void Shuffle(std::vector<T>& list) {
        CountDraw();
        const int32_t n = static_cast<int32_t>(list.size());
        if (n < 2) return;
        // Next(i, n) for each i, with the state looked up and the generator
        // checked once, and the n − 1 draws counted together.
        State& s = state();
        if (s.psuedo) {
            // The samples first, then the swaps: the same draws in order.
            thread_local std::vector<int32_t> samples;
            samples.resize(static_cast<size_t>(n - 1));
            s.psuedo->InternalSamples(samples.data(), samples.size());
            for (int32_t i = 0; i < n - 1; ++i)
                std::swap(list[static_cast<size_t>(i)],
                          list[static_cast<size_t>(
                              SubtractiveRandom::ScaleToRange(samples[static_cast<size_t>(i)], i, n))]);
        } else {
            for (int32_t i = 0; i < n - 1; ++i)
                std::swap(list[static_cast<size_t>(i)], list[static_cast<size_t>(UnseededRange(i, n))]);
        }
        s.checkCount =
            static_cast<int32_t>(static_cast<uint32_t>(s.checkCount) + static_cast<uint32_t>(n - 1));
    }
    // Makes exactly the draws Shuffle makes on a list of `count` entries
    // (count ≥ 1) and returns the index of the entry it would leave first,
    // for callers that only take the first: no list is built or moved.
    static int32_t ShuffleFront(int32_t count);
    // The same walk with the engine's unseeded source: leaves the seeded
    // sequence untouched and counts one draw in all.
    template <class T>
    static void ENGINE_RANDOM_Shuffle(std::vector<T>& list) {
        CountDraw();
        const int32_t n = static_cast<int32_t>(list.size());
        for (int32_t i = 0; i < n - 1; ++i) {
            int32_t j = UnseededRange(i, n);
            std::swap(list[static_cast<size_t>(i)], list[static_cast<size_t>(j)]);
        }
    }

    static const std::optional<std::string>& Seed() { return state().seed; }
    static int32_t CheckCount() { return state().checkCount; }
    static int32_t _checkCount() { return state().checkCount; }
    static void Set_checkCount(int32_t value) { state().checkCount = value; }
    static const SubtractiveRandom* Psuedo() {
        auto& s = state();
        return s.psuedo ? &*s.psuedo : nullptr;
    }

    // Forgets the generator, the seed and the counter (tests and a new run).
    static void Reset();

private:
    static int32_t UnseededRange(int32_t minInclusive, int32_t maxExclusive);
    // One draw more; the count after 2147483647 is -2147483648.
    static void CountDraw() {
        auto& count = state().checkCount;
        count = static_cast<int32_t>(static_cast<uint32_t>(count) + 1u);
    }

    struct State {
        std::optional<std::string> seed;
        std::optional<SubtractiveRandom> psuedo;
        int32_t checkCount = 0;
    };
    static State& state();
};

}  // namespace Common::Services
}  // namespace Quillmoor
