/*
 * Opens an SDL window with its renderer and keeps three views of its size in step: SDL's own, the
 * engine's Screen facts and the UI root's content scale. SizeChanged measures the window and
 * Report passes the result on. In the other direction, a Screen change made by the game arrives
 * through a signal and is applied to the window. The reporting_ flag parts the two directions, so
 * the window does not answer its own report. A frame is read or saved before Present, which hands
 * it to the display.
 */
#include "platform/window/Window.h"

#include <SDL_image.h>

#include <algorithm>

#include "platform/engine/Log.h"
#include "platform/ui/UIRoot.h"

namespace loom::window {
namespace {

// Maximized and windowed both give 0, since neither is a full-screen mode to SDL; Open adds the
// maximized flag itself and SetFullScreenMode maximizes in a second call.
Uint32 SdlMode(FullScreenMode mode) {
    switch (mode) {
        case FullScreenMode::ExclusiveFullScreen:
            return SDL_WINDOW_FULLSCREEN;
        case FullScreenMode::FullScreenWindow:
            return SDL_WINDOW_FULLSCREEN_DESKTOP;
        case FullScreenMode::MaximizedWindow:
        case FullScreenMode::Windowed:
            break;
    }
    return 0;
}

void Fail(std::string* error, std::string text) {
    if (error) *error = std::move(text);
}

}  // namespace

std::unique_ptr<Window> Window::Open(const WindowSettings& settings, std::string* error) {
    if (!settings.videoDriver.empty()) SDL_SetHint(SDL_HINT_VIDEODRIVER, settings.videoDriver.c_str());
    // A touch is not a mouse; draw calls are queued and sent together.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_RENDER_BATCHING, "1");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_GAMECONTROLLER) != 0) {
        Fail(error, std::string("no video: ") + SDL_GetError());
        return nullptr;
    }
    // From here on an early return destroys the Window, whose destructor shuts the subsystems down
    // again. A failed initialisation above returns before there is a Window to destroy.
    std::unique_ptr<Window> w(new Window());
    w->settings_ = settings;
    const std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
    const bool offscreen = driver == "offscreen" || driver == "dummy";
    Uint32 flags = SdlMode(settings.mode);
    if (settings.resizable) flags |= SDL_WINDOW_RESIZABLE;
    if (settings.highDpi) flags |= SDL_WINDOW_ALLOW_HIGHDPI;
    if (settings.mode == FullScreenMode::MaximizedWindow) flags |= SDL_WINDOW_MAXIMIZED;
    if (offscreen) flags |= SDL_WINDOW_HIDDEN;
    w->displayless_ = offscreen;
    w->window_ = SDL_CreateWindow(settings.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                  std::max(settings.width, 1), std::max(settings.height, 1), flags);
    if (!w->window_) {
        Fail(error, std::string("no window: ") + SDL_GetError());
        return nullptr;
    }
    // The software renderer on a display-less driver, else the best there is.
    if (!offscreen) w->renderer_ = SDL_CreateRenderer(w->window_, -1, SDL_RENDERER_ACCELERATED);
    if (!w->renderer_) w->renderer_ = SDL_CreateRenderer(w->window_, -1, SDL_RENDERER_SOFTWARE);
    if (!w->renderer_) {
        Fail(error, std::string("no renderer: ") + SDL_GetError());
        return nullptr;
    }
    SDL_SetRenderDrawBlendMode(w->renderer_, SDL_BLENDMODE_BLEND);
    IMG_Init(IMG_INIT_PNG | IMG_INIT_JPG);
    Window* raw = w.get();
    // The handler holds a bare pointer to the window, which is why the destructor disconnects it
    // before anything else goes.
    w->resolutionChanged_ = Screen::resolutionChanged().Connect([raw](int width, int height) {
        if (raw->reporting_) return;
        // The game asked for another size or mode: the window follows.
        raw->SetFullScreenMode(Screen::fullScreenMode());
        // Screen counts pixels and SetSize takes window points: 2272 pixels at 2 pixels per point
        // ask for 1136 points.
        if (Screen::fullScreenMode() == FullScreenMode::Windowed)
            raw->SetSize(static_cast<int>(static_cast<float>(width) / raw->pixelsPerPointX_),
                         static_cast<int>(static_cast<float>(height) / raw->pixelsPerPointY_));
        // Measures again, as the window system may grant another size than the one asked for.
        raw->SizeChanged();
    });
    w->SizeChanged();
    return w;
}

// The signal goes first so no handler can reach a dying window, then the renderer before the
// window it draws to, and the SDL subsystems last.
Window::~Window() {
    Screen::resolutionChanged().Disconnect(resolutionChanged_);
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (window_) SDL_DestroyWindow(window_);
    IMG_Quit();
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_GAMECONTROLLER);
}

