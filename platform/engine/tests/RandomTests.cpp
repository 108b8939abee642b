/*
 * Checks the seeded random source over many draws, and the GUIDs, which do not follow its seed.
 * The range test seeds first, so a failure comes back on the next run, and it collects what was
 * drawn to show that the whole range is reached, not just kept to. The GUID test checks the text
 * form by position, counts distinct texts and sends them back through the parser.
 */
#include <gtest/gtest.h>

#include <set>

#include "platform/engine/Guid.h"
#include "platform/engine/Random.h"

using namespace loom;

namespace {

TEST(RandomSource, RangesKeepTheirBounds) {
    Random::InitState(1234);
    std::set<int> seen;
    bool floatLow = false, floatHigh = false;
    for (int i = 0; i < 20000; ++i) {
        int v = Random::Range(0, 4);
        ASSERT_GE(v, 0);
        ASSERT_LT(v, 4) << "the upper bound of the int range is excluded";
        seen.insert(v);
        int neg = Random::Range(-3, -1);
        ASSERT_TRUE(neg == -3 || neg == -2);
        float f = Random::Range(1.0f, 2.0f);
        ASSERT_GE(f, 1.0f);
        ASSERT_LE(f, 2.0f);
        float u = Random::value();
        ASSERT_GE(u, 0.0f);
        ASSERT_LE(u, 1.0f);
        // 20000 draws over a span of 1 put about 200 in each outer hundredth, so a miss means the
        // range is cut short, not bad luck.
        floatLow = floatLow || f < 1.01f;
        floatHigh = floatHigh || f > 1.99f;
        ASSERT_LE(Random::insideUnitCircle().sqrMagnitude(), 1.0f);
        ASSERT_LE(Random::insideUnitSphere().sqrMagnitude(), 1.0f);
        ASSERT_NEAR(Random::onUnitSphere().magnitude(), 1.0f, 1e-5f);
    }
    EXPECT_EQ(seen, (std::set<int>{0, 1, 2, 3}));
    EXPECT_TRUE(floatLow && floatHigh);
    EXPECT_EQ(Random::Range(5, 5), 5);
    // With the bounds reversed the first is still included and the second excluded, which allows
    // 3, 4 and 5.
    int reversed = Random::Range(5, 2);
    EXPECT_TRUE(reversed > 2 && reversed <= 5);
}

TEST(RandomSource, SeedingRepeatsTheSequence) {
    Random::InitState(42);
    std::vector<int> a;
    for (int i = 0; i < 8; ++i) a.push_back(Random::Range(0, 1000));
    Random::InitState(42);
    std::vector<int> b;
    for (int i = 0; i < 8; ++i) b.push_back(Random::Range(0, 1000));
    EXPECT_EQ(a, b);
}

TEST(RandomSource, GuidsAreVersionFourAndUnique) {
    Random::InitState(1);  // a seeded engine random does not make GUIDs repeat
    std::set<std::string> seen;
    // xxxxxxxx-xxxx-4xxx-yxxx-xxxxxxxxxxxx, y one of 8 9 a b.
    auto shaped = [](const std::string& t) {
        // The size is tested first because the other tests index up to 19, which a shorter text
        // does not have.
        if (t.size() != 36 || t[14] != '4' || std::string("89ab").find(t[19]) == std::string::npos)
            return false;
        for (size_t i = 0; i < t.size(); ++i) {
            bool dash = i == 8 || i == 13 || i == 18 || i == 23;
            if (dash != (t[i] == '-')) return false;
            if (!dash && std::string("0123456789abcdef").find(t[i]) == std::string::npos) return false;
        }
        return true;
    };
    for (int i = 0; i < 1000; ++i) {
        std::string text = Guid::NewGuid().ToString();
        ASSERT_TRUE(shaped(text)) << text;
        seen.insert(text);
    }
    EXPECT_EQ(seen.size(), 1000u);
    Guid g = Guid::NewGuid();
    EXPECT_EQ(Guid::Parse(g.ToString()), g);
    std::string upper = g.ToString();
    for (auto& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    EXPECT_EQ(Guid::Parse(upper), g);
    // The last two have the right length of 36: one has no dashes, the other has its first dash at
    // index 7 instead of 8.
    for (const char* bad :
         {"", "not-a-guid", "0123456789abcdef0123456789abcdef0123", "0123456-89ab-cdef-0123-456789abcdef0"})
        EXPECT_FALSE(Guid::Parse(bad)) << bad;
    EXPECT_TRUE(Guid::Empty().IsEmpty());
    std::string asText = Guid::NewGuid();
    EXPECT_EQ(asText.size(), 36u);
}

}  // namespace
