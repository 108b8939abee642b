#include "platform/engine/Assert.h"

#include <cstdlib>
#include <string>

#include "platform/engine/Log.h"

namespace loom {

void AssertLogged(std::string_view expr, std::string_view message, const char* file, int line) {
    std::string text = "Assertion failed: ";
    text.append(expr).append(" (").append(message).append(") at ").append(file).append(":").append(
        std::to_string(line));
    Log::Error(text);
}

void AssertFailed(std::string_view expr, std::string_view message, const char* file, int line) {
    AssertLogged(expr, message, file, line);
    Log::Flush();  // the queued lines, this one last, reach the log file before the abort
    std::abort();
}

}  // namespace loom