float Window::contentScale() const {
    auto* root = ui::UIRoot::instOrNull();
    return root ? root->contentScaleFactor() : 1.0f;
}

void Window::SizeChanged() {
    int pw = 0, ph = 0, ww = 0, wh = 0;
    SDL_GetRendererOutputSize(renderer_, &pw, &ph);
    SDL_GetWindowSize(window_, &ww, &wh);
    // A size of zero is raised to 1, so the ratios below and those of later callers have a usable
    // size.
    pixelWidth_ = std::max(pw, 1);
    pixelHeight_ = std::max(ph, 1);
    pixelsPerPointX_ = ww > 0 ? static_cast<float>(pixelWidth_) / static_cast<float>(ww) : 1.0f;
    pixelsPerPointY_ = wh > 0 ? static_cast<float>(pixelHeight_) / static_cast<float>(wh) : 1.0f;
    Report();
}

void Window::Report() {
    Uint32 flags = SDL_GetWindowFlags(window_);
    // The desktop full-screen value contains the plain full-screen bit, so it is compared as a
    // whole and tested first; the other way round it would pass for exclusive full screen.
    FullScreenMode mode = (flags & SDL_WINDOW_FULLSCREEN_DESKTOP) == SDL_WINDOW_FULLSCREEN_DESKTOP
                              ? FullScreenMode::FullScreenWindow
                          : (flags & SDL_WINDOW_FULLSCREEN) ? FullScreenMode::ExclusiveFullScreen
                          : (flags & SDL_WINDOW_MAXIMIZED)  ? FullScreenMode::MaximizedWindow
                                                            : FullScreenMode::Windowed;
    SDL_DisplayMode display{};
    int refresh = 60;
    if (SDL_GetCurrentDisplayMode(std::max(SDL_GetWindowDisplayIndex(window_), 0), &display) == 0 &&
        display.refresh_rate > 0)
        refresh = display.refresh_rate;
    // The display's density where SDL knows it, else the desktop's 96 times
    // the window's pixels per point.
    float dpi = 0.0f;
    const int displayIndex = std::max(SDL_GetWindowDisplayIndex(window_), 0);
    if (SDL_GetDisplayDPI(displayIndex, &dpi, nullptr, nullptr) != 0 || !(dpi > 0.0f))
        dpi = 96.0f * pixelsPerPointX_;
    if (dpi != Screen::dpi()) Screen::SetDpi(dpi);
    // SetResolution raises the signal Open connected to; the flag makes that handler return at
    // once instead of resizing the window to its own size.
    reporting_ = true;
    if (Screen::width() != pixelWidth_ || Screen::height() != pixelHeight_ ||
        Screen::fullScreenMode() != mode)
        Screen::SetResolution(pixelWidth_, pixelHeight_, mode, refresh);
    reporting_ = false;
    // Runs even when Screen already had these values, so the UI root gets its scale on each
    // report.
    ui::UIRoot::inst()->SetContentScaleFactor(settings_.designWidth, settings_.designHeight, pixelWidth_,
                                              pixelHeight_);
}

void Window::SetSize(int width, int height) {
    if (width < 1 || height < 1) return;
    SDL_SetWindowSize(window_, width, height);
}

void Window::SetFullScreenMode(FullScreenMode mode) {
    SDL_SetWindowFullscreen(window_, SdlMode(mode));
    if (mode == FullScreenMode::MaximizedWindow) SDL_MaximizeWindow(window_);
}

std::vector<uint8_t> Window::ReadPixels() const {
    std::vector<uint8_t> pixels(static_cast<size_t>(pixelWidth_) * static_cast<size_t>(pixelHeight_) * 4);
    // Four bytes a pixel with no padding between rows. On a little-endian machine this packed
    // format lies in memory as red, green, blue, alpha.
    if (SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_ABGR8888, pixels.data(), pixelWidth_ * 4) !=
        0)
        return {};
    return pixels;
}

bool Window::SavePng(const std::string& path, std::string* error) const {
    auto pixels = ReadPixels();
    if (pixels.empty()) {
        Fail(error, std::string("cannot read the frame: ") + SDL_GetError());
        return false;
    }
    // The surface borrows the bytes of pixels without copying, so the vector has to outlive it;
    // freeing the surface leaves them alone.
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(pixels.data(), pixelWidth_, pixelHeight_, 32,
                                                              pixelWidth_ * 4, SDL_PIXELFORMAT_ABGR8888);
    if (!surface) {
        Fail(error, std::string("cannot wrap the frame: ") + SDL_GetError());
        return false;
    }
    const bool ok = IMG_SavePNG(surface, path.c_str()) == 0;
    if (!ok) Fail(error, std::string("cannot write ") + path + ": " + IMG_GetError());
    SDL_FreeSurface(surface);
    return ok;
}

void Window::Present() {
    SDL_RenderPresent(renderer_);
}

}  // namespace loom::window
