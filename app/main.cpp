// The quillmoor executable: the device client and the dedicated server in one
// binary. "--headless" runs without a window; "--frames N" stops after N frames.

#include <charconv>
#include <chrono>
#include <cstdlib>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "app/Boot.h"
#include "maps/definitions/MapDataLinks.h"
#include "platform/engine/Application.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/PlayerPrefs.h"

namespace {

struct Options {
    bool headless = false;
    long long frames = -1;  // run until quit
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
                loom::Log::Error("quillmoor: --frames needs a whole number of at least 0, not '" +
                                 std::string(v) + "'");
                return false;
            }
        }
        // Anything else belongs to the game's own command line.
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    loom::Application::SetCommandLineArgs(argc, argv);
    Options options;
    if (!ParseOptions(argc, argv, options)) return 2;

    loom::Engine engine;
    loom::Log::Info("Quillmoor " + loom::Application::version() + ": booting" +
                    (options.headless ? " headless" : ""));
    loom::Log::Info("Quillmoor: persistent data in '" + loom::Application::persistentDataPath() +
                    "', streaming assets in '" + loom::Application::streamingAssetsPath() + "'");
    Quillmoor::App::RegisterEngineComponents();
    Quillmoor::Maps::RegisterMapTypes();
    Quillmoor::App::RegisterScenes();
    Quillmoor::App::UnavailableGameHandler gameHandler;
    Quillmoor::App::InstallBootLinks(&gameHandler);
    Quillmoor::App::CreateInitialScene();
    loom::Log::Info("Quillmoor: " + std::to_string(loom::Application::EffectiveFrameRate()) +
                    " frames a second, " + std::to_string(loom::Application::systemMemorySize()) +
                    " MB of memory");

    // The frame rate is read every frame: the game may change it while it runs.
    auto next = std::chrono::steady_clock::now();
    for (long long frame = 0; options.frames < 0 || frame < options.frames; ++frame) {
        engine.RunFrame();
        if (engine.quitRequested()) break;
        const auto frameTime = std::chrono::duration<double>(1.0 / loom::Application::EffectiveFrameRate());
        next += std::chrono::duration_cast<std::chrono::steady_clock::duration>(frameTime);
        auto now = std::chrono::steady_clock::now();
        if (next < now) next = now;  // a slow frame does not make the next ones rush
        std::this_thread::sleep_until(next);
    }
    loom::PlayerPrefs::Save();
    Quillmoor::App::Shutdown();
    loom::Log::Info("Quillmoor: ran " + std::to_string(engine.time().frameCount) + " frames, exiting");
    return loom::Application::exitCode();
}
