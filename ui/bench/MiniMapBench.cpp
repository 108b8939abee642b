// The minimap's share of a client's map build (painting the built map onto
// the fog tilemap, its limits) on square maps, and one fog pass around four
// players.

#include <benchmark/benchmark.h>

#include <memory>

#include "core/hub/MessageHubSingleton.h"
#include "maps/minimap/MiniMapTilePainter.h"
#include "maps/paint/TileSetData.h"
#include "net/context/GameContext.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/ManualClockOptions.h"
#include "platform/engine/Scene.h"
#include "platform/render/Camera.h"
#include "ui/minimap/MiniMapManager.h"

namespace {

using namespace Quillmoor;

// Has no behaviour of its own; it exists so that Build has a component to start its coroutine on.
struct Host final : loom::Component {
    LOOM_COMPONENT(Host)
};

// Makes a tile with a single rule that sets no neighbour conditions and picks its output at random
// from three entries. The sprites are null, so no image has to be loaded while the choice among
// several still takes place.
std::shared_ptr<Maps::BetterRandomRuleTile> RuleTile(const char* name) {
    auto tile = std::make_shared<Maps::BetterRandomRuleTile>(name);
    loom::tilemap::RuleTile::Rule any;
    any.output = loom::tilemap::RuleTile::OutputSprite::Random;
    any.sprites = {nullptr, nullptr, nullptr};
    tile->rules = {any};
    return tile;
}

// A scene with a minimap and a built map of n × n × 3 cells: ground with
// lakes, props on layer 1.
struct MiniMapScene {
    explicit MiniMapScene(int n) : engine(loom::ManualClockOptions()) {
        // Log lines written to stderr would otherwise count towards the timed work.
        loom::Log::SetStderrEnabled(false);
        scene = engine.scenes().CreateScene("Game");
        engine.scenes().SetActiveScene(scene);
        loom::GameObject::Create("Hub", scene)->AddComponent<MessageHubSingleton>();
        host = loom::GameObject::Create("Host", scene)->AddComponent<Host>();
        auto* mainGridObject = loom::GameObject::Create("MainGrid", scene);
        auto* mainGrid = mainGridObject->AddComponent<loom::tilemap::Grid>();
        auto* gridObject = loom::GameObject::Create("MiniMapGrid", scene);
        grid = gridObject->AddComponent<loom::tilemap::Grid>();
        auto* fogObject = loom::GameObject::Create("Fog", gridObject);
        fog = fogObject->AddComponent<loom::tilemap::Tilemap>();
        auto* data = fogObject->AddComponent<Maps::TileMapData>();
        data->tileMapDataType = Maps::TileMapDataType::FogOfWar;
        data->tileSetData = std::make_shared<Maps::TileSetData>();
        ground = RuleTile("Ground");
        for (auto [type, tile] :
             {std::pair{Maps::TileType::Ground, ground}, std::pair{Maps::TileType::Water, RuleTile("Water")},
              std::pair{Maps::TileType::Prop, RuleTile("Prop")}}) {
            Maps::TileSet entry;
            entry.mapId = {-2, 0};
            entry.tileType = type;
            entry.tileBase = tile;
            data->tileSetData->tileSets.push_back(entry);
        }
        auto* cameraObject = loom::GameObject::Create("Camera", scene);
        auto* camera = cameraObject->AddComponent<loom::render::Camera>();
        auto* managerObject = loom::GameObject::Create("MiniMap", scene);
        auto* painter = managerObject->AddComponent<Maps::MiniMapTilePainter>();
        manager = managerObject->AddComponent<MiniMapManager>();
        manager->_miniMapCamera = camera;
        manager->_tilePainter = painter;
        manager->_grid = grid;
        manager->_baseTilemap = fog;
        // Uses the same tile object as the Ground entry of the tile set above, so both refer to
        // one shared instance.
        manager->_miniMapObjectData = {{Maps::MiniMapDisplayType::Ground, "Ground",
                                        loom::Color(0.2f, 0.6f, 0.3f, 1), true, ground, nullptr}};
        map = std::make_unique<Maps::Map>(n, n, 3, mainGrid);
        Maps::TileGrid& tiles = *map->MainArea().TileData;
        for (int x = 0; x < n; ++x) {
            for (int y = 0; y < n; ++y) {
                // Integer division cuts the map into blocks of 16 by 16, and every fifth block
                // along a row is water. Cell (40, 50) lies in block (2, 3), whose sum 5 makes it a
                // lake; cell (16, 0) in block (1, 0) is ground.
                const bool lake = ((x / 16) + (y / 16)) % 5 == 0;
                tiles(x, y, 0).TileType = lake ? Maps::TileType::Water : Maps::TileType::Ground;
                // Spreads props over one cell in eleven along a row, lakes included: (2, 4) gives
                // 14 + 52 = 66 and gets one, (1, 0) gives 7 and does not. Being computed rather
                // than random, the layout is the same on each run.
                if ((x * 7 + y * 13) % 11 == 0) tiles(x, y, 1).TileType = Maps::TileType::Prop;
            }
        }
        // The context is given a raw pointer while this struct keeps ownership, which is why the
        // destructor clears it before the map is freed.
        Maps::Models::GameContext::SetCurrentMap(map.get());
        engine.RunFrame();
    }
    ~MiniMapScene() { Maps::Models::GameContext::SetCurrentMap(nullptr); }

