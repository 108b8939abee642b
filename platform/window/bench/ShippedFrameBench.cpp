// One frame of the windowed client at 1136 x 640 with the shipped layouts and
// the art set, beside the same frame drawn as placeholders (the pictures
// left out), in the same run:
//
//   home     the home space screen (HomeSpace/HomeSpaceView_Mobile) over a
//            10 x 6 floor of ground tiles, the player's cat (the parts of its
//            front-left rig where the shipped facing catalogue places them),
//            the companion and four props
//   mission  the mission screen (Game/GameView_Mobile) over the ground tiles
//            under the view, four cats, 60 enemies of the shipped kinds, 120
//            projectiles and 20 map resources
//
// The pictures are the ones the art build wrote into the build tree's
// streaming assets. The figure to hold is at most 2 ms a frame with the art,
// the camera still or walking, the slowest frames (p99_ms, max_ms: the
// processor time of a frame) included.

#include <benchmark/benchmark.h>

#include <SDL.h>
#include <time.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/engine/Application.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Transform.h"
#include "platform/localization/LocalizationSettings.h"
#include "platform/render/ArtSprite.h"
#include "platform/render/Camera.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/tilemap/Grid.h"
#include "platform/tilemap/Tile.h"
#include "platform/tilemap/Tilemap.h"
#include "platform/tilemap/TilemapRenderer.h"
#include "platform/ui/UIPackage.h"
#include "platform/ui/UIRoot.h"
#include "platform/window/Client.h"

