#pragma once
// The calls the layers below analytics make into it: an event logged even
// when ordinary logging is off, with or without one text parameter (the
// second form is sent unchecked). The boot installs both; without them the
// calls do nothing.

#include <functional>
#include <string>

namespace Quillmoor {

struct AnalyticsLog {
    static inline std::function<void(const std::string& key)> forceLogEvent;
    static void ForceLogEvent(const std::string& key) {
        if (forceLogEvent) forceLogEvent(key);
    }
    static inline std::function<void(const std::string& key, const std::string& parameterKey,
                                     const std::string& parameterValue)>
        forceLogEventWithParameter;
    static void ForceLogEvent(const std::string& key, const std::string& parameterKey,
                              const std::string& parameterValue) {
        if (forceLogEventWithParameter) forceLogEventWithParameter(key, parameterKey, parameterValue);
    }
};

}  // namespace Quillmoor
