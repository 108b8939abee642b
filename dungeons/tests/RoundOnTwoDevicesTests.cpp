// A round's map on a host and a client: the section-group dungeon with the
// secret base beside it, the round's room stamped in and the zones, built
// from one seed on both. Tiles, shifted positions and zones are equal; the
// networked objects exist once on each peer, spawned by the host; the local
// ones are made on both. Then the stamping and the entrance rules alone.

#include <gtest/gtest.h>

#include "dungeons/DungeonContent.h"
#include "dungeons/rooms/GenerateRoom.h"
#include "dungeons/rooms/GenerateSecretBaseOutsideMap.h"
#include "dungeons/tests/DungeonHash.h"
#include "dungeons/tests/TwoPeers.h"
#include "maps/steps/GenerateTerrianStep.h"
#include "maps/zones/GenerateMapZoneStep.h"
#include "platform/engine/Transform.h"

namespace Quillmoor::DungeonGeneration {
namespace {

using loom::Vector2Int;
using loom::Vector3;
using loom::Vector3Int;
using Maps::AreaType;
using Maps::TileAreaType;
using Maps::TileType;
using Testing::TwoPeers;

// Folds seven fields of each tile into one number by xor and multiply, in the order tiles() yields
// them, so the same tiles in another order give another hash. Occupancy is not mixed in: equal
// hashes say nothing about which cells are occupied.
uint64_t AreaHash(const Maps::MapAreaData& area) {
    uint64_t h = 1469598103934665603ull;
    for (Maps::ConstTileRef t : area.TileData->tiles()) {
        // Every element is a uint64_t because the braced list must have one type. The signed
        // fields pass through uint32_t first, so a negative value keeps its 32-bit pattern: -1 is
        // mixed in as 4294967295 and not as 64 set bits.
        for (uint64_t v : {uint64_t(t.TileType), uint64_t(t.AreaType), uint64_t(t.TileAreaType),
                           uint64_t(uint32_t(t.TileId)), uint64_t(uint32_t(t.WorldCoord.x)),
                           uint64_t(uint32_t(t.WorldCoord.y)), uint64_t(uint32_t(t.WorldCoord.z))}) {
            h ^= v;
            h *= 1099511628211ull;
        }
    }
    return h;
}

// Builds a whole round on one peer at a time and keeps what each build used and produced, so that
// a test can compare the two afterwards.
struct Round : TwoPeers {
    // Owns the inputs and results of one peer's build. The map and the secret base step take raw
    // pointers to `room` and `base`, so a Build has to live as long as they are in use; that is
    // why the builds are members of the fixture and not locals of BuildOn.
    struct Build {
        std::shared_ptr<Maps::RoomDataSO> room, base;
        DungeonAlgorithms dungeon;
        std::shared_ptr<GenerateSecretBaseOutsideMap> secretBase =
            std::make_shared<GenerateSecretBaseOutsideMap>();
        std::shared_ptr<GenerateRoom> stamp = std::make_shared<GenerateRoom>();
        Maps::GenerateTerrianStep terrain;
        std::shared_ptr<Maps::GenerateMapZoneStep> zones = std::make_shared<Maps::GenerateMapZoneStep>();
        std::shared_ptr<Maps::MapZoneData> zoneData = std::make_shared<Maps::MapZoneData>();
        // Set at the very end of the build routine, so it also stays false when the routine runs
        // out of frames.
        bool ok = false;
    };
    std::array<Build, 2> builds;

