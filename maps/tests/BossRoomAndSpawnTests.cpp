// The boss room, cave and pre-spawn steps on one device, and on a host and a
// client of one session: both lay the same tiles and local props; only the
// host spawns, and the client receives what it spawned.

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "agents/player/PlayerManager.h"
#include "agents/tests/AgentTestKit.h"
#include "core/hub/events/BossEvents.h"
#include "core/util/RNG.h"
#include "maps/steps/BossRoomSteps.h"
#include "maps/steps/LightSteps.h"
#include "maps/steps/PreSpawnPrefabs.h"
#include "maps/tests/TerrainFixture.h"
#include "net/context/GameContext.h"
#include "platform/engine/Templates.h"
#include "platform/engine/Wait.h"
#include "platform/net/NetworkTransform.h"
#include "platform/render/Light2D.h"

namespace Quillmoor::Maps::Testing {
namespace {

using Common::Services::RNG;
using loom::Vector3;

// What a stand-in object is (its template's name).
struct Kind final : loom::Component {
    LOOM_COMPONENT(Kind)
    std::string kind;
};

// Records what the cave step hands over before the spawn, so a test can tell entrance and exit
// apart by entry id and open flag. A null entry is kept as an empty string.
struct TestCave final : loom::net::NetworkBehaviour, ICaveEntrance {
    LOOM_COMPONENT(TestCave)
    std::string entry;
    bool isOpen = false;
    void OnBeforeSpawned(const MapEntryDataSO* mapEntryData, bool open) override {
        entry = mapEntryData ? mapEntryData->EntryId : "";
        isOpen = open;
    }
};

// The default id is the mark that the tests write onto tiles. The settings stay empty when the
// tile carried none, which is how the session test tells its two posts apart.
struct TestPost final : loom::Component, IPreSpawnPrefab {
    LOOM_COMPONENT(TestPost)
    std::string id = "BossRoomPost";
    MapValueDictionary settings;
    std::string PreSpawnPrefabId() const override { return id; }
    void OnBeforePreSpawn(const MapValueDictionary& info) override { settings = info; }
};

// Has no behaviour; it is the component on which a device's coroutines are started.
struct RoutineHost final : loom::Component {
    LOOM_COMPONENT(RoutineHost)
};

// Names the agent kit's character as the boss, which is why the session test can look for the boss
// as the one CharacterAgent on a peer.
struct FixedBossBattle final : IBossBattleManager {
    std::string bossCharacterAgent() const override { return Agents::testing::kCharacter; }
};

constexpr const char* kCrate = "MapsTest.BossCrate";
constexpr const char* kLamp = "MapsTest.BossLamp";
constexpr const char* kCave = "MapsTest.Cave";
constexpr const char* kPost = "MapsTest.Post";
constexpr const char* kBarePost = "MapsTest.BarePost";

void RegisterStandIns() {
    auto& registry = loom::TemplateRegistry::Instance();
    if (registry.Has(kCrate)) return;
    registry.Register(kCrate, [](loom::GameObject& root) {
        root.AddComponent<loom::net::NetworkObject>();
        root.AddComponent<Kind>()->kind = kCrate;
    });
    // Without a NetworkObject, as each peer makes its lamps itself. It doubles as the pre-spawn
    // entry that fails validation.
    registry.Register(kLamp, [](loom::GameObject& root) { root.AddComponent<Kind>()->kind = kLamp; });
    registry.Register(kCave, [](loom::GameObject& root) {
        root.AddComponent<loom::net::NetworkObject>();
        root.AddComponent<Kind>()->kind = kCave;
        root.AddComponent<TestCave>();
    });
    registry.Register(kPost, [](loom::GameObject& root) {
        root.AddComponent<loom::net::NetworkObject>();
        root.AddComponent<loom::net::NetworkTransform>();
        root.AddComponent<Kind>()->kind = kPost;
        root.AddComponent<TestPost>();
    });
    // Networked but without a transform to replicate.
    registry.Register(kBarePost, [](loom::GameObject& root) {
        root.AddComponent<loom::net::NetworkObject>();
        root.AddComponent<TestPost>();
    });
}

// A 12 × 10 × 2 boss room: a floor of BossRoom ground with one trigger tile,
// the named positions, one networked and one local prop.
std::shared_ptr<BossRoomDataSO> BossRoom() {
    auto room = std::make_shared<BossRoomDataSO>();
    room->assetName = "BossRoom";
    room->Width = 12, room->Depth = 10, room->Height = 2;
    // Cells are listed for layer 0 only although the height is 2, so a test can check what becomes
    // of a layer the room says nothing about.
    for (int32_t x = 0; x < 12; ++x) {
        for (int32_t y = 0; y < 10; ++y) {
            RoomTileData t;
            t.Position = {x, y, 0};
            t.MapId = MapId(3, 1);
            t.TileType = TileType::Ground;
            t.AreaType = AreaType::BossRoom;
            t.TileId = 7;
            t.HasTrigger = x == 6 && y == 5;
            room->RoomTilesData.push_back(t);
        }
    }
    room->PositionListsInfo["PlayerSpawnPositions"] =
        std::make_shared<PositionListInfo>(std::vector<Vector3>{{1, 1, 0}, {2, 1, 0}});
    room->PositionListsInfo["LootBox"] = std::make_shared<PositionListInfo>(std::vector<Vector3>{{6, 8, 0}});
    room->PositionsInfo["MapExitPortal"] = std::make_shared<PositionInfo>(Vector3{6, 9, 0});
    // The key has to exist, but its value may be null: the steps accept this entry, while a
    // missing key makes them throw.
    room->PositionsInfo["BossRoomTeleportZone"] = nullptr;
    room->PositionsInfo["Boss"] = std::make_shared<PositionInfo>(Vector3{6, 5, 0});
    room->NetworkMapPropsData = {RoomPropData(kCrate, {3, 3, 0})};
    // The false marks the lamp as recorded inactive, so finding it inactive later shows that the
    // recorded state was applied.
    room->MapPropsData = {RoomPropData(kLamp, {9, 3, 0}, false)};
    return room;
}

// Nine ground cells, the number by which the tests below recognise one cave.
std::shared_ptr<RoomDataSO> CaveRoom() {
    auto room = std::make_shared<RoomDataSO>();
    room->assetName = "CaveRoom";
    room->Width = 3, room->Depth = 3, room->Height = 1;
    for (int32_t x = 0; x < 3; ++x)
        for (int32_t y = 0; y < 3; ++y) {
            RoomTileData t;
            t.Position = {x, y, 0};
            t.TileType = TileType::Ground;
            t.AreaType = AreaType::CaveEntrance;
            // Set on all cells, so a copied trigger would show up at whichever cave cell a test
            // looks at.
            t.HasTrigger = true;
            room->RoomTilesData.push_back(t);
        }
    room->PositionsInfo["CaveEntrance"] = std::make_shared<PositionInfo>(Vector3{1, 1, 0});
    return room;
}

// The cave step is given pointers to the returned objects, so the caller has to keep them in
// variables that outlive the run.
MapEntryDataSO Entry(const char* id) {
    MapEntryDataSO e;
    e.EntryId = id;
    return e;
}

// --- one device, no session ---

struct BossRoomFixture : TerrainFixture {
    BossRoomFixture() { RegisterStandIns(); }
    // The current map points at a Map on the test's own stack; without the reset the next test
    // would start with a dangling pointer.
    ~BossRoomFixture() override { Models::GameContext::SetCurrentMap(nullptr); }
    std::shared_ptr<BossRoomDataSO> room = BossRoom();
    // The map borrows the raw pointer. A test that assigns a new room must call this again before
    // it runs a step on that map.
    void UseBossRoom(Map& map) {
        map.BossRoomData = room.get();
        Models::GameContext::SetCurrentMap(&map);
    }
};

TEST_F(BossRoomFixture, InsideRoomLeavesFreeColumnsCopiesTriggersAndReplacesItsListsPerRun) {
    Map map(14, 13, 2, grid);  // Width + 2 across: x0 can only be 1
    UseBossRoom(map);
    // A downloaded room may list a cell beyond its own size: it is skipped.
    RoomTileData stray = room->RoomTilesData.front();
    stray.Position = {30, 0, 0};
    room->RoomTilesData.push_back(stray);
    GenerateBossRoom step;
    loom::ScopedLogCapture log;
    for (int run = 0; run < 2; ++run) {
        // Two draws are expected per run, although x0 has just one possible value here. Peers
        // compare their draw counts through the log, so a changed number matters beyond this test.
        const int32_t before = RNG::CheckCount();
        Run(step, map);
        EXPECT_EQ(RNG::CheckCount(), before + 2);
    }
    EXPECT_EQ(log->Count(loom::LogLevel::Error), 2u) << "the stray cell, once a run";
    TileGrid& t = Tiles(map);
    // The map is 14 wide and the room 12, which leaves one free column on either side: the room
    // takes columns 1 to 12, while 0 and 13 keep their area type.
    EXPECT_EQ(t(0, 1, 0).AreaType, AreaType::General);
    EXPECT_EQ(t(1, 1, 0).AreaType, AreaType::BossRoom);
    EXPECT_EQ(t(12, 1, 0).AreaType, AreaType::BossRoom);
    EXPECT_EQ(t(13, 1, 0).AreaType, AreaType::General);
    EXPECT_EQ(t(1, 1, 0).TileId, 7);
    EXPECT_EQ(t(1, 1, 0).MapId->PlanetID, EPlanetID::Planet3);
    // y0 is 1 or 2: the trigger tile sits at (7, y0 + 5).
    const int32_t y0 = t(1, 1, 0).AreaType == AreaType::BossRoom &&
                               t(1, 0, 0).AreaType != AreaType::BossRoom &&
                               t(1, 11, 0).AreaType != AreaType::BossRoom
                           ? 1
                           : 2;
    EXPECT_TRUE(t(7, y0 + 5, 0).HasTrigger);
    // Holds the recorded list moved by the world position of the room's origin cell. If runs
    // appended to it instead of replacing it, it would have four entries by now.
    const auto& spawns = *room->PositionListsInfo["PlayerSpawnPositions"]->ShiftedPositions;
    ASSERT_EQ(spawns.size(), 2u) << "the last run's list only";
    EXPECT_EQ(spawns[0], grid->CellToWorld({1, y0, 0}) + Vector3(1, 1, 0));
    // The exit portal after the fight comes up inside the room as drawn.
    EXPECT_EQ(room->PositionsInfo["MapExitPortal"]->ShiftedPosition,
              grid->CellToWorld({1, y0, 0}) + Vector3(6, 9, 0));
    // Every peer makes the local props; without a server nothing is spawned.
    int lamps = 0;
    // The lamps are inactive, so the search has to include inactive objects. Two runs leave two
    // lamps, as a run does not remove those of the one before.
    for (Kind* k : scene->FindObjectsOfType<Kind>(true))
        lamps += k->kind == kLamp && !k->gameObject()->activeSelf();
    EXPECT_EQ(lamps, 2);
}

TEST_F(BossRoomFixture, OutsideRoomIsAreaTwoFiftyThreeBesideTheMapWithLayerZ) {
    Map map(30, 20, 2, grid);
    UseBossRoom(map);
    GenerateBossRoomOutsideMap step;
    Run(step, map);
    // The place of the outside room is not drawn, so the step must leave the draw count at zero.
    EXPECT_EQ(RNG::CheckCount(), 0);
    MapAreaData* area = map.MapAreasData().Find(BossRoomMapAreaId);
    ASSERT_NE(area, nullptr);
    EXPECT_EQ(area->Position, (loom::Vector2Int{50, 0}));
    ConstTileRef tile = (*area->TileData)(4, 3, 1);
    EXPECT_EQ(tile.MapAreaId, BossRoomMapAreaId);
    // World coordinates are the area's position plus the local cell: (50 + 4, 0 + 3, 1) gives (54,
    // 3, 1).
    EXPECT_EQ(tile.WorldCoord, (loom::Vector3Int{54, 3, 1}));
    // No room cell covers layer 1, so the tile must not show the Planet3 that the room's cells
    // carry.
    EXPECT_EQ(tile.MapId->PlanetID, EPlanetID::ALL);
    EXPECT_EQ(tile.TileType, TileType::EMPTY) << "layer 1 is not in the room's cells";
    EXPECT_TRUE((*area->TileData)(6, 5, 0).HasTrigger);
    // The area spans columns 50 to 61 and rows 0 to 9, so the world position of cell (55, 4) has
    // to resolve to it.
    EXPECT_EQ(map.GetMapAreaIdByPosition(grid->CellToWorld({55, 4, 0})), BossRoomMapAreaId);
    const Vector3 origin = grid->CellToWorld({50, 0, 0});
    EXPECT_EQ(room->PositionsInfo["MapExitPortal"]->ShiftedPosition, origin + Vector3(6, 9, 0));
    EXPECT_EQ((*room->PositionListsInfo["LootBox"]->ShiftedPositions)[0], origin + Vector3(6, 8, 0));
    EXPECT_THROW(Run(step, map), std::runtime_error) << "the area is registered once";
}

TEST_F(BossRoomFixture, MissingEntriesAndTooSmallAreasFailTheStep) {
    Map map(30, 20, 2, grid);
    UseBossRoom(map);
    GenerateBossRoom inside;
    room->PositionListsInfo.erase("LootBox");
    EXPECT_THROW(Run(inside, map), std::runtime_error);
    // A new room brings the erased entry back. It also releases the old one, so the wide map's
    // borrowed pointer is stale until UseBossRoom is called on it again further down.
    room = BossRoom();
    // One column short: a room 12 wide needs 14 with its free columns. Unlike for the missing
    // entries, the type of the exception is left open here.
    Map narrow(13, 20, 2, grid);
    UseBossRoom(narrow);
    EXPECT_ANY_THROW(Run(inside, narrow));
    GenerateBossRoomOutsideMap outside;
    // The value under this key was null before and was accepted; it is the absence of the key that
    // fails the step.
    room->PositionsInfo.erase("BossRoomTeleportZone");
    UseBossRoom(map);
    EXPECT_THROW(Run(outside, map), std::runtime_error);
}

TEST_F(BossRoomFixture, CavesAvoidTheBossRoomAndGiveUpAfterAThousandRedraws) {
    GenerateCaveEntrance caves;
    caves.caveEntranceRoom = CaveRoom();
    {
        SCOPED_TRACE("no boss room: four draws");
        Map map(20, 20, 1, grid);
        // Four draws cover both caves, two for each position, as long as no position has to be
        // drawn again.
        const int32_t before = RNG::CheckCount();
        Run(caves, map);
        EXPECT_EQ(RNG::CheckCount(), before + 4);
        const auto cells = CellsOf(map, TileType::Ground);
        EXPECT_TRUE(cells.size() == 9u || cells.size() > 9u);
        EXPECT_EQ(Tiles(map)(cells[0].x, cells[0].y, 0).AreaType, AreaType::CaveEntrance);
        EXPECT_FALSE(Tiles(map)(cells[0].x, cells[0].y, 0).HasTrigger) << "caves do not copy triggers";
    }
    {
        SCOPED_TRACE("a boss room over the whole area");
        Map map(20, 20, 1, grid);
        // With the whole area painted as boss room there is no position a cave could take, which
        // forces the redraw limit. TileRef refers to a tile in the grid, so writing through the
        // loop variable changes the map.
        for (TileRef t : Tiles(map).tiles()) t.AreaType = AreaType::BossRoom;
        loom::ScopedLogCapture log;
        const int32_t before = RNG::CheckCount();
        Run(caves, map);
        // Per cave, the first position costs 2 draws and a thousand redraws cost 2000 more; two
        // caves make 2 × 2002 = 4004.
        EXPECT_EQ(RNG::CheckCount(), before + 4004);
        // One error for each cave. Giving up is reported but does not fail the step, and the
        // ground cells checked below show that the caves are still laid.
        EXPECT_EQ(log->Count(loom::LogLevel::Error), 2u);
        EXPECT_TRUE(log->Contains(loom::LogLevel::Error,
                                  "Cave Entrance is within Boss Room Area. Spawning anyways..."));
        EXPECT_TRUE(
            log->Contains(loom::LogLevel::Error, "Cave Exit is within Boss Room Area. Spawning anyways..."));
        EXPECT_FALSE(CellsOf(map, TileType::Ground).empty());
    }
}

// The open entrance's countdown zone covers its ground: an exit drawn beside
// it would put the players who stand at the shut exit (or arrive there)
// inside the zone that takes them into the dungeon; one drawn beside the boss
// room would take the player who waits at the room's door. On the shipped map size,
// with the boss room laid first, every seed of an hour of map starts keeps
// the gap; "12/30/2026 08:38" drew its exit right beside the entrance.
TEST_F(BossRoomFixture, TheCavesKeepAGapOfFreeCellsFromEachOtherAndTheBossRoomAtEverySeed) {
    GenerateBossRoom bossRoom;
    GenerateCaveEntrance caves;
    caves.caveEntranceRoom = CaveRoom();
    const int32_t gap = GenerateCaveEntrance::CaveGapCells;
    for (int minute = 0; minute < 60; ++minute) {
        // Minutes below ten get a leading zero, so 5 becomes 05 and the sixty seeds all have the
        // same length.
        const std::string seed =
            "12/30/2026 08:" + std::string(minute < 10 ? "0" : "") + std::to_string(minute);
        SCOPED_TRACE(seed);
        RNG::Set(seed);
        Map map(32, 32, 2, grid);
        UseBossRoom(map);
        // Has to run before the caves, because they keep clear of the boss room by the area type
        // it leaves on the tiles.
        Run(bossRoom, map);
        // Opened after the boss room has run, so the count below covers the cave step alone.
        loom::ScopedLogCapture log;
        Run(caves, map);
        EXPECT_EQ(log->Count(loom::LogLevel::Error), 0u);
        // The cave cells, grouped where two lie within the gap of each other:
        // two caves of nine cells each, or they came too close.
        std::vector<loom::Vector2Int> cells;
        int32_t bossCells = 0;
        for (int32_t x = 0; x < 32; ++x)
            for (int32_t y = 0; y < 32; ++y) {
                const AreaType area = Tiles(map)(x, y, 0).AreaType;
                if (area == AreaType::CaveEntrance) cells.push_back({x, y});
                bossCells += area == AreaType::BossRoom;
            }
        EXPECT_EQ(bossCells, 12 * 10) << "no cave lies over the boss room";
        // Nor beside it: a player at the room's door stands out of both caves' zones.
        for (const loom::Vector2Int& cave : cells) {
            // Covers the square of 2 × gap + 1 cells a side around the cave cell, so a boss room
            // cell that is near only diagonally counts as well.
            for (int32_t dx = -gap; dx <= gap; ++dx) {
                for (int32_t dy = -gap; dy <= gap; ++dy) {
                    // Near the edge the square reaches beyond the grid, where there is no tile to
                    // read.
                    if (!Tiles(map).Contains(cave.x + dx, cave.y + dy, 0)) continue;
                    EXPECT_NE(Tiles(map)(cave.x + dx, cave.y + dy, 0).AreaType, AreaType::BossRoom)
                        << "a cave cell at " << cave.x << "," << cave.y << " beside the boss room";
                }
            }
        }
        // The number of the group a cell belongs to, parallel to cells; -1 means not reached yet.
        std::vector<int> group(cells.size(), -1);
        std::vector<int> sizes;
        // A flood fill: a cell without a group starts a new one, and the stack named open holds
        // the members whose neighbours are still to be searched.
        for (size_t first = 0; first < cells.size(); ++first) {
            if (group[first] >= 0) continue;
            const int id = static_cast<int>(sizes.size());
            sizes.push_back(0);
            std::vector<size_t> open{first};
            // A cell is marked when it is pushed, not when it is popped, so none enters the stack
            // twice and the sizes count each cell once.
            group[first] = id;
            while (!open.empty()) {
                const loom::Vector2Int at = cells[open.back()];
                open.pop_back();
                ++sizes[id];
                for (size_t other = 0; other < cells.size(); ++other)
                    if (group[other] < 0 && std::abs(cells[other].x - at.x) <= gap &&
                        std::abs(cells[other].y - at.y) <= gap) {
                        group[other] = id;
                        open.push_back(other);
                    }
            }
        }
        // Caves that lie within the gap of each other would merge into a single group of 18, and
        // overlapping ones into a smaller group still.
        EXPECT_EQ(sizes, (std::vector<int>{9, 9}));
    }
}

TEST_F(BossRoomFixture, PreSpawnEntriesAreValidatedOncePerRunAndAnEmptyIdIsRefused) {
    struct Case {
        const char* prefab;
        std::string id;
        // A part of the expected error line; null marks the entry that has to pass.
        const char* error;
    };
    // The lamp lacks the network components too, but validation stops at the first failed check,
    // so the interface error is the one to expect.
    const Case cases[] = {
        {"", "x", "No template found"},
        {kLamp, "x", "'MapsTest.BossLamp' does not implement the interface IPreSpawnPrefab!"},
        {kBarePost, "BossRoomPost", "'MapsTest.BarePost' has no NetworkTransform component!"},
        {kPost, "BossRoomPost", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.prefab);
        PreSpawnInfo info;
        info.Prefab = c.prefab;
        // A new capture for each case, so the error of an earlier case cannot satisfy a later one.
        loom::ScopedLogCapture log;
        EXPECT_EQ(info.Validate(), c.error == nullptr);
        if (c.error) {
            EXPECT_TRUE(log->Contains(loom::LogLevel::Error, c.error));
        }
    }
    // A template whose id is empty would match every unmarked tile.
    loom::TemplateRegistry::Instance().Register("MapsTest.EmptyIdPost", [](loom::GameObject& root) {
        root.AddComponent<loom::net::NetworkObject>();
        root.AddComponent<loom::net::NetworkTransform>();
        root.AddComponent<TestPost>()->id = "";
    });
    PreSpawnInfo empty;
    empty.Prefab = "MapsTest.EmptyIdPost";
    loom::ScopedLogCapture log;
    EXPECT_FALSE(empty.Validate());
    EXPECT_TRUE(log->Contains(loom::LogLevel::Error, "empty pre-spawn id"));
    // Taken out again because the registry outlives this test and RegisterStandIns does not manage
    // this template.
    loom::TemplateRegistry::Instance().Remove("MapsTest.EmptyIdPost");
}

// Hands the step whatever light the test puts in. The pointer is borrowed from an object in the
// test's scene, and null stands for having none.
struct FixedGlobalLight final : IGlobalLightSource {
    loom::render::Light2D* light = nullptr;
    loom::render::Light2D* GlobalLight() const override { return light; }
};

TEST_F(BossRoomFixture, GlobalLightTakesTheIntensityWithoutDrawingOrSwitching) {
    Map map(4, 4, 1, grid);
    FixedGlobalLight source;
    source.light = loom::GameObject::Create("GlobalLight", scene)->AddComponent<loom::render::Light2D>();
    source.light->lightType = loom::render::Light2DType::Global;
    // Switched off beforehand, so the check at the end can show that the step sets the intensity
    // and leaves the switch alone.
    source.light->SetEnabled(false);
    SetGlobalLight step;
    step._globalLightIntensity = 0.3f;
    {
        loom::ScopedLogCapture log;
        // No source is registered yet, so the step has to report that with an error line instead
        // of throwing.
        Run(step, map);
        EXPECT_TRUE(log->Contains(loom::LogLevel::Error, "no global light"));
    }
    IGlobalLightSource::Set(&source);
    // Taken once for both runs that follow: neither the global light step nor the player light
    // step may draw.
    const int32_t before = RNG::CheckCount();
    Run(step, map);
    // The source lives on this test's stack, so it is unregistered as soon as the step has used
    // it.
    IGlobalLightSource::Set(nullptr);
    EXPECT_FLOAT_EQ(source.light->intensity, 0.3f);
    EXPECT_FALSE(source.light->enabled());
    EnablePlayerLightSource players;
    Run(players, map);  // no player manager yet: nothing happens
    EXPECT_EQ(RNG::CheckCount(), before);
}

// --- a host and a client ---

struct SessionFixture : Agents::testing::DevicesFixture {
    // A grid, a map and a room for each peer, so that equal tiles come from equal builds and not
    // from shared data.
    struct Device {
        loom::tilemap::Grid* grid = nullptr;
        RoutineHost* host = nullptr;
        std::unique_ptr<Map> map;
        std::shared_ptr<BossRoomDataSO> room;
    };

