// The minimap: the build step paints the map transparent, the fog pass
// uncovers around players, markers appear near them, the toggle registry
// opens and closes the full view, and the camera's limits and zoom.

#include <gtest/gtest.h>

#include "agents/CharacterEvents.h"
#include "core/hub/MessageHubSingleton.h"
#include "core/hub/events/BossEvents.h"
#include "core/hub/events/MissionEvents.h"
#include "core/ui/UIToggleMediator.h"
#include "maps/minimap/MiniMapTilePainter.h"
#include "maps/minimap/SetupMinimapStep.h"
#include "maps/paint/TileSetData.h"
#include "net/context/GameContext.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/ManualClockOptions.h"
#include "platform/engine/Scene.h"
#include "platform/engine/Transform.h"
#include "platform/render/Texture.h"
#include "ui/minimap/MiniMapManager.h"

namespace Quillmoor::test {
namespace {

using loom::Vector3;
using loom::Vector3Int;
using Maps::MiniMapDisplayType;

// Builds a small scene with a hub, a fog tilemap, a camera and a minimap manager, then checks the
// manager through its own methods and through hub events. BuildMap runs the real build step on a
// 60 × 40 map, and most tests start from its transparent cells. The fog's cell colours carry the
// result: alpha 0 is covered and alpha 1 fully uncovered. Current map, hub and toggle registry are
// reached through static access, so they are set before use and the map is withdrawn at the end.
struct Host final : loom::Component {
    LOOM_COMPONENT(Host)
};

// Creates a new sprite on each call, so a test has to compare with the one stored in the manager's
// data, not with a second call.
std::shared_ptr<loom::render::Sprite> IconSprite() {
    return loom::render::Sprite::Create(loom::render::Texture2D::Create("icon", 4, 4), {0, 0, 4, 4},
                                        {0.5f, 0.5f});
}

// Wires by hand the references between manager, painter, grid, fog and camera. The manual clock
// makes a frame last exactly as long as a test asks.
struct MiniMapTest : ::testing::Test {
    MiniMapTest() : engine(loom::ManualClockOptions()) {
        loom::Log::SetStderrEnabled(false);
        scene = engine.scenes().CreateScene("Game");
        engine.scenes().SetActiveScene(scene);
        // The hub comes first, because the toggle registry just below is initialized with it and
        // the tests publish through it.
        loom::GameObject::Create("Hub", scene)->AddComponent<MessageHubSingleton>();
        hub = &MessageHubSingleton::Instance()->GetMessageHub();
        UIToggleMediator::Initialize(hub);
        UIToggleMediator::Register(EUIToggle::MiniMap);
        UIToggleMediator::Register(EUIToggle::Backpack);
        host = loom::GameObject::Create("Host", scene)->AddComponent<Host>();

        // The map is laid out on this grid and the fog hangs under a second one. Both use cells of
        // 1 × 1, so the centre of cell (30, 20) is the world position (30.5, 20.5).
        auto* mainGridObject = loom::GameObject::Create("MainGrid", scene);
        mainGrid = mainGridObject->AddComponent<loom::tilemap::Grid>();
        mainGrid->SetCellLayout(loom::tilemap::CellLayout::Rectangle);
        mainGrid->SetCellSize({1, 1, 1});

        auto* gridObject = loom::GameObject::Create("MiniMapGrid", scene);
        grid = gridObject->AddComponent<loom::tilemap::Grid>();
        grid->SetCellLayout(loom::tilemap::CellLayout::Rectangle);
        grid->SetCellSize({1, 1, 1});
        auto* fogObject = loom::GameObject::Create("Fog", gridObject);
        fog = fogObject->AddComponent<loom::tilemap::Tilemap>();
        groundTile = std::make_shared<Maps::BetterRandomRuleTile>("MiniMapGround");
        loom::tilemap::RuleTile::Rule any;
        any.output = loom::tilemap::RuleTile::OutputSprite::Random;
        // One null sprite is enough: the tests look at tile identity and colour, not at a picture.
        any.sprites = {nullptr};
        groundTile->rules = {any};
        auto* data = fogObject->AddComponent<Maps::TileMapData>();
        data->tileMapDataType = Maps::TileMapDataType::FogOfWar;
        data->tileSetData = std::make_shared<Maps::TileSetData>();
        Maps::TileSet entry;
        entry.mapId = {-2, 0};
        entry.tileType = Maps::TileType::Ground;
        entry.tileBase = groundTile;
        data->tileSetData->tileSets.push_back(entry);

        auto* cameraObject = loom::GameObject::Create("MiniMapCamera", scene);
        camera = cameraObject->AddComponent<loom::render::Camera>();
        // The starting zoom on which the later figures rest, such as 6 + 3 + 3 = 12 after two
        // steps out.
        camera->SetOrthographicSize(6.0f);
        cameraObject->transform()->SetPosition({0, 0, -10});

        auto* managerObject = loom::GameObject::Create("MiniMap", scene);
        painter = managerObject->AddComponent<Maps::MiniMapTilePainter>();
        manager = managerObject->AddComponent<MiniMapManager>();
        manager->_miniMapCamera = camera;
        manager->_tilePainter = painter;
        manager->_grid = grid;
        manager->_baseTilemap = fog;
        // Tests reach these entries by index: 0 is the ground, 1 the stone, 2 the boss. Ground and
        // stone are drawn as coloured cells, while the boss has an icon and shows through its own
        // sprite renderer.
        manager->_miniMapObjectData = {
            {MiniMapDisplayType::Ground, "Ground", loom::Color(0.2f, 0.6f, 0.3f, 1), true, groundTile,
             nullptr},
            {MiniMapDisplayType::VelkStone, "VelkStone", loom::Color(1, 0, 0, 1), true, nullptr, nullptr},
            {MiniMapDisplayType::Boss, "Boss", loom::Color(1, 1, 1, 1), false, nullptr, IconSprite()},
        };
        // One frame runs after the wiring, so the components meet their references already set
        // when a test begins.
        engine.RunFrame();
    }
    ~MiniMapTest() override {
        // The context was given a raw pointer to the map, which this fixture owns, so it is
        // cleared before the map is destroyed with the members.
        Maps::Models::GameContext::SetCurrentMap(nullptr);
        loom::Log::SetStderrEnabled(true);
    }

