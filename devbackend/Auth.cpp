/*
 * Turns secrets into text that can be stored or sent, and checks them when they come back. A
 * password goes through scrypt into one `$`-separated line that carries its own cost and salt, so
 * VerifyPassword needs nothing else to repeat the work. Tokens pass through VerifiedPayload, which
 * settles format, algorithm and signature before a claim is used; its callers then judge the
 * claims. Malformed tokens and stored hashes give an empty result or false, a refused signed body
 * throws SignatureError, and a failing OpenSSL call throws std::runtime_error.
 */
#include "devbackend/Auth.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>

#include <charconv>
#include <stdexcept>
#include <vector>

#include "platform/crypto/JwtBuilder.h"

namespace Quillmoor::DevBackend {

namespace {

std::string Hex(const unsigned char* bytes, size_t size) {
    static const char* digits = "0123456789abcdef";
    std::string out;
    out.reserve(size * 2);
    for (size_t i = 0; i < size; ++i) {
        // High four bits first, then the low four: 0xAF gives digits[10] and digits[15], so "af".
        out += digits[bytes[i] >> 4];
        out += digits[bytes[i] & 15];
    }
    return out;
}

// The reverse of Hex, strict about its input: an odd length or any character that is no hex digit
// gives none, while an empty text gives an empty string.
std::optional<std::string> Unhex(std::string_view text) {
    if (text.size() % 2) return std::nullopt;
    std::string out(text.size() / 2, '\0');
    for (size_t i = 0; i < out.size(); ++i) {
        unsigned value = 0;
        auto [end, ec] = std::from_chars(text.data() + 2 * i, text.data() + 2 * i + 2, value, 16);
        // from_chars stops quietly at the first bad character, so the end must be checked too:
        // "0g" parses as 0 but ends one character early and is refused.
        if (ec != std::errc() || end != text.data() + 2 * i + 2) return std::nullopt;
        out[i] = static_cast<char>(value);
    }
    return out;
}

// The result is the raw 32-byte MAC, not hex, so it compares directly with a signature decoded
// from Base64url.
std::string Hs256(std::string_view key, std::string_view input) {
    unsigned char mac[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (!HMAC(EVP_sha256(), key.data(), static_cast<int>(key.size()),
              reinterpret_cast<const unsigned char*>(input.data()), input.size(), mac, &length))
        throw std::runtime_error("HMAC-SHA256 failed");
    std::string out(reinterpret_cast<const char*>(mac), length);
    OPENSSL_cleanse(mac, sizeof mac);
    return out;
}

void RandomBytes(unsigned char* out, size_t size) {
    if (RAND_bytes(out, static_cast<int>(size)) != 1)
        throw std::runtime_error("the system has no random bytes");
}

// Derives 32 bytes. The same secret, salt and three costs must be given to get the same bytes
// again, which is why HashPassword stores all of them except the secret.
std::vector<unsigned char> Scrypt(std::string_view secret, std::string_view salt, int costLog2, int blockSize,
                                  int parallel) {
    std::vector<unsigned char> out(32);
    const uint64_t n = uint64_t{1} << costLog2;
    // Room for scrypt's working memory (128 * r * N bytes) and a margin.
    const uint64_t memory = 128ull * blockSize * n * parallel + (8ull << 20);
    // The memory limit is passed explicitly because it has to grow with the cost. With the default
    // cost (15, 8, 1), N is 32768 and the working memory 128 * 8 * 32768 = 32 MiB, so the limit
    // becomes 40 MiB.
    if (EVP_PBE_scrypt(secret.data(), secret.size(), reinterpret_cast<const unsigned char*>(salt.data()),
                       salt.size(), n, blockSize, parallel, memory, out.data(), out.size()) != 1)
        throw std::runtime_error("scrypt failed");
    return out;
}

// The three dot-separated parts of a compact web token.
struct TokenParts {
    std::string_view header, payload, signature;
};
// Exactly two dots are accepted: "a.b" and "a.b.c.d" both give none, though a part may be empty.
// The views point into `token`, whose text must outlive them.
std::optional<TokenParts> Split(std::string_view token) {
    const size_t first = token.find('.');
    if (first == std::string_view::npos) return std::nullopt;
    const size_t second = token.find('.', first + 1);
    if (second == std::string_view::npos || token.find('.', second + 1) != std::string_view::npos)
        return std::nullopt;
    return TokenParts{token.substr(0, first), token.substr(first + 1, second - first - 1),
                      token.substr(second + 1)};
}

// The payload of an HS256 token whose signature `key` made; none otherwise.
std::optional<Json> VerifiedPayload(std::string_view token, std::string_view key) {
    auto parts = Split(token);
    if (!parts) return std::nullopt;
    auto header = loom::crypto::Base64UrlDecode(parts->header);
    auto signature = loom::crypto::Base64UrlDecode(parts->signature);
    if (!header || !signature) return std::nullopt;
    // With exceptions turned off, a parse error gives a discarded value, which the is_object test
    // below turns into a refusal.
    Json head = Json::parse(*header, nullptr, false);
    // Only the one algorithm: a token may not choose "none" or another key use.
    if (!head.is_object() || !head.contains("alg") || head["alg"] != "HS256") return std::nullopt;
    // The MAC covers the encoded text exactly as received, not a re-encoding of the parsed JSON.
    // For "aa.bbb.c" that is the first 2 + 1 + 3 = 6 characters, "aa.bbb".
    const std::string_view signingInput = token.substr(0, parts->header.size() + 1 + parts->payload.size());
    if (!ConstantTimeEquals(Hs256(key, signingInput), *signature)) return std::nullopt;
    // The payload is decoded only after the signature matched, so unsigned claims never reach the
    // parser.
    auto payload = loom::crypto::Base64UrlDecode(parts->payload);
    if (!payload) return std::nullopt;
    Json claims = Json::parse(*payload, nullptr, false);
    if (!claims.is_object()) return std::nullopt;
    return claims;
}

// Reads a claim that holds a decimal number as text, the form in which Issue adds them. A JSON
// number, trailing characters as in "12x", or a value beyond int64_t gives none. The contains test
// must come first, as indexing a const Json with a missing key is undefined.
std::optional<int64_t> Number(const Json& claims, const char* key) {
    if (!claims.contains(key) || !claims[key].is_string()) return std::nullopt;
    const std::string& text = claims[key].get_ref<const std::string&>();
    int64_t value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

}  // namespace

bool ConstantTimeEquals(std::string_view a, std::string_view b) {
    // The lengths are compared apart; the contents always over the shorter
    // length, so the time tells nothing of where they differ.
    const size_t n = std::min(a.size(), b.size());
    // Both steps are needed: for "abc" and "abcd" the first three bytes match, and only the size
    // test tells them apart.
    const bool same = CRYPTO_memcmp(a.data(), b.data(), n) == 0;
    return same && a.size() == b.size();
}

// The text is twice as long as the count given: RandomHex(8) returns 16 characters.
std::string RandomHex(size_t bytes) {
    std::vector<unsigned char> raw(bytes);
    RandomBytes(raw.data(), raw.size());
    return Hex(raw.data(), raw.size());
}

std::string RandomAlphanumeric(size_t length) {
    static const char* alphabet = "abcdefghijklmnopqrstuvwxyz0123456789";
    std::string out;
    out.reserve(length);
    // Counts accepted characters, not draws, since a byte of 252 to 255 adds nothing and another
    // is drawn.
    while (out.size() < length) {
        unsigned char byte = 0;
        RandomBytes(&byte, 1);
        // 252 = 7 * 36: dropping the rest keeps every character equally likely.
        if (byte < 252) out += alphabet[byte % 36];
    }
    return out;
}

std::string Sha256Hex(std::string_view text) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_Digest(text.data(), text.size(), digest, &length, EVP_sha256(), nullptr) != 1)
        throw std::runtime_error("SHA-256 failed");
    return Hex(digest, length);
}

// The stored text has six fields, "scrypt$15$8$1$" at the default cost, then 32 hex digits of salt
// and 64 of hash. VerifyPassword relies on this order. A fresh salt each time means that the same
// secret gives a different text on every call.
std::string HashPassword(std::string_view secret, const PasswordCost& cost) {
    unsigned char salt[16];
    RandomBytes(salt, sizeof salt);
    const std::string saltText(reinterpret_cast<const char*>(salt), sizeof salt);
    auto hash = Scrypt(secret, saltText, cost.costLog2, cost.blockSize, cost.parallel);
    return "scrypt$" + std::to_string(cost.costLog2) + "$" + std::to_string(cost.blockSize) + "$" +
           std::to_string(cost.parallel) + "$" + Hex(salt, sizeof salt) + "$" + Hex(hash.data(), hash.size());
}

bool VerifyPassword(std::string_view secret, std::string_view stored) {
    std::vector<std::string_view> fields;
    size_t start = 0;
    while (true) {
        const size_t end = stored.find('$', start);
        // The last field has no `$` after it, so substr is given npos and takes the rest; the loop
        // ends there.
        fields.push_back(stored.substr(start, end == std::string_view::npos ? end : end - start));
        if (end == std::string_view::npos) break;
        start = end + 1;
    }
    if (fields.size() != 6 || fields[0] != "scrypt") return false;
    int numbers[3] = {0, 0, 0};
    for (int i = 0; i < 3; ++i) {
        auto field = fields[1 + i];
        auto [end, ec] = std::from_chars(field.data(), field.data() + field.size(), numbers[i]);
        if (ec != std::errc() || end != field.data() + field.size()) return false;
    }
    // The bounds are checked before Scrypt is called, because there costLog2 becomes a shift count
    // and all three numbers are multiplied into the memory limit.
    if (numbers[0] < 1 || numbers[0] > 22 || numbers[1] < 1 || numbers[1] > 32 || numbers[2] < 1 ||
        numbers[2] > 16)
        return false;
    auto salt = Unhex(fields[4]);
    auto expected = Unhex(fields[5]);
    if (!salt || !expected) return false;
    auto hash = Scrypt(secret, *salt, numbers[0], numbers[1], numbers[2]);
    // A stored hash that is not 32 bytes long fails here by its length, so a shortened one does
    // not match.
    return ConstantTimeEquals(std::string_view(reinterpret_cast<const char*>(hash.data()), hash.size()),
                              *expected);
}

std::string TokenSigner::Issue(const TokenClaims& claims) const {
    loom::crypto::JwtBuilder builder;
    builder.AddClaim("sub", std::to_string(claims.account));
    builder.AddClaim("sid", std::to_string(claims.session));
    builder.AddClaim("exp", std::to_string(claims.expires));
    return builder.SignHs256(key_);
}

// Checks the token alone; whether the session is still the account's current one is left to the
// caller.
std::optional<TokenClaims> TokenSigner::Verify(std::string_view token, int64_t nowSeconds) const {
    auto claims = VerifiedPayload(token, key_);
    // Identity tokens are signed with the same key, so a valid signature does not tell the two
    // kinds apart. Issue sets no `iss`, and a token that has one is refused here.
    if (!claims || claims->contains("iss")) return std::nullopt;
    auto account = Number(*claims, "sub");
    auto session = Number(*claims, "sid");
    auto expires = Number(*claims, "exp");
    // The expiry second itself is already too late: a token with exp 100 passes at 99 and is
    // refused at 100.
    if (!account || !session || !expires || *expires <= nowSeconds) return std::nullopt;
    return TokenClaims{*account, *session, *expires};
}

std::string TokenSigner::IssueIdentity(const std::string& subject, int64_t expires) const {
    loom::crypto::JwtBuilder builder;
    builder.AddClaim("iss", "quillmoor-local-sign-in");
    builder.AddClaim("sub", subject);
    builder.AddClaim("exp", std::to_string(expires));
    return builder.SignHs256(key_);
}

std::optional<std::string> TokenSigner::VerifyIdentity(std::string_view token, int64_t nowSeconds) const {
    auto claims = VerifiedPayload(token, key_);
    // The counterpart of the test in Verify: without this exact issuer, an access token would be
    // read as an identity whose subject is the account number.
    if (!claims || !claims->contains("iss") || (*claims)["iss"] != "quillmoor-local-sign-in")
        return std::nullopt;
    auto expires = Number(*claims, "exp");
    if (!expires || *expires <= nowSeconds || !claims->contains("sub") || !(*claims)["sub"].is_string())
        return std::nullopt;
    std::string subject = (*claims)["sub"].get<std::string>();
    if (subject.empty()) return std::nullopt;
    return subject;
}

std::map<std::string, std::string> SignedClaims(std::string_view body, std::string_view sharedKey) {
    Json doc = Json::parse(body, nullptr, false);
    if (doc.is_discarded() || !doc.is_object() || !doc.contains("jwt") || !doc["jwt"].is_string())
        throw SignatureError("jwt: the body must be {\"jwt\": a signed token}");
    auto claims = VerifiedPayload(doc["jwt"].get_ref<const std::string&>(), sharedKey);
    // VerifiedPayload gives no reason, so this one message also covers a malformed token, another
    // algorithm and a payload that is no JSON object.
    if (!claims) throw SignatureError("jwt: the token's signature does not verify");
    std::map<std::string, std::string> out;
    for (const auto& [name, value] : claims->items()) {
        // One claim that is not a text refuses the whole body, so callers never get a partial map.
        if (!value.is_string()) throw SignatureError("jwt: claim " + name + " must be a text");
        out[name] = value.get<std::string>();
    }
    return out;
}

}  // namespace Quillmoor::DevBackend
