#pragma once
// The window and its renderer. The engine's Screen facts follow the window:
// its size in pixels (high-DPI aware: pixels of the drawable, not points),
// its full-screen mode and its display's refresh rate, reported when it opens
// and whenever it changes; a size or mode the game sets through
// Screen::SetResolution is applied to the window. The UI root is sized to
// the design resolution that fits it (its content scale).
//
// SDL's display-less video drivers ("dummy", "offscreen") give a window
// without a display, drawn by the software renderer, so screenshots and tests
// need no display. "dummy" is the one to use: "offscreen" loads the system's
// EGL libraries, which leak at exit.

#include <SDL.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/engine/Screen.h"
#include "platform/engine/Signal.h"

namespace loom::window {

struct WindowSettings {
    std::string title = "Quillmoor";
    int width = 1136;  // window size in screen points
    int height = 640;
    FullScreenMode mode = FullScreenMode::Windowed;
    bool resizable = true;
    bool highDpi = true;
    // SDL's video driver; empty lets SDL choose. "dummy" needs no display.
    std::string videoDriver;
    // Plays the game's sound events through SDL's audio output (see Sound.h).
    bool sound = true;
    // The UI's design resolution, fitted into the window.
    int designWidth = 1136;
    int designHeight = 640;
};

class Window {
public:
    // Opens the window, or returns null with `error` saying why (no display,
    // no video driver, no renderer).
    static std::unique_ptr<Window> Open(const WindowSettings& settings, std::string* error = nullptr);
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    SDL_Window* sdlWindow() const { return window_; }
    SDL_Renderer* renderer() const { return renderer_; }
    const WindowSettings& settings() const { return settings_; }
    // The drawable size in pixels.
    int pixelWidth() const { return pixelWidth_; }
    int pixelHeight() const { return pixelHeight_; }
    // Drawable pixels per window point (above 1 on high-DPI displays).
    float pixelsPerPointX() const { return pixelsPerPointX_; }
    float pixelsPerPointY() const { return pixelsPerPointY_; }
    // The UI's window pixels per stage pixel.
    float contentScale() const;
    // Whether the window is on a display-less video driver.
    bool displayless() const { return displayless_; }

    // Reads the window's size again and reports it (after a resize event).
    void SizeChanged();
    void SetSize(int width, int height);
    void SetFullScreenMode(FullScreenMode mode);

    // The pixels drawn so far this frame, as RGBA bytes, row by row from the
    // top; empty when they cannot be read.
    std::vector<uint8_t> ReadPixels() const;
    // Writes what is drawn so far this frame to a PNG file; false, with
    // `error`, when it cannot.
    bool SavePng(const std::string& path, std::string* error = nullptr) const;
    void Present();

private:
    Window() = default;
    void Report();

    WindowSettings settings_;
    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    int pixelWidth_ = 0, pixelHeight_ = 0;
    float pixelsPerPointX_ = 1.0f, pixelsPerPointY_ = 1.0f;
    bool reporting_ = false;
    bool displayless_ = false;
    SignalConnection resolutionChanged_;
};

}  // namespace loom::window
