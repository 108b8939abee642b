// The quillmoor executable: the device client and the dedicated server in one
// binary. The client opens a window when this build has the window backend
// and a display exists; "--headless", a dedicated server or a missing display
// keep it headless. "--frames N" stops after N frames; "--screenshot FILE"
// writes the last frame as a PNG (without a display, through SDL's dummy
// video driver); "--window WxH" and "--fullscreen" size the window.
// "--check-wiring" boots the road the command line chooses (the dedicated
// server's or the device's), names every required link that boot left
// unset, and exits with 1 when there is one, else 0, without running a frame.
// "--script FILE" plays an input script on the window (without a display,
// SDL's dummy video driver) and ends with its status: docs/input-scripts.md;
// a malformed script stops the run before the boot with its line and reason.
// SIGTERM quits (a dedicated server drains first), SIGHUP reopens the log
// files: app/ServerLifecycle.h.

#include <charconv>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "app/Boot.h"
#include "app/ServerLifecycle.h"
#include "core/settings/ApplicationSettings.h"
#include "platform/engine/Application.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/PlayerPrefs.h"
#include "platform/input/InputSystem.h"
#ifdef QUILLMOOR_WINDOW
#include "app/ScriptRunner.h"
#include "platform/window/Client.h"
#endif

namespace {

struct Options {
    bool headless = false;
    long long frames = -1;  // run until quit
    std::string screenshot;
    int windowWidth = 1136;
    int windowHeight = 640;
    bool fullscreen = false;
    bool checkWiring = false;
    std::string script;
};

bool ParseSize(std::string_view v, int& width, int& height) {
    auto x = v.find('x');
    if (x == std::string_view::npos) return false;
    auto whole = [](std::string_view t, int& out) {
        auto [p, ec] = std::from_chars(t.data(), t.data() + t.size(), out);
        return ec == std::errc() && p == t.data() + t.size() && out >= 1 && out <= 16384;
    };
    return whole(v.substr(0, x), width) && whole(v.substr(x + 1), height);
}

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
        } else if (arg == "--screenshot") {
            if (i + 1 >= argc || std::string_view(argv[i + 1]).empty()) {
                loom::Log::Error("quillmoor: --screenshot needs a file name");
                return false;
            }
            out.screenshot = argv[++i];
        } else if (arg == "--window") {
            if (i + 1 >= argc || !ParseSize(argv[i + 1], out.windowWidth, out.windowHeight)) {
                loom::Log::Error("quillmoor: --window needs a size such as 1136x640");
                return false;
            }
            ++i;
        } else if (arg == "--script") {
            if (i + 1 >= argc || std::string_view(argv[i + 1]).empty()) {
                loom::Log::Error("quillmoor: --script needs a file name");
                return false;
            }
            out.script = argv[++i];
        } else if (arg == "--fullscreen") {
            out.fullscreen = true;
        } else if (arg == "--check-wiring") {
            out.checkWiring = true;
        }
        // Anything else belongs to the game's own command line.
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    loom::Application::SetCommandLineArgs(argc, argv);
    Quillmoor::App::InstallLogOutput();
    Options options;
    if (!ParseOptions(argc, argv, options)) return 2;
#ifdef QUILLMOOR_WINDOW
    std::unique_ptr<Quillmoor::App::ScriptRunner> script;
    if (!options.script.empty()) {
        std::string error;
        script = Quillmoor::App::ScriptRunner::Load(options.script, &error);
        if (!script) {
            loom::Log::Error("quillmoor: the script " + options.script + ": " + error);
            return 2;
        }
    }
#else
    if (!options.script.empty()) {
        loom::Log::Error("quillmoor: --script needs a window, and this build has no window backend");
        return 2;
    }
#endif

    loom::Engine engine;
    Quillmoor::App::InstallSignalHandlers();
    loom::Log::Info("Quillmoor " + loom::Application::version() + ": booting" +
                    (options.headless ? " headless" : ""));
    loom::Log::Info("Quillmoor: persistent data in '" + loom::Application::persistentDataPath() +
                    "', streaming assets in '" + loom::Application::streamingAssetsPath() + "'");
    Quillmoor::App::Boot();

    // The window, or the reason the run stays headless.
    std::string headlessBecause = options.headless ? "--headless"
                                  : Quillmoor::Settings::ApplicationSettings::IsDedicatedServer()
                                      ? "a dedicated server"
                                      : "";
    loom::input::InputSystem input;
    if (!Quillmoor::Settings::ApplicationSettings::IsDedicatedServer())
        Quillmoor::App::InstallPlayerControls(input);
    if (options.checkWiring) {
        const int result = Quillmoor::App::CheckWiring();
        Quillmoor::App::Shutdown();
        return result;
    }
