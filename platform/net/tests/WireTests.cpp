#include <gtest/gtest.h>

#include "platform/net/NetworkString.h"
#include "platform/net/PlayerRef.h"
#include "platform/net/Quantize.h"
#include "platform/net/Rpc.h"
#include "platform/net/Wire.h"

using namespace loom;
using namespace loom::net;

namespace {
struct BuffOptions {
    uint8_t id;
    uint8_t pad[3];
    int32_t level;
};
enum class PauseSource : int32_t { Menu = 2 };

template <class... Args>
std::vector<uint8_t> Encode(const Args&... args) {
    return detail::EncodeArgs(args...);
}
template <class... Args>
bool Decode(const std::vector<uint8_t>& bytes, std::tuple<Args...>& out) {
    WireReader r(bytes);
    return detail::DecodeArgs(r, out, std::index_sequence_for<Args...>{});
}
}  // namespace

TEST(Wire, ArgumentsTakeTheirStatedBytes) {
    EXPECT_EQ(Encode(true), (std::vector<uint8_t>{1, 0, 0, 0}));
    EXPECT_EQ(Encode(std::string("abcde")),
              (std::vector<uint8_t>{5, 0, 0, 0, 'a', 'b', 'c', 'd', 'e', 0, 0, 0}));
    EXPECT_EQ(Encode(std::string()), (std::vector<uint8_t>{0, 0, 0, 0}));
    EXPECT_EQ(Encode(static_cast<int16_t>(-2)).size(), 4u) << "16-bit values are padded to 4";
    EXPECT_EQ(Encode(std::vector<uint8_t>{9, 8, 7}), (std::vector<uint8_t>{3, 0, 0, 0, 9, 8, 7, 0}));
    EXPECT_EQ(Encode(NetworkString<64>("x")).size(), 260u);
    EXPECT_EQ(Encode(PlayerRef::None()), (std::vector<uint8_t>{0xFF, 0xFF, 0xFF, 0xFF}));
    EXPECT_EQ(Encode(PauseSource::Menu), (std::vector<uint8_t>{2, 0, 0, 0}));
    std::vector<BuffOptions> buffs = {{3, {}, 7}};
    EXPECT_EQ(Encode(buffs), (std::vector<uint8_t>{1, 0, 0, 0, 3, 0, 0, 0, 7, 0, 0, 0}));
    EXPECT_EQ(Encode(Quantized<RoundedFloat<1000>>(1.2345f)),
              (std::vector<uint8_t>{0xD3, 0x04, 0, 0}));  // 1235
    EXPECT_EQ(Encode(std::vector<std::string>{"a", "bc"}).size(), 4u + 8u + 8u);
}

TEST(Wire, ArgumentsRoundTripInDeclarationOrder) {
    auto bytes = Encode(int32_t{-7}, std::string("héllo"), std::vector<int32_t>{1, 2},
                        Quantized<RoundedFloat<1000>>(0.5f), static_cast<uint16_t>(513));
    std::tuple<int32_t, std::string, std::vector<int32_t>, Quantized<RoundedFloat<1000>>, uint16_t> out;
    ASSERT_TRUE(Decode(bytes, out));
    EXPECT_EQ(std::get<0>(out), -7);
    EXPECT_EQ(std::get<1>(out), "héllo");
    EXPECT_EQ(std::get<2>(out), (std::vector<int32_t>{1, 2}));
    EXPECT_FLOAT_EQ(std::get<3>(out), 0.5f);
    EXPECT_EQ(std::get<4>(out), 513);
}

TEST(Wire, DecodingRefusesTruncatedExtraAndOversizedInput) {
    auto bytes = Encode(std::string("abcdef"), int32_t{1});
    std::tuple<std::string, int32_t> out;
    for (size_t n = 0; n < bytes.size(); ++n) {
        std::vector<uint8_t> cut(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(n));
        EXPECT_FALSE(Decode(cut, out)) << "cut at " << n;
    }
    auto extra = bytes;
    extra.push_back(0);
    EXPECT_FALSE(Decode(extra, out)) << "trailing bytes are an error";
    // A count that claims more elements than the packet could hold.
    std::vector<uint8_t> bomb = {0xFF, 0xFF, 0xFF, 0x7F};
    std::tuple<std::vector<int32_t>> vec;
    EXPECT_FALSE(Decode(bomb, vec));
    std::tuple<std::string> text;
    EXPECT_FALSE(Decode(bomb, text));
}

TEST(Wire, MalformedUtf8BecomesReplacementCharacters) {
    EXPECT_EQ(Utf8ToUtf32("a\xFF"
                          "b"),
              U"a\uFFFDb");
    EXPECT_EQ(Utf8ToUtf32("\xC3"), U"\uFFFD");            // cut in the middle of a character
    EXPECT_EQ(Utf8ToUtf32("\xC0\xAF"), U"\uFFFD\uFFFD");  // overlong form
    EXPECT_EQ(Utf32ToUtf8(U"ø🐱"), "ø🐱");
}
