#pragma once
// The windowed client of one engine: a window, the world and the UI stage
// drawn into it every frame, and SDL's input fed to the input system and the
// stage. It joins the frame loop with two hooks: in the Input phase, before
// the input system, it takes SDL's events; in the Render phase it draws the
// world, then the stage on top, and presents. Frame pacing stays with the
// main loop, at the engine's target frame rate. It also plays the game's
// sound events (Sound.h); a display-less window plays them to SDL's "dummy"
// audio output unless SDL_AUDIODRIVER names another.

#include <memory>
#include <optional>
#include <string>

#include "platform/window/InputBridge.h"
#include "platform/window/Painter.h"
#include "platform/window/Pictures.h"
#include "platform/window/Sound.h"
#include "platform/window/StageDrawer.h"
#include "platform/window/Window.h"
#include "platform/window/WorldDrawer.h"

namespace loom {
class Engine;
}
namespace loom::input {
class InputSystem;
}

namespace loom::window {

class Client {
public:
    // Opens the window; null, with `error`, when there is no display (or no
    // renderer). `input` may be null (the stage still gets input).
    static std::unique_ptr<Client> Open(Engine& engine, input::InputSystem* input,
                                        const WindowSettings& settings, std::string* error = nullptr);
    ~Client();
    Client(const Client&) = delete;
    Client& operator=(const Client&) = delete;

    Window& window() { return *window_; }
    Painter& painter() { return *painter_; }
    Pictures& pictures() { return *pictures_; }
    WorldDrawer& world() { return *world_; }
    StageDrawer& stage() { return *stage_; }
    InputBridge& input() { return *input_; }
    // The sound output; null when the settings ask for none or there is no
    // audio output (the game then runs silent).
    SoundOutput* sound() { return sound_.get(); }

    // Draws the world and the stage into the window, without presenting.
    void Draw();
    // Writes the next drawn frame to a PNG file (before it is presented); the
    // outcome is logged and kept in screenshotResult().
    void RequestScreenshot(std::string path) { screenshot_ = std::move(path); }
    // True once a requested screenshot is written, false when writing failed,
    // none while nothing was requested.
    std::optional<bool> screenshotResult() const { return screenshotResult_; }

private:
    Client() = default;
    void Frame();

    Engine* engine_ = nullptr;
    std::unique_ptr<Window> window_;
    std::unique_ptr<Painter> painter_;
    std::unique_ptr<Pictures> pictures_;
    std::unique_ptr<WorldDrawer> world_;
    std::unique_ptr<StageDrawer> stage_;
    std::unique_ptr<InputBridge> input_;
    std::shared_ptr<SoundOutput> sound_;
    uint64_t inputHook_ = 0;
    uint64_t renderHook_ = 0;
    std::optional<std::string> screenshot_;
    std::optional<bool> screenshotResult_;
    int64_t frames_ = 0;
};

}  // namespace loom::window
