#pragma once
// The system clipboard. A headless run keeps it inside the process; a
// presentation backend may install the real one.

#include <functional>
#include <string>
#include <string_view>

namespace loom {

class Clipboard {
public:
    static std::string systemCopyBuffer();
    static void SetSystemCopyBuffer(std::string_view text);
    // A backend's clipboard; null functions restore the in-process one.
    static void SetBackend(std::function<std::string()> read, std::function<void(std::string_view)> write);
};

}  // namespace loom
