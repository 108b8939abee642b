/*
 * Stamps a boss room into the main tiles or into a separate area beside the map, and a cave
 * entrance and exit into the main tiles. Each step awaits its base class, does its work in one
 * Generate call without suspending, then yields a frame. The boss steps choose a cell origin, turn
 * it into a world origin, write shifted positions back into the shared room definition, stamp the
 * tiles and spawn props and the boss. Origins, shifts and tiles are worked out on all peers, while
 * networked objects come from the server alone. The cave step avoids boss rooms by reading the
 * tiles and shifted positions left behind, so it must run after the boss step.
 */
#include "maps/steps/BossRoomSteps.h"

#include <algorithm>
#include <functional>
#include <optional>
#include <stdexcept>
#include <utility>
#include <vector>

#include "agents/CharacterAgent.h"
#include "agents/CharacterSpawner.h"
#include "agents/NetworkGlobal.h"
#include "core/hub/MessageHubSingleton.h"
#include "core/hub/events/BossEvents.h"
#include "core/util/RNG.h"
#include "maps/steps/RoomProps.h"
#include "net/context/GameContext.h"
#include "platform/engine/Format.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/Transform.h"
#include "platform/engine/Wait.h"
#include "platform/net/NetworkObject.h"
#include "platform/net/NetworkRunner.h"
#include "platform/pathfinding/PathfindingSystem.h"
#include "platform/tilemap/Grid.h"

