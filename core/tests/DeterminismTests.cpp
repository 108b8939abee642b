// The values every peer must reproduce bit for bit. This file is also built
// with every fused multiply-add the compiler can make
// (quillmoor_determinism_check) and in the optimised build (see
// docs/architecture.md).
#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <functional>
#include <limits>
#include <vector>

#include "core/util/DamageFormula.h"
#include "core/util/DeterministicRandom.h"
#include "core/util/MapId.h"
#include "core/util/RNG.h"

using namespace Quillmoor;
using Quillmoor::Common::Models::MapId;
using Quillmoor::Common::Services::RNG;
using Quillmoor::Common::Utilities::DamageFormula;
using Quillmoor::Common::Utilities::DeterministicRandom;

namespace {

// The generator, seed and counter are shared static state, so they are reset on both sides of a
// test: nothing is inherited from an earlier test or left to a later one.
struct RNGTest : ::testing::Test {
    void SetUp() override { RNG::Reset(); }
    void TearDown() override { RNG::Reset(); }
};

TEST(SeedHash, MatchesTheKnownValues) {
    EXPECT_EQ(SeedHash(""), 371857150);
    EXPECT_EQ(SeedHash("abc"), 1099313834);
    // The hash stops at the first unit 0.
    EXPECT_EQ(SeedHash(std::string_view("abc\0def", 7)), 1099313834);
}

TEST(SubtractiveRandom, SeedZeroGivesTheKnownSamples) {
    SubtractiveRandom r(0);
    EXPECT_EQ(r.InternalSample(), 1559595546);
    EXPECT_EQ(r.InternalSample(), 1755192844);
    EXPECT_EQ(r.InternalSample(), 1649316166);
    // The most negative seed is taken as the largest positive one.
    SubtractiveRandom a(std::numeric_limits<int32_t>::min()), b(std::numeric_limits<int32_t>::max());
    // Negating -2147483648 does not fit in int32_t, which is why that seed needs a rule of its
    // own.
    EXPECT_EQ(a.InternalSample(), b.InternalSample());
}

TEST(SubtractiveRandom, RunsOfSamplesAndSkipsFollowTheOneByOneSequence) {
    // Runs cut at both indices' wrap and at the 21-step bound: every length
    // from every start within one lap of the state, against single steps.
    for (int start = 0; start < 56; ++start) {
        // The counts lie on both sides of the edges: 20, 21 and 22 around the step bound, 55, 56
        // and 57 around one lap, and 200 for several laps.
        for (int count : {1, 2, 13, 20, 21, 22, 34, 35, 55, 56, 57, 200}) {
            // All three share a seed and reach the start by single steps, so a difference can come
            // only from the bulk calls.
            SubtractiveRandom one(7), runs(7), skipped(7);
            for (int i = 0; i < start; ++i) {
                one.InternalSample();
                runs.InternalSample();
                skipped.InternalSample();
            }
            std::vector<int32_t> expected(static_cast<size_t>(count)), got(static_cast<size_t>(count));
            for (int32_t& v : expected) v = one.InternalSample();
            runs.InternalSamples(got.data(), got.size());
            skipped.Skip(count);
            ASSERT_EQ(got, expected) << start << " " << count;
            // All three carry on alike.
            const int32_t next = one.InternalSample();
            // Equal output does not prove that a run left its indices in the right place, and Skip
            // returns no values at all; the following sample reveals both.
            ASSERT_EQ(runs.InternalSample(), next) << start << " " << count;
            ASSERT_EQ(skipped.InternalSample(), next) << start << " " << count;
        }
    }
}

TEST_F(RNGTest, SeededSequencesFromText) {
    RNG::Set("abc");
    EXPECT_EQ(*RNG::Seed(), "abc");
    std::vector<int> ints;
    for (int i = 0; i < 5; ++i) ints.push_back(RNG::Next(0, 100));
    EXPECT_EQ(ints, (std::vector<int>{84, 28, 49, 92, 78}));
    EXPECT_EQ(RNG::CheckCount(), 5);

    RNG::Set("abc");
    // Setting a seed also puts the counter back to 0, even when the text is the same as before.
    EXPECT_EQ(RNG::CheckCount(), 0);
    // These are the samples behind the integers above: 0.84615356 times 100, cut to a whole
    // number, is 84; 0.28723386 gives 28 and 0.49988931 gives 49.
    EXPECT_EQ(RNG::NextDouble(), 0.84615356f);
    EXPECT_EQ(RNG::NextDouble(), 0.28723386f);
    EXPECT_EQ(RNG::NextDouble(), 0.49988931f);

    RNG::Set("abc");
    loom::Guid g = RNG::NextGuid();
    const std::array<uint8_t, 16> drawn = {0xa7, 0x34, 0x9c, 0x8b, 0xc2, 0xab, 0xe8, 0x22,
                                           0xac, 0x76, 0x4c, 0x03, 0xfe, 0x7e, 0x95, 0x6c};
    EXPECT_EQ(g, RNG::GuidFromDrawnBytes(drawn));
    // The first three groups print their bytes in reverse: a7 34 9c 8b becomes 8b9c34a7, c2 ab
    // becomes abc2 and e8 22 becomes 22e8. The last eight bytes print in the order drawn.
    EXPECT_EQ(g.ToString(), "8b9c34a7-abc2-22e8-ac76-4c03fe7e956c");
    // A whole Guid counts as one draw, although it is made of sixteen bytes.
    EXPECT_EQ(RNG::CheckCount(), 1);

    // A private generator: the shared one, the seed and the counter are untouched.
    loom::Guid again = RNG::SeedToGuid("abc");
    EXPECT_EQ(again, g);
    EXPECT_EQ(RNG::CheckCount(), 1);
    EXPECT_NE(RNG::NextGuid(), g);
}

TEST_F(RNGTest, IntegerDrawEdges) {
    RNG::Set("abc");
    EXPECT_EQ(RNG::Next(5, 5), 5);
    // Next(5, 5) still consumed one sample: the next value is the second of the sequence.
    EXPECT_EQ(RNG::Next(0, 100), 28);
    EXPECT_EQ(RNG::CheckCount(), 2);

    EXPECT_THROW(RNG::Next(3, 2), std::out_of_range);
    // The refused draw is counted too, so catching the exception does not bring back the earlier
    // count.
    EXPECT_EQ(RNG::CheckCount(), 3);

    // A range wider than 31 bits takes two samples and stays inside the bounds.
    SubtractiveRandom wide(7), reference(7);
    // The width here is 4294967295, more than the 2147483647 a single sample could cover.
    int32_t v = wide.Next(std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max());
    // Stepping the reference twice by hand makes the next samples agree only if the wide draw used
    // exactly two.
    reference.InternalSample();
    reference.InternalSample();
    EXPECT_EQ(wide.InternalSample(), reference.InternalSample());
    EXPECT_LT(v, std::numeric_limits<int32_t>::max());
}

TEST_F(RNGTest, RealDrawWithDecimalsNeverReachesTheUpperBound) {
    RNG::Set("decimals");
    for (int i = 0; i < 500; ++i) {
        // The last argument is the number of decimals: with 1, the possible results are the ten
        // values 0.0 to 0.9.
        float v = RNG::Next(0.0f, 1.0f, 1);
        float tenths = v * 10.0f;
        EXPECT_EQ(tenths, std::floor(tenths)) << v;
        EXPECT_GE(v, 0.0f);
        EXPECT_LE(v, 0.9f);
    }
    EXPECT_EQ(RNG::CheckCount(), 500);
    // No multiple of 1/10 in the interval: lo > hi.
    EXPECT_THROW(RNG::Next(0.01f, 0.02f, 1), std::out_of_range);
}

TEST_F(RNGTest, ShuffleCountsOnceAndThenPerDraw) {
    RNG::Set("abc");
    std::vector<int> empty, one{1};
    RNG::Shuffle(empty);
    RNG::Shuffle(one);
    // Neither list needs a swap, yet each call adds one to the counter.
    EXPECT_EQ(RNG::CheckCount(), 2);
    EXPECT_EQ(one, std::vector<int>{1});

    // Draws Next(0,n), Next(1,n) … Next(n-2,n) of the "abc" sequence; the
    // longer list spans several runs of the generator's state.
    for (int n : {5, 200}) {
        RNG::Set("abc");
        std::vector<int> list(static_cast<size_t>(n));
        for (int i = 0; i < n; ++i) list[static_cast<size_t>(i)] = i;
        std::vector<int> expected = list;
        RNG::Shuffle(list);
        EXPECT_EQ(RNG::CheckCount(), n);  // one for the shuffle, n − 1 draws
        // This extra draw is a probe: it matches after the replay only if Shuffle consumed the
        // same number of samples.
        const int32_t after = RNG::Next(0, 1000);
        RNG::Set("abc");
        // Replays the shuffle by hand: position i swaps with one from i to n - 1. For n = 5 the
        // draws are Next(0, 5), Next(1, 5), Next(2, 5) and Next(3, 5); the last position has no
        // partner left.
        for (int i = 0; i < n - 1; ++i)
            std::swap(expected[static_cast<size_t>(i)], expected[static_cast<size_t>(RNG::Next(i, n))]);
        EXPECT_EQ(list, expected) << n;
        EXPECT_EQ(RNG::Next(0, 1000), after) << n;
    }

    RNG::Set("abc");
    std::vector<int> unseeded{0, 1, 2, 3, 4};
    RNG::ENGINE_RANDOM_Shuffle(unseeded);
    // Five entries add 1 here, where Shuffle would add 5, because the swaps do not draw from the
    // seeded sequence.
    EXPECT_EQ(RNG::CheckCount(), 1);
    EXPECT_EQ(RNG::Next(0, 100), 84);  // the seeded sequence is untouched
}

TEST_F(RNGTest, ShuffleFrontMakesTheShufflesDrawsAndNamesItsFirstEntry) {
    for (int n : {1, 2, 3, 7, 400}) {
        RNG::Set("abc");
        std::vector<int> list(static_cast<size_t>(n));
        // Each value equals its index, so the front entry after the shuffle tells which position
        // was drawn for it.
        for (int i = 0; i < n; ++i) list[static_cast<size_t>(i)] = i;
        RNG::Shuffle(list);
        const int32_t count = RNG::CheckCount();
        const int32_t after = RNG::Next(0, 1000);

        RNG::Set("abc");
        // The first swap settles the front, since later swaps touch positions 1 and up. The answer
        // is therefore known after one draw, but the remaining draws must still be used and
        // counted, or peers mixing both calls would drift apart.
        EXPECT_EQ(RNG::ShuffleFront(n), list.front()) << n;
        EXPECT_EQ(RNG::CheckCount(), count) << n;
        EXPECT_EQ(RNG::Next(0, 1000), after) << n << ": the sequence goes on alike";
    }
}

TEST_F(RNGTest, NextManyMakesTheDrawsOfNextInOrder) {
    // Narrow, empty and widest ranges (the widest takes two samples a draw).
    for (const auto& [low, high] :
         {std::pair{0, 100}, std::pair{5, 5},
          std::pair{std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()}}) {
        RNG::Set("abc");
        std::vector<int32_t> one;
        // Over the widest range 300 draws take 600 samples, so a bulk version that assumed one
        // sample a draw would fall out of step.
        for (int i = 0; i < 300; ++i) one.push_back(RNG::Next(low, high));
        const int32_t count = RNG::CheckCount();
        const int32_t after = RNG::Next(0, 1000);

        RNG::Set("abc");
        std::vector<int32_t> many(300);
        RNG::NextMany(low, high, many);
        EXPECT_EQ(many, one) << low;
        EXPECT_EQ(RNG::CheckCount(), count) << low;
        EXPECT_EQ(RNG::Next(0, 1000), after) << low;
    }
    RNG::Set("abc");
    int32_t value[1] = {};
    EXPECT_THROW(RNG::NextMany(3, 2, value), std::out_of_range);
}

TEST_F(RNGTest, TheDrawCounterWrapsFromTheLargestCountToTheSmallest) {
    RNG::Set("abc");
    // The shuffles get an empty list and NextMany a single slot so that every entry adds exactly
    // one to the counter.
    const std::pair<const char*, std::function<void()>> draws[] = {
        {"Next", [] { RNG::Next(0, 10); }},
        {"Next with decimals", [] { RNG::Next(0.0f, 1.0f, 1); }},
        {"NextDouble", [] { RNG::NextDouble(); }},
        {"NextMany of one",
         [] {
             int32_t value[1];
             RNG::NextMany(0, 10, value);
         }},
        {"NextGuid", [] { RNG::NextGuid(); }},
        {"Shuffle",
         [] {
             std::vector<int> none;
             RNG::Shuffle(none);
         }},
        {"ENGINE_RANDOM_Shuffle",
         [] {
             std::vector<int> none;
             RNG::ENGINE_RANDOM_Shuffle(none);
         }},
    };
    for (const auto& [name, draw] : draws) {
        // From 2147483647 the next count is -2147483648 and the one after it -2147483647. Plain
        // signed overflow is undefined in C++, so the wrap has to be made explicitly.
        RNG::Set_checkCount(std::numeric_limits<int32_t>::max());
        draw();
        EXPECT_EQ(RNG::CheckCount(), std::numeric_limits<int32_t>::min()) << name;
        draw();
        EXPECT_EQ(RNG::CheckCount(), std::numeric_limits<int32_t>::min() + 1) << name;
    }
}

TEST_F(RNGTest, UnseededDrawsStillCount) {
    int v = RNG::Next(0, 10);
    EXPECT_GE(v, 0);
    EXPECT_LT(v, 10);
    float f = RNG::NextDouble();
    EXPECT_GE(f, 0.0f);
    // The bound includes 1, since a value just below 1 can round up to 1.0f when narrowed to
    // float.
    EXPECT_LE(f, 1.0f);
    RNG::NextGuid();
    EXPECT_EQ(RNG::CheckCount(), 3);
    EXPECT_FALSE(RNG::Seed().has_value());
    // A null seed is refused before anything changes: there is still no seed and the count stays
    // at 3.
    EXPECT_THROW(RNG::Set(static_cast<const char*>(nullptr)), std::invalid_argument);
    EXPECT_FALSE(RNG::Seed().has_value());
    EXPECT_EQ(RNG::CheckCount(), 3);
}

TEST(DeterministicRandom, TablesAndDirections) {
    // The result can be larger than 1 in size, so it is a factor and not a pure sign.
    EXPECT_EQ(DeterministicRandom::GetRandomSign(5), -2);
    EXPECT_EQ(DeterministicRandom::GetRandomSign(13), 1);
    EXPECT_EQ(DeterministicRandom::GetRandomValueBetweenZeroAndOne(27), 0.0f);
    EXPECT_EQ(DeterministicRandom::GetRandomValueBetweenZeroAndOne(14), 0.85f);
    // Negative seeds are valid input and also give table values.
    EXPECT_EQ(DeterministicRandom::GetRandomValueBetweenZeroAndOne(-1), 0.55f);
    EXPECT_EQ(DeterministicRandom::GetRandomSign(-1), -1);

    loom::Vector2 zero = DeterministicRandom::OnUnitCircle(0);
    // Seed 0 gives the zero vector, so a caller that needs a direction has to allow for it.
    EXPECT_EQ(zero.x, 0.0f);
    EXPECT_EQ(zero.y, 0.0f);
    // seed 2: sign 1, value 0.5; seed 4: sign -1, value 0.9.
    loom::Vector2 d = DeterministicRandom::OnUnitCircle(2);
    const float len = std::sqrt(0.5f * 0.5f + 0.9f * 0.9f);
    // x comes from seed 2 and y from its square, 4: (0.5, -0.9) has length about 1.0296, which
    // gives about (0.486, -0.874).
    EXPECT_EQ(d.x, 0.5f / len);
    EXPECT_EQ(d.y, -0.9f / len);
    // Seeds whose square wraps to a negative value stay inside the tables.
    loom::Vector2 big = DeterministicRandom::OnUnitCircle(46341);
    // 46341 is the smallest positive seed whose square, 2147488281, exceeds int32_t; it wraps to
    // -2147479015.
    EXPECT_NEAR(big.magnitude(), 1.0f, 1e-6f);

    // Seeds whose directions change when x * x + y * y is fused.
    struct Case {
        int32_t seed;
        uint32_t x, y;
    };
    // Fusing skips one rounding, which can shift the length by a last place and both quotients
    // with it; a tolerance would hide that.
    for (const Case& c : {Case{6, 0xbf64f92eu, 0xbee4f92eu}, Case{14, 0xbf7167d1u, 0xbeaa6767u},
                          Case{33, 0x3f64f92eu, 0xbee4f92eu}, Case{68, 0x3f7167d1u, 0x3eaa6767u},
                          Case{-13, 0x3f7167d1u, 0x3eaa6767u}}) {
        loom::Vector2 v = DeterministicRandom::OnUnitCircle(c.seed);
        EXPECT_EQ(std::bit_cast<uint32_t>(v.x), c.x) << c.seed;
        EXPECT_EQ(std::bit_cast<uint32_t>(v.y), c.y) << c.seed;
    }
}

TEST(DamageFormula, KnownResults) {
    // Worked through for potency 100: attack 5 and defence 3 give 1.025^2, so about 105.06;
    // mitigation 0.5 makes 52.53, negation 20 leaves 32.53, and multiplier 1.5 gives 48.8, rounded
    // to 49.
    struct Case {
        float potency, attack, defence, negation, mitigation, multiplier;
        int32_t expected;
    };
    // The floor of 1 comes before the multiplier: 1 - 50 becomes 1, yet multiplier 0 still gives
    // 0. Halves round to the even number (2.5 to 2, 3.5 to 4, -2.5 to -2), and a result too large
    // for int32_t becomes its maximum.
    const Case cases[] = {
        {10, 0, 0, 0, 1, 1, 10},
        {10, 10, 0, 0, 1, 1, 13},
        {10, 0, 10, 0, 1, 1, 8},
        {100, 5, 3, 20, 0.5f, 1.5f, 49},
        {1, 0, 0, 50, 1, 1, 1},
        {1, 0, 0, 50, 1, 0, 0},
        {2.5f, 0, 0, 0, 1, 1, 2},
        {3.5f, 0, 0, 0, 1, 1, 4},
        {1, 0, 0, 0, 1, -2.5f, -2},
        {1, 0, 0, 0, 1, 0.4f, 0},
        {1e30f, 10, 0, 0, 1, 1e30f, std::numeric_limits<int32_t>::max()},
        // Inputs whose result changes when v * potency - negation is fused.
        {0x1.a3a8b4p+6f, 0x1.0c7022p+6f, 0x1.4453d4p+6f, 0x1.110d04p+5f, 0x1.ff3062p+0f, 0x1.4f9574p+1f, 299},
        {0x1.6224bap+7f, 0x1.8525a4p+5f, 0x1.22c78cp+6f, 0x1.c166aep+3f, 0x1.b7e2c4p+0f, 0x1.7c5a74p+1f, 458},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(
            DamageFormula::Calculate(c.potency, c.attack, c.defence, c.negation, c.mitigation, c.multiplier),
            c.expected)
            << c.potency << " " << c.attack << " " << c.defence << " " << c.negation << " " << c.mitigation
            << " " << c.multiplier;
    }
    // Not a number before the floor becomes 1.
    EXPECT_EQ(DamageFormula::Calculate(std::numeric_limits<float>::quiet_NaN(), 0, 0, 0, 1, 3), 3);
}

TEST(DamageFormula, PowerIsTheCorrectlyRoundedSinglePrecisionValue) {
    // 1.025f^n for whole n, against the exactly rounded reference bits.
    struct Case {
        float exponent;
        uint32_t bits;
    };
    // Exponent 0 must give exactly 1, so that potency passes unchanged when attack and defence are
    // both 0.
    const Case cases[] = {
        {0, 0x3f800000u},   {1, 0x3f833333u},    {10, 0x3fa3d9cdu},   {-10, 0x3f47fca1u},
        {100, 0x413d04dfu}, {-100, 0x3dad5bb4u}, {0.5f, 0x3f819712u}, {2.25f, 0x3f87500fu},
    };
    for (const Case& c : cases) {
        // One differing last bit can carry a damage value across a rounding edge, and peers would
        // then disagree by a whole point.
        EXPECT_EQ(std::bit_cast<uint32_t>(DamageFormula::Power1025(c.exponent)), c.bits) << c.exponent;
    }
}

TEST(MapId, BiomeFieldsAndEquality) {
    MapId special(0, 5);
    EXPECT_EQ(special.SpecialEvents, ESpecialEvents::Campaign002_Drill);
    EXPECT_EQ(special.GetBiomeID(), 5);

    MapId planet3(3, 2);
    // Planet 3 keeps no biome, so the 2 given to the constructor reads back as 0 and plays no part
    // in equality.
    EXPECT_EQ(planet3.GetBiomeID(), 0);
    EXPECT_TRUE(planet3.Equals(MapId(3, 4)));
    EXPECT_FALSE(planet3.Equals(MapId(1, 0)));

    EXPECT_TRUE(MapId(-2, 1).Equals(MapId(-2, 3)));
    EXPECT_TRUE(MapId(-2, 1).Equals(-2, 9));
    EXPECT_TRUE(MapId(1, 3).Equals(1, 3));
    // Planet 1 does keep a biome, so here a different one makes the ids unequal.
    EXPECT_FALSE(MapId(1, 3).Equals(1, 2));
    EXPECT_FALSE(MapId(1, 3).Equals(MapId(2, 3)));

    MapId withStray(1, 2);
    withStray.Planet2Biome = EPlanet2Biomes::Garden;
    MapId clone = withStray.Clone();
    EXPECT_EQ(clone.Planet1Biome, EPlanet1Biomes::Ruins);
    EXPECT_EQ(clone.Planet2Biome, EPlanet2Biomes::All);  // other planets' fields are not carried

    MapId set(2, 0);
    set.SetBiomeId(4);
    EXPECT_EQ(set.Planet2Biome, EPlanet2Biomes::Forest);
    set.PlanetID = EPlanetID::Planet3;
    set.SetBiomeId(1);
    // With Planet3 selected SetBiomeId has no field to write, and the Forest set for planet 2
    // stays as it was.
    EXPECT_EQ(set.Planet2Biome, EPlanet2Biomes::Forest);
}

}  // namespace
