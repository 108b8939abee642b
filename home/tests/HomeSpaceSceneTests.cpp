// The home scene's floor, fixed buildings, path-finding grid and energy poll,
// on a manager taken out of the shipped scene's order (no session runs), with
// a loopback backend for the energy calls.

#include "backend/tests/FacadeTestSupport.h"
#include "home/scene/HomeSpaceManager.h"
#include "maps/model/Map.h"
#include "net/context/GameContext.h"
#include "platform/pathfinding/GridGraph.h"
#include "platform/pathfinding/PathfindingSystem.h"
#include "platform/tilemap/Grid.h"

using namespace Quillmoor;
using Quillmoor::Home::HomeSpaceManager;
using Quillmoor::Maps::TileAreaType;
using Quillmoor::Maps::TileType;

namespace {

// Fixture that puts a manager on a bare engine and calls its steps one by one. The manager's
// services and the game config are static, so TearDown resets both, or they would carry over into
// the next test.
struct HomeScene : Quillmoor::testing::FacadeTest {
    void SetUp() override {
        FacadeTest::SetUp();
        APIs::API::AccessToken = std::string("token-of-alice");
        // The start routine asks nothing of the backend here and waits for a
        // player manager that never comes: the tests call the steps.
        HomeSpaceManager::Services stubs;
        // A task that finishes at once without doing anything; it stands in for all five loading
        // steps.
        auto none = []() -> loom::Task<void> { co_return; };
        stubs.loadDataManager = stubs.loadAgentDataManager = stubs.fetchGameConfig = stubs.fetchGameProfile =
            stubs.fetchAllInventoryData = none;
        stubs.setupRegion = [] {};
        // Reads the fixture's `now` at each call, so a test moves time by changing that member.
        // The callback captures the fixture, which is one more reason to replace the services in
        // TearDown.
        stubs.unixNowMilliseconds = [this] { return now; };
        // Installed before the component is added, so the manager meets the stubs from its start.
        HomeSpaceManager::services = stubs;
        auto* gridObject = loom::GameObject::Create("Grid");
        manager = loom::GameObject::Create("HomeSpaceManager")->AddComponent<HomeSpaceManager>();
        manager->grid = gridObject->AddComponent<loom::tilemap::Grid>();
        // The optional must hold a value before the two fields below are written through it. The
        // poll tests count on this maximum of 20 and this interval of 5 minutes.
        APIs::GameConfig::APIGameConfig = APIGameConfigResponse{};
        APIs::GameConfig::APIGameConfig->maxEnergy = 20;
        APIs::GameConfig::APIGameConfig->energyGenerateIntervalInMinute = 5;
    }
    void TearDown() override {
        loom::Object::Destroy(manager->gameObject());
        // The destruction takes effect with a frame, so the home map is checked only after one has
        // run.
        engine.RunFrame();
        EXPECT_EQ(HomeSpaceManager::HomeMap(), nullptr) << "the scene's end lets the home map go";
        HomeSpaceManager::services = HomeSpaceManager::Services{};
        APIs::GameConfig::APIGameConfig = std::nullopt;
        FacadeTest::TearDown();
    }
    void SetProfile(int32_t energy, int64_t lastUpdate) {
        APIProfile profile;
        profile.address = "0xA11CE";
        profile.energy = energy;
        profile.last_energy_update = lastUpdate;
        UserRuntimeData::Instance->playerProfile.UpdateAPIProfile(profile);
    }
    // True when the poll made a call, even if that call failed.
    bool Poll() { return Await(manager->UpdateEnergyOnce()); }

    HomeSpaceManager* manager = nullptr;
    int64_t now = 1'800'000'000'000;
};

// In milliseconds, the unit of `now` and of the profile's last update.
constexpr int64_t kMinute = 60'000;

}  // namespace