namespace Quillmoor::Maps {

using Common::Services::RNG;
using loom::Log;
using loom::Vector3;
using loom::Vector3Int;

namespace {

// The first two keys name position lists and the other four name single positions. The room keeps
// the two kinds in separate lookups, so a key used with the wrong helper is reported as missing.
constexpr const char* PlayerSpawnPositionsKey = "PlayerSpawnPositions";
constexpr const char* LootBoxKey = "LootBox";
constexpr const char* MapExitPortalKey = "MapExitPortal";
constexpr const char* TeleportZoneKey = "BossRoomTeleportZone";
constexpr const char* BossKey = "Boss";
constexpr const char* CaveEntranceKey = "CaveEntrance";

// A null pointer also fails the dynamic_cast, so one test covers no map, another kind of map and a
// map without a grid. The Generate methods rely on this and use GetGrid() without testing it
// again.
Map& RequireMap(IMap* map, const std::string& step) {
    auto* m = dynamic_cast<Map*>(map);
    if (!m || !m->GetGrid())
        throw std::logic_error(step + ": there is no map with a grid to stamp the room into");
    return *m;
}

// The definition comes from the game context's current map, not from the map passed to the step.
// It is returned by reference because the steps store shifted positions in it for later readers.
BossRoomDataSO& CurrentBossRoom(const std::string& step) {
    Map* current = Models::GameContext::CurrentMap();
    if (!current || !current->BossRoomData)
        throw std::runtime_error(step + ": the current map has no boss room definition");
    return *current->BossRoomData;
}

// A named entry the room definition must hold (a data error otherwise).
std::shared_ptr<PositionInfo> RequirePosition(const RoomDataSO& room, const char* key,
                                              const std::string& step) {
    std::shared_ptr<PositionInfo> info;
    if (!room.TryGetPositionInfo(key, info) || !info)
        throw std::runtime_error(step + ": the room '" + room.assetName + "' has no position \"" + key +
                                 "\"");
    return info;
}

// Each position of the list plus the origin, in a new list.
void ShiftList(const RoomDataSO& room, const char* key, Vector3 origin, const std::string& step) {
    std::shared_ptr<PositionListInfo> list;
    if (!room.TryGetPositionListInfo(key, list) || !list)
        throw std::runtime_error(step + ": the room '" + room.assetName + "' has no position list \"" + key +
                                 "\"");
    std::vector<Vector3> shifted;
    shifted.reserve(list->Positions.size());
    for (const Vector3& p : list->Positions) shifted.push_back(p + origin);
    list->ShiftedPositions = std::move(shifted);
}

// The named position moved by the origin, when the room has it.
void ShiftIfPresent(const RoomDataSO& room, const char* key, Vector3 origin) {
    if (auto it = room.PositionsInfo.find(key); it != room.PositionsInfo.end() && it->second)
        it->second->ShiftedPosition = it->second->Position + origin;
}

// The room's cells at `origin` in `tiles`; a cell outside the grid (rooms are
// downloaded) is logged and skipped.
void Stamp(TileGrid& tiles, const RoomDataSO& room, int32_t x0, int32_t y0, bool copyTrigger,
           const std::string& step) {
    for (const RoomTileData& t : room.RoomTilesData) {
        // Only x and y move with the origin; the z of a room cell is used directly as the layer. A
        // room cell (2, 3, 1) stamped at (20, 10) lands on (22, 13) in layer 1.
        const int32_t x = x0 + t.Position.x, y = y0 + t.Position.y, layer = t.Position.z;
        if (!tiles.Contains(x, y, layer)) {
            Log::Error(loom::Format("{0}: the room cell {1} lies outside the area at ({2}, {3}); skipped",
                                    step, t.Position.ToString(), x0, y0));
            continue;
        }
        StampRoomTile(tiles(x, y, layer), t, copyTrigger);
    }
}

// Server: the room's networked props at origin + their positions, under the
// map grid; `setLocalPosition` puts the prop at that position in the grid's
// frame, otherwise its world position stays.
void SpawnNetworkProps(MapAlgorithm::Runner* runner, const RoomDataSO& room, Vector3 origin,
                       loom::Transform* grid, bool setLocalPosition, const std::string& step) {
    if (!IsServer(runner)) return;
    for (size_t i = 0; i < room.NetworkMapPropsData.size(); ++i) {
        const RoomPropData& p = room.NetworkMapPropsData[i];
        // An empty entry is logged with its index and skipped, so one bad prop does not stop the
        // rest from spawning.
        if (p.Prop.empty()) {
            Log::Error(loom::Format("{0}: Map prop at index {1} null!", step, static_cast<int32_t>(i)));
            continue;
        }
        loom::net::NetworkObject* prop = SpawnNetworked(*runner, p.Prop, origin + p.PropPosition);
        if (!prop) continue;
        // Parenting comes first because the local position set next is relative to the new parent.
        // Swapping the two would place the prop in the frame of its former parent.
        prop->transform()->SetParent(grid, true);
        if (setLocalPosition) prop->transform()->SetLocalPosition(origin + p.PropPosition);
    }
}

// The path-finding system's object of the map's scene: characters live under it.
loom::Transform* PathfindingRoot(const Map& map) {
    loom::pathfinding::PathfindingSystem* system =
        loom::pathfinding::PathfindingSystem::For(map.GetGrid()->gameObject()->scene());
    return system ? system->transform() : nullptr;
}

// Draws a room origin with one free cell below and two above on each axis.
int32_t DrawOrigin(int32_t extent, int32_t roomExtent) {
    // The margin holds with the upper bound exclusive. For an extent of 50 and a room of 10 the
    // call is Next(1, 39): the largest origin, 38, covers cells 38 to 47 and leaves 48 and 49
    // free. The area must be more than two cells larger than the room for the range to hold any
    // value.
    return RNG::Next(1, extent - roomExtent - 1);
}

}  // namespace

// --- inside the main area ---

loom::Routine GenerateBossRoom::ExecuteAsyn(IMap* map, Runner* runner) {
    co_await MapAlgorithm::ExecuteAsyn(map, runner);
    // RequireMap runs before Generate, so a missing map or grid throws before any random draw,
    // shift or stamp has happened.
    Generate(RequireMap(map, AlgorithmName()));
    co_await loom::NextFrame();
}

// Nothing before the network props depends on being the server, so clients make the same two
// draws, x then y, and get the same shifted positions and tiles. Adding a draw on one side only
// would put the peers' shared random sequence out of step.
void GenerateBossRoom::Generate(Map& map) {
    const std::string step = AlgorithmName();
    BossRoomDataSO& room = CurrentBossRoom(step);
    TileGrid& tiles = MainTiles();
    const int32_t x0 = DrawOrigin(tiles.GetLength(0), room.Width);
    const int32_t y0 = DrawOrigin(tiles.GetLength(1), room.Depth);
    loom::tilemap::Grid* grid = map.GetGrid();
    const Vector3 origin = grid->CellToWorld(Vector3Int(x0, y0, 0));
    ShiftList(room, PlayerSpawnPositionsKey, origin, step);
    ShiftList(room, LootBoxKey, origin, step);
    // The way out after the fight stands in the room wherever it was drawn.
    ShiftIfPresent(room, MapExitPortalKey, origin);
    // Here the portal and the teleport zone are both optional and a missing one is passed over,
    // whereas the player and loot box lists above throw when absent.
    ShiftIfPresent(room, TeleportZoneKey, origin);
    Stamp(tiles, room, x0, y0, true, step);
    SpawnNetworkProps(_runner, room, origin, grid->transform(), true, step);
    // Local props are created on all peers, since they are not networked; only the networked props
    // and the boss are held back for the server.
    InstantiateLocalProps(room.MapPropsData, origin, grid->gameObject()->scene());
    if (IsServer(_runner)) SpawnBoss(_runner, PathfindingRoot(map), room, origin);
}

// Finds where the boss stands and which character it is, then hands both to the overload below.
// The shifted boss position is written here, so it is set only on the peer that spawns the boss. A
// room without a boss position or a missing battle manager throws, because there would be no
// character to spawn.
Agents::CharacterAgent* GenerateBossRoom::SpawnBoss(Runner* runner, loom::Transform* parentTransform,
                                                    RoomDataSO& bossRoomData, Vector3 spawnWorldPosition) {
    std::shared_ptr<PositionInfo> boss =
        RequirePosition(bossRoomData, BossKey, "GenerateBossRoom.SpawnBoss()");
    boss->ShiftedPosition = spawnWorldPosition + boss->Position;
    IBossBattleManager* battle = IBossBattleManager::Instance();
    if (!battle)
        throw std::logic_error("GenerateBossRoom.SpawnBoss(): there is no boss battle to take the boss from");
    Agents::CharacterAgent* agent =
        SpawnBoss(runner, battle->bossCharacterAgent(), boss->ShiftedPosition, parentTransform);
    Log::Info(loom::Format("GenerateBossRoom.SpawnBoss(): Boss Global Position: {0}, Shifted Position: {1}",
                           spawnWorldPosition.ToString(), boss->ShiftedPosition.ToString()));
    return agent;
}

// Does not check for the server itself; both Generate methods test that before they get here. The
// parent and position are captured by value, so the callback does not depend on this call's locals
// still existing.
Agents::CharacterAgent* GenerateBossRoom::SpawnBoss(Runner*, const std::string& bossCharacterAgent,
                                                    Vector3 spawnPosition, loom::Transform* parentTransform) {
    auto data = std::make_shared<Agents::AgentSpawnData>();
    data->WithSpawnPosition(spawnPosition)
        .WithOnBeforeSpawned(
            [parentTransform, spawnPosition](loom::net::NetworkRunner&, loom::net::NetworkObject& object) {
                // The parent is set before the local position, because that position is read in
                // the parent's frame.
                object.transform()->SetParent(parentTransform, true);
                object.transform()->SetLocalPosition(spawnPosition);
                auto* agent = object.GetComponent<Agents::CharacterAgent>();
                Agents::ICharacterBehavior* behavior = nullptr;
                // The boss waits passive until its battle wakes it.
                if (agent && agent->TryGetCharacterBehavior(behavior))
                    behavior->Server_TrySetBoolVariable("IsHostile", false);
            })
        .WithServerOnAgentDead([](Agents::Agent*) {
            // The battle is looked up when the boss dies, not when it spawns, so the one running
            // at that moment decides. If it announces the death itself, returning here keeps
            // BossDeadEvent from being published a second time.
            if (IBossBattleManager* battle = IBossBattleManager::Instance();
                battle && battle->AnnouncesBossDeath())
                return;
            if (auto* hub = MessageHubSingleton::Instance()) hub->Publish<BossDeadEvent>();
        });
    Agents::CharacterSpawner* spawner = Networking::NetworkGlobal::CharacterSpawner();
    // A missing spawner is logged and gives null instead of throwing, so map generation goes on
    // without a boss.
    if (!spawner) {
        Log::Error("GenerateBossRoom.SpawnBoss(): the session has no character spawner; no boss spawned");
        return nullptr;
    }
    return spawner->SpawnCharacter(bossCharacterAgent, data);
}

// --- beside the map ---

loom::Routine GenerateBossRoomOutsideMap::ExecuteAsyn(IMap* map, Runner* runner) {
    co_await MapAlgorithm::ExecuteAsyn(map, runner);
    Generate(RequireMap(map, AlgorithmName()));
    co_await loom::NextFrame();
}

// Builds the room as its own tile grid, registered under BossRoomMapAreaId, and stamps nothing
// into the main tiles. The position comes from the map rather than from the RNG, so this step
// itself makes no random draw.
void GenerateBossRoomOutsideMap::Generate(Map& map) {
    const std::string step = AlgorithmName();
    BossRoomDataSO& room = CurrentBossRoom(step);
    // All three sides are checked before the grid is allocated. The product is taken in 64 bits
    // because sides multiply quickly: 2000 x 2000 x 1000 is 4,000,000,000, more than int32_t can
    // hold.
    const int32_t w = room.Width, d = room.Depth, h = room.Height;
    // Rooms come from bundles: the area must be a grid the map could hold.
    if (w < 1 || d < 1 || h < 1 || w > MaxMapSide || d > MaxMapSide || h > MaxMapLayers ||
        static_cast<int64_t>(w) * d * h > MaxMapCells)
        throw std::runtime_error(loom::Format(
            "{0}: the boss room size {1} x {2} x {3} is outside the limits of a map area", step, w, d, h));
    // A map holds at most one boss room area. Testing first means a repeated run throws before it
    // reserves a position or shifts anything.
    if (map.MapAreasData().ContainsKey(BossRoomMapAreaId))
        throw std::runtime_error(step + ": the map already has a boss room area");
    loom::tilemap::Grid* grid = map.GetGrid();
    const loom::Vector2Int p = map.GetAvaliableOutsideMapAreaSpawnPosition(w, d);
    auto area = std::make_shared<TileGrid>(w, d, h);
    TileGrid& tiles = *area;
    map.MapAreasData().TryAdd(BossRoomMapAreaId, std::make_unique<MapAreaData>(area, p));
    const auto planet = std::make_shared<MapId>(-2, 0);
    for (int32_t x = 0; x < w; ++x) {
        for (int32_t y = 0; y < d; ++y) {
            for (int32_t z = 0; z < h; ++z) {
                // Here the world z is the layer itself, not twice it.
                const Vector3Int cell(p.x + x, p.y + y, z);
                // The grid is indexed from zero while the stored cell is in map coordinates. With
                // p at (100, 0), tiles(2, 3, 1) gets the cell (102, 3, 1) and the world position
                // of that cell.
                TileRef tile = tiles(x, y, z);
                tile.Assign(TileInfo(cell, grid->CellToWorld(cell)));
                tile.MapId = planet;
                tile.MapAreaId = BossRoomMapAreaId;
            }
        }
    }
    const Vector3 origin = grid->CellToWorld(Vector3Int(p.x, p.y, 0));
    ShiftList(room, PlayerSpawnPositionsKey, origin, step);
    ShiftList(room, LootBoxKey, origin, step);
    // Unlike in the main area, the portal is required here and its absence stops the step with an
    // error.
    std::shared_ptr<PositionInfo> portal = RequirePosition(room, MapExitPortalKey, step);
    portal->ShiftedPosition = portal->Position + origin;
    // The teleport zone entry must be there; it may hold no position.
    if (!room.PositionsInfo.contains(TeleportZoneKey))
        throw std::runtime_error(step + ": the room '" + room.assetName + "' has no position \"" +
                                 TeleportZoneKey + "\"");
    ShiftIfPresent(room, TeleportZoneKey, origin);
    // The origin is (0, 0) because this grid holds only the room; p has already gone into the
    // cells. Stamping has to follow the fill loop, whose Assign would otherwise replace what the
    // room puts on the tiles.
    Stamp(tiles, room, 0, 0, true, step);
    // With false the props keep the world position they were spawned at after being parented to
    // the grid, unlike those of the room in the main area.
    SpawnNetworkProps(_runner, room, origin, grid->transform(), false, step);
    InstantiateLocalProps(room.MapPropsData, origin, grid->gameObject()->scene());
    if (IsServer(_runner)) GenerateBossRoom::SpawnBoss(_runner, PathfindingRoot(map), room, origin);
}

// --- the caves ---

loom::Routine GenerateCaveEntrance::ExecuteAsyn(IMap* map, Runner* runner) {
    co_await MapAlgorithm::ExecuteAsyn(map, runner);
    Generate(RequireMap(map, AlgorithmName()));
    co_await loom::NextFrame();
}

// A room set directly in caveEntranceRoom wins over the referenced asset. If neither is there this
// throws, so callers get a usable reference.
RoomDataSO& GenerateCaveEntrance::Room() const {
    RoomDataSO* room = caveEntranceRoom ? caveEntranceRoom.get() : caveEntranceData.Get();
    if (!room) throw std::runtime_error(AlgorithmName() + ": no cave room is set");
    return *room;
}

// True when any cell of the cave's footprint, placed at the given origin, is already tagged as
// boss room on layer z. Cells outside the grid are passed over and do not count as a hit.
bool GenerateCaveEntrance::IsInBossRoomArea(int32_t randomX, int32_t randomY, int32_t z) const {
    const RoomDataSO& room = Room();
    const TileGrid& tiles = MainTiles();
    for (int32_t i = 0; i < room.Width; ++i)
        for (int32_t j = 0; j < room.Depth; ++j)
            if (tiles.Contains(randomX + i, randomY + j, z) &&
                tiles(randomX + i, randomY + j, z).AreaType == AreaType::BossRoom)
                return true;
    return false;
}

// The same search over the footprint grown by CaveGapCells on all four sides, corners included, on
// layer 0. It reads only the main tiles, so a boss room in its own area is not found here;
// Generate covers its portal and player places with bossPlaces.
bool GenerateCaveEntrance::IsBesideTheBossRoom(int32_t x, int32_t y) const {
    const RoomDataSO& room = Room();
    const TileGrid& tiles = MainTiles();
    for (int32_t i = -CaveGapCells; i < room.Width + CaveGapCells; ++i)
        for (int32_t j = -CaveGapCells; j < room.Depth + CaveGapCells; ++j)
            if (tiles.Contains(x + i, y + j, 0) && tiles(x + i, y + j, 0).AreaType == AreaType::BossRoom)
                return true;
    return false;
}

// One unsuitable cell rejects the whole footprint: each must be ground, normal or edge, and in the
// general area. A cell outside the grid counts as off the ground here, while the boss room
// searches ignore it.
bool GenerateCaveEntrance::IsOffOpenGround(int32_t x, int32_t y) const {
    const RoomDataSO& room = Room();
    const TileGrid& tiles = MainTiles();
    for (int32_t i = 0; i < room.Width; ++i) {
        for (int32_t j = 0; j < room.Depth; ++j) {
            if (!tiles.Contains(x + i, y + j, 0)) return true;
            const auto& tile = tiles(x + i, y + j, 0);
            // The ground's rim is walked like the rest of it.
            const bool walked =
                tile.TileAreaType == TileAreaType::Normal || tile.TileAreaType == TileAreaType::Edge;
            if (tile.TileType != TileType::Ground || !walked || tile.AreaType != AreaType::General)
                return true;
        }
    }
    return false;
}

// Strict comparisons allow exactly the gap between the two. Taking a gap of 2, a cave 5 wide and a
// rectangle at x = 10 of width 4, origins 4 to 15 collide on x. Origin 16 is free, leaving cells
// 14 and 15 between them, and so is 3, which covers 3 to 7 and leaves 8 and 9. Both axes must
// overlap for a hit.
bool GenerateCaveEntrance::IsBeside(loom::Vector2Int at, loom::Vector2Int origin,
                                    loom::Vector2Int size) const {
    const RoomDataSO& room = Room();
    // The two footprints, one grown by the gap on every side, overlap.
    return at.x < origin.x + size.x + CaveGapCells && origin.x < at.x + room.Width + CaveGapCells &&
           at.y < origin.y + size.y + CaveGapCells && origin.y < at.y + room.Depth + CaveGapCells;
}

bool GenerateCaveEntrance::IsBesideTheEntrance(loom::Vector2Int exit, loom::Vector2Int entrance) const {
    const RoomDataSO& room = Room();
    return IsBeside(exit, entrance, {room.Width, room.Depth});
}

// Draws both caves first, then redraws the entrance until it fits and after it the exit. How many
// draws are made depends on the tiles and shifted positions, so peers must have equal data there
// to choose the same cells and leave the RNG in the same state.
void GenerateCaveEntrance::Generate(Map& map) {
    const std::string step = AlgorithmName();
    RoomDataSO& room = Room();
    TileGrid& tiles = MainTiles();
    const int32_t width = tiles.GetLength(0), depth = tiles.GetLength(1);
    // Braces fix the evaluation order from left to right, so x is drawn before y. With parentheses
    // the order would be unspecified and could differ between builds of the game.
    loom::Vector2Int entrance{DrawOrigin(width, room.Width), DrawOrigin(depth, room.Depth)};
    loom::Vector2Int exit{DrawOrigin(width, room.Width), DrawOrigin(depth, room.Depth)};
    loom::tilemap::Grid* grid = map.GetGrid();
    // The map's own room, when one was stamped before: its first cell from
    // the shift its positions were given.
    std::optional<std::pair<loom::Vector2Int, loom::Vector2Int>> mapRoom;
    if (onOpenGround && map.RoomData && grid) {
        for (const auto& [key, info] : map.RoomData->PositionsInfo) {
            if (!info) continue;
            // Taking the authored position from the shifted one leaves the room's origin: (23, 12)
            // less (3, 2) gives (20, 10). The first entry that is present decides, so it must have
            // been shifted by that origin.
            const Vector3Int cell = grid->WorldToCell(info->ShiftedPosition - info->Position);
            mapRoom.emplace(loom::Vector2Int{cell.x, cell.y},
                            loom::Vector2Int{map.RoomData->Width, map.RoomData->Depth});
            break;
        }
    }
    // The boss room's ways out and its players' places, where every peer put
    // them (its portal may stand off the room's own tiles): a player waiting
    // at one must not stand in a cave's zone.
    std::vector<loom::Vector2Int> bossPlaces;
    if (map.BossRoomData && grid) {
        // World positions are turned into map cells so they can be compared with the caves'
        // origins, even when they lie outside the main grid.
        const auto add = [&](Vector3 world) {
            const Vector3Int cell = grid->WorldToCell(world);
            bossPlaces.push_back({cell.x, cell.y});
        };
        for (const char* key : {MapExitPortalKey, TeleportZoneKey})
            if (auto it = map.BossRoomData->PositionsInfo.find(key);
                it != map.BossRoomData->PositionsInfo.end() && it->second)
                add(it->second->ShiftedPosition);
        for (const char* key : {LootBoxKey, PlayerSpawnPositionsKey})
            if (auto it = map.BossRoomData->PositionListsInfo.find(key);
                it != map.BossRoomData->PositionListsInfo.end() && it->second && it->second->ShiftedPositions)
                for (const Vector3& p : *it->second->ShiftedPositions) add(p);
    }
    const auto besideBossPlace = [&](loom::Vector2Int at) {
        return std::any_of(bossPlaces.begin(), bossPlaces.end(), [&](loom::Vector2Int p) {
            // A single place is treated as a room of one cell, so the cave keeps the same gap from
            // it as from a whole room.
            return IsBeside(at, p, {1, 1});
        });
    };
    // With onOpenGround off, neither the ground nor the map's own room limits the caves and only
    // the boss room and cave distance tests remain.
    const auto offGround = [&](loom::Vector2Int at) {
        return onOpenGround &&
               (IsOffOpenGround(at.x, at.y) || (mapRoom && IsBeside(at, mapRoom->first, mapRoom->second)));
    };
    // The cave is placed anyway once the budget is spent; the last draw is
    // used without a further test.
    const auto redraw = [&](loom::Vector2Int& at, const std::function<const char*()>& fault) {
        // The budget counts redraws, not tests. With a budget of 3, a cave that keeps failing is
        // drawn three more times, and the third draw is kept. RedrawBudget must be at least 1, as
        // the loop stops on exactly zero.
        int32_t budget = RedrawBudget;
        while (const char* error = fault()) {
            at.x = DrawOrigin(width, room.Width);
            at.y = DrawOrigin(depth, room.Depth);
            if (--budget == 0) {
                Log::Error(error);
                break;
            }
        }
    };
    // The test captures the same entrance that redraw changes, so each pass judges the newest
    // draw. The checks run from the narrowest to the widest, and the first that fails supplies the
    // logged text.
    redraw(entrance, [&]() -> const char* {
        if (IsInBossRoomArea(entrance.x, entrance.y, 0))
            return "Cave Entrance is within Boss Room Area. Spawning anyways...";
        if (IsBesideTheBossRoom(entrance.x, entrance.y) || besideBossPlace(entrance))
            return "Cave Entrance is beside the Boss Room Area. Spawning anyways...";
        if (offGround(entrance)) return "Cave Entrance is off the open ground. Spawning anyways...";
        return nullptr;
    });
    redraw(exit, [&]() -> const char* {
        if (IsInBossRoomArea(exit.x, exit.y, 0))
            return "Cave Exit is within Boss Room Area. Spawning anyways...";
        if (IsBesideTheBossRoom(exit.x, exit.y) || besideBossPlace(exit))
            return "Cave Exit is beside the Boss Room Area. Spawning anyways...";
        if (offGround(exit)) return "Cave Exit is off the open ground. Spawning anyways...";
        // Entrance is final by now, which is why it is settled first: moving it after this test
        // could bring the two caves together again.
        if (IsBesideTheEntrance(exit, entrance))
            return "Cave Exit is beside the Cave Entrance. Spawning anyways...";
        return nullptr;
    });
    const Vector3 entranceWorld = grid->CellToWorld(Vector3Int(entrance.x, entrance.y, 0));
    const Vector3 exitWorld = grid->CellToWorld(Vector3Int(exit.x, exit.y, 0));
    // Both caves are stamped only after both places are settled, so the searches above see the
    // tiles as they were before this step. Triggers are not copied here, unlike for the boss
    // rooms.
    Stamp(tiles, room, entrance.x, entrance.y, false, step);
    Stamp(tiles, room, exit.x, exit.y, false, step);
    SpawnNetworkProps(_runner, room, entranceWorld, grid->transform(), false, step);
    SpawnCaveEntrance(entranceWorld, exitWorld);
}

// Spawns the two ends from one template, on the server only. Both use the same authored offset
// within the room: with an offset of (2, 1), origins (10, 10) and (40, 30) give (12, 11) and (42,
// 31).
void GenerateCaveEntrance::SpawnCaveEntrance(Vector3 spawnWorldPosition, Vector3 caveExitSpawnWorldPosition) {
    if (!IsServer(_runner)) return;
    std::shared_ptr<PositionInfo> cave = RequirePosition(Room(), CaveEntranceKey, AlgorithmName());
    // Only the entrance's place is recorded in the room definition, and only on the server; the
    // exit's place is worked out in its spawn call.
    cave->ShiftedPosition = spawnWorldPosition + cave->Position;
    // The inner callback captures its arguments by reference, so it must run before Spawn returns.
    // It hands over the map entry and open state before the object is spawned; a template without
    // the component is still spawned, with an error logged.
    const auto spawn = [&](Vector3 at, const MapEntryDataSO* entry, bool isOpen) {
        _runner->Spawn(caveEntrancePrefab, at, loom::Quaternion::identity(), loom::net::PlayerRef::None(),
                       [&](loom::net::NetworkRunner&, loom::net::NetworkObject& object) {
                           if (auto* entranceObject = object.GetComponent<ICaveEntrance>())
                               entranceObject->OnBeforeSpawned(entry, isOpen);
                           else
                               Log::Error("GenerateCaveEntrance: the cave template '" + caveEntrancePrefab +
                                          "' has no cave entrance to take its map entry");
                       });
    };
    // The entrance starts open and the exit closed, each with its own map entry.
    spawn(cave->ShiftedPosition, EntranceEntry(), true);
    spawn(caveExitSpawnWorldPosition + cave->Position, ExitEntry(), false);
    Log::Info(loom::Format("GenerateCaveEntrance.SpawnCaveEntrance(): Cave instantiated at {0} by server.",
                           cave->ShiftedPosition.ToString()));
}

}  // namespace Quillmoor::Maps