    void SetUp() override {
        RegisterStandIns();
        // Index 0 is the host and index 1 the client; the tests address the devices by these
        // numbers.
        StartPeers({loom::net::GameMode::Host, loom::net::GameMode::Client});
        Spawn(0, Agents::testing::kGlobal);
        // Gives the client some frames to receive the object that the host has just spawned.
        devices->RunFrames(10);
        for (size_t i = 0; i < 2; ++i) {
            // While this object lives, globals such as the current map and the RNG are those of
            // device i.
            auto in = devices->Enter(i);
            Device& d = device[i];
            d.grid =
                loom::GameObject::Create("MainGrid", peers[i].scene)->AddComponent<loom::tilemap::Grid>();
            d.host = loom::GameObject::Create("Host", peers[i].scene)->AddComponent<RoutineHost>();
            d.map = std::make_unique<Map>(40, 30, 2, d.grid);
            d.room = BossRoom();
            d.map->BossRoomData = d.room.get();
            Models::GameContext::SetCurrentMap(d.map.get());
            // The same seed on both devices. The steps draw their positions, so the tiles could
            // not be compared without it.
            RNG::Set("quillmoor-boss-1");
        }
        auto in = devices->Enter(0);
        // Set up on the host alone, as it is the peer that spawns the boss and on which the test
        // lets the boss die.
        IBossBattleManager::Set(&battle);
        bossDead = MessageHubSingleton::Instance()->Subscribe<BossDeadEvent>(
            [this](BossDeadEvent&) { ++bossDeaths; });
    }
    // The maps and the battle manager belong to this fixture, so both devices have to forget them
    // before it is destroyed.
    void TearDown() override {
        for (size_t i = 0; i < 2; ++i) {
            auto in = devices->Enter(i);
            Models::GameContext::SetCurrentMap(nullptr);
            IBossBattleManager::Set(nullptr);
            RNG::Reset();
        }
    }

