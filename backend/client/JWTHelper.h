#pragma once
// Signs the request bodies that the backend accepts only with a valid token:
// HS256 tokens with string claims, sent as {"jwt": token}.
//
// The signing key is shared with the backend and is a setting of the build's
// configuration, never part of the source: SetSharedKey at boot, or
// $QUILLMOOR_JWT_SHARED_KEY. Without a key nothing is signed: signing fails
// with InvalidOperationException. The key is never logged and never sent.

#include <string>

#include "platform/crypto/JwtBuilder.h"

namespace Quillmoor::APIs {

class JWTHelper {
public:
    static void SetSharedKey(std::string key);
    static bool HasSharedKey();

    static loom::crypto::JwtBuilder GetJwtBuilder();
    // {"jwt": the signed token}
    static std::string ToJWTJSON(const loom::crypto::JwtBuilder& builder);
};

}  // namespace Quillmoor::APIs