    // Drives the manager's asynchronous Init to its end by running engine frames, so those frames
    // are part of what a caller times. The coroutine refers to done and to the lambda itself, both
    // on this stack frame, so the function must not return before done is set.
    void Build() {
        bool done = false;
        auto run = [&]() -> loom::Routine {
            loom::Routine init = manager->Init();
            co_await init;
            done = true;
        };
        host->StartCoroutine(run());
        while (!done) engine.RunFrame();
        manager->StopAllCoroutines();  // the fog routine of this build
    }

    // Declared first and therefore destroyed last: the map and the tiles go while the engine and
    // its scene objects still exist.
    loom::Engine engine;
    loom::Scene* scene = nullptr;
    Host* host = nullptr;
    loom::tilemap::Grid* grid = nullptr;
    loom::tilemap::Tilemap* fog = nullptr;
    std::shared_ptr<Maps::BetterRandomRuleTile> ground;
    MiniMapManager* manager = nullptr;
    std::unique_ptr<Maps::Map> map;
};

void BM_MiniMapStep(benchmark::State& state) {
    MiniMapScene s(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        s.fog->ClearAllTiles();
        // Lets a frame pass after the clearing while the timer is stopped, so that its follow-up
        // work is not charged to the build.
        s.engine.RunFrame();
        state.ResumeTiming();
        s.Build();
    }
    // Counts the cells of one layer, 65536 for a side of 256, although the map has three layers.
    state.counters["cells"] = static_cast<double>(state.range(0) * state.range(0));
}
BENCHMARK(BM_MiniMapStep)->Arg(256)->Arg(500)->Unit(benchmark::kMillisecond);

// One pass around four players standing apart, each over still-hidden cells.
void BM_FogPassFourPlayers(benchmark::State& state) {
    MiniMapScene s(256);
    // Paints the fog tilemap once, outside the loop, so the passes work on a finished minimap.
    s.Build();
    const std::vector<FogViewer> viewers = {{loom::Vector3(20, 10, 0), true},
                                            {loom::Vector3(-30, 60, 0), false},
                                            {loom::Vector3(5, 90, 0), false},
                                            {loom::Vector3(40, 40, 0), false}};
    std::vector<loom::Vector3Int> cells;
    for (const FogViewer& v : viewers) {
        const loom::Vector3Int c = s.fog->WorldToCell(v.position);
        // Collects a square of 17 by 17 cells around each viewer, 289 apiece and 1156 for the
        // four. Working them out here keeps the reset inside the loop short.
        for (int dy = -8; dy <= 8; ++dy)
            for (int dx = -8; dx <= 8; ++dx) cells.push_back({c.x + dx, c.y + dy, 0});
    }
    for (auto _ : state) {
        state.PauseTiming();
        for (const loom::Vector3Int& cell : cells) {
            loom::Color colour = s.fog->GetColor(cell);
            // Changes alpha alone and keeps the painted colour. Without this reset, passes after
            // the first would meet cells that were already uncovered and measure less work.
            colour.a = 0;
            s.fog->SetColor(cell, colour);
        }
        state.ResumeTiming();
        s.manager->ClearFOW(viewers);
    }
}
BENCHMARK(BM_FogPassFourPlayers)->Unit(benchmark::kMicrosecond);

}  // namespace
