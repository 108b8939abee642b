// The minimap painter: one flat picture per area on the fog-of-war tilemaps.

#include <gtest/gtest.h>

#include "maps/minimap/MiniMapTilePainter.h"
#include "maps/minimap/SetupMinimapStep.h"
#include "maps/paint/TileSetData.h"
#include "maps/tests/MapFixture.h"
#include "net/context/GameContext.h"
#include "platform/engine/Log.h"
#include "platform/tilemap/Tile.h"

namespace Quillmoor::Maps::Testing {
namespace {

using loom::Vector3Int;
using Graphic = std::shared_ptr<loom::tilemap::TileBase>;

// Has no behaviour of its own; it exists because a coroutine needs a component to run on.
struct Host final : loom::Component {
    LOOM_COMPONENT(Host)
};

// Makes one entry per kind. The graphics are shared, not cloned, so a test can compare a painted
// tile with `ground` or `water` by pointer.
std::shared_ptr<TileSetData> KindSet(std::initializer_list<std::pair<TileType, Graphic>> kinds) {
    auto set = std::make_shared<TileSetData>();
    for (const auto& [type, graphic] : kinds) {
        TileSet entry;
        entry.mapId = {-2, 0};
        entry.tileType = type;
        entry.tileBase = graphic;
        set->tileSets.push_back(entry);
    }
    return set;
}

// A minimap grid with two tilemaps that have equal tile sets and differ in their type alone, so
// any difference in what gets painted comes from the type.
struct MiniMapPainterTest : MapFixture {
    MiniMapPainterTest() {
        host = loom::GameObject::Create("Host", scene)->AddComponent<Host>();
        painter = loom::GameObject::Create("Painter", scene)->AddComponent<MiniMapTilePainter>();
        auto* miniGridObject = loom::GameObject::Create("MiniMapGrid", scene);
        miniGrid = miniGridObject->AddComponent<loom::tilemap::Grid>();
        miniGrid->SetCellLayout(loom::tilemap::CellLayout::Rectangle);
        fog = AddTilemap(miniGridObject, "Fog", TileMapDataType::FogOfWar);
        general = AddTilemap(miniGridObject, "General", TileMapDataType::General);
    }
    // Uses `ground` and `water`, which is possible from the constructor because their member
    // initializers run before its body.
    loom::tilemap::Tilemap* AddTilemap(loom::GameObject* parent, const char* name, TileMapDataType type) {
        auto* object = loom::GameObject::Create(name, parent);
        auto* tilemap = object->AddComponent<loom::tilemap::Tilemap>();
        auto* data = object->AddComponent<TileMapData>();
        data->tileSetData = KindSet({{TileType::Ground, ground}, {TileType::Water, water}});
        data->tileMapDataType = type;
        return tilemap;
    }
    // Wraps the routine in another that sets `done` after it, then runs frames until that happens.
    // The limit of 50 frames turns a routine that never ends into a failure instead of a hang.
    void Run(loom::Routine routine) {
        bool done = false;
        // The routine comes in as a parameter so that the coroutine owns it, while `done` is
        // reached by reference and belongs to this call.
        auto run = [&](loom::Routine inner) -> loom::Routine {
            co_await inner;
            done = true;
        };
        host->StartCoroutine(run(std::move(routine)));
        for (int i = 0; i < 50 && !done; ++i) engine.RunFrame();
        ASSERT_TRUE(done);
    }

