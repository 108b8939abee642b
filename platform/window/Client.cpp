/*
 * Builds the window, its drawing objects, the input bridge and the optional sound output, then
 * ties them to the engine with one hook in the Input phase and one in the Render phase. Each
 * rendered frame draws the world, then the stage, through one shared painter, saves a requested
 * screenshot and presents. The parts hold plain pointers and references to each other, so they are
 * released in a fixed order, and the engine must outlive the client.
 */
#include "platform/window/Client.h"

#include <cstdlib>
#include <filesystem>

#include "platform/audio/AudioEngine.h"
#include "platform/engine/Application.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/ui/UIRoot.h"

namespace loom::window {
namespace {
// Before the input system's own hook (order 0) applies what was queued.
constexpr int kInputOrder = -100;
// After every other Render hook: the drawing sees the frame's final state.
constexpr int kRenderOrder = 1000;
// Frames between sweeps of the pictures of textures that are gone.
constexpr int64_t kCollectEvery = 300;
}  // namespace

std::unique_ptr<Client> Client::Open(Engine& engine, input::InputSystem* input,
                                     const WindowSettings& settings, std::string* error) {
    Engine::Scope scope(engine);
    auto window = Window::Open(settings, error);
    if (!window) return nullptr;
    std::unique_ptr<Client> c(new Client());
    c->engine_ = &engine;
    c->window_ = std::move(window);
    c->painter_ = std::make_unique<Painter>(c->window_->renderer());
    c->pictures_ = std::make_unique<Pictures>(c->window_->renderer());
    c->painter_->resizedCopy = [pictures = c->pictures_.get()](SDL_Texture* picture, const SDL_Rect& source,
                                                               int width, int height, int flip) {
        return pictures->Resized(picture, source, width, height, flip);
    };
    c->world_ = std::make_unique<WorldDrawer>(*c->painter_, *c->pictures_);
    c->stage_ = std::make_unique<StageDrawer>(*c->painter_, *c->pictures_);
    c->stage_->drawHeld = [world = c->world_.get()](GameObject& object, const SDL_FRect& rect,
                                                    float pixelsPerUnit) {
        world->DrawHeld(object, rect, pixelsPerUnit);
    };
    c->input_ = std::make_unique<InputBridge>(*c->window_, input);
    // Sound is optional: a failed open is only logged and the client still opens.
    if (settings.sound) {
        const char* chosen = std::getenv("SDL_AUDIODRIVER");
        // A non-empty SDL_AUDIODRIVER is respected even without a display; "dummy" is named only
        // when the variable is unset or empty and the window is displayless.
        const std::string driver = chosen && *chosen ? "" : c->window_->displayless() ? "dummy" : "";
        const std::string folder =
            (std::filesystem::path(Application::streamingAssetsPath()) / "sound").string();
        std::string why;
        c->sound_ = SoundOutput::Open(folder, driver, &why);
        if (c->sound_)
            audio::AudioEngine::SetBackend(c->sound_);
        else
            Log::Info("Window: no sound: " + why);
    }
    // The hooks hold the bare address of the heap object, which stays the same when the unique_ptr
    // is moved to the caller. The destructor has to remove them before any part goes.
    Client* raw = c.get();
    c->inputHook_ = engine.AddHook(
        FramePhase::Input, [raw] { raw->input_->Pump(); }, kInputOrder);
    c->renderHook_ = engine.AddHook(
        FramePhase::Render, [raw] { raw->Frame(); }, kRenderOrder);
    return c;
}

Client::~Client() {
    if (engine_) {
        engine_->RemoveHook(inputHook_);
        engine_->RemoveHook(renderHook_);
        if (sound_) {
            Engine::Scope scope(*engine_);
            audio::AudioEngine::SetBackend(nullptr);
        }
    }
    sound_.reset();
    // The drawing objects hold textures of the window's renderer.
    input_.reset();
    // The stage goes before the world because its drawHeld callback keeps a plain pointer to the
    // world drawer.
    stage_.reset();
    world_.reset();
    pictures_.reset();
    painter_.reset();
    window_.reset();
}

void Client::Draw() {
    // Double-size pictures once the stage is drawn half as large again.
    if (auto* root = ui::UIRoot::instOrNull())
        pictures_->SetPictureScale(root->contentScaleFactor() >= 1.5f ? 2 : 1);
    world_->Draw(window_->pixelWidth(), window_->pixelHeight());
    if (auto* root = ui::UIRoot::instOrNull()) stage_->Draw(*root, root->contentScaleFactor());
    painter_->Flush();
}

void Client::Frame() {
    Draw();
    if (screenshot_) {
        std::string error;
        // Saved between drawing and presenting, as SDL does not keep the back buffer's content
        // valid after a present.
        screenshotResult_ = window_->SavePng(*screenshot_, &error);
        if (*screenshotResult_)
            Log::Info("Window: wrote the screenshot " + *screenshot_ + " (" +
                      std::to_string(world_->lastDrawnCount()) + " world objects, " +
                      std::to_string(stage_->lastDrawnCount()) + " on the UI stage)");
        else
            Log::Error("Window: no screenshot: " + error);
        // Cleared after failure too, so each request gets one try; the log lines above still need
        // the path.
        screenshot_.reset();
    }
    window_->Present();
    if (sound_) sound_->Sweep();
    // The counter is raised first, so the first sweep comes at frame 300 and not on the opening
    // frame.
    if (++frames_ % kCollectEvery == 0) pictures_->Collect();
}

}  // namespace loom::window