namespace {

using namespace loom;
namespace fs = std::filesystem;

const fs::path kAssets = QUILLMOOR_BENCH_STREAMING_ASSETS;

render::SpriteRenderer* Sprite(GameObject* parent, const std::string& art, Vector3 at, int order,
                               Vector2 pivot = {0.5f, 0.5f}) {
    auto* o = GameObject::Create(art, parent);
    o->transform()->SetLocalPosition(at);
    auto* r = o->AddComponent<render::SpriteRenderer>();
    r->SetSprite(render::ArtSprite(art, pivot));
    r->SetSortingOrder(order);
    return r;
}

// A cat of the shipped front-left catalogue: a ginger body, round eyes, a smile
// and whiskers, in a beret.
void Cat(Vector3 at, const nlohmann::json& catalogue) {
    static const std::vector<std::string> look = {
        "B1",     "B-HEAD1", "B-E1_L", "B-E1_R", "B-H1_L", "B-H1_R", "B-FH1_L", "B-FH1_R",
        "B-L1_L", "B-L1_R",  "T1",     "TA1",    "E0",     "M0",     "FA9",     "HA5"};
    auto* root = GameObject::Create("Cat");
    root->transform()->SetPosition(at);
    for (const auto& category : catalogue["catergories"])
        for (const auto& part : category["catAssetData"]) {
            const std::string id = part["spriteId"];
            if (std::find(look.begin(), look.end(), id) == look.end()) continue;
            Sprite(root, "CatFront." + id,
                   {part["position"][0].get<float>(), part["position"][1].get<float>(), 0},
                   part["layerId"].get<int>());
        }
}

void Ground(int width, int depth) {
    auto* gridObject = GameObject::Create("Grid");
    gridObject->AddComponent<tilemap::Grid>();
    auto* mapObject = GameObject::Create("Ground", gridObject);
    auto* map = mapObject->AddComponent<tilemap::Tilemap>();
    mapObject->AddComponent<tilemap::TilemapRenderer>()->sortingOrder = -1000;
    auto a = tilemap::Tile::Create("GroundA", render::ArtSprite("Tile.GroundA"));
    auto b = tilemap::Tile::Create("GroundB", render::ArtSprite("Tile.GroundB"));
    for (int i = -width / 2; i < width / 2; ++i)
        for (int j = -depth / 2; j < depth / 2; ++j)
            map->SetTile({i, j, 0}, (i * 7 + j * 3) % 5 == 0 ? b : a);
}

// The drawings of enemy kinds and boss parts: the art set's sprites that are
// none of the cats', the companion's, tiles, resources or projectiles.
constexpr const char* kNotEnemies[] = {"Cat", "Bean", "Tile.", "Resource.", "MiniMap", "Mission"};
std::vector<std::string> EnemyDrawings() {
    std::vector<std::string> out;
    for (const auto& entry : fs::directory_iterator(kAssets / "art" / "sprites")) {
        const std::string name = entry.path().stem().string();
        if (entry.path().extension() != ".png" || name.ends_with("@2x")) continue;
        const bool other = std::any_of(std::begin(kNotEnemies), std::end(kNotEnemies),
                                       [&](const char* prefix) { return name.starts_with(prefix); });
        if (other || name.find("Projectile") != std::string::npos || name == "SquirmKingSpit") continue;
        out.push_back(name);
    }
    std::sort(out.begin(), out.end());
    return out;
}

// state.range(0): 0 the home space, 1 a busy mission; state.range(1): 1 with
// the art set's pictures, 0 drawn as placeholders; state.range(2): 1 pictures
// blended from their sized copies (the shipped drawing), 0 left to SDL;
// state.range(3): 1 the camera walks to and fro at a cat's pace (4 units a
// second at 60 frames a second), 0 it stands still; state.range(4): 1 the
// floor kept in its picture (shipped), 0 drawn tile by tile at every frame.
void BM_ShippedFrame(benchmark::State& state) {
    const bool mission = state.range(0) == 1, art = state.range(1) == 1, moving = state.range(3) == 1;
    if (!fs::exists(kAssets / "art" / "sprites")) {
        state.SkipWithError("no built art set in the streaming assets (build quillmoor_art)");
        return;
    }
    Engine engine;
    Application::SetStreamingAssetsPath(kAssets.string());
    auto& localization = localization::LocalizationSettings::Instance();
    localization.Configure((kAssets / "Localization").string());
    auto tables = localization.InitializationOperation();
    for (int frame = 0; frame < 600 && !tables.IsCompleted(); ++frame) {
        engine.RunFrame();
        SDL_Delay(1);
    }
    ui::UIPackage::SetContentRoot(kAssets);
    for (const char* package : {"Common", "CommonResource", "HomeSpace", "Game", "Chat"})
        if (!ui::UIPackage::GetByName(package))
            ui::UIPackage::AddPackage(std::string("ui/") + package + "/" + package);

    window::WindowSettings settings;
    settings.videoDriver = "dummy";
    settings.sound = false;
    std::string error;
    auto client = window::Client::Open(engine, nullptr, settings, &error);
    if (!client) {
        state.SkipWithError(error.c_str());
        return;
    }
    client->painter().softwarePath().resizedCopies = state.range(2) == 1;
    client->world().floorCache = state.range(4) == 1;
    if (!art) {
        client->pictures().namedPictures = [](const std::string&) { return std::optional<std::string>(); };
        client->pictures().itemPictures = [](const ui::PackageItem&) { return std::optional<std::string>(); };
    }

    auto* cam = GameObject::Create("Main Camera");
    cam->transform()->SetPosition({0, 0, -10});
    auto* camera = cam->AddComponent<render::Camera>();
    camera->SetOrthographicSize(8.0f);
    camera->backgroundColor = {0.12f, 0.14f, 0.19f, 1.0f};

    nlohmann::json catalogue;
    std::ifstream(kAssets / "Data" / "Cats" / "Display" / "FrontLeft.json") >> catalogue;
    const std::string screenPackage = mission ? "Game" : "HomeSpace";
    const std::string screenItem = mission ? "GameView_Mobile" : "HomeSpaceView_Mobile";
    if (!mission) {
        Ground(10, 6);
        Cat({0, 0, 0}, catalogue);
        auto* bean = GameObject::Create("Companion");
        bean->transform()->SetPosition({1.2f, -0.4f, 0});
        Sprite(bean, "BeanShadow", {0, -0.1f, 0}, 0);
        Sprite(bean, "BeanFront.B1", {0, 0.1f, 0}, 5);
        Sprite(bean, "BeanFront.H9-B1", {0, 0.3f, 0}, 7);
        Sprite(bean, "BeanFront.E3_Blink", {0, 0.2f, 0}, 22);
        Sprite(bean, "BeanFront.M3", {0, 0.14f, 0}, 21);
        int k = 0;
        for (const char* prop :
             {"Resource.Crate", "Resource.Flower", "Resource.Stone", "Resource.TrainingFruit"})
            Sprite(nullptr, prop, {-3.0f + 2.0f * static_cast<float>(k++), 2.0f, 0}, 1);
    } else {
        Ground(44, 44);
        for (int c = 0; c < 4; ++c) Cat({-3.0f + 2.0f * static_cast<float>(c), -1.0f, 0}, catalogue);
        const auto kinds = EnemyDrawings();
        for (int i = 0; i < 60 && !kinds.empty(); ++i)
            Sprite(nullptr, kinds[static_cast<size_t>(i) % kinds.size()],
                   {-12.0f + 0.9f * static_cast<float>(i % 27), 3.0f + 1.2f * static_cast<float>(i / 27), 0},
                   2, {0.5f, 0.25f});
        const char* shots[] = {"DefaultWeaponProjectile", "MusketProjectile", "MachineGunProjectile",
                               "BigBoneProjectile"};
        for (int i = 0; i < 120; ++i)
            Sprite(nullptr, shots[i % 4],
                   {-10.0f + 0.17f * static_cast<float>(i), 1.0f + 0.4f * static_cast<float>(i % 5), 0}, 3);
        const char* resources[] = {"Resource.Crate", "Resource.Flower", "Resource.Stone",
                                   "Resource.TrainingFruit"};
        for (int i = 0; i < 20; ++i)
            Sprite(nullptr, resources[i % 4], {-12.0f + 1.3f * static_cast<float>(i), -5.0f, 0}, 1);
    }
    auto screen =
        std::dynamic_pointer_cast<ui::UIComponent>(ui::UIPackage::CreateObject(screenPackage, screenItem));
    if (!screen) {
        state.SkipWithError("the shipped screen cannot be made");
        return;
    }
    auto* root = ui::UIRoot::inst();
    root->AddChild(screen);
    screen->SetSize(root->width(), root->height());
    client->Draw();  // pictures decoded and glyphs rasterised once
    int step = 0;
    // Each frame's processor time (of this thread, so a busy machine's
    // waits stay out), for the slowest frames beside the mean: a walking
    // camera's floor work lands on few frames.
    auto cpuMs = [] {
        timespec t{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) * 1e-6;
    };
    std::vector<double> frames;
    frames.reserve(4096);
    for (auto _ : state) {
        const double began = cpuMs();
        if (moving) {
            // 20 units one way, then back: far enough that the view leaves
            // the kept floor's picture about once a second.
            const float along = static_cast<float>(step++ % 600) / 300.0f;
            const float x = 20.0f * (along <= 1.0f ? along : 2.0f - along) - 10.0f;
            cam->transform()->SetPosition({x, 0.25f * x, -10});
        }
        client->Draw();
        client->window().Present();
        frames.push_back(cpuMs() - began);
    }
    if (!frames.empty()) {
        std::sort(frames.begin(), frames.end());
        state.counters["p99_ms"] = frames[std::min(frames.size() - 1, frames.size() * 99 / 100)];
        state.counters["max_ms"] = frames.back();
    }
    state.counters["world_objects"] = client->world().lastDrawnCount();
    state.counters["ui_objects"] = client->stage().lastDrawnCount();
    state.counters["placeholders"] = static_cast<double>(client->pictures().missingNames().size());
    screen->RemoveFromParent();
    screen->Dispose();
    client.reset();
    ui::UIPackage::RemoveAllPackages();
}
BENCHMARK(BM_ShippedFrame)
    ->ArgNames({"mission", "art", "copies", "moving", "floor"})
    ->ArgsProduct({{0, 1}, {1, 0}, {1, 0}, {0}, {1}})
    ->Args({1, 1, 1, 0, 0})
    ->Args({1, 1, 1, 1, 1})
    ->Args({1, 1, 1, 1, 0})
    ->Unit(benchmark::kMillisecond);

}  // namespace
