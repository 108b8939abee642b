/*
 * Checks the hashing and token code against fixed digests, exact JSON texts and a second JWT
 * library. The digest cases tell Keccak from SHA3, the token test takes a signed token apart and
 * then has libjwt verify it, and the base64url test covers both directions of the conversion.
 */
#include <gtest/gtest.h>
#include <jwt.h>

#include <nlohmann/json.hpp>

#include "platform/crypto/JwtBuilder.h"
#include "platform/crypto/Keccak256.h"

using namespace loom::crypto;

TEST(Keccak256, OriginalPaddingNotSha3) {
    struct Case {
        std::string in;
        const char* hex;
    };
    for (const Case& c : {
             Case{"", "c5d2460186f7233c927e7db2dcc703c0e500b653ca82273b7bfad8045d85a470"},
             Case{"abc", "4e03657aea45a94fc7d47ba826c8d667c0d1e6e33a64a036ec44f58fa12d6c45"},
             Case{"The quick brown fox jumps over the lazy dog",
                  "4d741b6f1eb29cb2a9b9911c82f56fa8d73b04959d3d9d222895df6c0b28aa15"},
         }) {
        EXPECT_EQ(Keccak256Hex(c.in), c.hex) << c.in;
    }
    // SHA3-256 of the empty input, which the original padding must not give.
    EXPECT_NE(Keccak256Hex(""), "a7ffc6f8bf1ed76651c14756a061d662f580ff4de43b49fa82d80a4b80f8434a");
}

TEST(JwtBuilder, SignsClaimsInOrderThatAnIndependentVerifierAccepts) {
    const std::string key = "k3y0123456789abcdefghijklmnopqrstuvwxyz01234567";
    JwtBuilder builder;
    builder.AddClaim("id", "r-1").AddClaim("details", R"({"isWin":true})");
    std::string token = builder.SignHs256(key);

    auto first = token.find('.');
    auto second = token.find('.', first + 1);
    // This one check covers both dots: with no dot at all, first + 1 wraps to 0 and the second
    // search fails too.
    ASSERT_NE(second, std::string::npos);
    EXPECT_EQ(Base64UrlDecode(token.substr(0, first)), R"({"alg":"HS256","typ":"JWT"})");
    // The claims keep their order and "details" stays a string holding JSON.
    EXPECT_EQ(Base64UrlDecode(token.substr(first + 1, second - first - 1)),
              R"({"id":"r-1","details":"{\"isWin\":true}"})");
    // An equals sign would mean that base64 padding had slipped in.
    EXPECT_EQ(token.find('='), std::string::npos);
    EXPECT_EQ(token.find(key), std::string::npos);

    jwt_t* decoded = nullptr;
    ASSERT_EQ(jwt_decode(&decoded, token.c_str(), reinterpret_cast<const unsigned char*>(key.data()),
                         static_cast<int>(key.size())),
              0);
    EXPECT_EQ(jwt_get_alg(decoded), JWT_ALG_HS256);
    EXPECT_STREQ(jwt_get_grant(decoded, "details"), R"({"isWin":true})");
    jwt_free(decoded);

    // Starts as null so that the free below runs only if the library handed back an object.
    jwt_t* wrongKey = nullptr;
    EXPECT_NE(jwt_decode(&wrongKey, token.c_str(), reinterpret_cast<const unsigned char*>("other"), 5), 0);
    if (wrongKey) jwt_free(wrongKey);
}

TEST(Base64Url, RoundTripsEveryTailLength) {
    // Lengths 0 to 4 reach each possible remainder modulo 3. The last sample passes its length
    // because its zero byte would otherwise end the string early.
    for (const std::string& s :
         std::vector<std::string>{"", "a", "ab", "abc", "abcd", std::string("\xff\x00\xfe", 3)}) {
        EXPECT_EQ(Base64UrlDecode(Base64UrlEncode(s)), s);
    }
    EXPECT_EQ(Base64UrlEncode("\xfb\xff"), "-_8");
    // Four characters pass the length check, so the refusal comes from "+" lying outside the URL
    // alphabet.
    EXPECT_FALSE(Base64UrlDecode("a+b/"));
}
