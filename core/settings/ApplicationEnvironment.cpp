/*
 * Keeps one process-wide argument list behind a mutex and works out the data folders afresh at
 * each call from the Linux process link and the environment.
 */
#include "core/settings/ApplicationEnvironment.h"

#include <cstdlib>
#include <filesystem>
#include <mutex>

namespace Quillmoor::Settings::ApplicationEnvironment {

namespace {
std::mutex mutex;
std::vector<std::string>& Arguments() {
    static std::vector<std::string> arguments;
    return arguments;
}
}  // namespace

void SetCommandLineArguments(int argc, const char* const* argv) {
    std::vector<std::string> args;
    // Starts at 1 to skip the program name; a null entry becomes an empty string, since
    // std::string cannot be built from null.
    for (int i = 1; i < argc; ++i) args.emplace_back(argv[i] ? argv[i] : "");
    SetCommandLineArguments(std::move(args));
}

void SetCommandLineArguments(std::vector<std::string> arguments) {
    std::lock_guard lock(mutex);
    Arguments() = std::move(arguments);
}

const std::vector<std::string>& CommandLineArguments() {
    std::lock_guard lock(mutex);
    return Arguments();
}

std::string ApplicationDataPath() {
    std::error_code ec;
    auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) return std::filesystem::current_path(ec).string();
    return exe.parent_path().string();
}

// An empty variable counts as unset. QUILLMOOR_DATA_DIR is used as it stands, while
// XDG_DATA_HOME=/srv/data gives /srv/data/quillmoor.
std::string PersistentDataPath() {
    if (const char* dir = std::getenv("QUILLMOOR_DATA_DIR"); dir && *dir) return dir;
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return std::string(xdg) + "/quillmoor";
    if (const char* home = std::getenv("HOME"); home && *home) return std::string(home) + "/.local/share/quillmoor";
    return "./quillmoor";
}

}  // namespace Quillmoor::Settings::ApplicationEnvironment
