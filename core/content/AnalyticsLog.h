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
};

}  // namespace Quillmoor
