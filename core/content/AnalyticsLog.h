#pragma once
// The one call the content layer makes into analytics: an event logged even
// when ordinary logging is off. The analytics manager installs it; without
// it the call does nothing.

#include <functional>
#include <string>

namespace Quillmoor {

struct AnalyticsLog {
    static inline std::function<void(const std::string& key)> forceLogEvent;
    static void ForceLogEvent(const std::string& key) {
        if (forceLogEvent) forceLogEvent(key);
    }
    // An event with one text parameter, sent without checking the key.
    static inline std::function<void(const std::string& key, const std::string& parameter, const std::string& value)>
        forceLogEventWithParameter;
    static void ForceLogEvent(const std::string& key, const std::string& parameter, const std::string& value) {
        if (forceLogEventWithParameter) forceLogEventWithParameter(key, parameter, value);
    }
};

}  // namespace Quillmoor
