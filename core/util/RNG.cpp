/*
 * Produces repeatable random numbers from a text seed. Set hashes the text with SeedHash and
 * builds a SubtractiveRandom from the result; the RNG draws then advance that one generator, so
 * equal seeds and an equal order of calls give equal results. Before Set and after Reset, draws
 * come from the engine's own random source instead. Changing how many samples a method takes, or
 * in which order, shifts every later value of a seeded stream.
 */
#include "core/util/RNG.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/util/StrictFloat.h"
#include "platform/engine/EngineLocal.h"
#include "platform/engine/Log.h"
#include "platform/engine/Random.h"

QUILLMOOR_STRICT_FLOAT_FILE

namespace Quillmoor {

namespace {
// The modulus of the generator: table entries and samples are kept below it.
constexpr int32_t MBIG = 2147483647;
constexpr int32_t MSEED = 161803398;

// Wrap-around conversion, defined in C++20 for every value.
int32_t Wrap(uint32_t v) {
    return static_cast<int32_t>(v);
}
// 32-bit arithmetic that wraps instead of overflowing: the seeding of the most
// negative seeds relies on it.
int32_t Sub(int32_t a, int32_t b) {
    return Wrap(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
}
int32_t Add(int32_t a, int32_t b) {
    return Wrap(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}

// Float to 32-bit integer the way the game's reference platform truncates:
// toward zero, and the smallest integer for anything out of range or NaN.
int32_t TruncateToInt(float v) {
    // Written as a negation so that NaN, which fails both comparisons, is caught as well. The
    // lower bound is the next float below -2147483648, so that value itself still converts.
    if (!(v > -2147483904.0f && v < 2147483648.0f)) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(v);
}

// Appends the UTF-16 code units of UTF-8 text; a malformed sequence gives one
// replacement character per bad byte.
void ForEachUtf16Unit(std::string_view s, auto&& unit) {
    size_t i = 0;
    while (i < s.size()) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        // The fallback: a branch that does not accept its sequence leaves the replacement
        // character and a length of 1, so reading resumes at the very next byte.
        uint32_t cp = 0xFFFD;
        size_t len = 1;
        auto cont = [&](size_t k) {
            return i + k < s.size() && (static_cast<unsigned char>(s[i + k]) & 0xC0) == 0x80;
        };
        if (c < 0x80) {
            cp = c;
        } else if (c >= 0xC2 && c < 0xE0 && cont(1)) {
            // C3 A9 gives (3 << 6) | 0x29 = 0xE9.
            cp = ((c & 0x1Fu) << 6) | (static_cast<unsigned char>(s[i + 1]) & 0x3Fu);
            len = 2;
        } else if (c >= 0xE0 && c < 0xF0 && cont(1) && cont(2)) {
            cp = ((c & 0x0Fu) << 12) | ((static_cast<unsigned char>(s[i + 1]) & 0x3Fu) << 6) |
                 (static_cast<unsigned char>(s[i + 2]) & 0x3Fu);
            // Rejects values that fit a shorter sequence, and surrogates, which are not characters
            // of their own.
            if (cp < 0x800 || (cp >= 0xD800 && cp < 0xE000)) {
                cp = 0xFFFD;
            } else {
                len = 3;
            }
        } else if (c >= 0xF0 && c < 0xF5 && cont(1) && cont(2) && cont(3)) {
            cp = ((c & 0x07u) << 18) | ((static_cast<unsigned char>(s[i + 1]) & 0x3Fu) << 12) |
                 ((static_cast<unsigned char>(s[i + 2]) & 0x3Fu) << 6) |
                 (static_cast<unsigned char>(s[i + 3]) & 0x3Fu);
            if (cp < 0x10000 || cp > 0x10FFFF) {
                cp = 0xFFFD;
            } else {
                len = 4;
            }
        }
        i += len;
        if (cp >= 0x10000) {
            // A code point above 0xFFFF becomes two units: 0x1F600 leaves 0xF600, which splits
            // into D83D and DE00. A false from the callback ends the walk at once.
            cp -= 0x10000;
            if (!unit(static_cast<uint16_t>(0xD800 + (cp >> 10)))) return;
            if (!unit(static_cast<uint16_t>(0xDC00 + (cp & 0x3FF)))) return;
        } else if (!unit(static_cast<uint16_t>(cp))) {
            return;
        }
    }
}
}  // namespace

// Feeds the UTF-16 units alternately into two hashes and joins them at the end, stopping at a zero
// unit. For "ab", 5381 * 33 = 177573 is combined with 97 into h1 = 177604 and with 98 into h2 =
// 177607. Unsigned arithmetic makes the wrap-around well defined.
int32_t SeedHash(std::string_view text) {
    uint32_t h1 = 5381;
    uint32_t h2 = 5381;
    bool first = true;
    ForEachUtf16Unit(text, [&](uint16_t u) {
        if (u == 0) return false;
        if (first) {
            h1 = (h1 * 33u) ^ u;
        } else {
            h2 = (h2 * 33u) ^ u;
        }
        first = !first;
        return true;
    });
    return Wrap(h1 + h2 * 1566083941u);
}

SubtractiveRandom::SubtractiveRandom(int32_t seed) {
    // The smallest integer has no positive counterpart, so it shares the stream of 2147483647. A
    // seed and its negative also give the same stream.
    int32_t subtraction = seed == std::numeric_limits<int32_t>::min() ? MBIG : (seed < 0 ? -seed : seed);
    int32_t mj = MSEED - subtraction;
    seedArray_[55] = mj;
    int32_t mk = 1;
    for (int i = 1; i < 55; ++i) {
        // 21 and 55 share no factor, so the steps 21, 42, 8, 29 and so on fill each slot from 1 to
        // 54 once. Slot 55 is already set and slot 0 is not used.
        int ii = (21 * i) % 55;
        seedArray_[ii] = mk;
        mk = Sub(mj, mk);
        if (mk < 0) mk = Add(mk, MBIG);
        mj = seedArray_[ii];
    }
    // Four mixing passes in place. The order matters: from i = 25 on, the slot being read has
    // already been changed in the same pass.
    for (int k = 1; k < 5; ++k) {
        for (int i = 1; i < 56; ++i) {
            seedArray_[i] = Sub(seedArray_[i], seedArray_[1 + (i + 30) % 55]);
            if (seedArray_[i] < 0) seedArray_[i] = Add(seedArray_[i], MBIG);
        }
    }
    inext_ = 0;
    // The two indices start 21 apart, a distance that Advance relies on. They are stepped before
    // use, so the first draw combines slots 1 and 22.
    inextp_ = 21;
}

int32_t SubtractiveRandom::Next(int32_t minValue, int32_t maxValue) {
    if (minValue > maxValue) throw std::out_of_range("RNG.Next: minValue is greater than maxValue");
    const int64_t range = static_cast<int64_t>(maxValue) - minValue;
    if (range <= MBIG) return NextInRange(minValue, maxValue);
    // A range too wide for one sample takes two, first the size and then the sign. With samples
    // from 0 to 2147483646, the sum below runs from 0 to 4294967292, so d stays under 1 and the
    // result under maxValue.
    int32_t a = InternalSample();
    if (InternalSample() % 2 == 0) a = -a;
    double d = (static_cast<double>(a) + 2147483646.0) / 4294967293.0;
    int64_t scaled = static_cast<int64_t>(d * static_cast<double>(range));
    return Wrap(static_cast<uint32_t>(static_cast<uint64_t>(scaled + minValue)));
}

// Takes count samples in runs rather than one by one, storing them only if Keep is set. Slots 1 to
// 55 form a ring, and a run also ends where either index reaches slot 55. A fresh generator starts
// at slots 1 and 22 and does a run of 21, then one of 13.
template <bool Keep>
void SubtractiveRandom::Advance(int32_t* out, size_t count) {
    while (count > 0) {
        const int next = inext_ + 1 >= 56 ? 1 : inext_ + 1;
        const int nextp = inextp_ + 1 >= 56 ? 1 : inextp_ + 1;
        // The read index is 21 ahead of the written one or 34 behind it, so a
        // run of at most 21 never reads what it writes.
        const size_t run =
            std::min<size_t>({count, static_cast<size_t>(56 - next), static_cast<size_t>(56 - nextp), 21});
        int32_t* __restrict written = seedArray_.data() + next;
        const int32_t* __restrict read = seedArray_.data() + nextp;
        for (size_t k = 0; k < run; ++k) {
            int32_t r =
                static_cast<int32_t>(static_cast<uint32_t>(written[k]) - static_cast<uint32_t>(read[k]));
            // Brings the difference back below the modulus: 5 - 9 = -4 becomes 2147483643.
            if (r == kMBig) --r;
            if (r < 0) r = static_cast<int32_t>(static_cast<uint32_t>(r) + static_cast<uint32_t>(kMBig));
            written[k] = r;
            if constexpr (Keep) out[k] = r;
        }
        // The indices are left on the last slot used, because the next draw steps them first.
        inext_ = next + static_cast<int>(run) - 1;
        inextp_ = nextp + static_cast<int>(run) - 1;
        if constexpr (Keep) out += run;
        count -= run;
    }
}

// The template's body is in this source file, so callers elsewhere need this instantiation to
// link; Skip already brings in the other one.
template void SubtractiveRandom::Advance<true>(int32_t*, size_t);

void SubtractiveRandom::Skip(int32_t count) {
    if (count > 0) Advance<false>(nullptr, static_cast<size_t>(count));
}

void SubtractiveRandom::NextBytes(uint8_t* out, size_t count) {
    // Each byte costs a whole sample, of which the low 8 bits are kept.
    for (size_t i = 0; i < count; ++i) out[i] = static_cast<uint8_t>(InternalSample() & 0xFF);
}

namespace Common::Services {

RNG::State& RNG::state() {
    static loom::DeviceLocal<State> states;
    return states.Get();
}

void RNG::Set(std::string_view seed) {
    loom::Log::Info("RNG Set! Seed: " + std::string(seed));
    state().psuedo.emplace(SeedHash(seed));
    state().seed = std::string(seed);
    state().checkCount = 0;
}

void RNG::Set(const char* seed) {
    // Building a string_view from a null pointer is undefined, so this must come first. The
    // current stream and count stay untouched when it throws.
    if (!seed) {
        loom::Log::Info("RNG Set! Seed: ");
        throw std::invalid_argument("RNG.Set: seed is null");
    }
    Set(std::string_view(seed));
}

// Draws are unseeded again until the next Set.
void RNG::Reset() {
    state().psuedo.reset();
    state().seed.reset();
    state().checkCount = 0;
}

int32_t RNG::UnseededRange(int32_t minInclusive, int32_t maxExclusive) {
    // The same test as in the seeded path, so a reversed range throws with or without a seed.
    if (minInclusive > maxExclusive)
        throw std::out_of_range("RNG.Next: minInclusive is greater than maxExclusive");
    return loom::Random::Range(minInclusive, maxExclusive);
}

int32_t RNG::Next(int32_t minInclusive, int32_t maxExlusive) {
    // Runs before the range is checked, so it has also run for a draw that throws.
    CountDraw();
    if (!state().psuedo) return UnseededRange(minInclusive, maxExlusive);
    return state().psuedo->Next(minInclusive, maxExlusive);
}

void RNG::NextMany(int32_t minInclusive, int32_t maxExclusive, std::span<int32_t> out) {
    State& s = state();
    const int64_t range = static_cast<int64_t>(maxExclusive) - minInclusive;
    if (out.empty() || !s.psuedo || range < 0 || range > MBIG) {
        // Unseeded, a failing range or a wide one: one Next at a time.
        for (int32_t& value : out) value = Next(minInclusive, maxExclusive);
        return;
    }
    SubtractiveRandom& generator = *s.psuedo;
    for (int32_t& value : out) value = generator.NextInRange(minInclusive, maxExclusive);
    // Adds in one step what the loop above did not count; going through unsigned lets the count
    // wrap instead of overflowing.
    s.checkCount =
        static_cast<int32_t>(static_cast<uint32_t>(s.checkCount) + static_cast<uint32_t>(out.size()));
}

// Gives the index that a shuffle of count entries would bring to the front, without needing the
// list, and leaves the stream where the whole shuffle would. For 5 entries it draws from 0 to 4
// and then passes over the 3 draws for positions 1 to 3. With 1 entry or none it draws nothing.
int32_t RNG::ShuffleFront(int32_t count) {
    // Shuffle swaps entry 0 with the first draw's and never touches it again.
    CountDraw();
    if (count <= 1) return 0;
    const int32_t front = Next(0, count);
    if (!state().psuedo) {
        for (int32_t i = 1; i < count - 1; ++i) UnseededRange(i, count);
    } else {
        state().psuedo->Skip(count - 2);
    }
    auto& drawn = state().checkCount;
    drawn = static_cast<int32_t>(static_cast<uint32_t>(drawn) + static_cast<uint32_t>(count - 2));
    return front;
}

float RNG::Next(float minInclusive, float maxInclusive, int32_t decimalPlaces) {
    CountDraw();
    if (!state().psuedo) return loom::Random::Range(minInclusive, maxInclusive);
    int32_t m = 1;
    if (decimalPlaces >= 1) {
        // Repeated products instead of a library power: exact up to 10^22 and
        // the same bits on every platform beyond.
        double p = 1.0;
        // A double reaches infinity at 10^309, so stopping at 400 does not change the result.
        for (int32_t i = 0; i < decimalPlaces && i < 400; ++i) p *= 10.0;
        m = TruncateToInt(static_cast<float>(p));
    }
    const float mf = static_cast<float>(m);
    const float lo = mf * minInclusive;
    const float hi = mf * maxInclusive;
    // Draws a whole number of steps and scales it back. From 0.5 to 1.5 with 1 decimal, m is 10
    // and k runs from 5 to 14, giving 0.5 to 1.4. If no step fits, as from 0.2 to 0.8 with 0
    // decimals, the bounds become 1 and 0 and Next throws.
    int32_t k = state().psuedo->Next(TruncateToInt(std::ceil(lo)), TruncateToInt(std::floor(hi)));
    return static_cast<float>(k) / mf;
}

float RNG::NextDouble() {
    CountDraw();
    if (!state().psuedo) return loom::Random::value();
    return static_cast<float>(state().psuedo->Sample());
}

loom::Guid RNG::GuidFromDrawnBytes(const std::array<uint8_t, 16>& d) {
    loom::Guid g;
    // Reverses the first four bytes and the next two pairs and keeps the last eight. No version or
    // variant bits are set here.
    g.bytes = {d[3], d[2], d[1],  d[0],  d[5],  d[4],  d[7],  d[6],
               d[8], d[9], d[10], d[11], d[12], d[13], d[14], d[15]};
    return g;
}

loom::Guid RNG::NextGuid() {
    CountDraw();
    if (!state().psuedo) return loom::Guid::NewGuid();
    std::array<uint8_t, 16> drawn{};
    // Moves the seeded stream on by 16 samples.
    state().psuedo->NextBytes(drawn.data(), drawn.size());
    return GuidFromDrawnBytes(drawn);
}

loom::Guid RNG::SeedToGuid(std::string_view seed) {
    // A generator of its own, so the shared stream and its count do not move, and the same text
    // gives the same identifier at any time.
    SubtractiveRandom generator(SeedHash(seed));
    std::array<uint8_t, 16> drawn{};
    generator.NextBytes(drawn.data(), drawn.size());
    return GuidFromDrawnBytes(drawn);
}

}  // namespace Common::Services
}  // namespace Quillmoor
