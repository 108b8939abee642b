/*
 * Decides whether a text may serve as an analytics event key. The checks run from cheap to broad:
 * empty, length, characters, leading digit, then reserved prefixes. Every refusal goes through one
 * helper that logs on request and returns false. Later checks lean on earlier ones, so their order
 * matters both for correctness and for which message is logged. The only state is the constant
 * prefix list.
 */
#include "core/analytics/AnalyticsCoreTools.h"

#include "platform/engine/Log.h"

namespace Quillmoor::Core::Analytics {

// Built once, on the first call, and alive until the program ends, so callers may keep the
// reference. Whole event names act as prefixes as well: "error" also refuses "error_shop" and
// "errors", whereas "ga_" leaves "game_over" alone.
const std::vector<std::string>& AnalyticsCoreTools::prefixThatCannotBeUsed() {
    static const std::vector<std::string> list{"ad_activeview",
                                               "ad_click",
                                               "ad_exposure",
                                               "ad_impression",
                                               "ad_query",
                                               "ad_reward",
                                               "adunit_exposure",
                                               "app_background",
                                               "app_clear_data",
                                               "app_exception",
                                               "app_remove",
                                               "app_store_refund",
                                               "app_store_subscription_cancel",
                                               "app_store_subscription_convert",
                                               "app_store_subscription_renew",
                                               "app_update",
                                               "app_upgrade",
                                               "dynamic_link_app_open",
                                               "dynamic_link_app_update",
                                               "dynamic_link_first_open",
                                               "error",
                                               "first_open",
                                               "first_visit",
                                               "in_app_purchase",
                                               "notification_dismiss",
                                               "notification_foreground",
                                               "notification_open",
                                               "notification_receive",
                                               "os_update",
                                               "session_start",
                                               "session_start_with_rollout",
                                               "user_engagement",
                                               "firebase_",
                                               "google_",
                                               "ga_"};
    return list;
}

namespace {
// Returns false whatever happens, so a caller can refuse in a single return statement. The message
// is put together before the call, even when it is not logged.
bool Refuse(bool logError, const std::string& line) {
    if (logError) loom::Log::Error(line);
    return false;
}
// The length in 16-bit text units of a UTF-8 text.
size_t Utf16Length(std::string_view text) {
    size_t units = 0;
    // The bytes are read as unsigned char because a plain char may be signed, and then c >= 0xF0
    // would never hold. A two-byte letter counts 1, a four-byte emoji counts 2. Malformed text is
    // counted, not detected.
    for (unsigned char c : text) {
        if ((c & 0xC0) != 0x80) ++units;  // a lead byte or ASCII
        if (c >= 0xF0) ++units;           // outside the basic plane: a surrogate pair
    }
    return units;
}
// ASCII only and independent of the locale; every byte of a multi-byte character fails.
bool IsKeyCharacter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}
}  // namespace

bool AnalyticsCoreTools::IsEventKeyValid(std::string_view eventKey, bool logError) {
    if (eventKey.empty()) return Refuse(logError, "IsEventKeyValid: eventKey is null! returning false...");
    const std::string key(eventKey);
    const size_t length = Utf16Length(key);
    // Length is judged before characters, so two accented letters, four bytes but two units, are
    // refused as too short and not as invalid. Lengths 3 and 40 both pass.
    if (length < 3) {
        return Refuse(logError, "AnalyticsUtilities.IsEventKeyValid: (" + key +
                                    ") eventKey.Length is too short! returning false...");
    }
    if (length >= 41) {
        return Refuse(logError,
                      "IsEventKeyValid: (" + key + ") eventKey.Length is too long! returning false...");
    }
    for (char c : key) {
        if (!IsKeyCharacter(c)) {
            return Refuse(logError,
                          "IsEventKeyValid: (" + key +
                              ") eventKey contains invalid characters! Can only contain letters, digits, "
                              "and underscores. returning false...");
        }
    }
    // Reading key[0] relies on the checks above, which have already turned away an empty key.
    if (key[0] >= '0' && key[0] <= '9') {
        return Refuse(logError, "IsEventKeyValid: (" + key +
                                    ") eventKey cannot starts with a digit! returning false...");
    }
    for (const auto& prefix : prefixThatCannotBeUsed()) {
        // Case counts: "first_open_shop" is refused and "First_open_shop" passes. The message does
        // not say which prefix matched.
        if (key.starts_with(prefix)) {
            return Refuse(logError,
                          "IsEventKeyValid: (" + key +
                              ") eventKey cannot contain any of the reserved prefixes. returning false...");
        }
    }
    return true;
}

}  // namespace Quillmoor::Core::Analytics
