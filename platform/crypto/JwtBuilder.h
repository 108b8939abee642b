#pragma once
// Compact JSON web tokens signed with HMAC-SHA256: the standard header
// {"alg":"HS256","typ":"JWT"} and a payload of string claims in the order they
// were added, nothing else (no issue or expiry time).

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace loom::crypto {

class JwtBuilder {
public:
    // A claim added twice keeps its first place and takes the new value.
    JwtBuilder& AddClaim(std::string name, std::string value);
    const std::vector<std::pair<std::string, std::string>>& claims() const { return claims_; }

    // The payload's JSON text, compact.
    std::string PayloadJson() const;
    // header.payload.signature, each part base64url without padding. The key
    // is used as bytes; it never appears in the token.
    std::string SignHs256(std::string_view key) const;

private:
    std::vector<std::pair<std::string, std::string>> claims_;
};

std::string Base64UrlEncode(std::string_view bytes);
std::optional<std::string> Base64UrlDecode(std::string_view text);

}  // namespace loom::crypto
