/*
 * Builds a room as a separate map area beside the main one and joins the two by teleport zones.
 * GenerateSecretBase lays out the area's grid, registers it with the map, stamps the room and
 * shifts its spawn and exit positions into world space. GenerateSecretBaseEntrance then picks a
 * dungeon room with an unused wall, and ChangeRoomWallToSecretBaseEntrance opens that wall and
 * reads the shifted positions, so the base must come first. The search relies on the static groups
 * of CreateDungeonSectionGroups, which must have been laid out for the same map.
 */
#include "dungeons/rooms/GenerateSecretBaseOutsideMap.h"

#include <memory>
#include <vector>

#include "dungeons/DungeonSteps.h"
#include "dungeons/rooms/RoomSpawning.h"
#include "maps/definitions/RoomDataSO.h"
#include "platform/engine/Format.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/Templates.h"
#include "platform/engine/Wait.h"
#include "platform/net/NetworkRunner.h"
#include "platform/tilemap/Grid.h"

namespace Quillmoor::DungeonGeneration {

using loom::Log;
using loom::Vector3;
using loom::Vector3Int;
using Maps::AreaType;
using Maps::TileAreaType;
using Maps::TileType;

// The field "_roomDataSO" is bound to the asset reference, not to the pointer of that name, which
// ExecuteAsyn fills from it.
void GenerateSecretBaseOutsideMap::Reflect(loom::Fields<GenerateSecretBaseOutsideMap>& f) {
    f.Inherit<Maps::MapAlgorithm>()
        .Add("_roomDataSO", &GenerateSecretBaseOutsideMap::_roomDataAsset)
        .Add("_teleportZone", &GenerateSecretBaseOutsideMap::_teleportZone)
        .Add("_zoneTriggerSendMessage", &GenerateSecretBaseOutsideMap::_zoneTriggerSendMessage);
}

std::string GenerateSecretBaseOutsideMap::CheckValues() const {
    if (_roomDataAsset.empty()) return "_roomDataSO names no room";
    if (_teleportZone.empty() || _zoneTriggerSendMessage.empty())
        return "_teleportZone and _zoneTriggerSendMessage must each name a template";
    // The templates load before the document (they are its dependencies), so
    // a name no template answers to is a fault of the document itself.
    for (const std::string* name : {&_teleportZone, &_zoneTriggerSendMessage})
        if (!loom::TemplateRegistry::Instance().Has(*name)) return "no template is named '" + *name + "'";
    return {};
}

loom::Routine GenerateSecretBaseOutsideMap::ExecuteAsyn(Maps::IMap* map, Runner* runner) {
    if (!_roomDataSO && !_roomDataAsset.empty()) _roomDataSO = _roomDataAsset.Get();
    co_await MapAlgorithm::ExecuteAsyn(map, runner);
    auto* m = dynamic_cast<Maps::Map*>(map);
    if (!m) {
        Log::Error(AlgorithmName() + ": there is no map to build the secret base beside");
        co_return;
    }
    co_await GenerateAsyn(*m);
}

loom::Routine GenerateSecretBaseOutsideMap::GenerateAsyn(Maps::Map& map) {
    GenerateSecretBase(map);
    GenerateSecretBaseEntrance(map);
    co_await loom::NextFrame();
}

void GenerateSecretBaseOutsideMap::GenerateSecretBase(Maps::Map& map) {
    Maps::RoomDataSO* room = _roomDataSO;
    if (!room) {
        Log::Error(AlgorithmName() + ": no secret base room is set");
        return;
    }
    // Each side is bounded before the product is looked at, and the cast makes that product
    // 64-bit, so it cannot wrap around and slip under MaxMapCells.
    const int32_t w = room->Width, d = room->Depth, h = room->Height;
    // Rooms come from bundles: the area must be a grid the map could hold.
    if (w < 1 || d < 1 || h < 1 || w > Maps::MaxMapSide || d > Maps::MaxMapSide || h > Maps::MaxMapLayers ||
        static_cast<int64_t>(w) * d * h > Maps::MaxMapCells) {
        Log::Error(
            loom::Format("{0}: the secret base size {1} x {2} x {3} is outside the limits of a map area",
                         AlgorithmName(), w, d, h));
        return;
    }
    if (map.MapAreasData().ContainsKey(Maps::SecretBaseMapAreaId)) {
        Log::Error(AlgorithmName() + ": the map already has a secret base area");
        return;
    }
    loom::tilemap::Grid* engineGrid = map.GetGrid();
    const loom::Vector2Int o = map.GetAvaliableOutsideMapAreaSpawnPosition(w, d);
    const Vector3 origin = engineGrid->CellToWorld(Vector3Int(o.x, o.y, 0));
    auto grid = std::make_shared<Maps::TileGrid>(w, d, h);
    Maps::TileGrid& tiles = *grid;
    for (int32_t x = 0; x < w; ++x) {
        for (int32_t y = 0; y < d; ++y) {
            for (int32_t k = 0; k < h; ++k) {
                // Layers are two cell heights apart. With o = (100, 0), tile (3, 5) in layer 2
                // becomes cell (103, 5, 4).
                const Vector3Int cell(o.x + x, o.y + y, 2 * k);
                Maps::TileRef tile = tiles(x, y, k);
                tile.Assign(Maps::TileInfo(cell, engineGrid->CellToWorld(cell)));
                // The ids follow Assign because it takes a whole TileInfo, built here from cell
                // and position alone.
                tile.MapId = std::make_shared<Maps::MapId>(-2, 0);
                tile.MapAreaId = Maps::SecretBaseMapAreaId;
            }
        }
    }
    // The area and this method share the grid, so the tiles stamped further down appear in the
    // registered area too, and the tiles reference stays valid.
    map.MapAreasData().TryAdd(Maps::SecretBaseMapAreaId, std::make_unique<Maps::MapAreaData>(grid, o));

    std::shared_ptr<Maps::PositionListInfo> spawns;
    // ShiftedPositions is replaced as a whole, from Positions, so a room used again does not keep
    // the origin of an earlier map.
    if (room->TryGetPositionListInfo(PlayerSpawnPositionsKey, spawns) && spawns) {
        std::vector<Vector3> shifted;
        for (const Vector3& p : spawns->Positions) shifted.push_back(p + origin);
        spawns->ShiftedPositions = std::move(shifted);
    } else {
        Log::Error(AlgorithmName() + ": the secret base room has no position list \"" +
                   PlayerSpawnPositionsKey + "\"");
    }
    std::shared_ptr<Maps::PositionInfo> exit;
    if (room->TryGetPositionInfo(PositionInfoKey::RoomExit, exit) && exit)
        exit->ShiftedPosition = exit->Position + origin;
    else
        Log::Error(AlgorithmName() + ": the secret base room has no position \"" + PositionInfoKey::RoomExit +
                   "\"");

    for (const Maps::RoomTileData& t : room->RoomTilesData) {
        // Position.z is the layer index as it stands: a Height of 3 takes 0 to 2. A cell outside
        // is skipped and the rest go on.
        if (!tiles.Contains(t.Position.x, t.Position.y, t.Position.z)) {
            Log::Error(loom::Format(
                "{0}: the room cell {1} lies outside the secret base of {2} x {3} x {4}; skipped",
                AlgorithmName(), t.Position.ToString(), w, d, h));
            continue;
        }
        Maps::StampRoomTile(tiles(t.Position.x, t.Position.y, t.Position.z), t, false);
    }
    if (IsServer(_runner)) {
        for (size_t i = 0; i < room->NetworkMapPropsData.size(); ++i) {
            const Maps::RoomPropData& p = room->NetworkMapPropsData[i];
            if (p.Prop.empty()) {
                Log::Error(loom::Format("{0}: Map prop at index {1} null!", AlgorithmName(),
                                        static_cast<int32_t>(i)));
                continue;
            }
            SpawnNetworked(*_runner, p.Prop, origin + p.PropPosition);
        }
    }
    loom::Scene* scene = engineGrid->gameObject()->scene();
    InstantiateLocalProps(room->MapPropsData, origin, scene);
    if (IsServer(_runner))
        for (const Maps::NPCPosition& n : room->NPCPositions)
            SpawnNetworked(*_runner, n.NPC, origin + n.WorldPosition);
    if (room->ZoneTriggerInfo.HasZoneTrigger())
        loom::TemplateRegistry::Instance().Instantiate(_zoneTriggerSendMessage, nullptr,
                                                       origin + room->ZoneTriggerInfo.Position,
                                                       loom::Quaternion::identity(), scene);
}

// Null means outside the grid and already logged; callers must test the pointer before reading or
// writing through it.
Maps::TilePtr GenerateSecretBaseOutsideMap::MainTile(Maps::TileGrid& grid, int32_t x, int32_t y,
                                                     int32_t layer) const {
    if (grid.Contains(x, y, layer)) return grid.Ptr(x, y, layer);
    Log::Error(
        loom::Format("{0}: the secret base entrance cell ({1}, {2}, layer {3}) lies outside the main area; "
                     "not written",
                     AlgorithmName(), x, y, layer));
    return nullptr;
}

// Takes the first suitable room in group order and returns after one entrance. In each room the
// top wall is tried before the right one, and a wall counts as free when no tunnel uses it.
void GenerateSecretBaseOutsideMap::GenerateSecretBaseEntrance(Maps::Map& map) {
    Maps::MapAreaData* main = map.MapAreasData().Find(Maps::MainMapAreaId);
    if (!main) return;
    // The groups outlive their build: those of another map would cut a wall
    // this map does not have.
    if (CreateDungeonSectionGroups::SectionGroupsMapId != map.BuildId()) {
        Log::Error(AlgorithmName() +
                   ": no section-group dungeon was laid out for this map; the secret base has no entrance");
        return;
    }
    Maps::TileGrid& g = *main->TileData;
    const int32_t p = CreateDungeonSectionGroups::PaintOffset;
    for (const auto& group : CreateDungeonSectionGroups::SectionGroups) {
        if (!group) continue;
        for (const RoomPtr& room : group->Rooms()) {
            if (!room) continue;
            const DungeonRoomType type = room->RoomInfo().RoomType;
            if (type == DungeonRoomType::Corpse || type == DungeonRoomType::Queen ||
                type == DungeonRoomType::Entry)
                continue;
            const Rect& r = room->GetRect();
            const int32_t bx = r.bottomLeftPos.x, by = r.bottomLeftPos.y, w = r.size.x, d = r.size.y;
            if (!room->RoomInfo().HasTopTunnel()) {
                // The wall cell just past the far side, half-way along it. With p = 5, a corner of
                // (20, 30) and a size of 8 x 6, this gives x = 5 + 20 + 5 - 1 = 29 and y = 5 + 30
                // + 6 + 1 = 42.
                ChangeRoomWallToSecretBaseEntrance(p + bx + (w + 2) / 2 - 1, p + by + d + 1, p, g, map, true);
                return;
            }
            if (!room->RoomInfo().HasRightTunnel()) {
                // The same rule turned sideways: those numbers give x = 5 + 20 + 8 + 1 = 34 and y
                // = 5 + 30 + 4 - 1 = 38.
                ChangeRoomWallToSecretBaseEntrance(p + bx + w + 1, p + by + (d + 2) / 2 - 1, p, g, map,
                                                   false);
                return;
            }
        }
    }
}

void GenerateSecretBaseOutsideMap::ChangeRoomWallToSecretBaseEntrance(int32_t x, int32_t y, int32_t,
                                                                      Maps::TileGrid& g, Maps::Map& map,
                                                                      bool fromTop) {
    Log::Info(loom::Format("secret base entrance is at cell x: {0}, y: {1}", x, y));
    auto set = [](Maps::TilePtr t, TileType type, AreaType area, TileAreaType tileArea, int32_t id) {
        if (!t) return;
        t->TileType = type;
        t->AreaType = area;
        t->TileAreaType = tileArea;
        t->TileId = id;
    };
    set(MainTile(g, x, y, 0), TileType::Ground, AreaType::SecretBase, TileAreaType::Entrance, 1);
    set(MainTile(g, x, y, 2), TileType::Ground, AreaType::SecretBase, TileAreaType::Entrance, 0);
    std::shared_ptr<Maps::PositionListInfo> spawns;
    // A copy of the world positions GenerateSecretBase computed; it stays empty when the room, the
    // list or the shifted values are absent.
    std::vector<Vector3> toBase;
    if (_roomDataSO && _roomDataSO->TryGetPositionListInfo(PlayerSpawnPositionsKey, spawns) && spawns &&
        spawns->ShiftedPositions)
        toBase = *spawns->ShiftedPositions;
    if (IsServer(_runner))
        SpawnTeleportZone(*_runner, _teleportZone, map.GetGrid()->CellToWorld(Vector3Int(x, y, 2)), toBase);
    // One step from the wall into the dungeon room: down from a top wall, left from a right wall.
    // The entrance at (29, 42) gives (29, 41), and the one at (34, 38) gives (33, 38). Layer 0
    // becomes floor and layer 2 is emptied, which opens the way to the entrance.
    const int32_t ix = fromTop ? x : x - 1, iy = fromTop ? y - 1 : y;
    set(MainTile(g, ix, iy, 0), TileType::Ground, AreaType::SecretBase, TileAreaType::Normal, 0);
    set(MainTile(g, ix, iy, 2), TileType::EMPTY, AreaType::ALL, TileAreaType::ALL, 0);
    // Two steps inward, (29, 40) or (32, 38) in these cases: the return target, far enough in that
    // a player coming back does not land on the entrance cell.
    Maps::TilePtr back = MainTile(g, fromTop ? x : x - 2, fromTop ? y - 2 : y, 2);
    std::shared_ptr<Maps::PositionInfo> exit;
    const bool hasExit =
        _roomDataSO && _roomDataSO->TryGetPositionInfo(PositionInfoKey::RoomExit, exit) && exit;
    // The way back needs both ends, an exit position in the base and a target tile on the main
    // area; if either is absent, this zone is left out.
    if (IsServer(_runner) && back && hasExit)
        SpawnTeleportZone(*_runner, _teleportZone, exit->ShiftedPosition, {back->WorldPosition});
}

}  // namespace Quillmoor::DungeonGeneration