TEST_F(HomeScene, TheFloorIsTheInnerCellsInAnEdgeRingOnLayerZeroAndASecondRequestKeepsIt) {
    manager->Width = 10;
    manager->Depth = 6;
    manager->Height = 2;
    manager->GenerateHomeSpaceFloor();
    Maps::Map* map = HomeSpaceManager::HomeMap();
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(Maps::Models::GameContext::CurrentMap(), map);
    const auto& area = map->MainArea();
    // The ring adds one cell on each side, so 10 by 6 becomes 12 by 8. Of those 96 cells 60 are
    // inner and 36 are edge, the two totals checked after the loop.
    ASSERT_EQ(area.Width(), 12);
    ASSERT_EQ(area.Depth(), 8);
    int normal = 0, edge = 0;
    for (int x = 0; x < 12; ++x) {
        for (int y = 0; y < 8; ++y) {
            auto tile = (*area.TileData)(x, y, 0);
            const bool ring = x == 0 || y == 0 || x == 11 || y == 7;
            EXPECT_EQ(tile.TileType, TileType::Ground) << x << "," << y;
            EXPECT_EQ(tile.AreaType, Maps::AreaType::HomeSpace);
            EXPECT_EQ(tile.TileAreaType, ring ? TileAreaType::Edge : TileAreaType::Normal) << x << "," << y;
            (ring ? edge : normal) += 1;
            EXPECT_NE((*area.TileData)(x, y, 1).TileType, TileType::Ground) << "layer 1 is left alone";
        }
    }
    EXPECT_EQ(normal, 60);
    EXPECT_EQ(edge, 36);

    (*area.TileData)(3, 3, 0).TileAreaType = TileAreaType::Wall;
    // The wall written just above serves as a marker: a rebuilt floor would turn cell (3, 3) back
    // to Normal.
    manager->GenerateHomeSpaceFloor();
    EXPECT_EQ(HomeSpaceManager::HomeMap(), map);
    EXPECT_EQ((*map->MainArea().TileData)(3, 3, 0).TileAreaType, TileAreaType::Wall)
        << "the map was kept as it was";
}

TEST_F(HomeScene, OverlappingBuildingsMarkOnlyTheFirstAndFootprintsOnTheEdgeAreSkipped) {
    // Each entry is a cell and a size. The first covers (2, 2) to (3, 3). The second shares (3, 3)
    // with it and is dropped whole, so (4, 3) and (4, 4) stay free. The third touches the edge
    // ring, so even its inner cell (1, 1) stays free. The fourth still marks (6, 3), so a skipped
    // building does not stop the rest.
    manager->StaticBuildings = {{{2, 2}, {2, 2}}, {{3, 3}, {2, 2}}, {{0, 0}, {2, 2}}, {{6, 3}, {1, 1}}};
    manager->GenerateHomeSpaceFloor();
    manager->SetStaticBuildingTilesAsOccupied();
    Maps::Map* map = HomeSpaceManager::HomeMap();
    const std::vector<Maps::CoreTileInfo> any = {
        Maps::CoreTileInfo(TileType::Ground, Maps::AreaType::HomeSpace, TileAreaType::Normal)};
    struct Case {
        loom::Vector3Int cell;
        bool free;
    };
    for (const Case& c :
         {Case{{2, 2, 2}, false}, Case{{3, 3, 2}, false}, Case{{4, 4, 2}, true}, Case{{4, 3, 2}, true},
          Case{{6, 3, 2}, false}, Case{{1, 1, 2}, true}, Case{{8, 5, 2}, true}})
        EXPECT_EQ(map->IsAreaValid(1, 1, c.cell, any), c.free) << c.cell.x << "," << c.cell.y;
}

TEST_F(HomeScene, TheGridKeepsNodesWalkableOnlyOverInnerGround) {
    auto* system =
        loom::GameObject::Create("Pathfinding")->AddComponent<loom::pathfinding::PathfindingSystem>();
    // The floor has to exist first, since the grid takes its walkable nodes from the map's tiles.
    manager->GenerateHomeSpaceFloor();
    manager->SetupGridGraph();
    // Runs the queued grid work now, so the nodes read below are already set.
    system->FlushWorkItems();
    auto* graph = system->gridGraph();
    ASSERT_NE(graph, nullptr);
    EXPECT_FLOAT_EQ(graph->nodeSize(), 0.35355338f);
    Maps::Map* map = HomeSpaceManager::HomeMap();
    int walkableInside = 0, closedOutside = 0;
    for (int z = 0; z < graph->scannedDepth(); ++z) {
        for (int x = 0; x < graph->scannedWidth(); ++x) {
            auto* node = graph->GetNode(x, z);
            if (!node) continue;
            // A node off the map has no tile, which makes `inner` false, so it is expected to be
            // closed just like an edge cell.
            auto tile = map->GetTileByWorldPosition(node->position(), Maps::MainMapAreaId);
            const bool inner =
                tile && tile->TileType == TileType::Ground && tile->TileAreaType == TileAreaType::Normal;
            EXPECT_EQ(node->walkable(), inner) << x << "," << z;
            (inner ? walkableInside : closedOutside) += 1;
        }
    }
    // Without these two checks the loop would also pass on a grid that lies wholly on one side.
    EXPECT_GT(walkableInside, 0);
    EXPECT_GT(closedOutside, 0) << "edge cells and cells off the map are closed";
}

