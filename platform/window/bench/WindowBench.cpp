// One frame of the windowed client on SDL's dummy video driver (the software
// renderer): 1,000 sprites with pictures in the world and a full screen of UI
// (panels with a background, an icon, a title and a progress bar), drawn and
// presented. The figure to hold is at most 2 ms a frame.

#include <benchmark/benchmark.h>

#include <SDL.h>
#include <SDL_image.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Transform.h"
#include "platform/render/Camera.h"
#include "platform/render/Image.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/ui/UIRoot.h"
#include "platform/ui/UIText.h"
#include "platform/ui/UIWidgets.h"
#include "platform/window/Client.h"
#include "platform/window/tests/SolidPng.h"

namespace {

using namespace loom;

using loom::window::testing::SolidPng;

// state.range(0): 1 draws the world, 2 the UI, 3 both; state.range(1): 1
// takes the painter's fast software path, 0 leaves everything to SDL (as
// before that path existed).
void BM_Frame(benchmark::State& state) {
    const bool world = (state.range(0) & 1) != 0, screens = (state.range(0) & 2) != 0;
    Engine engine;
    window::WindowSettings settings;
    settings.videoDriver = "dummy";
    std::string error;
    auto client = window::Client::Open(engine, nullptr, settings, &error);
    if (!client) {
        state.SkipWithError(error.c_str());
        return;
    }
    client->painter().softwarePath() = {state.range(1) != 0, state.range(1) != 0};
    auto* cam = GameObject::Create("Main Camera");
    cam->SetTag("MainCamera");
    cam->transform()->SetPosition({0, 0, -10});
    cam->AddComponent<render::Camera>()->SetOrthographicSize(3.2f);

    std::vector<std::shared_ptr<render::Sprite>> sprites;
    for (int k = 0; k < 8; ++k) {
        auto texture = render::LoadImage("s" + std::to_string(k),
                                         SolidPng(24, 24, static_cast<Uint8>(30 * k), 120, 200));
        sprites.push_back(render::Sprite::Create(texture, Rect(0, 0, 24, 24), {0.5f, 0.5f}, 100.0f));
    }
    for (int i = 0; world && i < 1000; ++i) {
        auto* o = GameObject::Create("Sprite");
        o->transform()->SetPosition(
            {-5.4f + 0.34f * static_cast<float>(i % 32), -3.0f + 0.19f * static_cast<float>(i / 32), 0});
        auto* r = o->AddComponent<render::SpriteRenderer>();
        r->SetSprite(sprites[static_cast<size_t>(i) % sprites.size()]);
        r->SetSortingOrder(i % 5);
    }

    // A screen of 8 × 6 panels covering the whole stage.
    auto screen = std::make_shared<ui::UIComponent>();
    screen->SetSize(1136, 640);
    auto icon = std::make_shared<ui::Texture>(
        ui::Texture{"icon", 24, 24, std::make_shared<const std::string>(SolidPng(24, 24, 250, 200, 40))});
    for (int row = 0; row < 6; ++row) {
        for (int col = 0; col < 8; ++col) {
            auto panel = std::make_shared<ui::UIComponent>();
            panel->SetXY(static_cast<float>(col) * 142.0f, static_cast<float>(row) * 106.0f);
            panel->SetSize(142, 106);
            auto bg = std::make_shared<ui::UIGraph>();
            bg->SetSize(138, 102);
            bg->DrawRect(1, Color::black(), {0.2f, 0.25f, 0.3f, 0.6f});
            panel->AddChild(bg);
            auto image = std::make_shared<ui::UIImage>();
            image->SetXY(6, 6);
            image->SetSize(24, 24);
            image->texture = icon;
            panel->AddChild(image);
            auto title = std::make_shared<ui::UITextField>();
            title->SetXY(34, 6);
            ui::TextFormat f;
            f.size = 14;
            f.color = Color::white();
            title->SetTextFormat(f);
            title->SetText("Panel " + std::to_string(row * 8 + col));
            panel->AddChild(title);
            auto bar = std::make_shared<ui::UIGraph>();
            bar->SetXY(6, 80);
            bar->SetSize(60.0f + static_cast<float>(col) * 8.0f, 12);
            bar->DrawRect(0, Color::clear(), {0.3f, 0.8f, 0.4f, 1.0f});
            panel->AddChild(bar);
            screen->AddChild(panel);
        }
    }
    if (screens) ui::UIRoot::inst()->AddChild(screen);
    client->Draw();  // pictures decoded and glyphs rasterised once
    int batches = 0;
    for (auto _ : state) {
        client->Draw();
        client->window().Present();
        batches = client->painter().TakeBatchCount();
    }
    state.counters["world_objects"] = client->world().lastDrawnCount();
    state.counters["ui_objects"] = client->stage().lastDrawnCount();
    state.counters["batches"] = batches;
    client.reset();
}
BENCHMARK(BM_Frame)
    ->ArgNames({"world1_ui2", "fast"})
    ->ArgsProduct({{3, 1, 2}, {1, 0}})
    ->Unit(benchmark::kMillisecond);

}  // namespace
