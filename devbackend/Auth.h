#pragma once
// The development backend's secrets: password hashes, its own access tokens,
// the check of the request bodies the client signs with the shared key, and
// the dedicated servers' key.
//
// Nothing here logs; callers never log what passes through it.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "backend/records/Json.h"

namespace Quillmoor::DevBackend {

// Equal texts, in a time that depends only on their lengths.
bool ConstantTimeEquals(std::string_view a, std::string_view b);

// `bytes` random bytes from the system's generator, as lower-case hex.
std::string RandomHex(size_t bytes);
// `length` characters of lower-case letters and digits (the shared key's form).
std::string RandomAlphanumeric(size_t length);
// SHA-256 of `text` as lower-case hex: how a one-use secret is kept, so the
// store never holds one that could still be used.
std::string Sha256Hex(std::string_view text);

// scrypt over the text the client sends (the password's digest), with a
// salt of its own; the parameters travel in the stored text, so a changed
// cost still reads old hashes. `costLog2` is log2 of scrypt's N.
struct PasswordCost {
    int costLog2 = 15;
    int blockSize = 8;
    int parallel = 1;
};
std::string HashPassword(std::string_view secret, const PasswordCost& cost = {});
bool VerifyPassword(std::string_view secret, std::string_view stored);

// The access tokens this backend hands out: HS256 web tokens over the
// account, its login session and an expiry, signed with a key of the data
// folder. A token of an earlier session is told apart from a broken one, so
// the caller can answer it as a login elsewhere.
struct TokenClaims {
    int64_t account = 0;
    int64_t session = 0;
    int64_t expires = 0;  // Unix seconds
};
class TokenSigner {
public:
    explicit TokenSigner(std::string key) : key_(std::move(key)) {}
    std::string Issue(const TokenClaims& claims) const;
    // None for a token that is malformed, not ours, or past its expiry.
    std::optional<TokenClaims> Verify(std::string_view token, int64_t nowSeconds) const;

    // The local sign-in's identity tokens: a subject and an expiry, under
    // an issuer claim of their own so an access token never passes for one.
    std::string IssueIdentity(const std::string& subject, int64_t expires) const;
    std::optional<std::string> VerifyIdentity(std::string_view token, int64_t nowSeconds) const;

private:
    std::string key_;
};

// A body the client signed with the shared key: {"jwt": token} whose HS256
// signature is checked and whose claims are string values. Throws
// SignatureError (with a message for the answer) when it is not.
class SignatureError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};
std::map<std::string, std::string> SignedClaims(std::string_view body, std::string_view sharedKey);

}  // namespace Quillmoor::DevBackend
