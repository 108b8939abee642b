// The quillmoor executable: the device client and the dedicated server in one
// binary. "--headless" runs without a window; "--frames N" stops after N frames.

#include <charconv>
#include <cstdlib>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "core/settings/ApplicationEnvironment.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"

namespace {

struct Options {
    bool headless = false;
    long long frames = -1;  // run until quit
    int targetFrameRate = 60;
};

bool ParseOptions(int argc, char** argv, Options& out) {
    for (int i = 1; i < argc; ++i) {
        std::string_view arg = argv[i];
        if (arg == "--headless") {
            out.headless = true;
        } else if (arg == "--frames") {
            if (i + 1 >= argc) {
                loom::Log::Error("quillmoor: --frames needs a number");
                return false;
            }
            std::string_view v = argv[++i];
            auto [p, ec] = std::from_chars(v.data(), v.data() + v.size(), out.frames);
            if (ec != std::errc() || p != v.data() + v.size() || out.frames < 0) {
                loom::Log::Error("quillmoor: --frames needs a whole number of at least 0, not '" + std::string(v) + "'");
                return false;
            }
        }
        // Anything else belongs to the game's own command line.
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    if (!ParseOptions(argc, argv, options)) return 2;
    Quillmoor::Settings::ApplicationEnvironment::SetCommandLineArguments(argc, argv);

    loom::Engine engine;
    loom::Log::Info(std::string("Quillmoor: booting") + (options.headless ? " headless" : ""));

    const auto frameTime = std::chrono::duration<double>(1.0 / options.targetFrameRate);
    auto next = std::chrono::steady_clock::now();
    for (long long frame = 0; options.frames < 0 || frame < options.frames; ++frame) {
        engine.RunFrame();
        if (engine.quitRequested()) break;
        next += std::chrono::duration_cast<std::chrono::steady_clock::duration>(frameTime);
        std::this_thread::sleep_until(next);
    }
    loom::Log::Info("Quillmoor: ran " + std::to_string(engine.time().frameCount) + " frames, exiting");
    return 0;
}