#ifdef QUILLMOOR_WINDOW
    std::unique_ptr<loom::window::Client> client;
    if (headlessBecause.empty()) {
        loom::window::WindowSettings settings;
        settings.width = options.windowWidth;
        settings.height = options.windowHeight;
        if (options.fullscreen) settings.mode = loom::FullScreenMode::FullScreenWindow;
        auto set = [](const char* name) {
            const char* v = std::getenv(name);
            return v && *v;
        };
        const bool display = set("DISPLAY") || set("WAYLAND_DISPLAY") || set("SDL_VIDEODRIVER");
        const bool offscreen = !options.screenshot.empty() || !options.script.empty();
        if (!display && offscreen) settings.videoDriver = "dummy";
        if (!display && !offscreen) {
            headlessBecause = "no display was found";
        } else {
            std::string error;
            client = loom::window::Client::Open(engine, &input, settings, &error);
            if (!client) headlessBecause = "no window could be opened: " + error;
        }
    }
    if (client) {
        input.AttachTo(engine);
        if (script) script->Start(engine, *client);
        loom::Log::Info("Quillmoor: drawing in a window of " + std::to_string(client->window().pixelWidth()) +
                        " x " + std::to_string(client->window().pixelHeight()) + " pixels");
    }
#else
    if (headlessBecause.empty()) headlessBecause = "this build has no window backend (SDL2 was not found)";
#endif
    if (!headlessBecause.empty()) {
        loom::Log::Info("Quillmoor: running headless: " + headlessBecause);
        if (!options.screenshot.empty() || !options.script.empty()) {
            loom::Log::Error(std::string("quillmoor: ") +
                             (options.script.empty() ? "--screenshot" : "--script") +
                             " needs a window, and the run is headless: " + headlessBecause);
            Quillmoor::App::Shutdown();
            return 2;
        }
    }
    // A screenshot is of the last frame; without --frames or a script, of the first.
    if (!options.screenshot.empty() && options.script.empty() && options.frames < 0) options.frames = 1;
    loom::Log::Info("Quillmoor: " + std::to_string(loom::Application::EffectiveFrameRate()) +
                    " frames a second, " + std::to_string(loom::Application::systemMemorySize()) +
                    " MB of memory");

    // SIGTERM, SIGHUP and the dedicated server's empty room, between frames.
    std::optional<Quillmoor::App::ServerLifecycle> lifecycle;
    lifecycle.emplace();
    // The frame rate is read every frame: the game may change it while it runs.
    auto next = std::chrono::steady_clock::now();
    for (long long frame = 0; options.frames < 0 || frame < options.frames; ++frame) {
#ifdef QUILLMOOR_WINDOW
        if (client && !options.screenshot.empty() && frame == options.frames - 1)
            client->RequestScreenshot(options.screenshot);
#endif
        engine.RunFrame();
        lifecycle->Step();
        if (engine.quitRequested()) break;
        const auto frameTime = std::chrono::duration<double>(1.0 / loom::Application::EffectiveFrameRate());
        next += std::chrono::duration_cast<std::chrono::steady_clock::duration>(frameTime);
        auto now = std::chrono::steady_clock::now();
        if (next < now) next = now;  // a slow frame does not make the next ones rush
        std::this_thread::sleep_until(next);
    }
    lifecycle.reset();
    int exitCode = loom::Application::exitCode();
#ifdef QUILLMOOR_WINDOW
    if (client && !options.screenshot.empty() && client->screenshotResult() != std::optional<bool>(true))
        exitCode = 1;
    script.reset();
    input.Detach();
    client.reset();
#endif
    loom::PlayerPrefs::Save();
    Quillmoor::App::Shutdown();
    loom::Log::Info("Quillmoor: ran " + std::to_string(engine.time().frameCount) + " frames, exiting");
    return exitCode;
}
