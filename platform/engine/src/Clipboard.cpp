/*
 * Gives the process one clipboard: reads and writes go to the backend functions when they are set
 * and otherwise to an in-memory string, all under one mutex.
 */
#include "platform/engine/Clipboard.h"

#include <mutex>

namespace loom {

namespace {
struct ClipboardState {
    std::mutex mutex;
    std::string text;
    std::function<std::string()> read;
    std::function<void(std::string_view)> write;
};
ClipboardState& State() {
    // Never freed, so calls made during static destruction still find it.
    static ClipboardState* state = new ClipboardState();
    return *state;
}
}  // namespace

std::string Clipboard::systemCopyBuffer() {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    // The backend runs with the lock held, so it must not call Clipboard itself.
    return s.read ? s.read() : s.text;
}

void Clipboard::SetSystemCopyBuffer(std::string_view text) {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    if (s.write) {
        s.write(text);
    } else {
        s.text = std::string(text);
    }
}

void Clipboard::SetBackend(std::function<std::string()> read, std::function<void(std::string_view)> write) {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    s.read = std::move(read);
    s.write = std::move(write);
}

}  // namespace loom