    // Runs a routine to its end on the host component, for at most 50 frames, so one that never
    // finishes fails instead of hanging. The ASSERT leaves only this helper; the calling test goes
    // on.
    void Run(loom::Routine routine) {
        bool done = false;
        // The inner routine is a parameter and so lives in the coroutine's own frame. The captured
        // flag belongs to this function, which stays in its loop until the flag is set or the
        // frames run out.
        auto run = [&](loom::Routine inner) -> loom::Routine {
            co_await inner;
            done = true;
        };
        host->StartCoroutine(run(std::move(routine)));
        for (int i = 0; i < 50 && !done; ++i) engine.RunFrame();
        ASSERT_TRUE(done);
    }
    // A 60 × 40 × 3 map of ground, built through the minimap step.
    void BuildMap() {
        map = std::make_unique<Maps::Map>(60, 40, 3, mainGrid);
        Maps::TileGrid& tiles = *map->MainArea().TileData;
        for (int x = 0; x < 60; ++x)
            for (int y = 0; y < 40; ++y) tiles(x, y, 0).TileType = Maps::TileType::Ground;
        // A single tile in the far corner of the top layer; the build test expects painted bounds
        // that are three layers deep.
        tiles(59, 39, 2).TileType = Maps::TileType::Prop;
        // Must come before the step, which gets no map passed to it.
        Maps::Models::GameContext::SetCurrentMap(map.get());
        Maps::SetupMinimapStep step;
        Run(step.ExecuteStep(nullptr, [](bool) -> loom::Routine { co_return; }));
    }
    // Creates a marker of the given type. With show it is announced by a spawn event and appears
    // at once; otherwise Init registers it and it stays hidden until a player comes near. The type
    // is set before either, since both depend on it.
    Maps::MiniMapObject* Marker(MiniMapDisplayType type, Vector3 at, bool show = false) {
        auto* object = loom::GameObject::Create("Marker", scene);
        object->AddComponent<loom::render::SpriteRenderer>();
        object->transform()->SetPosition(at);
        auto* marker = object->AddComponent<Maps::MiniMapObject>();
        marker->_displayType = type;
        if (show) {
            hub->Publish(Maps::MiniMapObjectSpawnEvent{marker, true});
        } else {
            marker->Init();
        }
        return marker;
    }
    float Alpha(int x, int y) const { return fog->GetColor({x, y, 0}).a; }