    // Runs the algorithm's first pass on device i to its end; the scaled
    // seconds it took.
    double RunOn(size_t i, MapAlgorithm& step) {
        // Declared outside the block because the frame loop below polls it. That loop gives up
        // after 100,000 frames, so a routine that does not end cannot hang the test.
        loom::RoutineHandle handle;
        double start = 0;
        {
            // Left again at the end of this block, before the frame loop drives all devices.
            auto in = devices->Enter(i);
            start = loom::detail::CurrentScaledTime();
            handle =
                device[i].host->StartCoroutine(step.ExecuteAsyn(device[i].map.get(), peers[i].runner.Get()));
        }
        // Every device keeps running, so the session stays connected.
        for (int f = 0; f < 100000 && handle.IsRunning(); ++f) devices->RunFrame();
        auto in = devices->Enter(i);
        return loom::detail::CurrentScaledTime() - start;
    }
    int Count(size_t i, const std::string& kind) {
        auto in = devices->Enter(i);
        int n = 0;
        // Inactive objects are included, or the lamps, which are recorded as inactive, would be
        // missed.
        for (Kind* k : peers[i].scene->FindObjectsOfType<Kind>(true)) n += k->kind == kind;
        return n;
    }
    template <class T>
    std::vector<T*> All(size_t i) {
        auto in = devices->Enter(i);
        return peers[i].scene->FindObjectsOfType<T>(true);
    }