    Graphic ground = loom::tilemap::Tile::Create("Ground");
    Graphic water = loom::tilemap::Tile::Create("Water");
    Host* host = nullptr;
    MiniMapTilePainter* painter = nullptr;
    loom::tilemap::Grid* miniGrid = nullptr;
    loom::tilemap::Tilemap* fog = nullptr;
    loom::tilemap::Tilemap* general = nullptr;
};

TEST_F(MiniMapPainterTest, PaintsTheLowestNonEmptyLayerFlatAndKeepsTheAreaExtents) {
    Map map(60, 40, 3, grid);
    TileGrid& tiles = *map.MainArea().TileData;
    for (int x = 0; x < 60; ++x)
        for (int y = 0; y < 40; ++y) tiles(x, y, 0).TileType = TileType::Ground;
    tiles(4, 5, 0).TileType = TileType::EMPTY;  // layer 1 shows through
    tiles(4, 5, 1).TileType = TileType::Water;
    tiles(6, 6, 1).TileType = TileType::Water;    // under ground: hidden
    tiles(59, 39, 2).TileType = TileType::Water;  // height 3; layer 2 is not looked at
    // Layers 0 and 1 are both empty here and the water sits in layer 2, so the cell must stay
    // without a picture.
    tiles(7, 7, 0).TileType = TileType::EMPTY;
    tiles(7, 7, 2).TileType = TileType::Water;
    // What the main painter recorded stays: the server, which has no
    // minimap, reads the same extents.
    MapAreaData& main = map.MainArea();
    // Chosen to differ from the 60, 40 and 3 that the tiles give, so that overwriting any of them
    // would show.
    main.MaxWidth = 61;
    main.MaxDepth = 41;
    main.MaxHeight = 5;

    loom::ScopedLogCapture log;
    Run(painter->Paint(map, *miniGrid));

    EXPECT_EQ(Vector3Int(main.MaxWidth, main.MaxDepth, main.MaxHeight), Vector3Int(61, 41, 5));
    // The water at (59, 39, 2) stretches the painted block to the full grid, although that tile
    // itself is not drawn.
    EXPECT_EQ(fog->cellBounds().size, Vector3Int(60, 40, 3));
    EXPECT_EQ(fog->GetTile({0, 0, 0}), ground.get());
    EXPECT_EQ(fog->GetTile({4, 5, 0}), water.get());
    EXPECT_EQ(fog->GetTile({6, 6, 0}), ground.get());
    EXPECT_EQ(fog->GetTile({7, 7, 0}), nullptr);  // no examined layer qualified
    EXPECT_EQ(fog->GetTile({59, 39, 0}), ground.get());
    // The picture goes to layer 0, and the layers above it are filled with a transparent tile
    // rather than left empty.
    EXPECT_EQ(fog->GetTile({4, 5, 1})->name(), "Transparent");
    EXPECT_EQ(fog->GetTile({4, 5, 2})->name(), "Transparent");
    EXPECT_EQ(general->tileCount(), 0);  // only fog-of-war tilemaps are painted
    EXPECT_TRUE(log->Contains("MiniMapTilePainter Begin"));
    EXPECT_TRUE(log->Contains("FasterTilePainter Complete. Time elapsed: "));
}

// Each extent is the highest used index on its axis plus one, taken separately per axis: (3, 0, 0)
// and (0, 8, 1) together give (4, 9, 2). A grid without tiles still gives 1 on each axis; only a
// null grid gives 0.
TEST_F(MiniMapPainterTest, ExtentsOfAnArea) {
    struct Case {
        std::vector<std::pair<Vector3Int, TileType>> tiles;
        Vector3Int extents;
    };
    const std::vector<Case> cases = {
        {{}, {1, 1, 1}},
        {{{{59, 39, 2}, TileType::Water}}, {60, 40, 3}},
        {{{{3, 0, 0}, TileType::Ground}, {{0, 8, 1}, TileType::Water}}, {4, 9, 2}},
    };
    for (const Case& c : cases) {
        TileGrid tiles(60, 40, 3);
        for (const auto& [cell, type] : c.tiles) tiles(cell.x, cell.y, cell.z).TileType = type;
        EXPECT_EQ(MiniMapTilePainter::PreparePaintData(&tiles), c.extents);
    }
    EXPECT_EQ(MiniMapTilePainter::PreparePaintData(nullptr), Vector3Int(0, 0, 0));
}

TEST_F(MiniMapPainterTest, ATilemapWithoutTileSetsIsLoggedAndSkipped) {
    fog->GetComponent<TileMapData>()->tileSetData = nullptr;
    Map map(10, 10, 1, grid);
    (*map.MainArea().TileData)(2, 2, 0).TileType = TileType::Ground;
    loom::ScopedLogCapture log;
    // Run also checks that the routine reaches its end, so the missing tile sets must not stop the
    // painter.
    Run(painter->Paint(map, *miniGrid));
    EXPECT_EQ(fog->tileCount(), 0);
    EXPECT_TRUE(log->Contains(loom::LogLevel::Error,
                              "TileMapData 'Fog' tileSetData is null. Ignoring this TileMapData..."));
}

TEST_F(MiniMapPainterTest, WithoutAMinimapTheStepLogsAndGoesOn) {
    Map map(10, 10, 1, grid);
    Models::GameContext::SetCurrentMap(&map);
    SetupMinimapStep step;
    loom::ScopedLogCapture log;
    // Starts as false, so the check below holds only if the callback ran and was told of success.
    bool ok = false;
    Run(step.ExecuteStep(nullptr, [&](bool succeeded) -> loom::Routine {
        ok = succeeded;
        co_return;
    }));
    // The map is a local of this test, so the global pointer is cleared before it goes away.
    Models::GameContext::SetCurrentMap(nullptr);
    EXPECT_TRUE(ok);
    EXPECT_TRUE(log->Contains("no minimap in this scene"));
    EXPECT_TRUE(log->Contains("Build Step completed: SetupMinimapStep."));
}

}  // namespace
}  // namespace Quillmoor::Maps::Testing