    loom::Engine engine;
    loom::Scene* scene = nullptr;
    IMessageHub* hub = nullptr;
    Host* host = nullptr;
    loom::tilemap::Grid* mainGrid = nullptr;
    loom::tilemap::Grid* grid = nullptr;
    loom::tilemap::Tilemap* fog = nullptr;
    std::shared_ptr<Maps::BetterRandomRuleTile> groundTile;
    loom::render::Camera* camera = nullptr;
    Maps::MiniMapTilePainter* painter = nullptr;
    MiniMapManager* manager = nullptr;
    // Declared after the engine and therefore destroyed before it, while the grid object that the
    // map was given still exists.
    std::unique_ptr<Maps::Map> map;
};

TEST_F(MiniMapTest, TheBuildStepPaintsTheMapTransparentAndTheFogLiftsAroundEveryPlayer) {
    loom::ScopedLogCapture log;
    BuildMap();
    EXPECT_TRUE(log->Contains("MiniMap width:60 height:40 Created"));
    EXPECT_TRUE(log->Contains("Build Step completed: SetupMinimapStep."));
    EXPECT_EQ(fog->cellBounds().size, Vector3Int(60, 40, 3));
    // The tile is in place although nothing can be seen: the fog is a matter of colour alpha, not
    // of missing tiles.
    EXPECT_EQ(fog->GetTile({12, 30, 0}), groundTile.get());
    for (Vector3Int cell : {Vector3Int(0, 0, 0), Vector3Int(30, 20, 0), Vector3Int(59, 39, 0)})
        EXPECT_EQ(fog->GetColor(cell).a, 0.0f) << cell.x << "," << cell.y;
    EXPECT_EQ(manager->_zoomMax, 15.0f);  // a quarter of the 60 columns

    // Two players: the fog is shared, and a far player leaves uncovered cells uncovered.
    manager->ClearFOW({{Vector3(30.5f, 20.5f, 0), false}, {Vector3(10.5f, 10.5f, 0), false}});
    struct Case {
        int x, y;
        float alpha;
    };
    // The alphas follow 1 - d² / 64, with d in cells from the player's cell. For (30, 27) d is 7,
    // giving 1 - 49 / 64 = 0.234375; for (34, 24) d² is 16 + 16 = 32, giving 0.5. At eight cells,
    // as for (30, 28), nothing is left.
    for (const Case c : {Case{30, 28, 0.0f}, Case{30, 27, 0.234375f}, Case{30, 20, 1.0f}, Case{34, 24, 0.5f},
                         Case{38, 20, 0.0f}, Case{31, 28, 0.0f}, Case{10, 10, 1.0f}, Case{45, 20, 0.0f}})
        EXPECT_FLOAT_EQ(Alpha(c.x, c.y), c.alpha) << c.x << "," << c.y;
    const loom::Color lifted = fog->GetColor({30, 20, 0});
    EXPECT_FLOAT_EQ(lifted.g, 0.6f);  // the colour keeps its hue
    // This player is 25 cells from (30, 20), so a pass that recomputed every cell from the current
    // players alone would bring the fog back there.
    manager->ClearFOW({{Vector3(50.5f, 35.5f, 0), false}});
    EXPECT_FLOAT_EQ(Alpha(30, 20), 1.0f);
    EXPECT_FLOAT_EQ(Alpha(30, 27), 0.234375f);
}

TEST_F(MiniMapTest, HiddenMarkersAppearWithinEightUnitsAndCellMarkersHideOnlyTheirOwnCell) {
    BuildMap();
    // The pair brackets the radius: 7.99 units away is inside, exactly 8 is outside, so the
    // comparison has to be a strict one.
    auto* near = Marker(MiniMapDisplayType::Boss, {30.5f + 7.99f, 20.5f, 0});
    auto* edge = Marker(MiniMapDisplayType::Boss, {30.5f, 20.5f + 8.0f, 0});
    EXPECT_FALSE(near->DisplayRenderer()->enabled());
    EXPECT_EQ(near->DisplayRenderer()->sprite(), manager->_miniMapObjectData[2].Icon);
    manager->ClearFOW({{Vector3(30.5f, 20.5f, 0), false}});
    EXPECT_TRUE(near->DisplayRenderer()->enabled());
    EXPECT_FALSE(edge->DisplayRenderer()->enabled());
    // An uncovered marker moves from the hidden list to the shown one, so it stands in exactly one
    // of them.
    EXPECT_EQ(manager->_unhidedMiniMapObjects, (std::vector<Maps::IMiniMapObject*>{near}));
    EXPECT_EQ(manager->_hidedMiniMapObjects, (std::vector<Maps::IMiniMapObject*>{edge}));

    // Markers drawn as cells: a hidden one clears only its own cell, so a
    // later uncovered one of the same type still shows.
    Marker(MiniMapDisplayType::VelkStone, {5.5f, 5.5f, 0});
    auto* shown = Marker(MiniMapDisplayType::VelkStone, {7.5f, 5.5f, 0}, true);
    EXPECT_EQ(Alpha(5, 5), 0.0f);
    EXPECT_EQ(fog->GetColor({7, 5, 0}), loom::Color(1, 0, 0, 1));
    // The hidden marker made its cell transparent. Had it changed the alpha in the shared type
    // entry instead, the second stone would have been drawn invisible.
    EXPECT_EQ(manager->_miniMapObjectData[1].DisplayColor.a, 1.0f);
    // Its removal paints the cell in the ground's colour.
    shown->gameObject()->SetActive(false);
    EXPECT_EQ(fog->GetColor({7, 5, 0}), manager->_miniMapObjectData[0].DisplayColor);
    // Leaves the nearby boss as the one shown marker; the deactivated stone must be off the list.
    EXPECT_EQ(manager->_unhidedMiniMapObjects.size(), 1u);
}

TEST_F(MiniMapTest, TheRegistryOpensTheViewAndCutscenesAndTheEndOfTheGameShutIt) {
    BuildMap();
    std::vector<bool> announced;
    // The handler writes to a local vector, so the token is kept and the subscription ended before
    // the test returns.
    const auto token = hub->Subscribe<MiniMapToggleEvent>(
        [&](MiniMapToggleEvent& e) { announced.push_back(e.IsMiniMapOpened); });
    UIToggleMediator::ToggleOn(EUIToggle::MiniMap);
    EXPECT_TRUE(manager->_isOpened);
    // The start of a cutscene both closes the view and blocks its toggle. The end lifts the block
    // but does not reopen the view, which is why it is toggled on again below.
    hub->Publish(MessageHubEvents::PlayBossCutsceneEvent{true});
    EXPECT_FALSE(manager->_isOpened);
    EXPECT_FALSE(UIToggleMediator::IsAllowedToToggle(EUIToggle::MiniMap));
    hub->Publish(MessageHubEvents::PlayBossCutsceneEvent{false});
    UIToggleMediator::ToggleOn(EUIToggle::MiniMap);
    EXPECT_TRUE(manager->_isOpened);
    hub->Publish(MessageHubEvents::GameCompleteEvent{});
    EXPECT_FALSE(manager->_isOpened);
    // The end of the game blocks the other registered toggle too, not just the minimap's.
    EXPECT_FALSE(UIToggleMediator::IsAllowedToToggle(EUIToggle::Backpack));
    EXPECT_EQ(announced, (std::vector<bool>{true, false, true, false}));
    hub->Unsubscribe(token);
}

TEST_F(MiniMapTest, SteppedZoomTellsEachRegisteredCallbackUntilItsOwnerTakesItBack) {
    BuildMap();
    std::vector<float> first, second;
    // Only the addresses are used, as keys that tell one registration from the other.
    int owners[2];
    hub->Publish(Agents::RegisterMiniMapCallback{[&](float z) { first.push_back(z); }, nullptr, &owners[0]});
    hub->Publish(Agents::RegisterMiniMapCallback{[&](float z) { second.push_back(z); }, nullptr, &owners[1]});
    // False zooms out. From 6 the steps lead to 9 and 12, and the third changes nothing, so the
    // callbacks receive 3, 3 and 0: the change applied, not the one requested.
    for (bool in : {false, false, false}) hub->Publish(ZoomMiniMapEvent{in});
    EXPECT_EQ(camera->orthographicSize(), 12.0f);
    // The callback passed here is a different one, so the registration must be found by its owner.
    // Afterwards only the second list gets the -3 of the step back in.
    hub->Publish(Agents::UnregisterMiniMapCallback{[](float) {}, nullptr, &owners[0]});
    hub->Publish(ZoomMiniMapEvent{true});
    EXPECT_EQ(camera->orthographicSize(), 9.0f);
    EXPECT_EQ(first, (std::vector<float>{3, 3, 0}));
    EXPECT_EQ(second, (std::vector<float>{3, 3, 0, -3}));
}

TEST_F(MiniMapTest, LimitsAndZoomCeilingFollowTheMapAndTheAreaOfTheLocalPlayer) {
    struct Case {
        Vector3Int corner;
        float zoomMax;
    };
    // The ceiling is a quarter of the longer side, 50 / 4 = 12.5, but not less than 10: a 20 × 20
    // map would give just 5.
    for (const Case c : {Case{{30, 50, 1}, 12.5f}, Case{{20, 20, 1}, 10.0f}}) {
        // Tiles of the previous case would otherwise stretch the bounds of this one.
        fog->ClearAllTiles();
        fog->SetTile({0, 0, 0}, groundTile);
        // The upper corner is exclusive, so a limit of 30 means that the last tile lies in column
        // 29.
        fog->SetTile({c.corner.x - 1, c.corner.y - 1, 0}, groundTile);
        manager->InitBoundary();
        EXPECT_EQ(manager->_zoomMax, c.zoomMax);
        EXPECT_EQ(manager->maxX, static_cast<float>(c.corner.x));
        EXPECT_EQ(manager->maxY, static_cast<float>(c.corner.y));
    }
    BuildMap();
    // No real area has these limits, so the call below must treat the player's area as a new one
    // and write every limit itself.
    manager->minX = manager->maxX = manager->minY = manager->maxY = -1;
    // A player on the area's first column and row is inside the area.
    manager->UpdateLocalPlayerCameraBoundary({0, 0, 0});
    EXPECT_EQ(manager->minX, 0.0f);
    EXPECT_EQ(manager->maxX, 60.0f);
    EXPECT_EQ(manager->maxY, 40.0f);
    // The middle of 60 × 40 is (30, 20); the depth of -10 set by the fixture must be kept, as the
    // move is within the plane.
    EXPECT_EQ(camera->transform()->position(), Vector3(30, 20, -10));  // re-centred on a new area
}

TEST_F(MiniMapTest, OpenThePictureMovesAgainstTheInputWithinTheLimits) {
    BuildMap();
    UIToggleMediator::ToggleOn(EUIToggle::MiniMap);
    manager->minX = -1;  // entering the area centres the view on it
    manager->UpdateLocalPlayerCameraBoundary({0, 0, 0});
    // Sets the frame time that the movement is scaled by: sensitivity 3 × 0.25 s = 0.75 units for
    // an input of 1.
    engine.RunFrames(1, 0.25);
    manager->CameraMoving({1, 0});  // sensitivity 2 + 6 × 2 / 12 = 3
    EXPECT_FLOAT_EQ(manager->_targetPosition.x, 30.0f - 0.75f);
    // Unclamped, this would add 750 units to 29.25; the target stops at the area's right edge
    // instead.
    manager->CameraMoving({-1000, 0});
    EXPECT_FLOAT_EQ(manager->_targetPosition.x, 60.0f);
    manager->CameraZooming(-100);  // zooming out stops at the ceiling
    EXPECT_FLOAT_EQ(manager->_targetZoom, 15.0f);
    manager->CameraZooming(100);
    // Zooming in has a floor of 3, just as zooming out has its ceiling.
    EXPECT_FLOAT_EQ(manager->_targetZoom, 3.0f);
}

TEST_F(MiniMapTest, OnlyTheRegisteredManagerIsForgottenWhenOneGoes) {
    EXPECT_EQ(Maps::IMiniMapManager::Current(), manager);
    // Creating a second manager replaces the first as the current one, even though the first is
    // still alive.
    auto* second = loom::GameObject::Create("Other", scene)->AddComponent<MiniMapManager>();
    EXPECT_EQ(Maps::IMiniMapManager::Current(), second);
    // The object goes with the following frame. Its removal may clear the current manager only if
    // that is itself, or the second one would be lost here.
    loom::Object::Destroy(manager->gameObject());
    engine.RunFrame();
    EXPECT_EQ(Maps::IMiniMapManager::Current(), second);
    loom::Object::Destroy(second->gameObject());
    engine.RunFrame();
    EXPECT_EQ(Maps::IMiniMapManager::Current(), nullptr);
}

}  // namespace
}  // namespace Quillmoor::test