TEST_F(HomeScene, TheEnergyPollCallsOnlyBelowTheMaximumAfterMoreThanTheInterval) {
    struct Case {
        int32_t energy;
        int64_t lastUpdate;
        bool calls;
    };
    const int64_t base = now;
    // In turn: full energy never calls, even after an hour; exactly 5 minutes is not enough; one
    // millisecond more is; and an update time 10 minutes ahead gives a negative wait, so no call
    // is made even at energy 7.
    for (const Case& c : {Case{20, base - 60 * kMinute, false}, Case{19, base - 5 * kMinute, false},
                          Case{19, base - 5 * kMinute - 1, true}, Case{7, base + 10 * kMinute, false}}) {
        SetProfile(c.energy, c.lastUpdate);
        // The recorded requests add up over the cases, so each case compares the count before and
        // after its poll.
        const size_t before = RequestsTo("POST", "/game/update-energy").size();
        EXPECT_EQ(Poll(), c.calls) << c.energy << " " << (base - c.lastUpdate);
        EXPECT_EQ(RequestsTo("POST", "/game/update-energy").size() - before, c.calls ? 1u : 0u);
    }
}

TEST_F(HomeScene, AFailedEnergyCallShowsOnePopupAndTheNextWaitsOneInterval) {
    FailPath("/game/update-energy", 500, R"({"statusCode":500,"message":"down"})");
    // Six minutes is past the interval, so the first poll is due at once.
    SetProfile(19, now - 6 * kMinute);
    EXPECT_TRUE(Poll());
    EXPECT_TRUE(Pump([&] { return PopupOpen(); }));
    ClosePopup();
    engine.RunFrame();
    // The profile's update time is still more than 5 minutes old here, so only the failed attempt
    // itself can be holding these polls back.
    for (int second = 1; second <= 3; ++second) {
        now += 1000;
        EXPECT_FALSE(Poll()) << "no call " << second << "s later";
    }
    // Together with the 3 seconds above this is 5 minutes and 3 seconds after the failed attempt,
    // just past the interval, so the second request goes out.
    now += 5 * kMinute;
    EXPECT_TRUE(Poll());
    EXPECT_EQ(RequestsTo("POST", "/game/update-energy").size(), 2u);
}

TEST_F(HomeScene, ThePhoneViewInfoHoldsTheEightControlsByKey) {
    ViewInfo info;
    // Fills the slots through pointers to the members, and does so before SetupMobileUI reads
    // them.
    for (auto* slot : {&manager->_mobileJoystick, &manager->_switchGunButton, &manager->_backpackButton,
                       &manager->_useItemButton, &manager->_shootJoystick, &manager->_dashButton,
                       &manager->_settingButton, &manager->_emoteButton})
        *slot = loom::GameObject::Create("Control");
    manager->SetupMobileUI(info);
    std::vector<std::string> keys;
    for (auto& [key, value] : info) keys.push_back(key);
    // Keys do not always follow the member names: _mobileJoystick is stored as movementJoystick
    // and _shootJoystick as shootButton. The expected list is in alphabetical order.
    EXPECT_EQ(keys,
              (std::vector<std::string>{"backpackButton", "dashButton", "emoteButton", "movementJoystick",
                                        "settingButton", "shootButton", "switchGunButton", "useItemButton"}));
    // The cast must name the exact stored type, a plain GameObject pointer; any other type would
    // throw.
    EXPECT_EQ(std::any_cast<loom::GameObject*>(info.at("movementJoystick")), manager->_mobileJoystick.Get());
}
