/*
 * Builds signed tokens from a list of string claims and converts between bytes and unpadded
 * base64url text. AddClaim collects the pairs, PayloadJson turns them into one JSON object, and
 * SignHs256 joins the encoded header and payload with a dot, computes the MAC over that joined
 * text and appends it as the third part. Signing leaves the claims unchanged, so the same builder
 * can take more claims and sign again.
 */
#include "platform/crypto/JwtBuilder.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <algorithm>
#include <nlohmann/json.hpp>
#include <stdexcept>

namespace loom::crypto {

JwtBuilder& JwtBuilder::AddClaim(std::string name, std::string value) {
    auto it = std::find_if(claims_.begin(), claims_.end(), [&](const auto& c) { return c.first == name; });
    if (it != claims_.end()) {
        it->second = std::move(value);
    } else {
        claims_.emplace_back(std::move(name), std::move(value));
    }
    return *this;
}

std::string JwtBuilder::PayloadJson() const {
    // The ordered variant keeps insertion order; the plain json type would sort the names.
    nlohmann::ordered_json payload = nlohmann::ordered_json::object();
    for (const auto& [name, value] : claims_) payload[name] = value;
    return payload.dump();
}

std::string JwtBuilder::SignHs256(std::string_view key) const {
    std::string signingInput =
        Base64UrlEncode(R"({"alg":"HS256","typ":"JWT"})") + "." + Base64UrlEncode(PayloadJson());
    unsigned char mac[EVP_MAX_MD_SIZE];
    unsigned int macLength = 0;
    if (!HMAC(EVP_sha256(), key.data(), static_cast<int>(key.size()),
              reinterpret_cast<const unsigned char*>(signingInput.data()), signingInput.size(), mac,
              &macLength)) {
        throw std::runtime_error("JwtBuilder: HMAC-SHA256 failed");
    }
    std::string signature = Base64UrlEncode(std::string_view(reinterpret_cast<const char*>(mac), macLength));
    OPENSSL_cleanse(mac, sizeof mac);
    return signingInput + "." + signature;
}

std::string Base64UrlEncode(std::string_view bytes) {
    static const char* table = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    size_t i = 0;
    for (; i + 2 < bytes.size(); i += 3) {
        uint32_t n = (uint8_t(bytes[i]) << 16) | (uint8_t(bytes[i + 1]) << 8) | uint8_t(bytes[i + 2]);
        out += {table[(n >> 18) & 63], table[(n >> 12) & 63], table[(n >> 6) & 63], table[n & 63]};
    }
    // One leftover byte fills two characters and two leftover bytes fill three, with zero bits at
    // the low end. The bytes fb ff give the values 62, 63 and 60, which spell "-_8".
    if (i + 1 == bytes.size()) {
        uint32_t n = uint8_t(bytes[i]) << 16;
        out += {table[(n >> 18) & 63], table[(n >> 12) & 63]};
    } else if (i + 2 == bytes.size()) {
        uint32_t n = (uint8_t(bytes[i]) << 16) | (uint8_t(bytes[i + 1]) << 8);
        out += {table[(n >> 18) & 63], table[(n >> 12) & 63], table[(n >> 6) & 63]};
    }
    return out;
}

std::optional<std::string> Base64UrlDecode(std::string_view text) {
    auto value = [](char c) -> int {
        if (c >= 'A' && c <= 'Z') return c - 'A';
        if (c >= 'a' && c <= 'z') return c - 'a' + 26;
        if (c >= '0' && c <= '9') return c - '0' + 52;
        if (c == '-') return 62;
        if (c == '_') return 63;
        return -1;
    };
    // A last group of one character holds 6 bits, too few for a byte.
    if (text.size() % 4 == 1) return std::nullopt;
    std::string out;
    uint32_t acc = 0;
    int bits = 0;
    for (char c : text) {
        int v = value(c);
        if (v < 0) return std::nullopt;
        // "YQ" gives 24 and 16, so acc is 1552 with 12 bits; shifting right by 4 yields 97, the
        // letter "a", and leaves 4 filler bits unread.
        acc = (acc << 6) | uint32_t(v);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out.push_back(static_cast<char>((acc >> bits) & 0xFF));
        }
    }
    return out;
}

}  // namespace loom::crypto
