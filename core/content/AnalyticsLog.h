#pragma once
// The calls the layers below analytics make into it: an event logged even
// when ordinary logging is off, with or without one text parameter (the
// second form is sent unchecked). The boot installs both; without them the
// calls do nothing.

#include <functional>
#include <string>

#include "core/wiring/RequiredLink.h"

namespace Quillmoor {

struct AnalyticsLog {
    static inline Wiring::RequiredLink<void(const std::string& key)> forceLogEvent{
        "AnalyticsLog::forceLogEvent", Wiring::Road::Device | Wiring::Road::Server};
    static void ForceLogEvent(const std::string& key) {
        if (forceLogEvent) forceLogEvent(key);
    }
    static inline Wiring::RequiredLink<void(const std::string& key, const std::string& parameterKey,
                                            const std::string& parameterValue)>
        forceLogEventWithParameter{"AnalyticsLog::forceLogEventWithParameter",
                                   Wiring::Road::Device | Wiring::Road::Server};
    static void ForceLogEvent(const std::string& key, const std::string& parameterKey,
                              const std::string& parameterValue) {
        if (forceLogEventWithParameter) forceLogEventWithParameter(key, parameterKey, parameterValue);
    }
};

}  // namespace Quillmoor