    // Error messages of both builds, one per line, in the order the builds ran. The assertions
    // print them, since the captures themselves end with each BuildOn.
    std::string errors;
    // Sets up peer i with its device entered, then leaves that scope and lets RunOn drive the
    // steps frame by frame. Nothing is returned: callers read builds[i], peers[i].map and
    // `errors`.
    void BuildOn(size_t i) {
        loom::ScopedLogCapture capture;
        // Copies the errors out when BuildOn ends by whatever path. It is declared after
        // `capture`, so it is destroyed first and still finds the records there.
        struct Collect {
            loom::ScopedLogCapture& c;
            std::string& out;
            ~Collect() {
                for (const auto& r : c->Records())
                    if (r.level == loom::LogLevel::Error) out += r.message + "\n";
            }
        } collect{capture, errors};
        Build& b = builds[i];
        {
            auto in = devices.Enter(i);
            Testing::Peer& p = peers[i];
            // The width of 256 is what the secret base's position is later counted from: 256 + 20
            // = 276.
            p.map = std::make_unique<Maps::Map>(256, 256, 4, p.grid);
            b.room = ShippedRoom("StampedRoom.json");
            b.base = ShippedRoom("SecretBaseRoom.json");
            p.map->RoomData = b.room.get();
            b.dungeon = StandardDungeon();
            b.secretBase->_roomDataSO = b.base.get();
            b.secretBase->_teleportZone = Testing::kTeleportZone;
            b.secretBase->_zoneTriggerSendMessage = Testing::kZoneTrigger;
            // The room's cell (0, 0) lands on map cell (2, 2). The test shifts its expected
            // positions by the same cell.
            b.stamp->spawnCoord = {2, 2};
            // The order matters: the secret base looks for its entrance among the rooms the
            // dungeon laid out, so it comes after the dungeon's algorithms.
            b.terrain.MapAlgorithms = b.dungeon.List();
            b.terrain.MapAlgorithms.push_back(b.secretBase);
            b.terrain.MapAlgorithms.push_back(b.stamp);
            // Dungeon floors are narrow: small zones.
            b.zones->CellSize = {2, 2};
            b.zones->ZoneSize = {2, 2};
            b.zones->ZoneMargin = 0;
            // Comes back in the test as the expected number of dead-end zones.
            b.zones->DeadEndCount = 5;
            // The current map, the zone data and the seed are globals, so they are set while
            // device i is entered and before any step runs.
            Maps::Models::GameContext::SetCurrentMap(p.map.get());
            Maps::Map::MapZoneData = b.zoneData;
            // Both peers use the same seed text. Equal maps depend on it, and on both peers making
            // the same draws in the same order.
            Common::Services::RNG::Set("round-on-two-devices");
        }
        // The lambda captures nothing and gets its Build by reference, so the coroutine depends on
        // `builds` and not on the closure. The callbacks capture the two flags by reference, which
        // holds because the flags live in this coroutine's frame while it awaits the steps.
        auto run = [](Build& b) -> loom::Routine {
            bool terrainOk = false, zonesOk = false;
            co_await b.terrain.ExecuteStep(nullptr, [&](bool ok) -> loom::Routine {
                terrainOk = ok;
                co_return;
            });
            // The zones start only when the terrain step has ended, as they are computed from the
            // finished map. A failed terrain step does not stop them; it only makes `ok` false.
            co_await b.zones->ExecuteStep(nullptr, [&](bool ok) -> loom::Routine {
                zonesOk = ok;
                co_return;
            });
            b.ok = terrainOk && zonesOk;
        };
        // The frame count is dropped here, as a build that hits the limit already shows through
        // `ok`.
        RunOn(i, run(b));
    }
};

TEST_F(Round, HostAndClientBuildTheSameMapAndShareTheNetworkedObjects) {
    // One after the other: the section-group statics carry one dungeon.
    BuildOn(kHost);
    // The second build replaces the static section groups, so each build's groups are copied out
    // before the next one starts. The entrance check at the end walks the host's copy.
    std::array<SectionGroupArray, 2> groups;
    groups[kHost] = CreateDungeonSectionGroups::SectionGroups;
    BuildOn(kClient);
    groups[kClient] = CreateDungeonSectionGroups::SectionGroups;
    devices.RunFrames(30);  // the spawns reach the client
    // Fatal on failure, since everything below reads maps and zones that a failed build may not
    // have filled.
    ASSERT_TRUE(builds[kHost].ok && builds[kClient].ok) << errors;

    const Maps::Map& hostMap = *peers[kHost].map;
    const Maps::Map& clientMap = *peers[kClient].map;
    // The main area and the secret base. The count is asserted first because the base is then
    // looked up by its id.
    ASSERT_EQ(hostMap.MapAreasData().Count(), 2u);
    ASSERT_EQ(clientMap.MapAreasData().Count(), 2u);
    EXPECT_EQ(AreaHash(hostMap.MainArea()), AreaHash(clientMap.MainArea()));
    const Maps::MapAreaData& hostBase = hostMap.MapAreasData()[Maps::SecretBaseMapAreaId];
    EXPECT_EQ(AreaHash(hostBase), AreaHash(clientMap.MapAreasData()[Maps::SecretBaseMapAreaId]));
    EXPECT_EQ(hostBase.Position, Vector2Int(256 + 20, 0)) << "20 cells right of the rightmost area";
    // Cell (0, 0, 0) of the base's own grid sits at the area's position, 276 cells along x.
    EXPECT_EQ((*hostBase.TileData)(0, 0, 0).WorldCoord, Vector3Int(276, 0, 0));
    EXPECT_EQ((*hostBase.TileData)(5, 4, 2).WorldCoord, Vector3Int(281, 4, 4)) << "z = 2 × layer";
    EXPECT_EQ((*hostBase.TileData)(5, 4, 2).TileType, TileType::Prop) << "records read with z as the layer";
    // The mended secret base cells: a world position finds its own tile.
    Maps::ConstTileRef upper = (*hostBase.TileData)(5, 4, 2);
    // Compares addresses, not contents: the lookup has to return the very tile in the base's grid,
    // on layer 2, and not an equal one from another layer.
    EXPECT_EQ(hostMap.GetTileByWorldPosition(upper.WorldPosition, Maps::SecretBaseMapAreaId),
              hostBase.TileData->Ptr(5, 4, 2));

    // The stamped room's positions, shifted alike and registered.
    for (const Maps::Map* m : {&hostMap, &clientMap}) {
        // Asserted before the at() calls below, which would throw on a missing name.
        ASSERT_TRUE(m->PositionListsInfo.count("PlayerSpawnPositions"));
        ASSERT_TRUE(m->PositionListsInfo.count("TowerSpawnPositions"));
        ASSERT_TRUE(m->PositionsInfo.count("RoomCentre"));
    }
    // World position of the cell the room was stamped at. The room's own RoomCentre is (1, 2, 0),
    // and shifting adds this origin to it.
    const Vector3 origin = peers[kHost].grid->CellToWorld({2, 2, 0});
    EXPECT_EQ(hostMap.PositionsInfo.at("RoomCentre")->ShiftedPosition, Vector3(1, 2, 0) + origin);
    EXPECT_EQ(hostMap.PositionsInfo.at("RoomCentre")->ShiftedPosition,
              clientMap.PositionsInfo.at("RoomCentre")->ShiftedPosition);
    // The lists are dereferenced, so their contents are compared; each peer has a list of its own.
    EXPECT_EQ(*hostMap.PositionListsInfo.at("TowerSpawnPositions")->ShiftedPositions,
              *clientMap.PositionListsInfo.at("TowerSpawnPositions")->ShiftedPositions);
    EXPECT_EQ(hostMap.PositionsInfo.at("RoomCentre").get(),
              builds[kHost].room->PositionsInfo.at("RoomCentre").get())
        << "the map holds the room's own record";

    // Zones alike.
    const Maps::MapZoneData& hz = *builds[kHost].zoneData;
    const Maps::MapZoneData& cz = *builds[kClient].zoneData;
    // The zone pointers are dereferenced next, so a build without a start zone must end the test
    // here.
    ASSERT_TRUE(hz.StartZone && cz.StartZone) << errors;
    EXPECT_EQ(hz.StartZone->Origin, cz.StartZone->Origin);
    EXPECT_EQ(hz.CenterZone->Origin, cz.CenterZone->Origin);
    EXPECT_EQ(hz.ZonePathData.size(), cz.ZonePathData.size());
    // Five, as set through DeadEndCount in BuildOn.
    EXPECT_EQ(hz.DeadEndZones.size(), 5u);

    // Networked objects once on each peer, local ones on both.
    for (size_t i : {kHost, kClient}) {
        // Names the peer in each failure message of this pass, which otherwise would read alike
        // for both.
        SCOPED_TRACE(i == kHost ? "host" : "client");
        const Testing::Peer& p = peers[i];
        // One on the client shows both halves of the rule: the host's spawn arrived, and the
        // client's own build made no second copy, which would count as two.
        for (const char* networked : {"RoomSupplyCrate", "Templates/Maps/SecretBase/SecretBaseChest.json",
                                      "Templates/Maps/SecretBase/SecretBaseKeeper.json"})
            EXPECT_EQ(p.Count(networked), 1) << networked;
        // Two zones share one template: the entrance in the dungeon and the exit in the base.
        EXPECT_EQ(p.Count(Testing::kTeleportZone), 2);
        for (const char* local : {"RoomLantern", "RoomBanner",
                                  "Templates/Maps/SecretBase/SecretBaseLamp.json", Testing::kZoneTrigger})
            EXPECT_EQ(p.Count(local), 1) << local;
    }
    // The banner is stored inactive; the crate hangs under the map grid on
    // the host, where it was spawned.
    for (Testing::Kind* k : peers[kHost].scene->FindObjectsOfType<Testing::Kind>(true)) {
        // The search is told to include inactive objects; without that the banner would not turn
        // up at all.
        if (k->kind == "RoomBanner") {
            EXPECT_FALSE(k->gameObject()->activeSelf());
        }
        if (k->kind == "RoomSupplyCrate") {
            EXPECT_EQ(k->transform()->parent(), peers[kHost].grid->transform());
        }
    }

    // The teleport zones got their destinations before they went live: the
    // entrance sends to the base's spawn positions, the exit back beside it.
    std::vector<Testing::StandInTeleportZone*> zones =
        peers[kHost].scene->FindObjectsOfType<Testing::StandInTeleportZone>(true);
    // Below, index 0 is taken for the entrance and index 1 for the exit, so those checks rest on
    // the search returning them in that order.
    ASSERT_EQ(zones.size(), 2u);
    for (auto* z : zones) {
        EXPECT_TRUE(z->hadDestinationsWhenSpawned);
        EXPECT_FALSE(z->calledWithEntry);
    }
    // The positions after shifting, in world space, read from the host's own copy of the base's
    // room data.
    const auto& spawns = *builds[kHost].base->PositionListsInfo.at("PlayerSpawnPositions")->ShiftedPositions;
    EXPECT_EQ(zones[0]->destinations, spawns);
    EXPECT_EQ(zones[1]->transform()->position(),
              builds[kHost].base->PositionsInfo.at("RoomExit")->ShiftedPosition);
    // Going back leads to one fixed place, unlike the entrance, which offers the whole list of
    // spawn positions.
    ASSERT_EQ(zones[1]->destinations.size(), 1u);

    // The entrance is in the first room, in group and list order, lacking a
    // top or a right tunnel, skipping corpse, queen and entry rooms.
    const int32_t p = CreateDungeonSectionGroups::PaintOffset;
    // Guards against a loop that passes without checking anything because no room qualified.
    bool found = false;
    for (const auto& group : groups[kHost]) {
        for (const RoomPtr& room : group->Rooms()) {
            const DungeonRoomType type = room->RoomInfo().RoomType;
            if (type == DungeonRoomType::Corpse || type == DungeonRoomType::Queen ||
                type == DungeonRoomType::Entry)
                continue;
            const Rect& r = room->GetRect();
            Vector2Int entrance, inner;
            // Room rectangles are in dungeon coordinates, so PaintOffset is added to reach map
            // cells. The + 2 counts the wall on both sides. With offset 4 and a room at (10, 20)
            // of 7 x 5, x is 4 + 10 + 9 / 2 - 1 = 17 and y is 4 + 20 + 5 + 1 = 30. The top wall is
            // preferred, so the right one is tried only when a top tunnel exists.
            if (!room->RoomInfo().HasTopTunnel()) {
                entrance = {p + r.bottomLeftPos.x + (r.size.x + 2) / 2 - 1,
                            p + r.bottomLeftPos.y + r.size.y + 1};
                inner = {entrance.x, entrance.y - 1};
            } else if (!room->RoomInfo().HasRightTunnel()) {
                // For the same room, x is 4 + 10 + 7 + 1 = 22 and y is 4 + 20 + 7 / 2 - 1 = 26.
                // The inner cell lies one step to the left, inside the room.
                entrance = {p + r.bottomLeftPos.x + r.size.x + 1,
                            p + r.bottomLeftPos.y + (r.size.y + 2) / 2 - 1};
                inner = {entrance.x - 1, entrance.y};
            } else {
                continue;
            }
            found = true;
            // The cells come from the host's groups, yet both maps must show them: the cut is made
            // locally on each peer and not sent over.
            for (const Maps::Map* m : {&hostMap, &clientMap}) {
                const Maps::TileGrid& g = *m->MainArea().TileData;
                EXPECT_EQ(g(entrance.x, entrance.y, 0).AreaType, AreaType::SecretBase);
                EXPECT_EQ(g(entrance.x, entrance.y, 0).TileAreaType, TileAreaType::Entrance);
                EXPECT_EQ(g(entrance.x, entrance.y, 0).TileId, 1);
                EXPECT_EQ(g(entrance.x, entrance.y, 2).TileAreaType, TileAreaType::Entrance);
                EXPECT_EQ(g(inner.x, inner.y, 0).TileAreaType, TileAreaType::Normal);
                // The cell inside the wall is open above its floor, so the way to the entrance is
                // not blocked on the upper layer.
                EXPECT_EQ(g(inner.x, inner.y, 2).TileType, TileType::EMPTY);
            }
            // The zone stands at z 2 of the entrance cell, not at floor height.
            EXPECT_EQ(zones[0]->transform()->position(),
                      peers[kHost].grid->CellToWorld({entrance.x, entrance.y, 2}));
            // Only the first eligible room gets the entrance, so the search ends here and `found`
            // ends the outer loop as well.
            break;
        }
        if (found) break;
    }
    EXPECT_TRUE(found) << "the shipped dungeon has a room for the entrance";
}

// Adds nothing to the two peers. Its tests make small maps by hand and run a single step on one
// device.
struct Stamping : TwoPeers {};

TEST_F(Stamping, TheRoomChangesOnlyItsTilesAndMarksItsOccupiedCells) {
    auto in = devices.Enter(kClient);
    Testing::Peer& p = peers[kClient];
    // Two layers hold z 0 to 3, because a record's layer is its z divided by two.
    p.map = std::make_unique<Maps::Map>(30, 30, 2, p.grid);
    auto room = ShippedRoom("StampedRoom.json");
    // A record at z 3 lands on layer 1 like z 2; records past the area are
    // reported and skipped.
    Maps::RoomTileData odd;
    // Shifted by the spawn cell (10, 5), this lands on (15, 10), and 3 / 2 gives layer 1.
    odd.Position = {5, 5, 3};
    odd.TileType = TileType::Water;
    room->RoomTilesData.push_back(odd);
    // One record per axis. Shifted by (10, 5), the first has x 40 + 10 = 50, past 29; the second
    // has y -9 + 5 = -4, below 0; the third has layer 4 / 2 = 2, past 1.
    for (Vector3Int outside : {Vector3Int(40, 0, 0), Vector3Int(0, -9, 0), Vector3Int(0, 0, 4)}) {
        Maps::RoomTileData bad;
        bad.Position = outside;
        // Marked occupied so that SetOccupied meets the same bad records after Generate has.
        bad.IsOccupied = true;
        room->RoomTilesData.push_back(bad);
    }
    p.map->RoomData = room.get();
    GenerateRoom stamp;
    stamp.spawnCoord = {10, 5};
    // A copy by value, taken before stamping, as Generate changes the map's grid in place.
    const Maps::TileGrid old = *p.map->MainArea().TileData;
    // Stays open to the end of the test, so it collects the errors of both Generate and
    // SetOccupied.
    loom::ScopedLogCapture capture;
    stamp.Generate(*p.map);
    const Maps::TileGrid& g = *p.map->MainArea().TileData;
    int changed = 0;
    for (int32_t x = 0; x < 30; ++x)
        for (int32_t y = 0; y < 30; ++y)
            for (int32_t k = 0; k < 2; ++k) {
                Maps::ConstTileRef now = g(x, y, k);
                Maps::ConstTileRef was = old(x, y, k);
                // The room covers 12 x 10 cells from its spawn cell: x 10 to 21 and y 5 to 14.
                const bool inRoom = x >= 10 && x < 22 && y >= 5 && y < 15;
                if (now.TileType != was.TileType || now.TileAreaType != was.TileAreaType ||
                    now.AreaType != was.AreaType) {
                    ++changed;
                    EXPECT_TRUE(inRoom) << x << "," << y;
                }
                // Stamping replaces what a tile is, never where it is, inside the room as well as
                // outside.
                EXPECT_EQ(now.WorldCoord, was.WorldCoord) << x << "," << y << "," << k;
            }
    // One layer of the room has 120 cells, so more than 120 changes prove that both layers were
    // written.
    EXPECT_GT(changed, 12 * 10);
    EXPECT_EQ(g(15, 10, 1).TileType, TileType::Water) << "z 3 is layer 1";
    EXPECT_TRUE(capture->Contains(
        loom::LogLevel::Error,
        "GenerateRoom.Generate: x (50) is either < 0 or >= mainAreaTilesInfo.GetLength(0) (30)! "
        "Make sure mapProfile size is big enough! [Debug Info] spawnCoord: (10, 5)"));
    // The messages name the shifted coordinate for x and y, which is the one that is tested, but
    // the record's own z.
    EXPECT_TRUE(capture->Contains(loom::LogLevel::Error, "GenerateRoom.Generate: y (-4) is either < 0"));
    EXPECT_TRUE(capture->Contains(loom::LogLevel::Error,
                                  "GenerateRoom.Generate: z (4) is either < 0 or (z / 2) >= "
                                  "mainAreaTilesInfo.GetLength(2) (2)!"));
    // The bad records do not stop the room's positions from being shifted and registered.
    EXPECT_EQ(p.map->PositionsInfo.at("RoomCentre")->ShiftedPosition,
              Vector3(1, 2, 0) + p.grid->CellToWorld({10, 5, 0}));
    // On a client no networked prop is spawned; the local ones are made.
    EXPECT_EQ(p.Count("RoomSupplyCrate"), 0);
    EXPECT_EQ(p.Count("RoomLantern"), 1);

    p.map->InitRegionalPlaceObjectAlgorithm();
    stamp.SetOccupied(*p.map);
    // SetOccupied walks the records again and checks the range for itself; the prefix tells its
    // message from the one Generate logged.
    EXPECT_TRUE(capture->Contains(loom::LogLevel::Error, "GenerateRoom.SetOccupied: x (50) is either < 0"));
    // Crates at z 2 first, then floor cells at z 0: both heights marked.
    EXPECT_TRUE(g(13, 8, 1).IsOccupied());
    EXPECT_TRUE(g(16, 7, 0).IsOccupied());
    // Room cell (10, 7) is within the stamped area but not marked, so lying inside the room is not
    // enough to count as occupied.
    EXPECT_FALSE(g(20, 12, 1).IsOccupied());
}

// Feeds the secret base step hand-made section groups through the same statics the dungeon fills,
// so that the chosen room and the cut cells are known in advance. Two walls are tried first, then
// a map without any eligible room, then rooms that belong to another map.
TEST_F(Stamping, TheEntranceIsCutIntoTheTopOrRightWallOfTheFirstEligibleRoom) {
    // The host's device stays entered for the whole test, so the frames are run for that device
    // alone.
    auto in = devices.Enter(kHost);
    Testing::Peer& p = peers[kHost];
    p.map = std::make_unique<Maps::Map>(60, 60, 4, p.grid);
    // Set before any group exists. Sections of 16 make the 48 x 48 groups below 3 x 3 sections
    // large.
    DungeonUtility::SetSectionLength(16);
    std::shared_ptr<DungeonSectionGroup> group;
    CreateDungeonRoomsParameters parameters;
    // Puts a room into whichever group `group` points to at the time, so the group has to be made
    // first. Rooms are met in the order they are added.
    auto addRoom = [&](DungeonRoomType type, bool top, bool right) {
        auto info = std::make_shared<SpawnRoomInfo>(Vector2Int{0, 0}, top, right);
        info->RoomType = type;
        RoomPtr room = group->InitDefaultRoom(info, nullptr);
        // Set again so that the wanted type holds whatever InitDefaultRoom did to it.
        info->RoomType = type;
        loom::RoutineHandle h = p.host->StartCoroutine(group->SpawnRoom(room));
        for (int f = 0; f < 100 && h.IsRunning(); ++f) devices.RunDeviceFrames(kHost, 1);
        // Overrides the spawned size, so the expected cells do not depend on random draws. All
        // rooms get the same rectangle and differ only in type and tunnels.
        room->MutableRect() = Rect({10, 20}, {7, 5});
        return room;
    };
    auto base = ShippedRoom("SecretBaseRoom.json");
    // The whole step, as the host's runner runs it.
    auto Build = [&](GenerateSecretBaseOutsideMap& s, Maps::Map& map) {
        loom::RoutineHandle h = p.host->StartCoroutine(s.ExecuteAsyn(&map, p.runner.Get()));
        for (int f = 0; f < 10 && h.IsRunning(); ++f) devices.RunDeviceFrames(kHost, 1);
    };
    GenerateSecretBaseOutsideMap step;
    step._roomDataSO = base.get();
    step._teleportZone = Testing::kTeleportZone;
    step._zoneTriggerSendMessage = Testing::kZoneTrigger;
    // Part of every expected cell below: a room at (10, 20) is painted from (14, 24).
    CreateDungeonSectionGroups::PaintOffset = 4;
    const struct {
        const char* what;
        DungeonRoomType type;
        bool top, right;
        // The cut wall cell, the cell one step into the room and the cell two steps in, where the
        // exit zone puts players down.
        Vector2Int entrance, inner, back;
    } cases[] = {
        {"no top tunnel", DungeonRoomType::Normal, false, false, {17, 30}, {17, 29}, {17, 28}},
        {"a top tunnel, no right one", DungeonRoomType::Normal, true, false, {22, 26}, {21, 26}, {20, 26}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        group = std::make_shared<DungeonSectionGroup>(
            CreateDungeonSectionGroupsParameters{DungeonSectionGroupType::Maze, 1, 1, 0.0f});
        group->SetSize({48, 48});
        group->InitSectionGroupForRoomGeneration(parameters);
        // Only the first slot is filled, so the step has to pass over the empty ones.
        CreateDungeonSectionGroups::SectionGroups = {group, nullptr, nullptr, nullptr};
        // In the second case, taking this room by mistake would cut the top wall at (17, 30) and
        // not the right one at (22, 26).
        addRoom(DungeonRoomType::Queen, false, false);  // skipped
        addRoom(DungeonRoomType::Normal, true, true);   // both tunnels: no wall to cut
        addRoom(c.type, c.top, c.right);
        p.map = std::make_unique<Maps::Map>(60, 60, 4, p.grid);
        // Ties the groups to this map. The step compares the id and ignores groups laid out for
        // another map, as the last part of the test shows.
        CreateDungeonSectionGroups::SectionGroupsMapId = p.map->BuildId();
        Build(step, *p.map);
        const Maps::TileGrid& g = *p.map->MainArea().TileData;
        EXPECT_EQ(g(c.entrance.x, c.entrance.y, 0).TileAreaType, TileAreaType::Entrance);
        EXPECT_EQ(g(c.entrance.x, c.entrance.y, 2).AreaType, AreaType::SecretBase);
        EXPECT_EQ(g(c.inner.x, c.inner.y, 0).AreaType, AreaType::SecretBase);
        EXPECT_EQ(g(c.inner.x, c.inner.y, 2).TileAreaType, TileAreaType::ALL);
        auto zones = p.scene->FindObjectsOfType<Testing::StandInTeleportZone>(true);
        ASSERT_GE(zones.size(), 2u);
        // Two steps inside the room, so a returning player does not land in the entrance zone
        // again. The height is that of layer 2.
        EXPECT_EQ(zones.back()->destinations, std::vector<Vector3>{g(c.back.x, c.back.y, 2).WorldPosition});
        // Removed so that the next pass, and the checks for no zones at all, see only what their
        // own run made. The frame after it lets the destruction take effect.
        for (auto* z : zones) loom::Object::Destroy(z->gameObject());
        devices.RunDeviceFrames(kHost, 1);
    }
    // Every eligible room with both tunnels: no entrance, no zones; the
    // secret base still exists. A base record outside the base's own grid is
    // reported and skipped.
    CreateDungeonSectionGroups::SectionGroups = {};
    Maps::RoomTileData outside;
    // The base is 8 cells wide, so x 8 is the first column past its last one, 7.
    outside.Position = {8, 0, 0};
    base->RoomTilesData.push_back(outside);
    loom::ScopedLogCapture capture;
    p.map = std::make_unique<Maps::Map>(60, 60, 4, p.grid);
    // The id matches, so the missing entrance comes from the lack of an eligible room and not from
    // groups of another map.
    CreateDungeonSectionGroups::SectionGroupsMapId = p.map->BuildId();
    Build(step, *p.map);
    EXPECT_TRUE(p.map->MapAreasData().ContainsKey(Maps::SecretBaseMapAreaId));
    EXPECT_TRUE(capture->Contains(
        loom::LogLevel::Error,
        "GenerateSecretBaseOutsideMap: the room cell (8, 0, 0) lies outside the secret base of "
        "8 x 6 x 3; skipped"));
    // Gives a zone that was wrongly spawned the time to appear before the scene is searched.
    devices.RunDeviceFrames(kHost, 2);
    EXPECT_TRUE(p.scene->FindObjectsOfType<Testing::StandInTeleportZone>(true).empty());
    // The bad record has to go, or the next run would log a second error and break the count of
    // one.
    base->RoomTilesData.pop_back();

    // A map whose own build laid out no section groups, after one that did:
    // the earlier map's rooms cut nothing into this one, which is said once.
    group = std::make_shared<DungeonSectionGroup>(
        CreateDungeonSectionGroupsParameters{DungeonSectionGroupType::Maze, 1, 1, 0.0f});
    group->SetSize({48, 48});
    group->InitSectionGroupForRoomGeneration(parameters);
    CreateDungeonSectionGroups::SectionGroups = {group, nullptr, nullptr, nullptr};
    // An eligible room without a top tunnel: if the step used it, it would cut the wall at (17,
    // 30).
    addRoom(DungeonRoomType::Normal, false, false);
    p.map = std::make_unique<Maps::Map>(60, 60, 4, p.grid);
    // The id belongs to the earlier map, while the step is run on `later`, which has another one.
    CreateDungeonSectionGroups::SectionGroupsMapId = p.map->BuildId();
    auto later = std::make_unique<Maps::Map>(60, 60, 4, p.grid);
    // Opened just before the run, so the count below covers the errors of that run alone.
    loom::ScopedLogCapture stale;
    Build(step, *later);
    EXPECT_TRUE(later->MapAreasData().ContainsKey(Maps::SecretBaseMapAreaId));
    const Maps::TileGrid& g = *later->MainArea().TileData;
    EXPECT_NE(g(17, 30, 0).AreaType, AreaType::SecretBase) << "the earlier map's entrance cell";
    size_t said = 0;
    for (const loom::LogRecord& record : stale->Records())
        if (record.level == loom::LogLevel::Error) ++said;
    EXPECT_EQ(said, 1u);
    EXPECT_TRUE(
        stale->Contains(loom::LogLevel::Error,
                        "GenerateSecretBaseOutsideMap: no section-group dungeon was laid out for this "
                        "map; the secret base has no entrance"));
    devices.RunDeviceFrames(kHost, 2);
    EXPECT_TRUE(p.scene->FindObjectsOfType<Testing::StandInTeleportZone>(true).empty());
    // Hands the map to the peer, so it lives until the fixture is torn down and does not end with
    // the test body.
    p.map = std::move(later);
}

}  // namespace
}  // namespace Quillmoor::DungeonGeneration
