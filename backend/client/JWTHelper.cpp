/*
 * Wraps claims in a signed token body, looking the key up anew at each signing. A key set in the
 * process wins over the environment variable, and a mutex guards the stored one.
 */
#include "backend/client/JWTHelper.h"

#include <cstdlib>
#include <mutex>
#include <optional>

#include "backend/client/APIException.h"
#include "backend/records/Json.h"

namespace Quillmoor::APIs {

namespace {
std::mutex keyMutex;
std::optional<std::string> sharedKey;

std::optional<std::string> CurrentKey() {
    std::lock_guard lock(keyMutex);
    if (sharedKey) return sharedKey;
    // A variable that is set but empty counts as no key.
    if (const char* env = std::getenv("QUILLMOOR_JWT_SHARED_KEY"); env && *env) return std::string(env);
    return std::nullopt;
}
}  // namespace

void JWTHelper::SetSharedKey(std::string key) {
    std::lock_guard lock(keyMutex);
    // An empty key clears the stored one, so the environment variable applies again.
    if (key.empty()) {
        sharedKey.reset();
    } else {
        sharedKey = std::move(key);
    }
}

bool JWTHelper::HasSharedKey() {
    return CurrentKey().has_value();
}

loom::crypto::JwtBuilder JWTHelper::GetJwtBuilder() {
    return {};
}

std::string JWTHelper::ToJWTJSON(const loom::crypto::JwtBuilder& builder) {
    auto key = CurrentKey();
    if (!key) throw InvalidOperationException("JWTHelper: no token-signing key is configured");
    Json body = Json::object();
    body["jwt"] = builder.SignHs256(*key);
    return body.dump();
}

}  // namespace Quillmoor::APIs
