#pragma once
// The rules every analytics event key passes before anything is sent.

#include <string>
#include <string_view>
#include <vector>

namespace Quillmoor::Core::Analytics {

class AnalyticsCoreTools {
public:
    // 3 to 40 letters, digits and underscores, not beginning with a digit or
    // with a reserved prefix (case-sensitive). The first rule that fails
    // decides; with `logError` it writes one line to the engine's error log.
    static bool IsEventKeyValid(std::string_view eventKey, bool logError);

    // The services' own event names and prefixes, in check order.
    static const std::vector<std::string>& prefixThatCannotBeUsed();
};

}  // namespace Quillmoor::Core::Analytics
