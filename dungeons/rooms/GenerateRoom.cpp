/*
 * Puts one prepared room into a map in two passes that share spawnCoord and the map's RoomData.
 * ExecuteAsyn leads through GenerateAsync to Generate, which writes tiles, positions and props;
 * LateExecuteAsyn leads through SetOccupiedAsync to SetOccupied, which reports the occupied cells.
 * Both passes turn room cells into main-area cells by adding spawnCoord and put each one to
 * InMainArea, so stamping and marking refuse cells by the same rule. A missing map or room ends
 * the pass with an error line.
 */
#include "dungeons/rooms/GenerateRoom.h"

#include <cstdint>
#include <utility>
#include <vector>

#include "dungeons/rooms/RoomSpawning.h"
#include "maps/definitions/RoomDataSO.h"
#include "platform/engine/Format.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/Transform.h"
#include "platform/engine/Wait.h"
#include "platform/net/NetworkObject.h"
#include "platform/tilemap/Grid.h"

namespace Quillmoor::DungeonGeneration {

using loom::Log;
using loom::Vector3;
using loom::Vector3Int;

namespace {
// Null both for a null map and for an IMap that is not a Maps::Map; the two passes log an error
// and stop on it.
Maps::Map* AsMap(Maps::IMap* map) {
    return dynamic_cast<Maps::Map*>(map);
}
}  // namespace

loom::Routine GenerateRoom::ExecuteAsyn(Maps::IMap* map, Runner* runner) {
    co_await MapAlgorithm::ExecuteAsyn(map, runner);
    Maps::Map* m = AsMap(map);
    if (!m) {
        Log::Error("GenerateRoom.Generate: there is no map to stamp the room into");
        co_return;
    }
    co_await GenerateAsync(*m);
}

loom::Routine GenerateRoom::LateExecuteAsyn(Maps::IMap* map, Runner* runner) {
    co_await MapAlgorithm::LateExecuteAsyn(map, runner);
    Maps::Map* m = AsMap(map);
    if (!m) {
        Log::Error("GenerateRoom.SetOccupied: there is no map to mark the room in");
        co_return;
    }
    co_await SetOccupiedAsync(*m);
}

// Generate runs through without a suspension, so no other routine on this thread sees a
// half-stamped room; the wait for the next frame follows the work.
loom::Routine GenerateRoom::GenerateAsync(Maps::Map& map) {
    Generate(map);
    co_await loom::NextFrame();
}

loom::Routine GenerateRoom::SetOccupiedAsync(Maps::Map& map) {
    SetOccupied(map);
    co_await loom::NextFrame();
}

std::string GenerateRoom::CheckValues() const {
    if (spawnCoord.x < 0 || spawnCoord.y < 0 || spawnCoord.x >= Maps::MaxMapSide ||
        spawnCoord.y >= Maps::MaxMapSide)
        return "spawnCoord " + spawnCoord.ToString() + " is outside 0 to " +
               std::to_string(Maps::MaxMapSide - 1);
    return {};
}

// A null grid counts as 0 x 0 x 0, so the first test refuses it and nothing dereferences it. z
// counts half layers: with 3 layers it may be 0 to 5, and 6 fails because 6 / 2 is 3. The separate
// test for z < 0 is needed because -1 / 2 rounds to 0 and would pass as the bottom layer.
bool GenerateRoom::InMainArea(const Maps::TileGrid* g, const char* pass, int32_t x, int32_t y,
                              int32_t z) const {
    const std::string prefix = std::string("GenerateRoom.") + pass + ": ";
    const std::string coord = spawnCoord.ToString();
    const int32_t w = g ? g->GetLength(0) : 0, d = g ? g->GetLength(1) : 0, h = g ? g->GetLength(2) : 0;
    if (x < 0 || x >= w) {
        Log::Error(prefix +
                   loom::Format("x ({0}) is either < 0 or >= mainAreaTilesInfo.GetLength(0) ({1})! Make sure "
                                "mapProfile size is big enough! [Debug Info] spawnCoord: {2}",
                                x, w, coord));
        return false;
    }
    if (y < 0 || y >= d) {
        Log::Error(prefix +
                   loom::Format("y ({0}) is either < 0 or >= mainAreaTilesInfo.GetLength(1) ({1})! Make sure "
                                "mapProfile size is big enough! [Debug Info] spawnCoord: {2}",
                                y, d, coord));
        return false;
    }
    if (z < 0 || z / 2 >= h) {
        Log::Error(prefix +
                   loom::Format("z ({0}) is either < 0 or (z / 2) >= mainAreaTilesInfo.GetLength(2) ({1})! "
                                "Make sure mapProfile size is big enough! [Debug Info] spawnCoord: {2}",
                                z, h, coord));
        return false;
    }
    return true;
}

void GenerateRoom::Generate(Maps::Map& map) {
    Maps::RoomDataSO* room = map.RoomData;
    if (!room) {
        Log::Error("GenerateRoom.Generate: the map has no room to stamp");
        return;
    }
    Log::Info("GenerateRoom.Generate: Generating " + room->assetName + "...");
    loom::tilemap::Grid* grid = map.GetGrid();
    const Vector3 origin = grid->CellToWorld(Vector3Int(spawnCoord.x, spawnCoord.y, 0));
    // The map holds the same records, so it sees the shifted values.
    for (auto& [key, info] : room->PositionsInfo) {
        if (!info) continue;
        map.TryAddPositionInfo(key, info);
        // Computed from Position, not from the last shifted value, so stamping the same room again
        // does not add the origin twice.
        info->ShiftedPosition = info->Position + origin;
    }
    for (auto& [key, list] : room->PositionListsInfo) {
        if (!list) continue;
        map.TryAddPositionListInfo(key, list);
        std::vector<Vector3> shifted;
        shifted.reserve(list->Positions.size());
        for (const Vector3& p : list->Positions) shifted.push_back(p + origin);
        list->ShiftedPositions = std::move(shifted);
    }
    Maps::MapAreaData* main = map.MapAreasData().Find(Maps::MainMapAreaId);
    Maps::TileGrid* g = main ? main->TileData.get() : nullptr;
    for (const Maps::RoomTileData& t : room->RoomTilesData) {
        const int32_t x = spawnCoord.x + t.Position.x, y = spawnCoord.y + t.Position.y, z = t.Position.z;
        // A cell outside is skipped alone and the rest of the room is still stamped. Heights 2 and
        // 3 both go to layer 1.
        if (!InMainArea(g, "Generate", x, y, z)) continue;
        Maps::StampRoomTile((*g)(x, y, z / 2), t, true);
    }
    if (IsServer(_runner)) {
        for (const Maps::RoomPropData& p : room->NetworkMapPropsData) {
            const Vector3 position = origin + p.PropPosition;
            loom::net::NetworkObject* spawned = SpawnNetworked(*_runner, p.Prop, position);
            // A prop that could not be spawned is passed over before its transform is touched.
            if (!spawned) continue;
            spawned->transform()->SetParent(grid->transform());
            spawned->transform()->SetLocalPosition(position);
        }
    }
    InstantiateLocalProps(room->MapPropsData, origin, grid->gameObject()->scene());
}

// Groups the occupied cells by full height, not by layer: records at z 0, 3, 0 give two calls, the
// first with two cells for height 0 and the second with one for height 3.
void GenerateRoom::SetOccupied(Maps::Map& map) {
    Log::Info("GenerateRoom.SetOccupied");
    Maps::RoomDataSO* room = map.RoomData;
    if (!room) {
        Log::Error("GenerateRoom.SetOccupied: the map has no room to mark");
        return;
    }
    // Heights in the order they first appear.
    std::vector<std::pair<uint8_t, std::vector<loom::Vector2Int>>> byHeight;
    Maps::MapAreaData* main = map.MapAreasData().Find(Maps::MainMapAreaId);
    const Maps::TileGrid* g = main ? main->TileData.get() : nullptr;
    for (const Maps::RoomTileData& t : room->RoomTilesData) {
        if (!t.IsOccupied) continue;
        const int32_t x = spawnCoord.x + t.Position.x, y = spawnCoord.y + t.Position.y, z = t.Position.z;
        if (!InMainArea(g, "SetOccupied", x, y, z)) continue;
        // InMainArea has refused negative z by now, so the cast cannot turn one into a large
        // height.
        const auto height = static_cast<uint8_t>(z);
        auto it = byHeight.begin();
        while (it != byHeight.end() && it->first != height) ++it;
        // insert may move the vector's storage, so the iterator is taken anew from its result
        // before the cell is added.
        if (it == byHeight.end()) it = byHeight.insert(byHeight.end(), {height, {}});
        it->second.emplace_back(x, y);
    }
    for (const auto& [height, cells] : byHeight) map.SetCellsOccupiedByPosition(cells, height, true);
}

}  // namespace Quillmoor::DungeonGeneration