    FixedBossBattle battle;
    SubscriptionToken bossDead;
    int bossDeaths = 0;
    Device device[2];
};

TEST_F(SessionFixture, HostAndClientLayTheSameRoomAndOnlyTheHostSpawns) {
    GenerateBossRoom boss;
    GenerateCaveEntrance caves;
    caves.caveEntranceRoom = CaveRoom();
    caves.caveEntrancePrefab = kCave;
    const MapEntryDataSO in = Entry("CaveIn"), out = Entry("CaveOut");
    caves.caveEntranceEntry = &in;
    caves.caveExitEntry = &out;
    PreSpawnPrefabs posts;
    posts._preSpawnInfoList.resize(2);
    posts._preSpawnInfoList[0].Prefab = kLamp;  // invalid: logs once and is skipped
    posts._preSpawnInfoList[1].Prefab = kPost;
    // The y of 2 puts a post 0.25 × 2 = 0.5 below its tile, the offset checked at the end.
    posts._preSpawnInfoList[1].size = {2, 2};
    for (size_t i = 0; i < 2; ++i) {
        {
            auto enter = devices->Enter(i);
            TileGrid& t = *device[i].map->MainArea().TileData;
            // Two marks, one on layer 0 with settings and one on layer 1 without. They make the
            // logged total 2, and the settings later identify the post of this tile.
            t(3, 3, 0).PreSpawnPrefabId = "BossRoomPost";
            t(3, 3, 0).PreSpawnPrefabInfo = {{"Facing", MapValue(std::string("Left"))}};
            t(35, 25, 1).PreSpawnPrefabId = "BossRoomPost";
        }
        loom::ScopedLogCapture log;
        // The order matters: the caves avoid the boss room by its tiles, and the posts come last,
        // on a map that is laid out.
        RunOn(i, boss);
        RunOn(i, caves);
        RunOn(i, posts);
        // Checked on the host alone, because the client leaves the pre-spawn step before it
        // validates or logs anything.
        if (i == 0) {
            auto enter = devices->Enter(i);
            size_t refusals = 0;
            // Searching backwards from position 0 can match at the very start only, which makes
            // rfind a test for the prefix.
            for (const auto& r : log->Records())
                refusals += r.message.rfind("PreSpawnPrefabs.PreSpawnInfo.Validate(): ", 0) == 0;
            EXPECT_EQ(refusals, 1u) << "the invalid entry logs once, not at every tile";

            EXPECT_TRUE(log->Contains("PreSpawnPrefabs: Spawned 2"));
        }
    }
    // The objects were spawned on the host; these frames let them reach the client before they are
    // counted there.
    devices->RunFrames(30);
    // The same tiles on both peers.
    {
        // Copied out per device in the grid's own order, so the two builds can be compared as
        // whole vectors.
        std::vector<TileType> tiles[2];
        std::vector<AreaType> areas[2];
        for (size_t i = 0; i < 2; ++i) {
            auto enter = devices->Enter(i);
            for (ConstTileRef t : device[i].map->MainArea().TileData->tiles()) {
                tiles[i].push_back(t.TileType);
                areas[i].push_back(t.AreaType);
            }
        }
        EXPECT_EQ(tiles[0], tiles[1]);
        EXPECT_EQ(areas[0], areas[1]);
    }
    for (size_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(i == 0 ? "host" : "client");
        // The lamp is made by each peer for itself, while the client has the crate, caves and
        // posts because it received them. A single lamp also shows that the invalid pre-spawn
        // entry made nothing.
        EXPECT_EQ(Count(i, kLamp), 1);
        EXPECT_EQ(Count(i, kCrate), 1);
        EXPECT_EQ(Count(i, kCave), 2);
        EXPECT_EQ(Count(i, kPost), 2);
        EXPECT_EQ(All<Agents::CharacterAgent>(i).size(), 1u);
    }
    auto enter = devices->Enter(0);
    // The caves: the entrance open with its entry, the exit closed.
    std::map<std::string, bool> caveStates;
    // Keyed by entry id, so the comparison does not depend on the order in which the scene returns
    // the caves.
    for (TestCave* c : peers[0].scene->FindObjectsOfType<TestCave>(true)) caveStates[c->entry] = c->isOpen;
    EXPECT_EQ(caveStates, (std::map<std::string, bool>{{"CaveIn", true}, {"CaveOut", false}}));
    // A post stands a quarter of its depth below its tile, with its settings.
    bool sawSettings = false;
    for (TestPost* p : peers[0].scene->FindObjectsOfType<TestPost>(true)) {
        // The post of the unconfigured mark on layer 1 has no settings, and its position is not
        // checked.
        if (p->settings.empty()) continue;
        sawSettings = true;
        EXPECT_EQ(
            p->transform()->position(),
            device[0].map->MainArea().TileData->operator()(3, 3, 0).WorldPosition + Vector3(0, -0.5f, 0));
    }
    // Without this the loop above would pass even if no post had received its settings.
    EXPECT_TRUE(sawSettings);
    // The boss: at the shifted position, passive, and its death is announced.
    Agents::CharacterAgent* bossAgent = All<Agents::CharacterAgent>(0)[0];
    EXPECT_EQ(bossAgent->transform()->position(), device[0].room->PositionsInfo["Boss"]->ShiftedPosition);
    auto* behavior = bossAgent->GetComponent<Agents::testing::TestBehavior>();
    // The whole map is compared, so IsHostile = false has to be the one flag that was set.
    EXPECT_EQ(behavior->bools, (std::map<std::string, bool, std::less<>>{{"IsHostile", false}}));
    auto* health = bossAgent->GetComponent<Agents::testing::TestHealth>();
    ASSERT_TRUE(health->serverOnDead);
    // Calls the death handler directly instead of dealing damage. It has to publish the
    // BossDeadEvent that the subscription from SetUp counts.
    health->serverOnDead(bossAgent);
    EXPECT_EQ(bossDeaths, 1);
}

TEST_F(SessionFixture, ManyMarksPauseAfterEveryFiftiethObjectAndClientsWaitNothing) {
    PreSpawnPrefabs posts;
    posts._preSpawnInfoList.resize(1);
    posts._preSpawnInfoList[0].Prefab = kPost;
    for (size_t i = 0; i < 2; ++i) {
        auto enter = devices->Enter(i);
        TileGrid& t = *device[i].map->MainArea().TileData;
        // The map is 40 cells wide, so 120 marks fill rows 0 to 2 completely: k = 85, for example,
        // lands at (5, 2).
        for (int32_t k = 0; k < 120; ++k) t(k % 40, k / 40, 0).PreSpawnPrefabId = "BossRoomPost";
    }
    // Below the first one-second wait, which shows that the client leaves the step before reaching
    // it.
    EXPECT_LT(RunOn(1, posts), 0.5) << "the client ends at once";
    const double seconds = RunOn(0, posts);
    // Three waits of one second: one before the walk and one each after objects 50 and 100. A
    // fourth would reach the upper bound of 4.
    EXPECT_GE(seconds, 3.0);
    EXPECT_LT(seconds, 4.0);
    devices->RunFrames(30);
    EXPECT_EQ(Count(0, kPost), 120);
    EXPECT_EQ(Count(1, kPost), 120);
}

TEST_F(SessionFixture, EachPeerSwitchesOnTheLightOfThePlayersListedWhenItRuns) {
    constexpr const char* kManager = "MapsTest.PlayerManager";
    constexpr const char* kLitPlayer = "MapsTest.LitPlayer";
    auto& registry = loom::TemplateRegistry::Instance();
    // One check covers both templates, as they are registered together.
    if (!registry.Has(kManager)) {
        registry.Register(kManager, [](loom::GameObject& root) {
            root.AddComponent<loom::net::NetworkObject>();
            root.AddComponent<Agents::PlayerManager>();
        });
        registry.Register(kLitPlayer, [](loom::GameObject& root) {
            root.AddComponent<loom::net::NetworkObject>();
            root.AddComponent<Agents::AgentDirection>();
            root.AddComponent<Agents::AgentFSM>();
            root.AddComponent<Agents::testing::TestPlayerAgent>();
            auto* light = loom::GameObject::Create("SpotLight", &root)->AddComponent<loom::render::Light2D>();
            // Off when the player is built, so a light found on later was switched on by the step.
            light->SetEnabled(false);
        });
    }
    {
        auto in = devices->Enter(0);
        auto* manager = peers[0].runner->Spawn(kManager)->GetComponent<Agents::PlayerManager>();
        const auto players = peers[0].runner->activePlayers();
        // Only this first player is entered in the manager's list; the one spawned further down is
        // not.
        manager->Server_AddPlayer(peers[0]
                                      .runner->Spawn(kLitPlayer, {}, loom::Quaternion::identity(), players[0])
                                      ->GetComponent<Agents::Agent>());
    }
    // Lets the client receive the manager, the player and the list, since the step reads them on
    // that peer as well.
    devices->RunFrames(20);
    {
        auto in = devices->Enter(0);
        // A player listed after the step runs keeps its own light.
        peers[0].runner->Spawn(kLitPlayer, {}, loom::Quaternion::identity(),
                               peers[0].runner->activePlayers()[1]);
    }
    devices->RunFrames(20);
    EnablePlayerLightSource lights;
    for (size_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(i == 0 ? "host" : "client");
        // Wrapped in a lambda called on the spot, so the device is left again before RunOn enters
        // it.
        const int32_t before = [&] {
            auto in = devices->Enter(i);
            return RNG::CheckCount();
        }();
        RunOn(i, lights);
        int on = 0, off = 0;
        // The conditional selects one of the two counters itself, not its value, and the increment
        // then applies to that counter.
        for (loom::render::Light2D* light : All<loom::render::Light2D>(i)) (light->enabled() ? on : off)++;
        // The lit one belongs to the listed player; the light of the unlisted player has to stay
        // off on both peers.
        EXPECT_EQ(on, 1);
        EXPECT_EQ(off, 1);
        auto in = devices->Enter(i);
        // The step must not draw, or it would shift the random sequence for whatever runs after
        // it.
        EXPECT_EQ(RNG::CheckCount(), before);
    }
}

}  // namespace
}  // namespace Quillmoor::Maps::Testing
